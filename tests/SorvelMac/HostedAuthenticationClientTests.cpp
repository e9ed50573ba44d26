/*
 * Drives the authentication client over HTTP against a loopback account service, with a manual
 * clock and a credential store in memory. Clients made in one test share that store, so making a
 * second one plays a later run of the app. Listeners collect each reported user in order, and
 * tests wait for a running total of reports before they look at one by its index. Failures are
 * compared by the numeric code of the thrown error.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelData/DocumentDatabase/ServiceOptions.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelMac/Auth/AuthenticationError.h"
#include "SorvelMac/Auth/CredentialStore.h"
#include "SorvelMac/Auth/HostedAuthenticationClient.h"
#include "SorvelMac/LoopbackAuthService.h"
#include "support/LogCapture.h"

#include <QJsonDocument>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// A Secret Service that is not there.
class UnavailableCredentialStore final : public CredentialStore {
public:
    // Counts attempts, including failed ones, so a test can tell whether the client came back to a
    // store that had already refused it.
    std::atomic<int> writes{0};
    std::optional<QByteArray> read(const QString&) override { throw CredentialStoreUnavailable(QStringLiteral("no service")); }
    void write(const QString&, const QByteArray&) override
    {
        ++writes;
        throw CredentialStoreUnavailable(QStringLiteral("no service"));
    }
    void remove(const QString&) override { throw CredentialStoreUnavailable(QStringLiteral("no service")); }
};

// What the listeners heard, in order.
struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    QList<std::optional<AuthenticationClient::User>> users;

    AuthenticationClient::StateListener listener()
    {
        // The listener holds a pointer to this object and locks its mutex, so reports can arrive
        // on another thread than the test's.
        return [this](const std::optional<AuthenticationClient::User>& user) {
            std::lock_guard lock(mutex);
            users.append(user);
            changed.notify_all();
        };
    }
    // The count is the total since the start, not the number of new reports. It returns at once if
    // enough have arrived and gives false after five seconds.
    bool waitFor(qsizetype count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return users.size() >= count; });
    }
    QList<std::optional<AuthenticationClient::User>> all()
    {
        std::lock_guard lock(mutex);
        return users;
    }
};

ServiceOptions options()
{
    ServiceOptions options;
    options.apiKey = QString::fromLatin1(LoopbackAuthService::apiKey);
    // The project id is part of the name the session is stored under, which is why kept() reads
    // "session.sorvel-test".
    options.projectId = QStringLiteral("sorvel-test");
    options.googleAppId = QStringLiteral("1:2:ios:3");
    return options;
}

// Zero stands for a call that didn't throw. An exception of another type isn't caught and fails
// the test.
qint64 codeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AuthenticationError& error) {
        return error.code();
    }
    return 0;
}

class HostedAuthenticationClientTest : public ::testing::Test {
protected:
    LoopbackAuthService service;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();

    // Without an argument the client gets the fixture's store and so finds what an earlier client
    // kept. The endpoints are read on each call, which matters once the service has been
    // restarted.
    std::shared_ptr<HostedAuthenticationClient> makeClient(std::shared_ptr<CredentialStore> credentials = {})
    {
        return std::make_shared<HostedAuthenticationClient>(
            [] { return std::optional<ServiceOptions>(options()); },
            HostedAuthenticationClient::Settings{.endpoints = service.endpoints(),
                                                 .credentials = credentials ? credentials : store,
                                                 .clock = clock});
    }
    // Looks only into the fixture's store, so it says nothing about a client that was given
    // another one.
    std::optional<QJsonObject> kept()
    {
        const auto secret = store->read(QStringLiteral("session.sorvel-test"));
        if (!secret)
            return std::nullopt;
        return QJsonDocument::fromJson(*secret).object();
    }
};

} // namespace

TEST(AuthenticationErrorTest, ProtocolErrorStringsMapToTheClientCodesAndSentences)
{
    // Some messages carry a detail after " : ", and the code depends on the part before it:
    // "WEAK_PASSWORD : Password should be..." gives 17026. A message that isn't known falls back
    // to 17999.
    const struct {
        const char* message;
        qint64 code;
    } cases[] = {
        {"INVALID_PASSWORD", 17009},
        {"INVALID_LOGIN_CREDENTIALS", 17004},
        {"USER_DISABLED", 17005},
        {"OPERATION_NOT_ALLOWED", 17006},
        {"EMAIL_EXISTS", 17007},
        {"INVALID_EMAIL", 17008},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled", 17010},
        {"EMAIL_NOT_FOUND", 17011},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", 17014},
        {"WEAK_PASSWORD : Password should be at least 6 characters", 17026},
        {"TOKEN_EXPIRED", 17021},
        {"SOMETHING_NEW", 17999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthenticationError::codeForServerMessage(QString::fromLatin1(c.message)), c.code) << c.message;

    EXPECT_EQ(FeatureLog::userMessage(AuthenticationError::fromServerMessage(QStringLiteral("INVALID_PASSWORD"))),
              QStringLiteral("Incorrect email or password."));
    // The detail differs from the one in the table, yet the sentence is the same, so the service's
    // own wording doesn't reach the user.
    EXPECT_EQ(FeatureLog::userMessage(AuthenticationError::fromServerMessage(QStringLiteral("WEAK_PASSWORD : too short"))),
              QStringLiteral("Password is too weak."));
    EXPECT_EQ(FeatureLog::userMessage(AuthenticationError::network()), QStringLiteral("No connection. Check your network and try again."));
    EXPECT_EQ(FeatureLog::userMessage(AuthenticationError(AuthenticationError::accountExistsWithDifferentCredential)),
              QStringLiteral("This email already has an account created with a different sign-in method. Use the method you signed up with."));
}

TEST_F(HostedAuthenticationClientTest, EmailSignInReportsTheUserKeepsTheSessionAndSendsTheKeyInAHeader)
{
    service.addAccount("ada@example.com", "correct horse");
    auto client = makeClient();
    Reports reports;
    client->addStateListener(reports.listener());
    // Waiting for the first report before signing in fixes the order: index 0 is the state at the
    // start and index 1 the sign-in.
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_EQ(reports.all().first(), std::nullopt); // nothing kept from an earlier run

    client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(reports.waitFor(2));
    const auto user = reports.all().at(1);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->uid.toStdString(), service.uidOf("ada@example.com"));
    EXPECT_EQ(user->email, QStringLiteral("ada@example.com"));
    EXPECT_EQ(client->currentUser()->uid, user->uid);

    // Taken right after the sign-in, while that is still the last request. The whole target is
    // compared, so a key added as a query would make the check fail.
    const LoopbackRequest request = *service.server.lastRequest();
    EXPECT_EQ(request.target, "/v1/accounts:signInWithPassword"); // no key in the URL
    EXPECT_EQ(request.header("X-Goog-Api-Key"), LoopbackAuthService::apiKey);

    // The fresh token is handed out without asking the service again.
    const std::size_t requests = service.server.requestCount();
    EXPECT_TRUE(client->idToken(false).has_value());
    // An unchanged request count proves that the token came from memory. Checking the token alone
    // wouldn't show a needless refresh.
    EXPECT_EQ(service.server.requestCount(), requests);

    // The store keeps the refresh token and the user, never the password.
    const auto session = kept();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->value("uid").toString(), user->uid);
    EXPECT_TRUE(session->value("refreshToken").toString().startsWith(QLatin1String("refresh-")));
    // Searches the whole JSON text, so the password would be found under whatever field name it
    // was kept.
    EXPECT_FALSE(QJsonDocument(*session).toJson().contains("correct horse"));
}

TEST_F(HostedAuthenticationClientTest, RefusalsAndNetworkLossCarryTheClientCodes)
{
    service.addAccount("ada@example.com", "correct horse");
    // The third argument makes this a disabled account: its password is right, and the sign-in
    // still ends in 17005.
    service.addAccount("off@example.com", "secret", true);
    auto client = makeClient();
    EXPECT_EQ(codeOf([&] { client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("wrong")); }), 17004);
    EXPECT_EQ(codeOf([&] { client->signIn(QStringLiteral("off@example.com"), QStringLiteral("secret")); }), 17005);
    EXPECT_EQ(codeOf([&] { client->createUser(QStringLiteral("ada@example.com"), QStringLiteral("whatever1")); }), 17007);
    EXPECT_EQ(codeOf([&] { client->createUser(QStringLiteral("new@example.com"), QStringLiteral("123")); }), 17026);
    // None of the four refusals may leave a user behind or write a session.
    EXPECT_EQ(client->currentUser(), std::nullopt);
    EXPECT_FALSE(kept());

    // With the server stopped the same correct password gives the network code 17020, so a lost
    // connection can't be mistaken for a refusal.
    service.server.stop();
    EXPECT_EQ(codeOf([&] { client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")); }), 17020);
    EXPECT_EQ(codeOf([&] { client->fetchSignInMethods(QStringLiteral("ada@example.com")); }), 17020);
}

TEST_F(HostedAuthenticationClientTest, TheIdTokenIsMintedAgainShortlyBeforeItExpiresAndOnAForcedRefresh)
{
    service.addAccount("ada@example.com", "correct horse");
    auto client = makeClient();
    client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    const std::optional<QString> first = client->idToken(false);
    ASSERT_TRUE(first);

    // The token lasts 60 minutes. At 54 minutes six are left and the first token is still handed
    // out, without a refresh.
    clock->advance(54min); // six minutes left: still good
    EXPECT_EQ(client->idToken(false), first);
    EXPECT_EQ(service.refreshes(), 0);

    // At 56 minutes four are left, which is inside the margin, so the client fetches a new token
    // although the old one would still be valid.
    clock->advance(2min); // four minutes left: minted again before it runs out
    const std::optional<QString> second = client->idToken(false);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(service.refreshes(), 1);
    EXPECT_EQ(client->idToken(false), second);

    // The second token was minted a moment ago, so only the force flag can explain this refresh.
    const std::optional<QString> forced = client->idToken(true);
    EXPECT_NE(forced, second);
    EXPECT_EQ(service.refreshes(), 2);
}

TEST_F(HostedAuthenticationClientTest, AnExpiredRefreshTokenEndsTheSessionButANetworkLossDoesNot)
{
    service.addAccount("ada@example.com", "correct horse");
    auto client = makeClient();
    Reports reports;
    client->addStateListener(reports.listener());
    ASSERT_TRUE(reports.waitFor(1)); // what was kept: nothing
    client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    ASSERT_TRUE(reports.waitFor(2));

    service.server.stop();
    // The refresh is forced because the token is still fresh; an ordinary request would be
    // answered from memory and never notice that the server is gone.
    EXPECT_EQ(codeOf([&] { client->idToken(true); }), 17020);
    EXPECT_TRUE(client->currentUser()); // offline is not signed out
    EXPECT_TRUE(kept());

    service.server.start();
    // The old client was built with the earlier address, so a new one is made after the restart.
    // It has only the stored session to start from.
    client = makeClient(); // a new run on the new port, from the kept session
    client->addStateListener(reports.listener());
    // The same Reports goes on counting: two reports came from the first client, and the third is
    // the user restored by the second.
    ASSERT_TRUE(reports.waitFor(3));
    ASSERT_TRUE(reports.all().at(2));
    service.expireRefreshTokens();
    // No force is needed here. The new client holds no ID token yet, so its first request must use
    // the refresh token, which the service now rejects with 17021.
    EXPECT_EQ(codeOf([&] { client->idToken(false); }), 17021);
    ASSERT_TRUE(reports.waitFor(4));
    EXPECT_EQ(reports.all().at(3), std::nullopt);
    EXPECT_EQ(client->currentUser(), std::nullopt);
    EXPECT_FALSE(kept());
    // Once the session has ended, asking for a token gives no value instead of throwing the error
    // again.
    EXPECT_EQ(client->idToken(false), std::nullopt);
}

TEST_F(HostedAuthenticationClientTest, ALaterRunStartsSignedInFromTheKeptSession)
{
    service.addAccount("ada@example.com", "correct horse");
    // This client is a temporary and is gone after the statement, so the next one can know the
    // user only from the store.
    makeClient()->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));

    auto later = makeClient();
    Reports reports;
    later->addStateListener(reports.listener());
    ASSERT_TRUE(reports.waitFor(1));
    ASSERT_TRUE(reports.all().first());
    EXPECT_EQ(reports.all().first()->email, QStringLiteral("ada@example.com"));
    // The first token of the run is minted from the kept refresh token.
    EXPECT_TRUE(later->idToken(false).has_value());
    // One refresh shows that the ID token itself wasn't carried over: the later run had to mint
    // its own.
    EXPECT_EQ(service.refreshes(), 1);

    // A second listener hears the current user at once.
    Reports second;
    later->addStateListener(second.listener());
    // There is no wait here on purpose. The user is already known, so the report must have come
    // before addStateListener returned.
    EXPECT_EQ(second.all().size(), 1);
}

TEST_F(HostedAuthenticationClientTest, SignOutReportsNoUserAlsoWhenNobodyWasSignedIn)
{
    service.addAccount("ada@example.com", "correct horse");
    auto client = makeClient();
    // The kept session, here none, is restored before the listener is added, so the first report
    // is the state at the start and the second comes from signing out.
    client->restore();
    Reports reports;
    client->addStateListener(reports.listener());
    client->signOut();
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(reports.all().at(1), std::nullopt);

    client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    client->signOut();
    // Signing in is the third report and signing out the fourth, so index 3 has to be empty.
    ASSERT_TRUE(reports.waitFor(4));
    EXPECT_EQ(reports.all().at(3), std::nullopt);
    EXPECT_FALSE(kept());
    EXPECT_EQ(client->idToken(false), std::nullopt);
}

TEST_F(HostedAuthenticationClientTest, WithoutASecretServiceTheSessionLivesForThisRunAndThatIsSaidOnce)
{
    service.addAccount("ada@example.com", "correct horse");
    LogCapture log;
    auto unavailable = std::make_shared<UnavailableCredentialStore>();
    auto client = makeClient(unavailable);
    client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    client->signOut();
    // The second sign-in would be the next occasion to write the session, and the counts below
    // show that neither the write nor the log line is repeated.
    client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    EXPECT_TRUE(client->currentUser());
    // The forced refresh works without a store, so the refresh token must be held in memory for
    // this run.
    EXPECT_TRUE(client->idToken(true).has_value());
    EXPECT_EQ(log.lines(QStringLiteral("auth.credentials.notRemembered")).size(), 1);
    EXPECT_EQ(unavailable->writes.load(), 1); // not asked again, so no sign-in waits for it
}

TEST_F(HostedAuthenticationClientTest, SignInMethodsResetMailsAndProviderCredentials)
{
    service.addAccount("ada@example.com", "correct horse");
    auto client = makeClient();
    EXPECT_EQ(client->fetchSignInMethods(QStringLiteral("ada@example.com")), QStringList{QStringLiteral("password")});
    EXPECT_TRUE(client->fetchSignInMethods(QStringLiteral("nobody@example.com")).isEmpty());
    service.hidesMethods = true; // a project that hides which addresses have accounts
    // The answer is the same empty list as for an address without an account, so a caller can't
    // conclude from it that the address is free.
    EXPECT_TRUE(client->fetchSignInMethods(QStringLiteral("ada@example.com")).isEmpty());

    client->setLanguageCode(QStringLiteral("de"));
    client->sendPasswordReset(QStringLiteral("ada@example.com"));
    // The language set on the client travels as a header of the reset request.
    EXPECT_EQ(service.server.lastRequest()->header("X-Firebase-Locale"), "de");
    EXPECT_EQ(service.resetMails, std::vector<std::string>{"ada@example.com"});

    // The "&" in the nonce would split a form-encoded value if it weren't escaped. The service
    // must get it back whole.
    client->signInWithOAuthCredential(QStringLiteral("apple.com"), QStringLiteral("apple-token"), QStringLiteral("raw&nonce"));
    EXPECT_EQ(service.lastIdpNonce, "raw&nonce");
    EXPECT_EQ(client->currentUser()->email, QStringLiteral("apple-token@apple.com"));

    client->signInWithGoogleCredential(QStringLiteral("fresh"), QStringLiteral("access"));
    EXPECT_EQ(client->currentUser()->email, QStringLiteral("fresh@google.com"));
    // A Google account whose address already has an account of another method.
    service.addAccount("g@google.com", "pw");
    EXPECT_EQ(codeOf([&] { client->signInWithGoogleCredential(QStringLiteral("g"), QStringLiteral("access")); }), 17012);
}

TEST_F(HostedAuthenticationClientTest, NoPasswordOrTokenReachesTheLog)
{
    service.addAccount("ada@example.com", "correct horse");
    LogCapture log;
    // The store that refuses its calls brings the client's log line about credentials into the
    // check as well.
    auto client = makeClient(std::make_shared<UnavailableCredentialStore>());
    EXPECT_NE(codeOf([&] { client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("wrong horse")); }), 0);
    client->signIn(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    const QString idToken = *client->idToken(true);
    service.expireRefreshTokens();
    // A refresh that fails is included because error paths are where a request or its token could
    // end up in a message.
    EXPECT_NE(codeOf([&] { client->idToken(true); }), 0);
    // Without any lines the loop below would pass without having checked anything.
    ASSERT_FALSE(log.lines().isEmpty());
    for (const LogCapture::Line& line : log.lines()) {
        QString text = line.event;
        // Event, attribute names and values are joined into one text, so a secret is found in
        // whichever of them it appears.
        for (auto it = line.attributes.cbegin(); it != line.attributes.cend(); ++it)
            text += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
        // The word "horse" covers both the wrong and the right password, and "refresh-" is the
        // prefix the service's refresh tokens start with, so their exact values needn't be known.
        for (const QString& secret : {QStringLiteral("horse"), QStringLiteral("refresh-"), idToken, QStringLiteral("test-api-key")})
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
}
