/*
 * Types into the sign-in view and follows the result through the session adapter and the hosted
 * client to an HTTP server on loopback and back. A single list of reported session states carries
 * the whole test: each step waits until the list has grown to the expected length, so the steps
 * build on one another and keep their order. The run goes from signed out through a refused
 * password to a sign-in, a sign-out, and demo mode entered and left.
 */
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentDatabase/InMemoryDocumentDatabase.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelFeatureAuth/AuthView.h"
#include "SorvelMac/Auth/CredentialStore.h"
#include "SorvelMac/Auth/HostedAuthenticationClient.h"
#include "SorvelMac/Auth/MacAuthSession.h"
#include "SorvelMac/LoopbackAuthService.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class NoPasswordReset final : public PasswordResetting {
public:
    void sendPasswordReset(const QString&) override {}
};

} // namespace

// The whole e-mail sign-in: the screen, the session adapter and the hosted client against a
// loopback server that speaks the service's protocol.
TEST(HostedSignInScreenTest, EmailSignInThroughTheScreenSignsTheSessionIn)
{
    // Declared ahead of the client and the session, so it is destroyed after them; the same holds
    // for app, which the client's callback captures by reference.
    LoopbackAuthService service;
    service.addAccount("ada@example.com", "correct horse");
    HostedServices app;
    ServiceOptions options;
    // Must equal the key the service compares with the request header, or each call ends in
    // API_KEY_INVALID.
    options.apiKey = QString::fromLatin1(LoopbackAuthService::apiKey);
    options.projectId = QStringLiteral("sorvel-test");
    options.googleAppId = QStringLiteral("1:2:ios:3");
    app.configure(options, std::make_shared<InMemoryDocumentDatabase>(Clock::system()));
    auto client = std::make_shared<HostedAuthenticationClient>(
        [&app] { return app.options(); },
        HostedAuthenticationClient::Settings{.endpoints = service.endpoints(),
                                             .credentials = std::make_shared<InMemoryCredentialStore>(),
                                             .clock = std::make_shared<ManualClock>()});
    auto session = std::make_shared<MacAuthSession>(BuildConfig{}, MacAuthSession::Services{.client = client, .app = &app});
    QList<AuthSessionState> states;
    session->setOnStateChanged([&](const AuthSessionState& state) { states << state; });
    session->start();
    // The later checks count entries from this first report, so it has to be in before the view is
    // used.
    QTRY_COMPARE(states, QList<AuthSessionState>{AuthSessionState::signedOut()});

    AuthView view(session, std::make_shared<NoPasswordReset>());
    view.show();
    auto* email = view.findChild<QLineEdit*>(QStringLiteral("auth.email"));
    auto* password = view.findChild<QLineEdit*>(QStringLiteral("auth.password"));
    auto* submit = view.findChild<SorvelButton*>(QStringLiteral("auth.submit"));
    auto* message = view.findChild<ThemedText*>(QStringLiteral("auth.message"));
    ASSERT_TRUE(email && password && submit && message);

    // The leading spaces are deliberate. The service looks the address up exactly as sent, so the
    // sign-in below succeeds only if they are stripped on the way.
    QTest::keyClicks(email, "  ada@example.com");
    QTest::keyClicks(password, "wrong horse");
    submit->click();
    QTRY_VERIFY(!view.viewModel()->isWorking() && message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Incorrect email or password."));
    // A refused password is shown in the view but is no state change: the list still holds just
    // the initial signed-out entry.
    EXPECT_EQ(states.size(), 1);

    password->clear();
    QTest::keyClicks(password, "correct horse");
    submit->click();
    QTRY_COMPARE(states.size(), 2);
    EXPECT_EQ(states.last(), AuthSessionState::signedIn(AuthenticatedIdentity{
                                 QString::fromStdString(service.uidOf("ada@example.com")), QStringLiteral("ada@example.com")}));
    QTRY_VERIFY(!view.viewModel()->isWorking());
    EXPECT_FALSE(view.viewModel()->errorMessage().has_value());

    session->signOut();
    QTRY_COMPARE(states.size(), 3);
    EXPECT_EQ(states.last(), AuthSessionState::signedOut());

    // The demo identity is left through the service too, which reports "no user" though nobody
    // was signed in with it.
    session->enterDemoMode();
    session->signOut();
    // Three entries so far, one for entering demo mode and one for leaving it make five.
    QTRY_COMPARE(states.size(), 5);
    EXPECT_EQ(states.last(), AuthSessionState::signedOut());
}
