#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"
#include "SorvelMac/Auth/CredentialStore.h"
#include "SorvelMac/Auth/SecretServiceBackend.h"

#include <QElapsedTimer>
#include <QSettings>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace std::chrono_literals;

// The real store, through whatever this desktop offers. With a Secret Service the secret makes the
// round trip; without one (a build machine) every call says so in time, and nothing falls back to
// a plain file.
TEST(SecretServiceCredentialStoreTest, RoundTripsOrReportsItselfUnavailableWithoutAPlainFileFallback)
{
    SecretServiceCredentialStore store(QStringLiteral("SorvelTests"), 5s);
    const QString account = QStringLiteral("session.round-trip");
    QElapsedTimer timer;
    timer.start();
    try {
        store.write(account, QByteArrayLiteral("{\"refreshToken\":\"r\"}"));
        EXPECT_EQ(store.read(account), QByteArrayLiteral("{\"refreshToken\":\"r\"}"));
        store.remove(account);
        EXPECT_EQ(store.read(account), std::nullopt);
        store.remove(account); // removing what is not there succeeds
    } catch (const CredentialStoreUnavailable&) {
        EXPECT_LT(timer.elapsed(), 6000);
        EXPECT_THROW(store.read(account), CredentialStoreUnavailable);
    }
    // QtKeychain's plain-text fallback would have written here.
    EXPECT_TRUE(QSettings(QStringLiteral("SorvelTests")).allKeys().isEmpty());
}

// The program keeps QtKeychain in a plugin of its own; a build whose plugin cannot be loaded would
// never keep a session, which the round trip above cannot tell from a desktop without a Secret Service.
TEST(SecretServiceCredentialStoreTest, TheSecretServicePluginLoads)
{
    EXPECT_NE(qobject_cast<SecretServiceBackend*>(ProgramPlugins::instance(QStringLiteral("SorvelSecretService"))), nullptr);
    EXPECT_EQ(ProgramPlugins::instance(QStringLiteral("NoSuchPlugin")), nullptr);
}
