/*
 * Checks that upload credentials survive in a durable store and that the credential store carries
 * on in memory once that store stops answering. The first test scripts the failure with a fake
 * that counts its calls. The second runs twice: the outer run prepares a private environment and
 * starts the same binary under its own bus, and the inner run, recognised by an environment
 * variable, does the round trips against a real keyring.
 */
#include "SorvelMac/Auth/CredentialStore.h"
#include "SorvelMac/Auth/KeychainUploadCredentialStore.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace std::chrono_literals;

namespace {

// Secrets in a map, or a store that does not answer.
class ScriptedStore final : public CredentialStore {
public:
    bool unavailable = false;
    QMap<QString, QByteArray> secrets;
    // Counts attempts before the failure is thrown, so a refused access shows up here as well.
    int calls = 0;

    std::optional<QByteArray> read(const QString& account) override
    {
        touch();
        // Presence is tested first, which keeps a stored empty secret apart from a missing one.
        return secrets.contains(account) ? std::optional(secrets.value(account)) : std::nullopt;
    }
    void write(const QString& account, const QByteArray& secret) override
    {
        touch();
        secrets.insert(account, secret);
    }
    void remove(const QString& account) override
    {
        touch();
        secrets.remove(account);
    }

private:
    void touch()
    {
        ++calls;
        if (unavailable)
            throw CredentialStoreUnavailable("The Secret Service did not answer.");
    }
};

// The checks a real keyring must pass: separate services, replacement, deletion, any text.
void checkRoundTrips(UploadCredentialStoring& uploads, UploadCredentialStoring& otherService)
{
    const QString account = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";
    EXPECT_EQ(uploads.readCredential(account), std::nullopt);
    // Deleting an account that has no credential has to pass quietly.
    uploads.deleteCredential(account);
    uploads.saveCredential("first", account);
    // The second save for the same account must replace the first, and its text covers characters
    // outside ASCII.
    uploads.saveCredential(QString::fromUtf8("Zugang ✓ 認証"), account);
    otherService.saveCredential("elsewhere", account);
    EXPECT_EQ(uploads.readCredential(account), QString::fromUtf8("Zugang ✓ 認証"));
    EXPECT_EQ(otherService.readCredential(account), "elsewhere");
    uploads.deleteCredential(account);
    EXPECT_EQ(uploads.readCredential(account), std::nullopt);
    EXPECT_EQ(otherService.readCredential(account), "elsewhere");
    otherService.deleteCredential(account);
}

} // namespace

TEST(KeychainUploadCredentialStore, ReadsOnlyUtf8AndFallsBackToMemoryWhenTheStoreIsGone)
{
    auto durable = std::make_shared<ScriptedStore>();
    KeychainUploadCredentialStore store("tests.uploads", durable);
    EXPECT_EQ(store.service(), "tests.uploads");
    store.saveCredential("secret", "A");
    EXPECT_EQ(durable->secrets.value("A"), "secret");
    // Put straight into the map because saveCredential takes a QString and could not produce these
    // bytes. The length 9 is the two invalid bytes plus the seven of " broken"; 0xff cannot occur
    // in UTF-8.
    durable->secrets.insert("B", QByteArray("\xff\xfe broken", 9));
    EXPECT_EQ(store.readCredential("B"), std::nullopt);

    sorvel::testing::LogCapture log;
    durable->unavailable = true;
    // This is the call that meets the failure. "A" was saved durably, yet it now reads as absent:
    // the memory fallback holds no copy of it.
    EXPECT_EQ(store.readCredential("A"), std::nullopt);
    store.saveCredential("this run", "C");
    EXPECT_EQ(store.readCredential("C"), "this run");
    store.deleteCredential("C");
    EXPECT_EQ(store.readCredential("C"), std::nullopt);
    // Five calls were made since the store went away, but the loss is logged once.
    EXPECT_EQ(log.lines("uploads.credentials.unavailable").size(), 1);
    // Once gone, the store is not asked (and waited for) again.
    const int calls = durable->calls;
    store.readCredential("A");
    EXPECT_EQ(durable->calls, calls);
}

// The real Secret Service client against a keyring daemon on a bus of the test's own: the test
// starts itself again inside dbus-run-session with an unlocked gnome-keyring.
TEST(KeychainUploadCredentialStore, KeepsCredentialsInAKeyringOnAPrivateBus)
{
    // Set by the outer run further down. Without this branch the child would start yet another
    // child instead of testing the keyring.
    if (qEnvironmentVariableIsSet("SORVEL_PRIVATE_KEYRING")) {
        KeychainUploadCredentialStore uploads(KeychainUploadCredentialStore::defaultService,
                                              std::make_shared<SecretServiceCredentialStore>(KeychainUploadCredentialStore::defaultService, 10s));
        KeychainUploadCredentialStore other("app.sorvel.desktop.uploads.tests",
                                            std::make_shared<SecretServiceCredentialStore>("app.sorvel.desktop.uploads.tests", 10s));
        sorvel::testing::LogCapture log;
        checkRoundTrips(uploads, other);
        // The round trips would also pass on the memory fallback; the empty log is what proves the
        // keyring itself answered.
        EXPECT_TRUE(log.lines("uploads.credentials.unavailable").isEmpty()) << "the private keyring did not answer";
        return;
    }
    const QString dbusRun = QStandardPaths::findExecutable("dbus-run-session");
    const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (dbusRun.isEmpty() || keyring.isEmpty())
        GTEST_SKIP() << "a private Secret Service needs dbus-run-session and gnome-keyring-daemon; missing: "
                     << (dbusRun.isEmpty() ? "dbus-run-session " : "") << (keyring.isEmpty() ? "gnome-keyring-daemon" : "");

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SORVEL_PRIVATE_KEYRING", "1");
    // The keyring's files go to a folder of the test's own.
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.path() + "/data");
    environment.insert("XDG_RUNTIME_DIR", home.path());
    // The inherited address would lead to the user's own session bus; dbus-run-session provides a
    // new one.
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // With sh -c the arguments after the script become $0, this test binary, and $1, the keyring
    // daemon. The password is piped in to unlock the keyring, and the binary replaces the shell
    // only if the daemon started. The filter limits the child to this one test.
    const QString script = "printf sorvel | \"$1\" --unlock --components=secrets >/dev/null && exec \"$0\" "
                           "--gtest_filter=KeychainUploadCredentialStore.KeepsCredentialsInAKeyringOnAPrivateBus";
    child.start(dbusRun, {"--", "sh", "-c", script, QCoreApplication::applicationFilePath(), keyring});
    ASSERT_TRUE(child.waitForFinished(90'000)) << "the private keyring run did not end";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the filter matches nothing or the test is skipped, so the
    // output must name one passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
