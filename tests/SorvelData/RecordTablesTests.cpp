// Records read and written through field tables: a full object comes back unchanged, the required
// keys alone are enough, and a missing or mistyped key fails at that key.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelData/APIs/AssetsAPI.h"
#include "SorvelData/APIs/GenerationAPI.h"
#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Wire/AccountDTOs.h"
#include "SorvelData/Wire/LongAnswerGradeDTO.h"
#include "SorvelData/Wire/QuizDTO.h"
#include "SorvelData/Wire/SetDocumentDTOs.h"
#include "SorvelData/Wire/UploadOutlineDTOs.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::withKeys;
using sorvel::testing::withoutKey;

namespace {

// Each object is written back exactly as it was read.
template <class T>
void expectUnchanged(std::initializer_list<QByteArray> objects)
{
    // The whole text is compared, so spacing and key order count too. Samples therefore have to be
    // compact JSON with their keys in alphabetical order, nested objects included.
    for (const QByteArray& object : objects)
        EXPECT_EQ(sorvel::testing::roundTrip<T>(object), object);
}

} // namespace

// The samples use the key name plus "-1" for strings, 3 for whole numbers and 2.5 for fractional
// ones, so a value that ends up under the wrong string key shows in the comparison.
TEST(WireRecordTables, ReadAndWriteTheirKeys)
{
    const QByteArray accountBootstrapDTO =
        R"({"firstLandingAt":"firstLandingAt-1","influencerId":"influencerId-1","locale":"locale-1",)"
        R"("refSlug":"refSlug-1"})";
    // The short object must come back just as short: optional keys that were absent may not
    // reappear as null or as a default.
    expectUnchanged<AccountBootstrapDTO>({accountBootstrapDTO, R"({"locale":"locale-1"})"});
    // The two failures cover different rules. Removing locale breaks a required key, whereas
    // influencerId may be absent but, when present, must have the right type; an empty array is no
    // string.
    expectRoundTrips<AccountBootstrapDTO>({
        {withoutKey(accountBootstrapDTO, "locale"), "fails at locale"},
        {withKeys(accountBootstrapDTO, R"("influencerId":[])"), "fails at influencerId"},
    });

    const QByteArray accountEmailPreferencesDTO = R"({"generationCompleteEmailEnabled":true})";
    // Nothing is required here, so the empty object is valid and a wrong type is the one failure
    // to test.
    expectUnchanged<AccountEmailPreferencesDTO>({accountEmailPreferencesDTO, R"({})"});
    expectRoundTrips<AccountEmailPreferencesDTO>({
        {withKeys(accountEmailPreferencesDTO, R"("generationCompleteEmailEnabled":[])"),
         "fails at generationCompleteEmailEnabled"},
    });

    const QByteArray accountTwoFactorConfirmDTO = R"({"token":"token-1"})";
    // With a single, required key the full object is already the smallest one, so no shorter
    // sample is given.
    expectUnchanged<AccountTwoFactorConfirmDTO>({accountTwoFactorConfirmDTO});
    expectRoundTrips<AccountTwoFactorConfirmDTO>({
        {withoutKey(accountTwoFactorConfirmDTO, "token"), "fails at token"},
    });

    // The underscored and plain spellings are separate keys, and both must survive side by side.
    // The fraction 2.5 would be lost if the values were read as integers.
    const QByteArray firestoreTimestampDTO =
        R"({"_nanoseconds":2.5,"_seconds":2.5,"nanoseconds":2.5,"seconds":2.5})";
    expectUnchanged<FirestoreTimestampDTO>({firestoreTimestampDTO, R"({})"});
    expectRoundTrips<FirestoreTimestampDTO>({
        {withKeys(firestoreTimestampDTO, R"("_seconds":[])"), "fails at _seconds"},
    });

    const QByteArray quizGenerationDTO =
        R"({"chapterId":"chapterId-1","mode":"mode-1","pageIndices":[3],"primaryPageIndices":[3],)"
        R"("query":"query-1","topK":3})";
    // Only mode is required; the two page lists, the query and topK may be missing together.
    expectUnchanged<QuizGenerationDTO>({quizGenerationDTO, R"({"mode":"mode-1"})"});
    expectRoundTrips<QuizGenerationDTO>({
        {withoutKey(quizGenerationDTO, "mode"), "fails at mode"},
        {withKeys(quizGenerationDTO, R"("chapterId":[])"), "fails at chapterId"},
    });

    // Includes a nested object, targetCognitiveMix, whose fractions must survive as well. Of all
    // these keys only questionCount is required.
    const QByteArray quizSettingsDTO =
        R"({"answerMode":"answerMode-1","copyVerbatim":true,"difficulty":"difficulty-1",)"
        R"("grouped":true,"intent":"intent-1","questionCount":3,"questionFormat":"questionFormat-1",)"
        R"("revealMode":"revealMode-1","targetCognitiveMix":{"knowledge":2.5,"thinking":2.5,)"
        R"("understanding":2.5},"targetGroupSize":3})";
    expectUnchanged<QuizSettingsDTO>({quizSettingsDTO, R"({"questionCount":3})"});
    expectRoundTrips<QuizSettingsDTO>({
        {withoutKey(quizSettingsDTO, "questionCount"), "fails at questionCount"},
        {withKeys(quizSettingsDTO, R"("answerMode":[])"), "fails at answerMode"},
    });

    const QByteArray sourceHeadingPathDTO = R"({"path":["path-1"]})";
    expectUnchanged<SetDocumentDTO::SourceHeadingPathDTO>({sourceHeadingPathDTO});
    expectRoundTrips<SetDocumentDTO::SourceHeadingPathDTO>({
        {withoutKey(sourceHeadingPathDTO, "path"), "fails at path"},
    });

    const QByteArray setDocumentGenerationDTO =
        R"({"chapterId":"chapterId-1","copyVerbatim":true,"kind":"kind-1","mode":"mode-1",)"
        R"("query":"query-1","status":"status-1"})";
    // Two keys are needed at minimum, kind and status, while mode is optional yet still
    // type-checked below.
    expectUnchanged<SetDocumentGenerationDTO>({
        setDocumentGenerationDTO,
        R"({"kind":"kind-1","status":"status-1"})"});
    expectRoundTrips<SetDocumentGenerationDTO>({
        {withoutKey(setDocumentGenerationDTO, "status"), "fails at status"},
        {withKeys(setDocumentGenerationDTO, R"("mode":[])"), "fails at mode"},
    });

    // Both keys belong to the full sample, and a range without its end is rejected rather than
    // treated as open.
    const QByteArray pageRangeDTO = R"({"end":3,"start":3})";
    expectUnchanged<UploadOutlineItemDTO::PageRangeDTO>({pageRangeDTO});
    expectRoundTrips<UploadOutlineItemDTO::PageRangeDTO>({{withoutKey(pageRangeDTO, "end"), "fails at end"}});
}

TEST(APIsRecordTables, ReadAndWriteTheirKeys)
{
    const QByteArray urlsBatchInput =
        R"({"items":[{"hash":"hash-1","key":"key-1","kind":"kind-1","storagePath":"storagePath-1"}],)"
        R"("ttlSeconds":3})";
    // ttlSeconds may be left out, but items may not. The shorter sample keeps a complete item, so
    // it tests the outer object alone.
    expectUnchanged<AssetsAPI::UrlsBatchInput>({
        urlsBatchInput,
        R"({"items":[{"hash":"hash-1","key":"key-1","kind":"kind-1","storagePath":"storagePath-1"}]})"});
    expectRoundTrips<AssetsAPI::UrlsBatchInput>({
        {withoutKey(urlsBatchInput, "items"), "fails at items"},
        {withKeys(urlsBatchInput, R"("ttlSeconds":[])"), "fails at ttlSeconds"},
    });

    const QByteArray urlsBatchItem =
        R"({"hash":"hash-1","key":"key-1","kind":"kind-1","storagePath":"storagePath-1"})";
    // Taken by itself an item has no required key: even the empty object is read and written back
    // as {}.
    expectUnchanged<AssetsAPI::UrlsBatchItem>({urlsBatchItem, R"({})"});
    expectRoundTrips<AssetsAPI::UrlsBatchItem>({{withKeys(urlsBatchItem, R"("key":[])"), "fails at key"}});

    const QByteArray urlsBatchNotFound =
        R"({"hash":"hash-1","key":"key-1","kind":"kind-1","reason":"reason-1",)"
        R"("storagePath":"storagePath-1"})";
    // Carries the same four location keys as an item, again optional, but adds a reason that must
    // be present.
    expectUnchanged<AssetsAPI::UrlsBatchNotFound>({urlsBatchNotFound, R"({"reason":"reason-1"})"});
    expectRoundTrips<AssetsAPI::UrlsBatchNotFound>({
        {withoutKey(urlsBatchNotFound, "reason"), "fails at reason"},
        {withKeys(urlsBatchNotFound, R"("key":[])"), "fails at key"},
    });

    const QByteArray urlsBatchResponse =
        R"({"notFound":[{"hash":"hash-1","key":"key-1","kind":"kind-1","reason":"reason-1",)"
        R"("storagePath":"storagePath-1"}],"results":[{"expiresAt":3,"fingerprint":"fingerprint-1",)"
        R"("storagePath":"storagePath-1","url":"url-1"}]})";
    // results is required while notFound can be absent, and an absent list must not come back as
    // an empty one.
    expectUnchanged<AssetsAPI::UrlsBatchResponse>({
        urlsBatchResponse,
        R"({"results":[{"expiresAt":3,"fingerprint":"fingerprint-1","storagePath":"storagePath-1",)"
        R"("url":"url-1"}]})"});
    // notFound is a list, so the empty array used as the wrong type elsewhere would be valid here;
    // a string takes its place.
    expectRoundTrips<AssetsAPI::UrlsBatchResponse>({
        {withoutKey(urlsBatchResponse, "results"), "fails at results"},
        {withKeys(urlsBatchResponse, R"("notFound":"x")"), "fails at notFound"},
    });

    const QByteArray urlsBatchResult =
        R"({"expiresAt":3,"fingerprint":"fingerprint-1","storagePath":"storagePath-1","url":"url-1"})";
    // Only fingerprint may be missing. A result without its expiry time is rejected, as the next
    // check shows.
    expectUnchanged<AssetsAPI::UrlsBatchResult>({
        urlsBatchResult,
        R"({"expiresAt":3,"storagePath":"storagePath-1","url":"url-1"})"});
    expectRoundTrips<AssetsAPI::UrlsBatchResult>({
        {withoutKey(urlsBatchResult, "expiresAt"), "fails at expiresAt"},
        {withKeys(urlsBatchResult, R"("fingerprint":[])"), "fails at fingerprint"},
    });

    const QByteArray quizSettingsInput =
        R"({"answerMode":"answerMode-1","copyVerbatim":true,"difficulty":"difficulty-1",)"
        R"("grouped":true,"questionCount":3,"questionFormat":"questionFormat-1",)"
        R"("revealMode":"revealMode-1","targetCognitiveMix":{"knowledge":2.5,"thinking":2.5,)"
        R"("understanding":2.5},"targetGroupSize":3})";
    // Differs from QuizSettingsDTO above: questionCount is optional here, so the empty object is
    // valid, and the failure tested is a wrong type instead of a missing key.
    expectUnchanged<GenerationAPI::QuizSettingsInput>({quizSettingsInput, R"({})"});
    expectRoundTrips<GenerationAPI::QuizSettingsInput>({
        {withKeys(quizSettingsInput, R"("questionCount":[])"), "fails at questionCount"},
    });

    const QByteArray recomputePlanInput = R"({"force":true,"preserveTodayTasks":true})";
    expectUnchanged<PlanAPI::RecomputePlanInput>({recomputePlanInput});
    // A missing preserveTodayTasks is an error and does not fall back to false, so a caller has to
    // state it.
    expectRoundTrips<PlanAPI::RecomputePlanInput>({
        {withoutKey(recomputePlanInput, "preserveTodayTasks"), "fails at preserveTodayTasks"},
    });
}
