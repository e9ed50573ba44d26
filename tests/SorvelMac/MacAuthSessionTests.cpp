/*
 * Drives the session, the token provider and the password resetter against one local
 * authentication client, with and without configured hosted services. The fixture builds a session
 * and appends its reported states to a list, which the tests compare with the session's current
 * state. With the service configured, user changes arrive through the event loop, so those tests
 * process events before they look; without it, start, demo sign-in and sign-out have reported by
 * the time they return.
 */
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentDatabase/InMemoryDocumentDatabase.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelMac/Auth/MacAuthSession.h"
#include "SorvelMac/LocalAuthenticationClient.h"
#include "SorvelMac/Platform/MacPlatformClients.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class MacAuthSessionTest : public ::testing::Test {
protected:
    HostedServices app;
    std::shared_ptr<LocalAuthenticationClient> client = std::make_shared<LocalAuthenticationClient>();
    QList<AuthSessionState> reported;

    // Configures the services before the session is built; with `configured` false, `entries` goes
    // unused. The callback is set after construction, so `reported` holds only what is announced
    // from then on.
    std::unique_ptr<MacAuthSession> make(bool configured, QMap<QString, QString> entries = {}, bool window = true)
    {
        if (configured)
            app.configure(ServiceOptions{.apiKey = "key", .projectId = "sorvel-test", .googleAppId = "1:app", .bundleId = {},
                                         .entries = std::move(entries)},
                          std::make_shared<InMemoryDocumentDatabase>(Clock::system()));
        // The session gets a plain pointer to the fixture's `app`, and its callback captures the
        // fixture, so the session must not outlive the test that holds it.
        auto session = std::make_unique<MacAuthSession>(
            BuildConfig::load(), MacAuthSession::Services{.client = client, .googleSignIn = {}, .app = &app,
                                                          .hasPresentationWindow = [window] { return window; }});
        session->setOnStateChanged([this](const AuthSessionState& state) { reported << state; });
        return session;
    }

    // Turns the outcome of a call into one comparable string: "none" on a normal return, the
    // error's text, that text behind "notConfigured " for that case, or the decimal code, such as
    // "17009" for a wrong password. Other exception types pass through and fail the test.
    static QString failure(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const SorvelError& error) {
            return error.errorCase() == SorvelError::Case::notConfigured ? "notConfigured " + error.text() : error.text();
        } catch (const AuthenticationErrorProviding& error) {
            return QString::number(error.authenticationErrorCode());
        }
        return QStringLiteral("none");
    }
};

} // namespace

TEST_F(MacAuthSessionTest, WithoutTheServiceOnlyTheDemoIdentityWorks)
{
    LogCapture log;
    auto session = make(false);
    EXPECT_EQ(session->state(), AuthSessionState::loading());
    session->start();
    EXPECT_EQ(reported, QList<AuthSessionState>{AuthSessionState::signedOut()});
    ASSERT_EQ(log.lines("firebase.ready.failed").size(), 1);
    EXPECT_EQ(log.lines("firebase.ready.failed").first().attributes.value("firebaseConfigured"), QStringLiteral("false"));

    for (const auto& call : std::vector<std::function<void()>>{
             [&] { session->fetchSignInMethods("a@b.c"); }, [&] { session->signIn("a@b.c", "pw"); },
             [&] { session->signUp("a@b.c", "pw"); }, [&] { session->signInWithGoogle(); },
             [&] { session->signInWithApple("token", "nonce"); }})
        EXPECT_EQ(failure(call), QStringLiteral("notConfigured Firebase"));

    session->enterDemoMode();
    EXPECT_EQ(session->state(), AuthSessionState::signedIn(MacAuthSession::demoIdentity()));
    EXPECT_EQ(session->state().identity()->uid, QStringLiteral("demo"));
    // The demo identity is no service user: no token.
    EXPECT_EQ(AuthenticationTokenProvider(client, &app).idToken(false), std::nullopt);
    session->signOut();
    EXPECT_EQ(reported.last(), AuthSessionState::signedOut());
    // Signed out from start(), the demo sign-in, then signed out again: the five refused calls
    // reported nothing.
    EXPECT_EQ(reported.size(), 3);
}

TEST_F(MacAuthSessionTest, TheServiceReportsItsUserThroughTheListener)
{
    auto session = make(true);
    session->start();
    session->start(); // one listener only
    ASSERT_TRUE(processEventsUntil([&] { return reported.size() == 2; }));
    EXPECT_EQ(reported.last(), AuthSessionState::signedOut());

    session->signUp("a@b.c", "pw");
    ASSERT_TRUE(processEventsUntil([&] { return session->state().isSignedIn(); }));
    // Two reports came before the sign-up, which adds a single one.
    EXPECT_EQ(reported.size(), 3);
    EXPECT_EQ(session->state(), AuthSessionState::signedIn(AuthenticatedIdentity{"uid-a@b.c", "a@b.c"}));
    EXPECT_EQ(AuthenticationTokenProvider(client, &app).idToken(true), QStringLiteral("fresh-uid-a@b.c"));

    EXPECT_EQ(session->fetchSignInMethods("  a@b.c\n"), QStringList{"password"});
    EXPECT_EQ(failure([&] { session->signIn("a@b.c", "wrong"); }), QStringLiteral("17009"));
    EXPECT_EQ(failure([&] { session->signInWithGoogle(); }), QStringLiteral("Missing Google client ID."));

    session->signOut();
    ASSERT_TRUE(processEventsUntil([&] { return !session->state().isSignedIn(); }));
    EXPECT_EQ(AuthenticationTokenProvider(client, &app).idToken(false), std::nullopt);
}

TEST_F(MacAuthSessionTest, AServiceAccountNamedLikeTheDemoIsRefused)
{
    LogCapture log;
    auto session = make(true);
    session->start();
    client->nextUid = QStringLiteral("demo");
    session->signUp("d@b.c", "pw");
    ASSERT_TRUE(processEventsUntil([&] { return !client->currentUser(); }));
    // Delivers what is still queued, so a late signed-in report would be in `reported` before the
    // loop reads it.
    QCoreApplication::processEvents();
    for (const AuthSessionState& state : reported)
        EXPECT_FALSE(state.isSignedIn());
    EXPECT_FALSE(log.lines("auth.user.refused").isEmpty());
}

TEST_F(MacAuthSessionTest, GoogleSignInNeedsAWindow)
{
    // The client ID is present, so the call gets past that check and fails on the window alone.
    auto session = make(true, {{"CLIENT_ID", "client.apps"}}, false);
    EXPECT_EQ(failure([&] { session->signInWithGoogle(); }), QStringLiteral("Unable to present Google sign-in."));
}

TEST_F(MacAuthSessionTest, ThePasswordResetGoesThroughTheServiceUnchanged)
{
    make(false);
    MacFirebasePasswordResetter notReady(client, [] { return false; });
    EXPECT_EQ(failure([&] { notReady.sendPasswordReset("a@b.c"); }), QStringLiteral("notConfigured Firebase"));
    MacFirebasePasswordResetter ready(client, [] { return true; });
    ready.sendPasswordReset(" A@b.c ");
    // Space and capital arrive as typed, unlike the address given to fetchSignInMethods().
    EXPECT_EQ(client->resetMails, QStringList{" A@b.c "});
    EXPECT_TRUE(client->language.isEmpty()); // English leaves the client's language alone
}
