/*
 * Checks how a configuration is built from an Info-style dictionary of JSON values plus a pair of
 * production host names. Most tests go through one local load helper, which wraps the values and
 * passes fixed example hosts, so their expectations do not depend on what was compiled in. The
 * last test instead reads the compiled dictionary and calls the load overload without arguments.
 * The common rule is that a missing or unusable value gives a default and not an error.
 */
#include "SorvelDomain/Core/BuildConfig.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const ProductionHosts hosts{QStringLiteral("api.example.test"), QStringLiteral("uploads.example.test")};

BuildConfig load(const QJsonObject& values) { return BuildConfig::load(InfoDictionary(values), hosts); }

const QUrl productionApi(QStringLiteral("https://api.example.test"));
const QUrl productionUploads(QStringLiteral("https://uploads.example.test"));
// The development default differs from production in scheme, host and port, so a fallback to the
// wrong environment cannot pass unnoticed.
const QUrl loopback(QStringLiteral("http://127.0.0.1:8080"));

} // namespace

TEST(BuildConfig, EmptyDictionaryMeansProductionDefaults)
{
    const BuildConfig config = load({});
    EXPECT_EQ(config.environment, BuildConfig::EnvironmentName::production);
    EXPECT_EQ(config.apiBaseURL, productionApi);
    EXPECT_EQ(config.uploadsBaseURL, productionUploads);
    EXPECT_FALSE(config.enableVerboseLogging);
}

TEST(BuildConfig, OnlyExactDevelopmentSelectsDevelopment)
{
    // The value is a QJsonValue and not a string, so that the table can also hold a boolean and a
    // number.
    struct Case {
        QJsonValue value;
        BuildConfig::EnvironmentName expected;
    };
    // The match is on the whole string with no trimming or case folding, unlike the URL values,
    // which are trimmed. Anything else, including the boolean and the number, selects production,
    // so a typing error cannot switch a build to development.
    const Case cases[] = {
        {QStringLiteral("development"), BuildConfig::EnvironmentName::development},
        {QStringLiteral("Development"), BuildConfig::EnvironmentName::production},
        {QStringLiteral(" development"), BuildConfig::EnvironmentName::production},
        {QStringLiteral("development "), BuildConfig::EnvironmentName::production},
        {QStringLiteral("develop"), BuildConfig::EnvironmentName::production},
        {QStringLiteral("production"), BuildConfig::EnvironmentName::production},
        {QStringLiteral(""), BuildConfig::EnvironmentName::production},
        {true, BuildConfig::EnvironmentName::production},
        {1, BuildConfig::EnvironmentName::production},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toVariant().toString().toStdString());
        EXPECT_EQ(load({{QStringLiteral("SORVEL_ENVIRONMENT"), c.value}}).environment, c.expected);
    }
}

TEST(BuildConfig, DevelopmentDefaultsToLoopbackForBothUrls)
{
    const BuildConfig config = load({{QStringLiteral("SORVEL_ENVIRONMENT"), QStringLiteral("development")}});
    EXPECT_EQ(config.apiBaseURL, loopback);
    EXPECT_EQ(config.uploadsBaseURL, loopback);
}

TEST(BuildConfig, UrlOverridesAreTrimmedAndIndependent)
{
    // Surrounding spaces and the newline go, while the path /base stays. Overriding one URL leaves
    // the other at its production default, and the second half checks the same in the opposite
    // direction.
    const BuildConfig config =
        load({{QStringLiteral("SORVEL_API_URL"), QStringLiteral("  https://staging.example.test/base \n")}});
    EXPECT_EQ(config.apiBaseURL, QUrl(QStringLiteral("https://staging.example.test/base")));
    EXPECT_EQ(config.uploadsBaseURL, productionUploads);

    const BuildConfig uploadsOnly =
        load({{QStringLiteral("SORVEL_UPLOADS_URL"), QStringLiteral("https://up.example.test")}});
    EXPECT_EQ(uploadsOnly.apiBaseURL, productionApi);
    EXPECT_EQ(uploadsOnly.uploadsBaseURL, QUrl(QStringLiteral("https://up.example.test")));
}

TEST(BuildConfig, UnusableUrlValuesFallBackToTheEnvironmentDefault)
{
    // Covers blank and empty strings, wrong JSON types, text that is no URL, and an explicit null.
    const QJsonValue rejected[] = {QStringLiteral("   "), QStringLiteral(""), 42, true,
                                   QStringLiteral("not a url"), QJsonValue(QJsonValue::Null)};
    for (const QJsonValue& value : rejected) {
        SCOPED_TRACE(value.toVariant().toString().toStdString());
        // The environment is development on purpose: falling back must give the loopback URL,
        // which shows that the default follows the chosen environment and is not fixed to
        // production.
        const BuildConfig config = load({{QStringLiteral("SORVEL_ENVIRONMENT"), QStringLiteral("development")},
                                         {QStringLiteral("SORVEL_API_URL"), value}});
        EXPECT_EQ(config.apiBaseURL, loopback);
    }
}

TEST(BuildConfig, VerboseLoggingNeedsABoolean)
{
    struct Case {
        QJsonValue value;
        bool expected;
    };
    // The type decides, not the meaning: the strings "YES", "true" and "1" and the number 1 all
    // leave logging off.
    const Case cases[] = {
        {true, true},
        {false, false},
        {QStringLiteral("YES"), false},
        {QStringLiteral("true"), false},
        {QStringLiteral("1"), false},
        {1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toVariant().toString().toStdString());
        EXPECT_EQ(load({{QStringLiteral("SORVEL_VERBOSE_LOGGING"), c.value}}).enableVerboseLogging, c.expected);
    }
}

TEST(BuildConfig, EqualityIncludesTheVerboseFlag)
{
    // Starting from a copy means the flag is the one difference when the two are compared again.
    BuildConfig a = load({});
    BuildConfig b = a;
    EXPECT_EQ(a, b);
    b.enableVerboseLogging = true;
    EXPECT_NE(a, b);
}

TEST(BuildConfig, EnvironmentNamesRoundTripExactly)
{
    EXPECT_EQ(toRaw(BuildConfig::EnvironmentName::development), QStringLiteral("development"));
    // Unlike loading, which turns an unknown name into production, fromRaw reports it as nullopt,
    // and a capital letter is enough to make a name unknown.
    EXPECT_EQ(fromRaw<BuildConfig::EnvironmentName>(u"production"), BuildConfig::EnvironmentName::production);
    EXPECT_EQ(fromRaw<BuildConfig::EnvironmentName>(u"Production"), std::nullopt);
}

TEST(BuildConfig, CompiledDictionaryKeepsValueTypes)
{
    // Loading accepts verbose logging as a JSON boolean alone, so a compiled dictionary that
    // stored it as a string would leave the setting without effect.
    const InfoDictionary& info = InfoDictionary::main();
    EXPECT_TRUE(info.object(QStringLiteral("SORVEL_ENVIRONMENT")).isString());
    EXPECT_TRUE(info.object(QStringLiteral("SORVEL_VERBOSE_LOGGING")).isBool());
    EXPECT_TRUE(info.object(QStringLiteral("CFBundleShortVersionString")).isString());
    const BuildConfig config = BuildConfig::load();
    EXPECT_TRUE(config.apiBaseURL.isValid());
    // A QUrl can be valid without a host, for example a relative path, so validity alone would not
    // prove that the address is usable.
    EXPECT_FALSE(config.apiBaseURL.host().isEmpty());
}
