/*
 * Turns authentication state changes into the life of one per-user session scope and decides where
 * incoming links go. The wrapped session reports each state to handleAuthStateChange, which
 * mirrors it and then opens or closes the scope; the stored onboarding flag, the server's answer
 * and a held route follow from opening. Sign-out runs the other way: the wrapper calls a hook that
 * withdraws the push token, then signs out the real session, and the scope closes when the
 * signed-out state comes back. The hook shares nothing with the environment but a small
 * mutex-guarded state, as it may run on another thread.
 */
#include "SorvelAppShared/Environment/AppEnvironment.h"

#include "SorvelAppShared/Session/DemoSessionLeftovers.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>
#include <type_traits>

namespace sorvel {

// What the sign-out hook reads of the environment, from whatever thread signs out.
struct AppEnvironment::SignOutState {
    // Guards hasScope and pushRepository, which setScope rewrites as sessions come and go. The
    // token manager and the timeout are set in the environment's constructor before the hook
    // exists, so they are read without it.
    std::mutex mutex;
    bool hasScope = false;
    std::shared_ptr<PushNotificationRepository> pushRepository;
    std::shared_ptr<FCMTokenManager> tokenManager;
    std::chrono::nanoseconds timeout{};

    // Withdraws the push token before the session signs out; without a session only forgets it.
    void unregisterPushToken()
    {
        bool scope = false;
        std::shared_ptr<PushNotificationRepository> push;
        {
            // The lock covers just the copying. The request below may take as long as the timeout,
            // and setScope must not wait for it; the copied pointer also keeps the repository
            // alive if the scope closes meanwhile.
            std::lock_guard lock(mutex);
            scope = hasScope;
            push = pushRepository;
        }
        if (!scope || !push) {
            tokenManager->clearStoredToken();
            return;
        }
        // The callback owns its repository by value, so it doesn't depend on this call's locals. A
        // failure or timeout is logged and the method returns normally, which lets the sign-out go
        // on.
        if (!tokenManager->unregisterToken([push](const QString& token) { push->unregisterDevice(token); }, timeout))
            Log::error(QStringLiteral("push.unregister.failed"), {{QStringLiteral("reason"), QStringLiteral("request_failed_or_timed_out")}});
    }

    void setScope(const std::shared_ptr<SessionScope>& scope)
    {
        // Both fields change under one lock, so a sign-out never pairs the flag of one session
        // with the repository of another.
        std::lock_guard lock(mutex);
        hasScope = bool(scope);
        pushRepository = scope ? scope->dependencies().repositories.pushNotificationRepository : nullptr;
    }
};

namespace {

// The environment's view of the session: everything forwards to the wrapped session, and sign-out
// first runs the hook (whose failure cannot stop the sign-out).
class SignOutInterceptingAuthSession final : public AppAuthSession {
public:
    SignOutInterceptingAuthSession(std::shared_ptr<AppAuthSession> base, std::function<void()> onWillSignOut)
        : base_(std::move(base)), onWillSignOut_(std::move(onWillSignOut))
    {
    }

    AuthSessionState state() const override { return base_->state(); }
    StateCallback onStateChanged() const override { return base_->onStateChanged(); }
    void setOnStateChanged(StateCallback callback) override { base_->setOnStateChanged(std::move(callback)); }
    void start() override { base_->start(); }
    void signOut() override
    {
        // The hook cannot stop the sign-out, not even by being cancelled.
        std::exception_ptr cancelled;
        try {
            bestEffort("auth.signOut.prepare", [this] {
                if (onWillSignOut_)
                    onWillSignOut_();
            });
        } catch (const CancellationError&) {
            // Kept rather than passed on at once, because the base session must be signed out
            // first. The caller still learns of the cancellation from the rethrow below, unless
            // the base sign-out itself throws, in which case that exception leaves instead.
            cancelled = std::current_exception();
        }
        base_->signOut();
        if (cancelled)
            std::rethrow_exception(cancelled);
    }

    void enterDemoMode() override { base_->enterDemoMode(); }
    QStringList fetchSignInMethods(const QString& email) override { return base_->fetchSignInMethods(email); }
    void signIn(const QString& email, const QString& password) override { base_->signIn(email, password); }
    void signUp(const QString& email, const QString& password) override { base_->signUp(email, password); }
    void signInWithGoogle() override { base_->signInWithGoogle(); }
    void signInWithApple(const QString& idToken, const QString& rawNonce) override
    {
        base_->signInWithApple(idToken, rawNonce);
    }

private:
    std::shared_ptr<AppAuthSession> base_;
    std::function<void()> onWillSignOut_;
};

// Scheme, host and path of a URL for the log; the query and fragment may carry personal data.
QString loggedUrl(const QUrl& url) { return url.scheme() + QLatin1Char(':') + url.host() + url.path(); }

} // namespace

AppEnvironment::Services AppEnvironment::Services::process()
{
    // The push timeout isn't named here, so it keeps its default of three seconds.
    return Services{
        .preferences = std::make_shared<UserDefaultsStore>(PreferencesFile::standard()),
        .tokenManager = FCMTokenManager::shared(),
        .launchArguments = QCoreApplication::arguments(),
        .webHosts = ProductWebHosts::build(),
        .makeSessionScope =
            [](const AuthenticatedIdentity& user, const BuildConfig& config, const AppPlatformClients& platformClients) {
                // Scopes made here are all handed the one shared upload manager, so it isn't
                // rebuilt when the user changes.
                return SessionScope::make(user, config, platformClients, std::nullopt, BackgroundUploadManager::shared());
            },
        .clearDemoLeftovers = [] { DemoSessionLeftovers::clear(SessionScope::Environment::process()); },
    };
}

AppEnvironment::AppEnvironment(BuildConfig config, std::shared_ptr<AppAuthSession> authSession,
                               AppPlatformClients platformClients, OpenExternalUrl openExternalURL, Services services,
                               QObject* parent)
    : QObject(parent), config_(std::move(config)), platformClients_(std::move(platformClients)),
      openExternalURL_(std::move(openExternalURL)), services_(std::move(services)),
      signOutState_(std::make_shared<SignOutState>())
{
    signOutState_->tokenManager = services_.tokenManager;
    signOutState_->timeout = services_.pushUnregisterTimeout;
    // Read before the session is moved into the wrapper below. This merely mirrors the state: no
    // scope opens until handleAuthStateChange receives a signed-in state.
    authState_ = authSession->state();
    // The hook holds the sign-out state weakly and never touches the environment itself, because a
    // detached sign-out can outlast it. Once the environment is gone the hook finds nothing and
    // the base session still signs out.
    authSession_ = std::make_shared<SignOutInterceptingAuthSession>(
        std::move(authSession), [weak = std::weak_ptr<SignOutState>(signOutState_)] {
            if (const auto state = weak.lock())
                state->unregisterPushToken();
        });
    const QPointer<AppEnvironment> self(this);
    authSession_->setOnStateChanged([self](const AuthSessionState& state) {
        if (self)
            self->handleAuthStateChange(state);
    });
}

AppEnvironment::~AppEnvironment()
{
    onboardingStatusTask_.cancel();
    // The session is shared and may live on in a running sign-out, so its callback is taken away
    // here.
    authSession_->setOnStateChanged({});
}

void AppEnvironment::start()
{
    // Before any session: a demo session made next stages in the folder this empties.
    if (services_.clearDemoLeftovers)
        services_.clearDemoLeftovers();
    authSession_->start();
}

TaskHandle AppEnvironment::signOut()
{
    // The task owns the session through its own pointer and captures no environment, so it can
    // finish after the environment is destroyed.
    return runDetached([session = authSession_] { session->signOut(); });
}

void AppEnvironment::signOutAskingFirst()
{
    // The check may run this much later or not at all, hence the guarded pointer instead of a
    // plain this.
    leaveAskingFirst(LeaveReach::session, [self = QPointer(this)] {
        if (self)
            self->signOut();
    });
}

void AppEnvironment::leaveAskingFirst(LeaveReach reach, std::function<void()> leave)
{
    // With a check installed, the decision and the callback are both handed over; without one the
    // callback runs before this returns, and an empty one is ignored.
    if (leaveCheck_)
        leaveCheck_(reach, std::move(leave));
    else if (leave)
        leave();
}

std::optional<QString> AppEnvironment::signedInUid() const
{
    if (const auto& identity = authState_.identity())
        return identity->uid;
    return std::nullopt;
}

std::shared_ptr<PushNotificationRepository> AppEnvironment::pushNotificationRepository() const
{
    return sessionScope_ ? sessionScope_->dependencies().repositories.pushNotificationRepository : nullptr;
}

void AppEnvironment::handleAuthStateChange(const AuthSessionState& state)
{
    // Mirrored before the switch, because openSession ends in consumePendingRoute, which needs
    // authState_ to say signed in already. Set afterwards, a held route would stay unfollowed.
    authState_ = state;
    switch (state.stateCase()) {
    // Loading neither opens nor closes anything, so a scope that is already open stays.
    case AuthSessionState::Case::loading:
        break;
    case AuthSessionState::Case::signedOut:
        closeSession();
        break;
    case AuthSessionState::Case::signedIn:
        openSession(*state.identity());
        break;
    }
    // Listeners can hear more than one signal for one state: a sign-out emits once when
    // closeSession clears the onboarding flag and again here.
    emit changed();
}

void AppEnvironment::openSession(const AuthenticatedIdentity& identity)
{
    // The same user (a token refresh, say) keeps the scope and its work.
    if (sessionScope_ && sessionScope_->user().uid == identity.uid)
        return;
    // Covers a change from one uid straight to another with no signed-out state between. With no
    // scope open it still clears the onboarding flag and returns the router to its root.
    closeSession();
    std::shared_ptr<SessionScope> scope = services_.makeSessionScope(identity, config_, platformClients_);
    // Stored and started before the onboarding flag is set, since a flag turning true reports the
    // notification authorization to sessionScope_.
    sessionScope_ = scope;
    signOutState_->setScope(scope);
    FeatureLog::setUser(identity.uid);
    scope->start();
    // A stored true is shown without waiting for the server, though the server's answer may still
    // replace it. A missing flag isn't published as false here: the value stays unknown until
    // startOnboardingStatus settles it.
    if (storedOnboardingFlag(identity.uid))
        setOnboardingCompleted(true);
    startOnboardingStatus(scope);
    // Comes after closeSession, whose return to the root would otherwise wipe out the route just
    // followed.
    consumePendingRoute();
}

void AppEnvironment::closeSession()
{
    onboardingStatusTask_.cancel();
    onboardingStatusTask_ = TaskHandle();
    // Once true it stays true. It counts only a scope that was really open, so a signed-out state
    // at launch leaves it false and a link can still be held for the first sign-in.
    hasEndedASession_ = hasEndedASession_ || bool(sessionScope_);
    if (sessionScope_) {
        // Emitted while the scope is still set and not yet torn down, so listeners can close what
        // depends on it.
        emit leavingScreens();
        sessionScope_->teardown();
    }
    sessionScope_.reset();
    signOutState_->setScope(nullptr);
    // Back to unknown, not false. The next user's flag then counts as newly completed when it
    // turns true, and the authorization is reported for that session too.
    setOnboardingCompleted(std::nullopt);
    router_.returnToRoot();
}

void AppEnvironment::startOnboardingStatus(const std::shared_ptr<SessionScope>& scope)
{
    if (scope->isDemoMode()) {
        // Demo sessions get their answer at once, with no request and nothing stored: completed,
        // unless the launch argument asks for onboarding.
        setOnboardingCompleted(!services_.launchArguments.contains(QStringLiteral("-ui-testing-onboarding")));
        return;
    }
    OnboardingFeatureDependencies onboarding = scope->featureDependencyFactory()->makeOnboardingDependencies();
    onboarding.durableUploads = scope->durableUploads();
    const std::weak_ptr<SessionScope> weak = scope;
    onboarding.onDismissPreparation = [weak](const QString& setId, const QString& itemId) {
        if (const auto owner = weak.lock())
            owner->dismissUploadItem(setId, itemId);
    };
    const QString uid = scope->user().uid;
    onboardingStatusTask_ = runTask(
        this,
        [repository = onboarding.onboardingRepository] {
            try {
                // A missing repository takes the same path as a failed request, ending in the
                // stored flag.
                if (!repository)
                    throw SorvelError::notConfigured(QStringLiteral("Onboarding"));
                return repository->fetchOnboarding();
            } catch (const CancellationError&) {
                // Cancellation is an ordinary end when the session closes, so it passes on without
                // an error in the log.
                throw;
            } catch (...) {
                Log::error(QStringLiteral("onboarding.status.fetch.failed"),
                           {{QStringLiteral("error"), FeatureLog::errorText(std::current_exception())}});
                throw;
            }
        },
        [this, weak, uid](const OnboardingResponse& reply) {
            // Drops an answer meant for a scope since closed or replaced. The second test matters:
            // after a sign-out both pointers can be null and would compare equal.
            if (weak.lock() != sessionScope_ || !sessionScope_)
                return;
            const bool completed = reply.completed;
            setOnboardingCompleted(completed);
            // Just a true is written. A false from the server changes the value in memory but
            // leaves an earlier stored true in place.
            if (const auto key = onboardingCompletedKey(uid); completed && key)
                services_.preferences->setBool(*key, true);
        },
        [this, weak, uid](const std::exception_ptr&) {
            if (weak.lock() != sessionScope_ || !sessionScope_)
                return;
            // After a failure the stored flag becomes the answer, so the value turns into a
            // definite true or false instead of staying unknown.
            setOnboardingCompleted(storedOnboardingFlag(uid));
        });
}

bool AppEnvironment::storedOnboardingFlag(const QString& uid) const
{
    const auto key = onboardingCompletedKey(uid);
    return key && services_.preferences->boolValue(*key);
}

std::optional<PreferenceKey> AppEnvironment::onboardingCompletedKey(const QString& uid)
{
    const QString trimmed = text::trimmed(uid);
    if (trimmed.isEmpty())
        return std::nullopt;
    // A uid of " abc " gives "onboarding.completed.v1.abc", so surrounding blanks don't create a
    // second key for one user.
    return PreferenceKey{QStringLiteral("onboarding.completed.v1.") + trimmed};
}

void AppEnvironment::setOnboardingCompleted(std::optional<bool> value)
{
    // Finds the step into true. Unknown to true reports the authorization; true to true, as when
    // the server confirms a stored flag, emits changed() but doesn't report again.
    const bool wasCompleted = onboardingCompleted_ == true;
    onboardingCompleted_ = value;
    emit changed();
    if (value == true && !wasCompleted)
        reportNotificationAuthorization();
}

void AppEnvironment::markOnboardingCompleted()
{
    setOnboardingCompleted(true);
    // The value in memory is already set by now; a demo session, or none, just leaves nothing in
    // the preferences.
    if (!sessionScope_ || sessionScope_->isDemoMode())
        return;
    if (const auto key = onboardingCompletedKey(sessionScope_->user().uid))
        services_.preferences->setBool(*key, true);
}

void AppEnvironment::reportNotificationAuthorization()
{
    // Does nothing until onboarding is completed and a scope is open, so it can be called at any
    // time.
    if (onboardingCompleted_ == true && sessionScope_)
        sessionScope_->reportNotificationAuthorization();
}

// True for routes alone: a product web link that handleIncomingURL would send to the browser gives
// false unless it parses as a route.
bool AppEnvironment::canHandleURL(const QUrl& url) const { return Route::parse(url, services_.webHosts).has_value(); }

void AppEnvironment::handleIncomingURL(const QUrl& url)
{
    const std::optional<Route> route = Route::parse(url, services_.webHosts);
    FeatureLog::info(QStringLiteral("app.incoming_url"),
                     {{QStringLiteral("url"), loggedUrl(url)},
                      {QStringLiteral("route"), route ? route->description() : QStringLiteral("unparsed")}});
    if (!route) {
        // Only the product's own site, and only over https, goes to the browser.
        if (url.scheme() == QLatin1String("https") && services_.webHosts.accepts(url.host()) && openExternalURL_)
            openExternalURL_(url);
        else
            FeatureLog::warn(QStringLiteral("app.incoming_url.ignored"), {{QStringLiteral("url"), loggedUrl(url)}});
        return;
    }
    if (authState_.isSignedIn()) {
        // Only while the session it came in lives: an answer after a sign-out follows nothing.
        const auto leave = [self = QPointer(this), route = *route, scope = std::weak_ptr(sessionScope_)] {
            // Compares scope objects, not uids, so signing out and in again as the same user also
            // drops the link. The expired test keeps two null pointers from passing as a match.
            if (!self || !self->authState_.isSignedIn() || scope.expired() || scope.lock() != self->sessionScope_)
                return;
            // Sent before navigating, so that sheets and menus close while the screens that opened
            // them still exist.
            emit self->leavingScreens();
            self->navigate(route);
        };
        leaveAskingFirst(LeaveReach::screens, leave);
        return;
    }
    // Held until the next sign-in, but only until the first session of the process has ended.
    if (hasEndedASession_)
        pendingRoute_.reset();
    else
        pendingRoute_ = route;
    emit changed();
}

void AppEnvironment::consumePendingRoute()
{
    if (!sessionScope_ || !authState_.isSignedIn() || !pendingRoute_)
        return;
    // Copied and cleared first, so the route is followed once and navigate doesn't refer into the
    // emptied optional.
    const Route route = *pendingRoute_;
    pendingRoute_.reset();
    navigate(route);
}

void AppEnvironment::navigate(const Route& route)
{
    // Quiz results are pushed on top of the current place, while subjects and assessments are
    // shown through their own router calls. Any other kind of route falls to the last branch and
    // returns to the root. Sign-in isn't checked here; callers inside this class do that first.
    std::visit(
        [this, &route](const auto& target) {
            using Case = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Case, Route::QuizResults>)
                router_.push(route);
            else if constexpr (std::is_same_v<Case, Route::Subject>)
                router_.showSubject(target.setId, target.tab, target.payload);
            else if constexpr (std::is_same_v<Case, Route::Assessment>)
                router_.showAssessment(target.setId, target.request);
            else
                router_.returnToRoot();
        },
        route.value());
}

} // namespace sorvel
