/*
 * Checks how the client describes itself, by building the metadata from a made-up environment and
 * comparing the resulting texts. The version tests vary the info dictionary, and the description
 * test varies the host name, application id and system version. A last part asks the running
 * system, where only general properties can be expected.
 */
#include "SorvelData/Platform/ClientAppMetadata.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Fixes all values but the info dictionary, so differences between the table's rows come from
// their info alone.
ClientAppMetadata::Environment environment(QJsonObject info)
{
    return {.info = InfoDictionary(std::move(info)),
            .osVersion = QStringLiteral("12"),
            .hostName = QStringLiteral("study-box"),
            .applicationId = QStringLiteral("app.sorvel.desktop.test"),
            .timeZoneId = QStringLiteral("Europe/Berlin")};
}

TEST(ClientAppMetadata, VersionsFollowTheBuildsInfo)
{
    struct Case {
        const char* name;
        QJsonObject info;
        std::optional<QString> appVersion;
        QString clientVersion;
    };
    // A missing entry and an empty one differ. Without a build the client version ends in "+0";
    // with an empty build it ends in a bare "+", though the app version drops the parentheses in
    // both cases. Entries that are numbers rather than text count as missing.
    const Case cases[] = {
        {"both", {{"CFBundleShortVersionString", "1.4.2"}, {"CFBundleVersion", "318"}}, "1.4.2 (318)", "macos/1.4.2+318"},
        {"no build", {{"CFBundleShortVersionString", "1.4.2"}}, "1.4.2", "macos/1.4.2+0"},
        {"no short version", {{"CFBundleVersion", "318"}}, "318", "macos/0+318"},
        {"neither", {}, std::nullopt, "macos/0+0"},
        {"not text", {{"CFBundleShortVersionString", 1.4}, {"CFBundleVersion", 318}}, std::nullopt, "macos/0+0"},
        {"empty build", {{"CFBundleShortVersionString", "1.4.2"}, {"CFBundleVersion", ""}}, "1.4.2", "macos/1.4.2+"},
        {"empty short version", {{"CFBundleShortVersionString", ""}, {"CFBundleVersion", "318"}}, "", "macos/+318"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since the expectations are shared by the whole loop.
        SCOPED_TRACE(c.name);
        const ClientAppMetadata metadata = ClientAppMetadata::make(environment(c.info));
        EXPECT_EQ(metadata.appVersion, c.appVersion);
        EXPECT_EQ(metadata.clientVersion, c.clientVersion);
    }
}

TEST(ClientAppMetadata, DescribesTheLinuxClientAndKeepsTheWordsTheServerActsOn)
{
    ClientAppMetadata::Environment values = environment({});
    const ClientAppMetadata metadata = ClientAppMetadata::make(values);
    EXPECT_EQ(metadata.platform, "Linux");
    EXPECT_EQ(metadata.client, "macos");
    EXPECT_EQ(metadata.browser, "Sorvel Linux");
    EXPECT_EQ(metadata.userAgent, "Sorvel Linux/12.0.0");
    EXPECT_EQ(metadata.deviceName, "study-box");
    EXPECT_EQ(metadata.bundleId, "app.sorvel.desktop.test");
    EXPECT_EQ(metadata.timezone, "Europe/Berlin");

    // A host name of spaces counts as none and gives "Linux"; an empty application id gives the
    // fallback bundle id.
    values.hostName = QStringLiteral("  ");
    values.applicationId.clear();
    const ClientAppMetadata bare = ClientAppMetadata::make(values);
    EXPECT_EQ(bare.deviceName, "Linux");
    EXPECT_EQ(bare.bundleId, ClientAppMetadata::fallbackBundleId);
    EXPECT_NE(bare, metadata);
    // Equality goes by content: two builds from the same values are equal.
    EXPECT_EQ(bare, ClientAppMetadata::make(values));

    struct Version {
        const char* text;
        std::optional<QString> threeParts;
    };
    // Missing parts become 0, a leading zero is lost ("04" gives 4), a fourth part is dropped and
    // the text from the dash on is ignored. The twenty nines exceed a 64-bit integer and give no
    // version instead of a wrapped number.
    const Version versions[] = {{"22.04", "22.4.0"}, {"6.1.0-18-amd64", "6.1.0"}, {"15.2.1.7", "15.2.1"},
                                {"12", "12.0.0"},    {"unknown", std::nullopt}, {"", std::nullopt},
                                {"99999999999999999999", std::nullopt}};
    for (const Version& v : versions)
        EXPECT_EQ(ClientAppMetadata::threePartVersion(v.text), v.threeParts) << v.text;
    // A system version without a number still yields a well-formed user agent, with zeros.
    values.osVersion = QStringLiteral("rolling");
    EXPECT_EQ(ClientAppMetadata::make(values).userAgent, "Sorvel Linux/0.0.0");

    // The running system gives a whole description.
    const ClientAppMetadata current = ClientAppMetadata::current();
    EXPECT_FALSE(current.deviceName.isEmpty());
    EXPECT_FALSE(current.timezone.isEmpty());
    EXPECT_TRUE(current.clientVersion.startsWith("macos/"));
    EXPECT_TRUE(current.appVersion);
}

} // namespace
