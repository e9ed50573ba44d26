/*
 * Checks how the account messages turn into JSON and back. Request bodies are built in code and
 * judged by the keys they write; replies are fed in as JSON text through tryDecode or
 * expectDecodeTable, which also encodes whatever decoded and reads it again. Taken together, the
 * tests fix which members a reply must have, that a wrong type fails the reply, and that an absent
 * optional leaves no key behind.
 */
#include "SorvelData/Wire/AccountDTOs.h"
#include "WireTestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

TEST(AccountDTOs, BootstrapBodyCarriesAttributionAllOrNothing)
{
    // Without attribution its three members are left out altogether, not written as null.
    EXPECT_EQ(keysOf(AccountBootstrapDTO::make("en,de", std::nullopt).toJson()), QStringList{"locale"});
    const auto full = AccountBootstrapDTO::make("en", InfluencerAttribution{"inf", "slug", "2026-01-01T00:00:00Z"}).toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of writing.
    EXPECT_EQ(keysOf(full), (QStringList{"firstLandingAt", "influencerId", "locale", "refSlug"}));
    EXPECT_EQ(full["refSlug"].toString(), "slug");
}

TEST(AccountDTOs, DecodeTables)
{
    // A null or missing preferences object is accepted, but a wrong type inside a present one
    // fails the whole profile.
    expectDecodeTable<AccountProfileDTO>({
        {"{}", true},
        {R"({"emailPreferences": null, "uid": "u"})", true},
        {R"({"emailPreferences": {}})", true},
        {R"({"emailPreferences": {"generationCompleteEmailEnabled": "yes"}})", false},
        {R"({"email": 5})", false},
    });
    // enabledAt may be null, while pending and recoveryCodesRemaining must be there. The count
    // must be whole, so 2.5 fails.
    expectDecodeTable<AccountTwoFactorStatusDTO>({
        {R"({"enabled": true, "pending": false, "recoveryCodesRemaining": 3, "enabledAt": null})", true},
        {R"({"enabled": true, "recoveryCodesRemaining": 3})", false},
        {R"({"enabled": true, "pending": false})", false},
        {R"({"enabled": true, "pending": false, "recoveryCodesRemaining": 2.5})", false},
    });
    expectDecodeTable<AccountTwoFactorEnrollmentDTO>({
        {R"({"secret": "s", "otpauthUrl": "otpauth://x", "qrCodeDataUrl": "data:"})", true},
        {R"({"secret": "s", "otpauthUrl": "otpauth://x"})", false},
        {R"({"otpauthUrl": "o", "qrCodeDataUrl": "q"})", false},
    });
    // One element without a sessionId fails the whole list; unknown members are ignored.
    expectDecodeTable<QList<AccountSessionDTO>>({
        {R"([{"sessionId": "a"}, {"sessionId": "b", "isCurrent": true, "unknown": 1}])", true},
        {R"([{"sessionId": "a"}, {"deviceName": "x"}])", false},
    });
    expectDecodeTable<AccountTwoFactorConfirmResponseDTO>({
        {R"({"recoveryCodes": ["a", "b"]})", true},
        {R"({"recoveryCodes": ["a", 1]})", false},
    });
}

TEST(AccountDTOs, PresenceOfNestedPreferences)
{
    EXPECT_EQ(tryDecode<AccountProfileDTO>(R"({"emailPreferences": null})")->emailPreferences, std::nullopt);
    // An empty object is a present value with default members, which callers can tell from the
    // absent value that null gives.
    EXPECT_EQ(tryDecode<AccountProfileDTO>(R"({"emailPreferences": {}})")->emailPreferences, AccountEmailPreferencesDTO{});
    const auto status = tryDecode<AccountTwoFactorStatusDTO>(R"({"enabled":true,"pending":false,"recoveryCodesRemaining":3,"enabledAt":null})");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->enabledAt, std::nullopt);
    EXPECT_EQ(status->recoveryCodesRemaining, 3);
}

TEST(AccountDTOs, AbsentOptionalsAreNeverWrittenAsNull)
{
    EXPECT_EQ(keysOf(with<AccountProfileUpdateDTO>([](auto& v) { v.locale = "en"; }).toJson()), QStringList{"locale"});
    EXPECT_EQ(keysOf(with<AccountTwoFactorDisableDTO>([](auto& v) { v.recoveryCode = "r"; }).toJson()), QStringList{"recoveryCode"});
    EXPECT_EQ(keysOf(with<AccountSessionRegisterDTO>([](auto& v) { v.sessionId = "s"; }).toJson()), QStringList{"sessionId"});
}

TEST(AccountDTOs, SessionsCompareAndHashByValueAndAreIdentifiedBySessionId)
{
    const auto a = *tryDecode<AccountSessionDTO>(R"({"sessionId": "s1", "deviceName": "Mac"})");
    const auto b = *tryDecode<AccountSessionDTO>(R"({"deviceName": "Mac", "sessionId": "s1"})");
    // The copy keeps the sessionId and differs in isCurrent alone, so id() still matches while
    // equality does not.
    auto c = a;
    c.isCurrent = true;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
    EXPECT_EQ(c.id(), "s1");
}
