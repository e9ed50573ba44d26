#pragma once

#include "SorvelAppShared/Auth/AppAuthSession.h"
#include "SorvelAppShared/Navigation/AppRouter.h"
#include "SorvelAppShared/Platform/AppPlatformClients.h"
#include "SorvelAppShared/Push/FCMTokenManager.h"
#include "SorvelAppShared/Session/SessionScope.h"
#include "SorvelDesignSystem/Support/LeaveReach.h"
#include "SorvelDomain/Core/InfoDictionary.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class PushNotificationRepository;

// The composition root of the running application, one per process on the GUI thread. It owns the
// authentication session (wrapped so that the push token is withdrawn before every sign-out), the
// mirrored authentication state, the per-user session scope (built when a new uid signs in, torn down
// when it signs out or changes), the router and a route that arrived while nobody was signed in, and
// the signed-in user's onboarding flag. changed() follows every change of what the window reads.
class AppEnvironment : public QObject {
    Q_OBJECT
public:
    using OpenExternalUrl = std::function<void(const QUrl& url)>;
    using SessionScopeFactory = std::function<std::shared_ptr<SessionScope>(
        const AuthenticatedIdentity& user, const BuildConfig& config, const AppPlatformClients& platformClients)>;

    // The process-wide things the environment reaches, injectable for tests.
    struct Services {
        // The standard preferences: the stored onboarding flags.
        std::shared_ptr<PreferencesStore> preferences;
        std::shared_ptr<FCMTokenManager> tokenManager;
        QStringList launchArguments;
        // The only web hosts handed to the browser (over https).
        ProductWebHosts webHosts;
        SessionScopeFactory makeSessionScope;
        // The longest a sign-out waits for the push token's withdrawal.
        std::chrono::nanoseconds pushUnregisterTimeout = std::chrono::seconds(3);
        // Run at start: removes what demo sessions left behind; nothing when empty.
        std::function<void()> clearDemoLeftovers;

        // The standard preferences, the shared token manager, the process's arguments, the build's
        // web hosts, scopes over the process's upload manager, and the demo's leftovers cleared
        // from the places of the process's scopes.
        static Services process();
    };

    AppEnvironment(BuildConfig config, std::shared_ptr<AppAuthSession> authSession, AppPlatformClients platformClients,
                   OpenExternalUrl openExternalURL, Services services = Services::process(), QObject* parent = nullptr);
    ~AppEnvironment() override;

    const BuildConfig& config() const { return config_; }
    AppRouter& router() { return router_; }
    // The session, seen through the sign-out interceptor.
    const std::shared_ptr<AppAuthSession>& authSession() const { return authSession_; }
    const AppPlatformClients& platformClients() const { return platformClients_; }
    const AuthSessionState& authState() const { return authState_; }
    const std::shared_ptr<SessionScope>& sessionScope() const { return sessionScope_; }
    const std::optional<Route>& pendingRoute() const { return pendingRoute_; }
    bool hasEndedASession() const { return hasEndedASession_; }
    // Nothing until the stored flag or the server answers.
    std::optional<bool> onboardingCompleted() const { return onboardingCompleted_; }

    // Begins observing the authentication session.
    void start();
    // Signs out on the worker pool: the push token is withdrawn first (within the time limit), then
    // the session signs out; the scope closes when the signed-out state arrives. Returns at once.
    TaskHandle signOut();
    // The learner's Sign Out (the menu's, the sidebar's): once the learner let go of what the
    // screens hold unsaved, asked first when they hold any.
    void signOutAskingFirst();
    std::optional<QString> signedInUid() const;
    std::shared_ptr<PushNotificationRepository> pushNotificationRepository() const;

    // A URL opened with the app (system, notification, the window): a route is followed (held until
    // sign-in, while no session has ended yet); a link to the product's own web site over https goes
    // to the browser; anything else is ignored and logged.
    void handleIncomingURL(const QUrl& url);
    // Asked before a way out of the reach given leaves the screens on show (a link, the sidebar, a
    // sign-out): it runs `leave` now, later, or never (the learner kept what they typed). Without
    // one every way leaves them at once.
    using LeaveCheck = std::function<void(LeaveReach reach, std::function<void()> leave)>;
    void setLeaveCheck(LeaveCheck check) { leaveCheck_ = std::move(check); }
    // Every way out of the screens goes through here.
    void leaveAskingFirst(LeaveReach reach, std::function<void()> leave);
    bool canHandleURL(const QUrl& url) const;
    void navigate(const Route& route);

    void markOnboardingCompleted();
    void reportNotificationAuthorization();

    // The key of the stored onboarding flag; nothing for a blank uid.
    static std::optional<PreferenceKey> onboardingCompletedKey(const QString& uid);

signals:
    void changed();
    // The screens on show are about to be left: a link is followed, or the session ends. The
    // window closes their sheets, boxes and menus now, while the screens that opened them live.
    void leavingScreens();

private:
    struct SignOutState;

    void handleAuthStateChange(const AuthSessionState& state);
    void openSession(const AuthenticatedIdentity& identity);
    void closeSession();
    void consumePendingRoute();
    void setOnboardingCompleted(std::optional<bool> value);
    void startOnboardingStatus(const std::shared_ptr<SessionScope>& scope);
    bool storedOnboardingFlag(const QString& uid) const;

    BuildConfig config_;
    AppRouter router_;
    std::shared_ptr<AppAuthSession> authSession_;
    AppPlatformClients platformClients_;
    OpenExternalUrl openExternalURL_;
    Services services_;
    std::shared_ptr<SignOutState> signOutState_;
    TaskHandle onboardingStatusTask_;
    AuthSessionState authState_ = AuthSessionState::loading();
    std::shared_ptr<SessionScope> sessionScope_;
    std::optional<Route> pendingRoute_;
    LeaveCheck leaveCheck_;
    bool hasEndedASession_ = false;
    std::optional<bool> onboardingCompleted_;
};

} // namespace sorvel
