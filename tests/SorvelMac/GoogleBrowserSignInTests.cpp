/*
 * Runs the browser sign-in with the test playing both the browser and Google. An attempt runs on
 * its own thread and hands its authorization URL over through a promise; the test thread then
 * calls the redirect address found in that URL, and the attempt exchanges the code at the loopback
 * token endpoint. The PKCE challenge travels from the opened URL to that endpoint in a field
 * guarded by a mutex. A promise serves one attempt only, so a test with several attempts renews it
 * before each further one.
 */
#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureAuth/SignInRedirects.h"
#include "SorvelFeatureAuth/WebAuthenticationSessionError.h"
#include "SorvelMac/Auth/GoogleBrowserSignIn.h"
#include "support/FakeBrowserOpener.h"
#include "support/LoopbackServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <future>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Google's side: the token endpoint on a loopback server, which hands out tokens only for the
// code it issued and a verifier that matches the challenge the browser was sent.
class GoogleBrowserSignInTest : public ::testing::Test {
protected:
    LoopbackServer google;
    // Time stands still until a test advances it, so the ten minute limit can be tested without
    // waiting.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    SignInRedirects redirects;
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::promise<QUrl> opened;
    std::mutex mutex;
    QString challenge;

    void SetUp() override
    {
        google.handle("POST", "/token", [this](const LoopbackRequest& req, LoopbackResponse& res) {
            const QUrlQuery form(QString::fromStdString(req.body));
            std::lock_guard lock(mutex);
            // The endpoint hashes the verifier it is sent and compares the result with the
            // challenge from the authorization URL, which is the check PKCE asks of a server.
            const bool verified = GoogleBrowserSignIn::codeChallenge(form.queryItemValue("code_verifier", QUrl::FullyDecoded)) == challenge;
            // The client id has to be the one from the settings. The "configured-client" that
            // start() passes to signIn would be refused here.
            if (form.queryItemValue("code") != "the-code" || !verified || form.queryItemValue("client_id") != "desktop-client" ||
                form.queryItemValue("grant_type") != "authorization_code") {
                res.status = 400;
                res.setContent(R"({"error":"invalid_grant"})", "application/json");
                return;
            }
            res.setContent(R"({"id_token":"google-id-token","access_token":"google-access","token_type":"Bearer"})", "application/json");
        });
    }

    GoogleBrowserSignIn signIn()
    {
        return GoogleBrowserSignIn(GoogleBrowserSignIn::Settings{
            .authorizationEndpoint = QUrl(QString::fromStdString(google.url("/auth"))),
            .tokenEndpoint = QUrl(QString::fromStdString(google.url("/token"))),
            .desktopClientId = QStringLiteral("desktop-client"),
            .openBrowser =
                [this](const QUrl& url) {
                    {
                        // The challenge is stored before the promise is fulfilled. A test that has
                        // the URL can therefore replace the challenge without this write coming
                        // later and undoing it.
                        std::lock_guard lock(mutex);
                        challenge = QUrlQuery(url).queryItemValue("code_challenge");
                    }
                    opened.set_value(url);
                    return true;
                },
            .transport = transport,
            .clock = clock,
            .redirects = &redirects,
        });
    }

    // The browser following Google's redirect to the app's loopback address.
    int redirect(const QUrl& authorization, const QString& query)
    {
        // The redirect address is itself a percent-encoded parameter of the authorization URL, so
        // it is decoded in full before the query is added. The status returned is the one the
        // app's own listener gave the browser.
        HttpRequest request;
        request.url = QUrl(QUrlQuery(authorization).queryItemValue("redirect_uri", QUrl::FullyDecoded) + "?" + query);
        return transport->send(request).reply.statusCode;
    }

    std::future<GoogleSignInPresenter::Tokens> start()
    {
        // The async policy makes the attempt start at once. A deferred one would run only at
        // get(), and browserUrl() would wait for a page that never opens.
        return std::async(std::launch::async, [this] { return signIn().signIn(QStringLiteral("configured-client")); });
    }
    QUrl browserUrl()
    {
        // A promise gives out its future once, so this can be called once for each promise.
        auto future = opened.get_future();
        EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
        return future.get();
    }
    static qint64 webErrorCode(std::future<GoogleSignInPresenter::Tokens>& attempt)
    {
        // Zero means that the attempt brought tokens. Other exceptions pass through and fail the
        // test, so a different error can't be taken for a cancelled sign-in.
        try {
            attempt.get();
        } catch (const WebAuthenticationSessionError& error) {
            return error.code();
        }
        return 0;
    }
};

} // namespace

TEST_F(GoogleBrowserSignInTest, TheRedirectWithTheAttemptsStateIsExchangedWithThePkceVerifier)
{
    auto attempt = start();
    const QUrl authorization = browserUrl();
    const QUrlQuery query(authorization);
    EXPECT_EQ(query.queryItemValue("client_id"), "desktop-client");
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(query.queryItemValue("response_type"), "code");
    EXPECT_TRUE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
    const QString state = query.queryItemValue("state");
    ASSERT_GE(state.size(), 32);

    // A request without the attempt's state is turned away and the attempt keeps waiting.
    EXPECT_EQ(redirect(authorization, "code=forged&state=other"), 404);
    // The same attempt still accepts the right state after the forged request, so a stray request
    // can't use it up.
    EXPECT_EQ(redirect(authorization, "code=the-code&state=" + state), 200);
    // The browser's reply and the token exchange are separate steps, so the tokens get up to five
    // seconds to arrive.
    ASSERT_EQ(attempt.wait_for(5s), std::future_status::ready);
    const GoogleSignInPresenter::Tokens tokens = attempt.get();
    EXPECT_EQ(tokens.idToken, QStringLiteral("google-id-token"));
    EXPECT_EQ(tokens.accessToken, QStringLiteral("google-access"));
}

TEST_F(GoogleBrowserSignInTest, AWrongVerifierGetsNoTokens)
{
    auto attempt = start();
    const QUrl authorization = browserUrl();
    {
        std::lock_guard lock(mutex);
        // Swapping the challenge makes the attempt's real verifier fail at the endpoint, which
        // answers 400. That surfaces as a SorvelError, not as a cancelled login.
        challenge = GoogleBrowserSignIn::codeChallenge(QStringLiteral("another verifier"));
    }
    redirect(authorization, "code=the-code&state=" + QUrlQuery(authorization).queryItemValue("state"));
    EXPECT_THROW(attempt.get(), SorvelError);
}

TEST_F(GoogleBrowserSignInTest, DenialCancelAndTimeOutEndTheAttemptAsCancelled)
{
    {
        auto attempt = start();
        const QUrl authorization = browserUrl();
        redirect(authorization, "error=access_denied&state=" + QUrlQuery(authorization).queryItemValue("state"));
        EXPECT_EQ(webErrorCode(attempt), WebAuthenticationSessionError::canceledLogin);
    }
    {
        // The first attempt has fulfilled the old promise and its future has been taken, so the
        // next attempt needs a new one.
        opened = {};
        auto attempt = start();
        // Waiting for the page makes sure that the attempt is under way before it is cancelled.
        browserUrl();
        redirects.cancelWaiting();
        EXPECT_EQ(webErrorCode(attempt), WebAuthenticationSessionError::canceledLogin);
    }
    {
        opened = {};
        auto attempt = start();
        browserUrl();
        clock->advance(9min);
        // At nine minutes the attempt must still be waiting, checked for 300 ms of real time. One
        // more minute reaches the limit of ten.
        EXPECT_EQ(attempt.wait_for(300ms), std::future_status::timeout);
        clock->advance(1min);
        EXPECT_EQ(webErrorCode(attempt), WebAuthenticationSessionError::canceledLogin);
    }
    EXPECT_FALSE(redirects.isWaiting());
}

// A SHA-256 hash has 32 bytes, which Base64 turns into 44 characters with one "=" at the end. The
// expected value has 43, so the padding must be dropped, and its "-" belongs to the URL alphabet.
TEST(GoogleBrowserSignInChallengeTest, IsTheBase64UrlSha256OfTheVerifier)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(GoogleBrowserSignIn::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// No browser to open: the attempt ends at once with a sentence that says so, rather than waiting
// ten minutes for a page nobody sees.
TEST(GoogleBrowserSignInNoBrowserTest, EndsAtOnceSayingTheBrowserCouldNotBeOpened)
{
    FakeBrowserOpener opener(FakeBrowserOpener::Behaviour::noBrowser);
    SignInRedirects redirects;
    // No openBrowser is given, so the attempt goes its default way to a browser, where the opener
    // made above answers. It can run on the test's own thread because it isn't expected to wait.
    GoogleBrowserSignIn signIn(GoogleBrowserSignIn::Settings{.desktopClientId = QStringLiteral("desktop-client"), .redirects = &redirects});
    try {
        signIn.signIn(QStringLiteral("configured-client"));
        ADD_FAILURE() << "signed in without a browser";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Your web browser could not be opened for Google sign-in. Set a default browser, then try again."));
    }
}
