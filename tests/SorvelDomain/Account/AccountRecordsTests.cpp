// The account records as the server sends them and as the client writes them back: optionals left
// out when absent, required keys failing at their own key.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Account/AccountLanguageList.h"
#include "SorvelDomain/Account/AccountRecords.h"
#include "SorvelDomain/Account/InfluencerAttribution.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;

// Each pair holds the input text and the outcome: the compact JSON written back after decoding, or
// "fails at" and the dotted path of the key that was refused.
TEST(AccountRecords, ProfileAndUpdateWriteOnlyWhatTheyHold)
{
    // The adjacent literals join into one text. Its keys stand in sorted order, nested ones
    // included, so the same text can be both input and expected output.
    const QByteArray full = R"({"displayName":"Ada","email":"a@b.c","emailPreferences":{"generationCompleteEmailEnabled":false},)"
                            R"("locale":"en-GB,de","uid":"u1"})";
    // A null emailPreferences reads as absent and is not written back, while an empty object or an
    // empty displayName is a present value and survives.
    expectRoundTrips<AccountProfile>({
        {full, full},
        {"{}", "{}"},
        {R"({"emailPreferences":null})", "{}"},
        {R"({"emailPreferences":{}})", R"({"emailPreferences":{}})"},
        {R"({"displayName":""})", R"({"displayName":""})"},
        {R"({"emailPreferences":{"generationCompleteEmailEnabled":"yes"}})",
         "fails at emailPreferences.generationCompleteEmailEnabled"},
        {R"({"uid":7})", "fails at uid"},
    });
    // An unknown key is dropped, not refused. The email choice sits at the top level here, not
    // under emailPreferences as in the profile.
    expectRoundTrips<AccountProfileUpdate>({
        {R"({"displayName":"Ada","ignored":1})", R"({"displayName":"Ada"})"},
        {"{}", "{}"},
        {R"({"generationCompleteEmailEnabled":true,"locale":"fr"})", R"({"generationCompleteEmailEnabled":true,"locale":"fr"})"},
    });
    // Setting one field must write one key: the unset fields may not appear, not even as null.
    AccountProfileUpdate rename;
    rename.displayName = "Ada";
    EXPECT_EQ(json::toCompactJson(rename.toJson()), R"({"displayName":"Ada"})");
    // An empty preferences object is a present value whose choice is absent, not an absent one.
    EXPECT_NE(AccountProfile::fromJson(json::parseOrThrow(R"({"emailPreferences":{}})")), AccountProfile{});
}

TEST(AccountRecords, SessionsNeedOnlyTheirId)
{
    // A null isCurrent decodes to the same record as a missing one, so it equals a session where
    // only the id was set.
    const AccountSession minimal = json::decodeBytes<AccountSession>(R"({"sessionId":"s1","isCurrent":null})");
    AccountSession bare;
    bare.sessionId = "s1";
    EXPECT_EQ(minimal, bare);
    EXPECT_EQ(minimal.id(), "s1");
    // An absent flag does not compare equal to true, so it never reads as the current session.
    EXPECT_NE(minimal.isCurrent, true);
    // A null sessionId fails just like a missing one. The optional keys may be absent, but a
    // present value of the wrong type, such as the text "true" for a flag, still fails.
    expectRoundTrips<AccountSession>({
        {R"({"sessionId":"s1"})", R"({"sessionId":"s1"})"},
        {R"({"isCurrent":true,"lastSeenAt":"2026-01-05T10:00:00.250Z","sessionId":"s1","timezone":""})",
         R"({"isCurrent":true,"lastSeenAt":"2026-01-05T10:00:00.250Z","sessionId":"s1","timezone":""})"},
        {R"({"deviceName":"Desk"})", "fails at sessionId"},
        {R"({"sessionId":null})", "fails at sessionId"},
        {R"({"sessionId":"s1","isCurrent":"true"})", "fails at isCurrent"},
    });
    // One bad session fails the whole list.
    EXPECT_THROW(json::decodeBytes<QList<AccountSession>>(R"([{"sessionId":"a"},{"sessionId":2}])"), DecodingError);
}

TEST(AccountRecords, TwoFactorAndAttributionRequireTheirKeys)
{
    // The value "x" for enabledAt comes back unchanged, so its form is not checked. A count of 8.5
    // is refused, not rounded to 8.
    expectRoundTrips<AccountTwoFactorStatus>({
        {R"({"enabled":false,"pending":false,"recoveryCodesRemaining":0})",
         R"({"enabled":false,"pending":false,"recoveryCodesRemaining":0})"},
        {R"({"enabled":true,"enabledAt":null,"pending":false,"recoveryCodesRemaining":8})",
         R"({"enabled":true,"pending":false,"recoveryCodesRemaining":8})"},
        {R"({"enabled":true,"enabledAt":"x","pending":true,"recoveryCodesRemaining":8})",
         R"({"enabled":true,"enabledAt":"x","pending":true,"recoveryCodesRemaining":8})"},
        {R"({"enabled":true,"recoveryCodesRemaining":8})", "fails at pending"},
        {R"({"enabled":true,"pending":false,"recoveryCodesRemaining":8.5})", "fails at recoveryCodesRemaining"},
    });
    // A required key may hold empty text: the empty secret passes, while the missing qrCodeDataUrl
    // fails.
    expectRoundTrips<AccountTwoFactorEnrollment>({
        {R"({"otpauthUrl":"otpauth://totp/x","qrCodeDataUrl":"data:image/png;base64,AA==","secret":""})",
         R"({"otpauthUrl":"otpauth://totp/x","qrCodeDataUrl":"data:image/png;base64,AA==","secret":""})"},
        {R"({"otpauthUrl":"o","secret":"s"})", "fails at qrCodeDataUrl"},
    });
    // An empty list of codes is valid but a missing one is not, and the codes keep the order they
    // came in, "b" before "a".
    expectRoundTrips<AccountTwoFactorConfirmResponse>({
        {R"({"recoveryCodes":[]})", R"({"recoveryCodes":[]})"},
        {R"({"recoveryCodes":["b","a"]})", R"({"recoveryCodes":["b","a"]})"},
        {"{}", "fails at recoveryCodes"},
    });
    const QByteArray attribution = R"({"firstLandingAt":"2026-01-01T00:00:00Z","influencerId":"i1","refSlug":"spring"})";
    // Each failing row leaves out one of the three keys, so every key is shown to be required.
    expectRoundTrips<InfluencerAttribution>({
        {attribution, attribution},
        {R"({"influencerId":"i1","refSlug":"spring"})", "fails at firstLandingAt"},
        {R"({"firstLandingAt":"t","refSlug":"spring"})", "fails at influencerId"},
        {R"({"firstLandingAt":"t","influencerId":"i1"})", "fails at refSlug"},
    });
}

TEST(AccountRecords, LanguageListTakesFiveTagsWithoutTheirExtensions)
{
    struct Case {
        QList<QString> preferred;
        // The first row has six tags, so "pt" falls off the end. In "fr-u-ca-u-nu" the cut comes
        // at the first "-u-"; a cut at the last one would leave "fr-u-ca".
        QString list;
    } cases[] = {
        {{"en-GB", "fr-FR-u-ca-gregorian", "de", "es", "it", "pt"}, "en-GB,fr-FR,de,es,it"},
        {{}, ""},
        {{"th-TH-u-nu-thai"}, "th-TH"},
        {{"fr-u-ca-u-nu"}, "fr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accountLanguageList(c.preferred), c.list) << c.preferred.join(' ').toStdString();
}
