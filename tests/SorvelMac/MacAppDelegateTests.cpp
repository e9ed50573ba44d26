/*
 * Exercises how the application delegate turns notifications, opened URLs and push tokens into
 * routes and registrations. The fixture wires a session without an authentication client to an
 * environment and attaches the delegate to it; nobody is signed in at the start, so a requested
 * route is held and can be read back as text. Where a test needs a user it enters demo mode.
 * Results are read after the event loop has run.
 */
#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelMac/App/MacAppDelegate.h"
#include "SorvelMac/Auth/MacAuthSession.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class MacAppDelegateTest : public ::testing::Test {
protected:
    QTemporaryDir directory;
    HostedServices app;
    std::shared_ptr<MacAuthSession> session;
    std::unique_ptr<AppEnvironment> environment;
    QStringList consumedRedirects;
    // Declared after the environment and the redirect list, so it is destroyed before both: it is
    // given the environment as a raw pointer, and its callback writes to the list.
    std::unique_ptr<MacAppDelegate> delegate;
    std::shared_ptr<FCMTokenManager> tokenManager;

    void SetUp() override
    {
        ensureCoreApplication();
        session = std::make_shared<MacAuthSession>(BuildConfig::load(),
                                                   MacAuthSession::Services{.client = {}, .googleSignIn = {}, .app = &app,
                                                                            .hasPresentationWindow = {}});
        AppEnvironment::Services services;
        // The file lies in the temporary directory, so each test starts without stored
        // preferences. The token manager and the session scopes share this one store.
        const auto preferences = std::make_shared<UserDefaultsStore>(PreferencesFile::open(directory.filePath("p.json")));
        services.preferences = preferences;
        tokenManager = std::make_shared<FCMTokenManager>(services.preferences, Clock::system());
        services.tokenManager = tokenManager;
        // Builds the scope for a signed-in user on the test's own preferences, a manual clock and
        // a fixed random seed, which keeps runs repeatable.
        services.makeSessionScope = [this, preferences](const AuthenticatedIdentity& user,
                                                                                const BuildConfig& config,
                                                                                const AppPlatformClients& clients) {
            SessionScope::Environment scope;
            scope.preferences = [preferences] { return preferences; };
            scope.clock = std::make_shared<ManualClock>();
            scope.random = std::make_shared<SeededRandom>(3);
            scope.hostedServices = &app;
            return SessionScope::make(user, config, clients, std::nullopt, nullptr, scope);
        };
        environment = std::make_unique<AppEnvironment>(BuildConfig::load(), session, AppPlatformClients{}, nullptr, services);
        environment->start();
        // Plays the part of a pending sign-in attempt: true means the URL was consumed, false
        // leaves it for the router.
        delegate = std::make_unique<MacAppDelegate>(services.tokenManager, [this](const QUrl& url) {
            if (url.scheme() != QLatin1String("sorvel-mac"))
                return false;
            consumedRedirects << url.toString();
            return true;
        });
        // The environment has to be set before it is attached.
        delegate->setEnvironment(environment.get());
        delegate->attachEnvironment();
    }
};

} // namespace

TEST_F(MacAppDelegateTest, NotificationsOpenTheirLinkTheirSubjectOrTheDashboard)
{
    struct Case {
        QVariantMap userInfo;
        std::optional<QString> held; // the route held while nobody is signed in
    };
    // The cases show the precedence: deepLink beats setId, and setId beats subjectId. Values that
    // are not text, such as the number 42 or a list, are passed over, which leaves the dashboard.
    const QList<Case> cases{
        {{{"deepLink", "sorvel://subjects/deep"}, {"setId", "s1"}}, "subject(deep, documents)"},
        {{{"setId", "s1"}, {"subjectId", "s2"}}, "subject(s1, documents)"},
        {{{"subjectId", "s2"}}, "subject(s2, documents)"},
        {{{"setId", 42}, {"subjectId", QVariantList{}}}, "dashboard"},
        // The id is the subject's whatever it holds: it cannot add to the link.
        {{{"setId", "s1?fileHash=../../x&open=pdf"}}, "subject(s1?fileHash=../../x&open=pdf, documents)"},
        {{{"subjectId", "a/quiz-results/b"}}, "subject(a/quiz-results/b, documents)"},
        {{}, "dashboard"},
    };
    for (const Case& c : cases) {
        // With nobody signed in the route is held, and each case replaces the one held before it.
        delegate->routeNotification(c.userInfo);
        QCoreApplication::processEvents();
        // Stops the test here if nothing is held, since the next line dereferences the optional.
        ASSERT_TRUE(environment->pendingRoute().has_value());
        EXPECT_EQ(environment->pendingRoute()->description(), c.held);
    }
}

TEST_F(MacAppDelegateTest, OpenedUrlsGoToASignInAttemptFirstThenToTheRouter)
{
    delegate->openURLs({QUrl("sorvel-mac://apple-sign-in#state=s&id_token=t"), QUrl("https://evil.example/x"),
                        QUrl("sorvel://subjects/abc")});
    QCoreApplication::processEvents();
    // The redirect arrives whole, including the part after "#", and is the sole URL consumed;
    // neither of the other two has the sign-in scheme.
    EXPECT_EQ(consumedRedirects, QStringList{"sorvel-mac://apple-sign-in#state=s&id_token=t"});
    ASSERT_TRUE(environment->pendingRoute().has_value());
    // The held route comes from the third URL; the web address before it leaves no trace in the
    // result.
    EXPECT_EQ(environment->pendingRoute()->description(), QStringLiteral("subject(abc, documents)"));
}

TEST_F(MacAppDelegateTest, ItFollowsTheSignedInUserAndRegistersTokensOnlyForOne)
{
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->lastObservedUserId(), std::nullopt);
    delegate->registerPushToken("token"); // nobody signed in: nothing is sent or stored
    // The absence of a token cannot be waited for, so work on other threads gets 20 ms to store
    // one before the check.
    QThread::msleep(20);
    EXPECT_FALSE(tokenManager->storedToken().has_value());
    session->enterDemoMode();
    // Demo mode signs in a user with the id "demo". The delegate learns of it through events,
    // hence the polling.
    ASSERT_TRUE(processEventsUntil([&] { return delegate->lastObservedUserId() == QStringLiteral("demo"); }));
    session->signOut();
    // Signing out must clear the observed id, not leave the last user in place.
    ASSERT_TRUE(processEventsUntil([&] { return !delegate->lastObservedUserId(); }));
}
