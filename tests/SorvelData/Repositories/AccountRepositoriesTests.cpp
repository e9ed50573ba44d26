/*
 * Tests the live account repository against a loopback server and the demo one by its fixed
 * answers. The fixture's account() builds live repositories over one preferences file and one
 * server, so a second repository for the same user sees what the first one stored. A test sets a
 * reply, calls the repository, then reads back the request, the stored preference or the captured
 * log. The reply has to be in place before the call that uses it.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/AccountRepositories.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "support/LogCapture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The input that must come out as fiveLanguages: "fr-CA-u-ca-gregory" loses its "-u-ca-gregory"
// extension, and "ja", the sixth entry, is cut by the limit of five.
const QList<QString> sixLanguages{"en-CA", "fr-CA-u-ca-gregory", "de", "es", "it", "ja"};
const QString fiveLanguages = "en-CA,fr-CA,de,es,it";

ClientAppMetadata metadata(std::optional<QString> appVersion)
{
    return {"Linux", "macos", "Sorvel Linux", "Sorvel Linux/12", "host", "app.sorvel.desktop", std::move(appVersion),
            "macos/0.1.0+7", "Europe/Berlin"};
}

class RecordingResetter final : public PasswordResetting {
public:
    void sendPasswordReset(const QString& email) override
    {
        emails.append(email);
        // The address is recorded before the throw, and the message repeats it, so a repository
        // that logged the exception text would fail the log test below.
        if (fails)
            throw std::runtime_error("reset refused for " + email.toStdString());
    }
    QList<QString> emails;
    bool fails = false;
};

class AccountRepositoryTest : public ::testing::Test {
protected:
    // Nothing is cached between calls: whatever two repositories agree on has gone through
    // preferences. A null resetter stands for an app without password reset.
    LiveAccountRepository account(const QString& uid, QList<QString> languages = sixLanguages,
                                  std::shared_ptr<PasswordResetting> resetter = nullptr,
                                  std::optional<QString> appVersion = std::nullopt)
    {
        // The provider captures its own copy of the list, because the parameter is gone once this
        // method returns.
        return LiveAccountRepository(AccountAPI{h.service()}, uid, preferences, metadata(std::move(appVersion)),
                                     std::move(resetter), [languages] { return languages; });
    }

    std::optional<QString> synced(const QString& uid) const
    {
        return preferences.string(LiveAccountRepository::syncedLocaleKey(uid));
    }

    // Declared before preferences, whose initializer needs the folder's path; members are
    // destroyed in reverse, so the store goes before the folder is removed.
    QTemporaryDir directory;
    UserDefaultsStore preferences{PreferencesFile::open(directory.filePath("prefs.json"))};
    ApiServer h;
};

// Fails unless the call throws a SorvelError of the expected case, then hands its text back so the
// caller can compare the sentence.
QString notConfiguredOrValidation(const std::function<void()>& call, SorvelError::Case expected)
{
    const SorvelError error = expectThrow<SorvelError>(call);
    EXPECT_EQ(error.errorCase(), expected);
    return error.text();
}

} // namespace

TEST_F(AccountRepositoryTest, OneLowerCaseDeviceSessionIdPerUser)
{
    LiveAccountRepository alice = account("alice");
    const std::optional<QString> id = alice.currentSessionId();
    ASSERT_TRUE(id);
    // Lower-case hex in groups of 8-4-4-4-12: 32 digits and 4 hyphens make the 36 characters
    // checked for carol.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$").match(*id).hasMatch());
    EXPECT_EQ(account("alice").currentSessionId(), id);
    EXPECT_NE(account("bob").currentSessionId(), id);
    // What is put under the key here is not accepted as an id: a new one is made and written back
    // to the same key.
    preferences.setString(LiveAccountRepository::sessionIdKey("carol"), QString());
    const std::optional<QString> carol = account("carol").currentSessionId();
    EXPECT_EQ(carol.value_or("").size(), 36);
    EXPECT_EQ(preferences.string(LiveAccountRepository::sessionIdKey("carol")), carol);

    // The same id names this device in the list, the revocation of the others and the registration.
    h.reply(200, R"([{"sessionId":"other","deviceName":"Phone","lastSeenAt":"2025-01-01T00:00:00Z"},)"
                 R"({"sessionId":")" + id->toStdString() + R"(","isCurrent":true}])");
    const QList<AccountSession> sessions = alice.listSessions();
    EXPECT_EQ(h.last().target, "/api/account/security/sessions?currentSessionId=" + id->toStdString());
    // Each reply row lacks fields the other has, so a missing deviceName or isCurrent must not
    // drop the row.
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].deviceName, "Phone");
    EXPECT_EQ(sessions[0].lastSeenAt, "2025-01-01T00:00:00Z");
    EXPECT_EQ(sessions[1].isCurrent, true);
    h.reply(200);
    alice.revokeOtherSessions();
    EXPECT_EQ(compactBody(h.last()), R"({"keepSessionId":")" + id->toStdString() + R"("})");
    alice.registerSession();
    // The expected text has no appVersion key, because account() passed nullopt for it; the next
    // registration passes one.
    EXPECT_EQ(compactBody(h.last()),
              R"({"browser":"Sorvel Linux","client":"macos","deviceName":"host","platform":"Linux","sessionId":")"
                  + id->toStdString() + R"(","timezone":"Europe/Berlin","userAgent":"Sorvel Linux/12"})");
    account("alice", sixLanguages, nullptr, "0.1.0 (7)").registerSession();
    EXPECT_EQ(json::parseOrThrow(QByteArray::fromStdString(h.last().body))["appVersion"], "0.1.0 (7)");
}

TEST_F(AccountRepositoryTest, TheBootstrapKeepsTheProfileLanguagesInStep)
{
    // One bootstrap run: the languages stored beforehand, the status of both endpoints, then the
    // requests in order, the languages stored afterwards, and whether the failure is thrown or
    // logged.
    struct Case {
        const char* name;
        std::optional<QString> storedBefore;
        int bootstrapStatus;
        int updateStatus;
        std::vector<std::string> requests;
        std::optional<QString> storedAfter;
        bool throws;
        bool logged;
    };
    const std::string bootstrap = "POST /api/account/bootstrap";
    const std::string update = "PUT /api/account/profile";
    // The stored list decides on the second request. With nothing stored, the bootstrap has just
    // carried the languages, so no PUT follows; "en" differs from the five, so one does. When that
    // PUT gets a 500, "en" stays stored and the difference is still there for a later bootstrap.
    const Case cases[] = {
        {"first bootstrap on the device", std::nullopt, 200, 200, {bootstrap}, fiveLanguages, false, false},
        {"languages unchanged", fiveLanguages, 200, 200, {bootstrap}, fiveLanguages, false, false},
        {"languages changed", QString("en"), 200, 200, {bootstrap, update}, fiveLanguages, false, false},
        {"failing update", QString("en"), 200, 500, {bootstrap, update}, QString("en"), false, true},
        {"failing bootstrap", QString("en"), 500, 200, {bootstrap}, QString("en"), true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A user per case, user-1 to user-5, keeps one case's stored languages out of the next.
        const QString uid = QString("user-%1").arg(++n);
        preferences.setString(LiveAccountRepository::syncedLocaleKey(uid), c.storedBefore);
        // Without this, front() below would be an earlier case's request.
        h.api.clearRequests();
        h.api.respond("POST", "/api/account/bootstrap", c.bootstrapStatus, "");
        h.api.respond("PUT", "/api/account/profile", c.updateStatus, R"({"error":"down"})");
        LogCapture log;
        LiveAccountRepository repository = account(uid);
        // A failed bootstrap reaches the caller, while a failed language update is logged and the
        // bootstrap still counts as done.
        if (c.throws)
            EXPECT_EQ(expectThrow<HTTPError>([&] { repository.bootstrapAccount(std::nullopt); }).statusCode, 500);
        else
            EXPECT_NO_THROW(repository.bootstrapAccount(std::nullopt));

        std::vector<std::string> sent;
        for (const LoopbackRequest& request : h.api.requests())
            sent.push_back(request.method + " " + request.path);
        EXPECT_EQ(sent, c.requests);
        EXPECT_EQ(compactBody(h.api.requests().front()), R"({"locale":"en-CA,fr-CA,de,es,it"})");
        if (sent.size() > 1) {
            EXPECT_EQ(compactBody(h.api.requests()[1]), R"({"locale":"en-CA,fr-CA,de,es,it"})");
        }
        EXPECT_EQ(synced(uid), c.storedAfter);
        const auto failures = log.lines("account.locale.sync.failed");
        // An assertion rather than an expectation, since failures[0] is read next.
        ASSERT_EQ(failures.size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_TRUE(failures[0].isError);
            EXPECT_FALSE(failures[0].attributes.value("error").isEmpty());
        }
    }
    // No languages at all: the empty list.
    h.api.clearRequests();
    h.api.respond("POST", "/api/account/bootstrap", 200, "");
    // The attribution's "i", "r" and "t" must arrive as influencerId, refSlug and firstLandingAt,
    // and the locale key is sent even without languages.
    account("user-none", {}).bootstrapAccount(InfluencerAttribution{"i", "r", "t"});
    EXPECT_EQ(compactBody(h.api.requests().front()), R"({"firstLandingAt":"t","influencerId":"i","locale":"","refSlug":"r"})");
}

TEST_F(AccountRepositoryTest, RecordsAreCopiedAndPasswordResetGoesToTheResetter)
{
    LiveAccountRepository live = account("alice");
    h.reply(200, R"({"uid":"alice","email":"a@example.com","emailPreferences":{"generationCompleteEmailEnabled":false}})");
    // The two fields the reply leaves out are read as nullopt, not as a parsing failure.
    EXPECT_EQ(live.fetchProfile(), (AccountProfile{"alice", "a@example.com", std::nullopt, std::nullopt, AccountEmailPreferences{false}}));
    h.reply(200);
    // The nullopt in the middle must leave no key in the body, so the server can tell an untouched
    // field from a changed one.
    live.updateProfile({"Ada", std::nullopt, true});
    EXPECT_EQ(compactBody(h.last()), R"({"displayName":"Ada","generationCompleteEmailEnabled":true})");
    h.reply(200, R"({"enabled":false,"pending":true,"recoveryCodesRemaining":0})");
    // A recovery code count of 0 in the reply stays 0, while the absent field becomes nullopt.
    EXPECT_EQ(live.fetchTwoFactorStatus(), (AccountTwoFactorStatus{false, true, std::nullopt, 0}));
    h.reply(200, R"({"secret":"S","otpauthUrl":"otpauth://u","qrCodeDataUrl":"data:image/png;base64,AA"})");
    EXPECT_EQ(live.startTwoFactorEnrollment(), (AccountTwoFactorEnrollment{"S", "otpauth://u", "data:image/png;base64,AA"}));
    h.reply(500, R"({"error":"gone"})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { live.revokeSession("s1"); }).statusCode, 500);

    // This repository was built without a resetter, so the call must be refused as notConfigured
    // before it reaches a server.
    EXPECT_EQ(notConfiguredOrValidation([&] { live.sendPasswordReset("a@b.c"); }, SorvelError::Case::notConfigured),
              "Password reset");
    auto resetter = std::make_shared<RecordingResetter>();
    // The address goes to the resetter as typed: spaces and capitals are kept, so any trimming is
    // not done here.
    account("alice", sixLanguages, resetter).sendPasswordReset(" Ada@Example.com ");
    EXPECT_EQ(resetter->emails, QList<QString>{" Ada@Example.com "});
}

TEST(DemoAccountRepository, FixedReadsAndRefusalSentences)
{
    DemoAccountRepository demo;
    EXPECT_EQ(demo.currentSessionId(), std::nullopt);
    EXPECT_NO_THROW(demo.bootstrapAccount(std::nullopt));
    EXPECT_NO_THROW(demo.registerSession());
    EXPECT_TRUE(demo.listSessions().isEmpty());
    EXPECT_EQ(demo.fetchTwoFactorStatus(), (AccountTwoFactorStatus{false, false, std::nullopt, 0}));
    // Pairs each refused operation with its exact sentence. The lambdas hold demo by reference,
    // which works because the table and demo share this scope.
    const std::pair<std::function<void()>, QString> refusals[] = {
        {[&] { demo.fetchProfile(); }, "Account profile unavailable in demo mode."},
        {[&] { demo.updateProfile({}); }, "Account profile unavailable in demo mode."},
        {[&] { demo.revokeSession("s"); }, "Session controls unavailable in demo mode."},
        {[&] { demo.revokeOtherSessions(); }, "Session controls unavailable in demo mode."},
        {[&] { demo.startTwoFactorEnrollment(); }, "Two-factor setup unavailable in demo mode."},
        {[&] { demo.confirmTwoFactor("1"); }, "Two-factor setup unavailable in demo mode."},
        {[&] { demo.disableTwoFactor("1", std::nullopt); }, "Two-factor setup unavailable in demo mode."},
        {[&] { demo.sendPasswordReset("a@b.c"); }, "Password reset unavailable in demo mode."},
        {[&] { demo.deleteAccount(); }, "Account deletion unavailable in demo mode."},
    };
    // The demo refuses with the validation case, unlike a live repository without a resetter,
    // which uses notConfigured.
    for (const auto& [call, sentence] : refusals)
        EXPECT_EQ(notConfiguredOrValidation(call, SorvelError::Case::validation), sentence);
}

TEST_F(AccountRepositoryTest, SecuritySecretsNeverReachTheLog)
{
    // A two-factor code, a recovery code, an address and an enrollment secret; each one passes
    // through a request, a reply or an exception below.
    const QStringList secrets{"493817", "rc-7h2k-9x4q", "ada.lovelace@example.com", "JBFHX9CSUMMI2IFV"};
    auto resetter = std::make_shared<RecordingResetter>();
    resetter->fails = true;
    LiveAccountRepository live = account("alice", sixLanguages, resetter);
    // Has to exist before the first call, or lines written by the enrollment would be missed.
    LogCapture log;
    h.reply(200, R"({"secret":"JBSWY3DPEHPK3PXP","otpauthUrl":"otpauth://totp/ada.lovelace@example.com","qrCodeDataUrl":"x"})");
    live.startTwoFactorEnrollment();
    h.reply(200, R"({"recoveryCodes":["rc-7h2k-9x4q"]})");
    EXPECT_EQ(live.confirmTwoFactor("493817"), QList<QString>{"rc-7h2k-9x4q"});
    // The rejected code is echoed in the error message, so logging the server's reply would reveal
    // it. The confirmation and the disabling are both expected to fail on this reply.
    h.reply(400, R"({"error":"invalid_token","message":"code 493817 rejected"})");
    EXPECT_THROW(live.confirmTwoFactor("493817"), HTTPError);
    EXPECT_THROW(live.disableTwoFactor(std::nullopt, "rc-7h2k-9x4q"), HTTPError);
    EXPECT_THROW(live.sendPasswordReset("ada.lovelace@example.com"), std::runtime_error);
    h.reply(500, R"({"error":"down","message":"ada.lovelace@example.com not deleted"})");
    EXPECT_THROW(live.deleteAccount(), HTTPError);
    h.reply(200);
    live.deleteAccount();

    const QString written = log.everything().join('\n');
    // Ignoring case also catches a secret that was upper- or lower-cased on its way to the log.
    for (const QString& secret : secrets)
        EXPECT_FALSE(written.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
}
