/*
 * Turns what the authentication client reports about its user into the session state, and passes
 * sign-in requests on to that client. start() registers one listener; what it hears is queued to
 * this object's thread and ends in setState(), which stores the state and calls the callback. The
 * sign-in operations set no state themselves: they return or throw, and the new state comes
 * through the listener, so start() has to run for a sign-in to show. Demo mode leaves the client
 * out and sets its state directly.
 */
#include "SorvelMac/Auth/MacAuthSession.h"

#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureAuth/AuthSessionManaging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace sorvel {

namespace {
// Runs `ask` on the GUI thread and answers its result; the caller's thread waits (never the GUI's own).
bool askOnGuiThread(const std::function<bool()>& ask)
{
    QCoreApplication* application = QCoreApplication::instance();
    // A blocking queued call from the GUI thread to itself would deadlock, so there `ask` runs
    // directly, as it does without an application to post to.
    if (!application || QThread::currentThread() == application->thread())
        return ask();
    bool answer = false;
    // The lambda refers to `answer` and `ask` in this frame, which is sound only because the
    // blocking connection holds the caller here until it has run. The GUI thread must be running
    // its event loop, else the caller waits on.
    postCall(application, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}
} // namespace

MacAuthSession::MacAuthSession(BuildConfig config, Services services, QObject* parent)
    : QObject(parent), config_(std::move(config)), services_(std::move(services))
{
}

MacAuthSession::~MacAuthSession()
{
    // The client is shared and may outlive this session, so the listener is taken off here. It is
    // set only once start() has registered one.
    if (authListener_ && services_.client)
        services_.client->removeStateListener(*authListener_);
}

AuthenticatedIdentity MacAuthSession::demoIdentity()
{
    return AuthenticatedIdentity{QStringLiteral("demo"), QStringLiteral("demo@sorvel.app")};
}

HostedServices& MacAuthSession::app() const { return services_.app ? *services_.app : HostedServices::shared(); }

bool MacAuthSession::isReady() const { return services_.client && app().isConfigured(); }

void MacAuthSession::requireReady() const
{
    // Called before an operation uses services_.client, which may be null; the caller gets the
    // exception instead of a null dereference.
    if (!isReady())
        throw FirebaseBootstrap::notConfiguredError();
}

void MacAuthSession::setState(const AuthSessionState& state)
{
    // Stored before the callback runs, so a callback that reads state() sees the new value.
    state_ = state;
    if (onStateChanged_)
        onStateChanged_(state);
}

void MacAuthSession::setStateFromAnyThread(const AuthSessionState& state)
{
    if (QThread::currentThread() == thread()) {
        setState(state);
        return;
    }
    // The state is captured by value: the caller's reference may be gone when the queued call
    // runs.
    postCall(this, [this, state] { setState(state); });
}

void MacAuthSession::start()
{
    // With no client there is no listener to report anything, so signed out is set here; otherwise
    // the state would stay at its initial loading.
    if (!isReady()) {
        Log::error(QStringLiteral("firebase.ready.failed"),
                   {{QStringLiteral("firebaseConfigured"), app().isConfigured() ? QStringLiteral("true") : QStringLiteral("false")}});
        setState(AuthSessionState::signedOut());
        return;
    }
    // A repeated start() replaces its listener. Without this each change would be reported twice,
    // and the first id would be lost to the destructor.
    if (authListener_) {
        services_.client->removeStateListener(*authListener_);
        authListener_.reset();
    }
    const QPointer<MacAuthSession> self(this);
    // Weak, because the client holds this listener: a shared pointer in it would make the client
    // keep itself alive.
    const std::weak_ptr<AuthenticationClient> client = services_.client;
    authListener_ = services_.client->addStateListener([self, client](const std::optional<AuthenticationClient::User>& user) {
        // Signed out covers both a missing user and the refused uid; only the last branch changes
        // it. A user with uid "demo" therefore reports signed out at once, without waiting for the
        // detached sign-out.
        AuthSessionState state = AuthSessionState::signedOut();
        if (user && SorvelDataAssembly::isDemoUser(user->uid)) {
            // The demo session's uid can never be a real account: it would open the demo data layer
            // with a service token. Refuse it and end the service's session.
            Log::error(QStringLiteral("auth.user.refused"), {{QStringLiteral("reason"), QStringLiteral("demo_uid")}});
            runDetached([client] {
                if (const auto owner = client.lock())
                    owner->signOut();
            });
        } else if (user) {
            state = AuthSessionState::signedIn(AuthenticatedIdentity{user->uid, user->email});
        }
        if (self)
            postCall(self.data(), [self, state] {
                if (self)
                    self->setState(state);
            });
    });
}

void MacAuthSession::signOut()
{
    if (!isReady()) {
        setStateFromAnyThread(AuthSessionState::signedOut());
        return;
    }
    // A failed sign-out is logged and not thrown, and the state stays as it was.
    try {
        services_.client->signOut();
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("auth.signOut.failed"), {{QStringLiteral("error"), errorDescription(error)}});
    }
}

void MacAuthSession::enterDemoMode() { setState(AuthSessionState::signedIn(demoIdentity())); }

QStringList MacAuthSession::fetchSignInMethods(const QString& email)
{
    const QString trimmed = text::trimmed(email);
    requireReady();
    return services_.client->fetchSignInMethods(trimmed);
}

void MacAuthSession::signIn(const QString& email, const QString& password)
{
    requireReady();
    services_.client->signIn(email, password);
}

void MacAuthSession::signUp(const QString& email, const QString& password)
{
    requireReady();
    services_.client->createUser(email, password);
}

void MacAuthSession::signInWithGoogle()
{
    requireReady();
    const auto options = app().options();
    // Missing options and a missing entry both give an empty string, so both end in the same
    // validation error.
    const QString clientId = options ? options->entries.value(QStringLiteral("CLIENT_ID")) : QString();
    if (clientId.isEmpty())
        throw SorvelError::validation(QCoreApplication::translate("Auth", "Missing Google client ID."));
    std::function<bool()> hasPresentationWindow = services_.hasPresentationWindow;
    if (!hasPresentationWindow) {
        hasPresentationWindow = [] {
            // An active window is enough; failing that, a visible top-level window will do, as
            // when another program has the focus. These are widget calls, which is why the check
            // goes through askOnGuiThread().
            if (QApplication::activeWindow())
                return true;
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(), [](QWidget* window) { return window->isVisible(); });
        };
    }
    const bool hasWindow = askOnGuiThread(hasPresentationWindow);
    if (!hasWindow)
        throw SorvelError::validation(QCoreApplication::translate("Auth", "Unable to present Google sign-in."));
    if (!services_.googleSignIn)
        throw SorvelError::notConfigured(QStringLiteral("Google sign-in"));
    // Blocks the calling thread until the presenter returns. The ID token is required, while the
    // access token is passed on as it came.
    const GoogleSignInPresenter::Tokens tokens = services_.googleSignIn->signIn(clientId);
    if (!tokens.idToken)
        throw SorvelError::validation(QCoreApplication::translate("Auth", "Google sign-in missing ID token."));
    services_.client->signInWithGoogleCredential(*tokens.idToken, tokens.accessToken);
}

void MacAuthSession::signInWithApple(const QString& idToken, const QString& rawNonce)
{
    requireReady();
    services_.client->signInWithOAuthCredential(QLatin1String(SignInMethod::apple), idToken, rawNonce);
}

} // namespace sorvel
