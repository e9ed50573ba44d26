/*
 * Checks how the Firebase settings are found, parsed and logged, and how calls are held back while
 * they are missing. The fixture writes a property list into a temporary folder,
 * HostedServices::configure searches the folders it is given, and the captured log shows what was
 * reported. A file therefore has to be installed before configure runs. The log is shared within a
 * test, so a test that counts lines clears it first or allows for what is already there. The later
 * tests call the parser, the gate and the failure log directly.
 */
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentDatabase/FirestoreFailureLog.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Wraps ready-made key and value elements in a complete property list. Nothing is escaped, so the
// entries must already be valid XML; the broken cases rely on passing odd content through
// unchanged.
QByteArray plist(const QByteArray& entries)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)" + entries + R"(
</dict>
</plist>
)";
}

// Also holds forms the parser could trip over: an empty element written as an open and a close
// tag, a self-closing one, and a nested dictionary with its own PROJECT_ID. That one comes after
// the real entry, so a parser that ignored nesting and let the last value win would report
// not-this-one instead of sorvel-demo.
const QByteArray validEntries = R"(	<key>API_KEY</key>
	<string>AIza-test-key</string>
	<key>GCM_SENDER_ID</key>
	<string>1234567890</string>
	<key>PLIST_VERSION</key>
	<string>1</string>
	<key>BUNDLE_ID</key>
	<string>app.sorvel.desktop</string>
	<key>PROJECT_ID</key>
	<string>sorvel-demo</string>
	<key>IS_ADS_ENABLED</key>
	<false></false>
	<key>IS_GCM_ENABLED</key>
	<true/>
	<key>NESTED</key>
	<dict><key>PROJECT_ID</key><string>not-this-one</string></dict>
	<key>GOOGLE_APP_ID</key>
	<string>1:1234567890:ios:abcdef</string>)";

class FirebaseBootstrapTest : public ::testing::Test {
protected:
    QTemporaryDir empty;
    QTemporaryDir resources;
    LogCapture log;

    HostedServices::Environment environment(const QString& bundleId = QStringLiteral("app.sorvel.desktop")) const
    {
        HostedServices::Environment environment;
        // The folder without a file comes first, so configure succeeds only if the search goes on
        // to the next folder.
        environment.resourceFolders = {empty.path(), resources.path()};
        environment.bundleIdentifier = bundleId;
        return environment;
    }
    // Opening for writing truncates the file, so a second call replaces the settings. The QFile
    // closes when the method returns, so the contents are complete before configure reads them. A
    // failed ASSERT leaves just this helper, not the test that called it.
    void install(const QByteArray& contents) const
    {
        QFile file(QDir(resources.path()).filePath(QStringLiteral("GoogleService-Info.plist")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    static BuildConfig config(BuildConfig::EnvironmentName name)
    {
        BuildConfig config;
        config.environment = name;
        return config;
    }
};

TEST_F(FirebaseBootstrapTest, ConfiguresOnceFromTheFileInTheDataFolders)
{
    install(plist(validEntries));
    HostedServices app;
    app.configure(config(BuildConfig::EnvironmentName::production), environment());

    ASSERT_TRUE(app.isConfigured());
    // Dereferences the optional, which is why the check above is an ASSERT: without a
    // configuration there is nothing to copy.
    const ServiceOptions options = *app.options();
    EXPECT_EQ(options.apiKey, QStringLiteral("AIza-test-key"));
    EXPECT_EQ(options.projectId, QStringLiteral("sorvel-demo"));
    EXPECT_EQ(options.googleAppId, QStringLiteral("1:1234567890:ios:abcdef"));
    EXPECT_EQ(options.bundleId, QStringLiteral("app.sorvel.desktop"));
    // Entries other than text are kept as text too: the element true becomes the string "true".
    EXPECT_EQ(options.entries.value(QStringLiteral("IS_GCM_ENABLED")), QStringLiteral("true"));
    EXPECT_EQ(options.entries.value(QStringLiteral("GCM_SENDER_ID")), QStringLiteral("1234567890"));
    EXPECT_NE(app.firestore(), nullptr);
    EXPECT_EQ(app.projectIdOrUnknown(), QStringLiteral("sorvel-demo"));

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].isError);
    EXPECT_EQ(lines[0].event, QStringLiteral("firebase.configure.ok"));
    // Compares the whole map, so an additional attribute fails the test as well. The API key is
    // not among the expected ones and so must not be logged.
    EXPECT_EQ(lines[0].attributes, (QMap<QString, QString>{{"bundleId", "app.sorvel.desktop"},
                                                           {"projectId", "sorvel-demo"},
                                                           {"googleAppId", "1:1234567890:ios:abcdef"}}));

    // A second configure changes nothing and logs nothing, whatever it is given.
    const auto database = app.firestore();
    // The new file is complete and names another project, so ignoring it cannot be explained by
    // its being unusable.
    install(plist(R"(<key>API_KEY</key><string>k</string><key>PROJECT_ID</key><string>other</string><key>GOOGLE_APP_ID</key><string>g</string>)"));
    app.configure(config(BuildConfig::EnvironmentName::development), environment());
    EXPECT_EQ(app.options()->projectId, QStringLiteral("sorvel-demo"));
    EXPECT_EQ(app.firestore(), database);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(FirebaseBootstrapTest, WithoutAUsableFileItRunsUnconfiguredAndSaysSo)
{
    struct Case {
        const char* name;
        // nullopt means that no file is installed, which is a different case from a file with
        // unusable contents.
        std::optional<QByteArray> file;
        BuildConfig::EnvironmentName environment;
        QString bundleId;
        bool isError;
    };
    // The severity depends on the environment alone: both production cases expect an error, the
    // development ones do not, whatever is wrong with the file. A project id containing slashes
    // counts as unusable, just like a missing one. The broken XML is a valid list cut off after
    // 300 bytes, before its closing tags.
    const Case cases[] = {
        {"missing, development", std::nullopt, BuildConfig::EnvironmentName::development, "app.sorvel.desktop", false},
        {"missing, production", std::nullopt, BuildConfig::EnvironmentName::production, "app.sorvel.desktop", true},
        {"missing, no bundle id", std::nullopt, BuildConfig::EnvironmentName::development, QString(), false},
        {"no project id", plist(R"(<key>API_KEY</key><string>k</string><key>GOOGLE_APP_ID</key><string>g</string>)"),
         BuildConfig::EnvironmentName::production, "app.sorvel.desktop", true},
        {"project id with a slash", plist(R"(<key>API_KEY</key><string>k</string><key>PROJECT_ID</key><string>a/../b</string><key>GOOGLE_APP_ID</key><string>g</string>)"),
         BuildConfig::EnvironmentName::development, "app.sorvel.desktop", false},
        {"not a property list", QByteArray("API_KEY=k\nPROJECT_ID=p\n"), BuildConfig::EnvironmentName::development, "app.sorvel.desktop", false},
        {"broken XML", plist(validEntries).left(300), BuildConfig::EnvironmentName::development, "app.sorvel.desktop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case installed; otherwise a case without a file would read the
        // old one. The result is ignored because the first time there is nothing to remove.
        QFile::remove(QDir(resources.path()).filePath(QStringLiteral("GoogleService-Info.plist")));
        if (c.file)
            install(*c.file);
        log.clear();
        // A new object per case, so no state from an earlier configure can influence the next one.
        HostedServices app;
        app.configure(config(c.environment), environment(c.bundleId));
        EXPECT_FALSE(app.isConfigured());
        EXPECT_EQ(app.firestore(), nullptr);
        EXPECT_EQ(app.projectIdOrUnknown(), QStringLiteral("unknown"));
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].isError, c.isError);
        EXPECT_EQ(lines[0].event, c.isError ? QStringLiteral("firebase.configure.failed") : QStringLiteral("firebase.configure.skipped"));
        // The reason is the same for a missing and for an unusable file. The bundle id comes from
        // the environment, so it is logged even when no file could be read, and it is empty in the
        // case without one.
        EXPECT_EQ(lines[0].attributes, (QMap<QString, QString>{{"reason", "missing_google_service_info"},
                                                               {"resource", "GoogleService-Info"},
                                                               {"bundleId", c.bundleId}}));
    }
}

TEST_F(FirebaseBootstrapTest, PropertyListsCannotReachOutOrBlowUp)
{
    const QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE plist [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<plist version="1.0"><dict><key>API_KEY</key><string>k</string><key>PROJECT_ID</key><string>p&secret;</string>
<key>GOOGLE_APP_ID</key><string>g</string></dict></plist>)";
    const auto options = ServiceOptions::fromPropertyList(external);
    // Two outcomes pass: the parser may reject the document, or it may return options in which the
    // entity was not replaced by the contents of the file it refers to.
    EXPECT_TRUE(!options || !options->projectId.contains(QStringLiteral("root")));

    QByteArray bomb = R"(<?xml version="1.0"?><!DOCTYPE plist [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">)";
    char previous = 'a';
    // Each entity refers to the one before it eight times. So b stands for 8 copies of a, c for
    // 64, and after the ten levels from b to k it is 8^10, over a billion copies, from a very
    // short document.
    for (char level = 'b'; level <= 'k'; ++level) {
        bomb += "<!ENTITY " + QByteArray(1, level) + " \"" + QByteArray("&") + previous + ";&" + previous + ";&" + previous + ";&" +
                previous + ";&" + previous + ";&" + previous + ";&" + previous + ";&" + previous + ";\">";
        previous = level;
    }
    // All three keys are present, so the refusal has to come from the expansion of k and not from
    // a missing entry.
    bomb += R"(]><plist><dict><key>API_KEY</key><string>&k;</string><key>PROJECT_ID</key><string>p</string><key>GOOGLE_APP_ID</key><string>g</string></dict></plist>)";
    EXPECT_FALSE(ServiceOptions::fromPropertyList(bomb));
    EXPECT_FALSE(ServiceOptions::fromPropertyList(QByteArray(ServiceOptions::maximumFileSize + 1, ' ')));
}

TEST_F(FirebaseBootstrapTest, TheGateRefusesStoreCallsUntilConfigured)
{
    HostedServices app;
    // Runs a call and gives the text of the refusal, or nullopt if the call went through.
    // Comparing with nullopt thus checks that the gate is open. Exceptions other than SorvelError
    // pass through and fail the test.
    const auto refusal = [&](const std::function<void()>& call) -> std::optional<QString> {
        try {
            call();
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
            return error.text();
        }
        return std::nullopt;
    };
    // The short form throws without logging, which the empty log confirms. The longer form below
    // logs the skipped operation and then throws.
    EXPECT_EQ(refusal([&] { FirebaseBootstrap::requireConfigured(app); }), QStringLiteral("Firebase"));
    EXPECT_TRUE(log.lines().isEmpty());

    EXPECT_EQ(refusal([&] {
                  FirebaseBootstrap::requireConfigured(QStringLiteral("firestore.setManifests.load.skipped"), QStringLiteral("u1"),
                                                       QStringLiteral("/userFlashcardSets/<uid>/flashcardSets/<setId>"),
                                                       {{QStringLiteral("setId"), QStringLiteral("s1")}}, app);
              }),
              QStringLiteral("Firebase"));
    // This variant logs as well but returns false instead of throwing, for callers that can simply
    // go without the operation.
    EXPECT_FALSE(FirebaseBootstrap::checkConfiguredOrLogSkip(QStringLiteral("firestore.userState.listen.skipped"), QStringLiteral("u1"),
                                                             QStringLiteral("/users/<uid>"), {}, app));
    const auto lines = log.lines();
    // One line from the throwing form and one from the returning form.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].isError);
    EXPECT_EQ(lines[0].event, QStringLiteral("firestore.setManifests.load.skipped"));
    // The path is logged as the caller passed it, with its placeholders, while the uid and the
    // additional setId appear as attributes of their own. Without a configuration the project id
    // is "unknown".
    EXPECT_EQ(lines[0].attributes, (QMap<QString, QString>{{"reason", "firebase_not_configured"},
                                                           {"expectedUid", "u1"},
                                                           {"projectId", "unknown"},
                                                           {"path", "/userFlashcardSets/<uid>/flashcardSets/<setId>"},
                                                           {"setId", "s1"}}));
    EXPECT_EQ(lines[1].event, QStringLiteral("firestore.userState.listen.skipped"));

    install(plist(validEntries));
    // Configures the same object that was refused above, so the gate has to look at the current
    // state on each call and not remember its earlier answer.
    app.configure(config(BuildConfig::EnvironmentName::production), environment());
    log.clear();
    EXPECT_EQ(refusal([&] { FirebaseBootstrap::requireConfigured(app); }), std::nullopt);
    EXPECT_TRUE(FirebaseBootstrap::checkConfiguredOrLogSkip(QStringLiteral("e"), QStringLiteral("u1"), QStringLiteral("/users/<uid>"), {}, app));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(FirebaseBootstrap::plistResourceName(), QStringLiteral("GoogleService-Info"));
}

TEST_F(FirebaseBootstrapTest, FailureLogAttributesFollowTheirOrderRules)
{
    HostedServices unconfigured;
    HostedServices configured;
    install(plist(validEntries));
    configured.configure(config(BuildConfig::EnvironmentName::production), environment());
    // Drops the line that configure has just logged, so the indexes below refer to the failure
    // lines alone.
    log.clear();

    // The HTTP error is thrown and caught because std::current_exception gives an exception only
    // while one is being handled. The database error built in the handler then carries it as its
    // cause.
    const DocumentDatabaseError denied = [] {
        try {
            throw HTTPError::fromResponse(403, QByteArray(R"({"error":{"status":"PERMISSION_DENIED"}})"));
        } catch (...) {
            return DocumentDatabaseError(DocumentDatabaseError::Code::permissionDenied, QStringLiteral("Missing or insufficient permissions."),
                                         std::current_exception());
        }
    }();
    // The caller's attributes overlap with computed ones on purpose. The path given there replaces
    // the path argument, but firestoreCode and underlyingCode lose to the values taken from the
    // error, so they end up as 7 and 403 and not as "caller".
    logFirestoreFailure(denied, QStringLiteral("firestore.cards.meta.get.failed"), QStringLiteral("u1"),
                        QStringLiteral("/userFlashcardSets/u1/flashcardSets/s1/cards/c1"),
                        {{QStringLiteral("setId"), QStringLiteral("s1")},
                         {QStringLiteral("path"), QStringLiteral("/caller/path")},
                         {QStringLiteral("firestoreCode"), QStringLiteral("caller")},
                         {QStringLiteral("underlyingCode"), QStringLiteral("caller")}},
                        configured);
    // An error that is not a DocumentDatabaseError and has no cause: the line must then have
    // neither firestoreCode nor the underlying attributes.
    logFirestoreFailure(NetworkError(NetworkError::Code::timedOut, QStringLiteral("Timed out")), QStringLiteral("firestore.quizzes.count.failed"),
                        QStringLiteral("u1"), QStringLiteral("/userFlashcardSets/u1/flashcardSets/s1/quizzes"), {}, unconfigured);

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].isError);
    EXPECT_EQ(lines[0].event, QStringLiteral("firestore.cards.meta.get.failed"));
    // Built from an empty body, while the logged error had a JSON body; the two match only if the
    // description does not depend on the body.
    const QString httpDescription = HTTPError::fromResponse(403, {}).description();
    EXPECT_EQ(lines[0].attributes, (QMap<QString, QString>{{"expectedUid", "u1"},
                                                           {"projectId", "sorvel-demo"},
                                                           {"path", "/caller/path"},
                                                           {"nsDomain", "app.sorvel.documentDatabase"},
                                                           {"nsCode", "7"},
                                                           {"desc", "Missing or insufficient permissions."},
                                                           {"firebaseConfigured", "true"},
                                                           {"setId", "s1"},
                                                           {"firestoreCode", "7"},
                                                           {"underlyingDomain", "app.sorvel.http"},
                                                           {"underlyingCode", "403"},
                                                           {"underlyingDesc", httpDescription}}));
    // With the unconfigured object the failure is still logged, with "unknown" as the project id
    // and firebaseConfigured set to false. The path here is the argument, since the caller gave no
    // replacement.
    EXPECT_EQ(lines[1].attributes, (QMap<QString, QString>{{"expectedUid", "u1"},
                                                           {"projectId", "unknown"},
                                                           {"path", "/userFlashcardSets/u1/flashcardSets/s1/quizzes"},
                                                           {"nsDomain", "app.sorvel.network"},
                                                           {"nsCode", QString::number(int(NetworkError::Code::timedOut))},
                                                           {"desc", NetworkError(NetworkError::Code::timedOut, QStringLiteral("Timed out")).description()},
                                                           {"firebaseConfigured", "false"}}));
}

} // namespace
