#include "SorvelData/Wire/LongAnswerGradeDTO.h"
#include "SorvelData/Wire/QuizDTO.h"
#include "WireTestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A quiz object with the given extra members after the minimal required ones.
std::string quizWith(const std::string& members, const std::string& settings = R"({"questionCount": 3})")
{
    // Settings is a parameter of its own because it is required and appears once; passing it among
    // the members would write the key twice. The comma is added only when there are members, as a
    // trailing one would make the JSON invalid.
    std::string out = R"({"id": "q1", "settings": )" + settings;
    if (!members.empty())
        out += ", " + members;
    return out + "}";
}

std::optional<QuizDTO> decodeQuiz(const std::string& text)
{
    return tryDecode<QuizDTO>(text.c_str());
}

} // namespace

TEST(QuizDTO, MinimalQuizDecodesAndConvertsWithDefaults)
{
    const auto dto = decodeQuiz(quizWith(""));
    ASSERT_TRUE(dto);
    // Encoding the minimal quiz writes back just its two members, so absent optionals do not come
    // out as null.
    EXPECT_EQ(keysOf(dto->toJson()), (QStringList{"id", "settings"}));
    const Quiz quiz = dto->toDomain();
    // The settings name no answer mode, and the conversion supplies single.
    EXPECT_EQ(quiz.settings.answerMode, QuizSettings::AnswerMode::single);
    EXPECT_EQ(quiz.settings.questionCount, 3);
    EXPECT_EQ(quiz.generation, std::nullopt);
    EXPECT_EQ(quiz.createdAt, std::nullopt);
    EXPECT_EQ(quiz.restartsRemaining, std::nullopt);
}

// Strict fields fail the reply; lenient ones read as absent.
TEST(QuizDTO, StrictAndLenientFields)
{
    // Each row varies either the settings or the members after them; plain is the valid settings
    // object for rows about members.
    struct Case {
        std::string members;
        std::string settings;
        bool decodes;
    };
    const std::string plain = R"({"questionCount": 3})";
    // Strictness differs between neighbours, so look at the pairs. A bad element in
    // primaryPageIndices is tolerated, one in pageIndices is not; planTaskKind may be a number,
    // planTaskId may not. In the settings, questionCount, answerMode and copyVerbatim are strict,
    // while grouped, targetGroupSize and the others in the long row are lenient.
    const Case cases[] = {
        {"", R"({})", false},
        {"", R"({"questionCount": 2.5})", false},
        {"", R"({"questionCount": 3, "answerMode": 1})", false},
        {"", R"({"questionCount": 3, "copyVerbatim": "yes"})", false},
        {"", R"({"questionCount": 3, "grouped": "yes", "targetGroupSize": "4", "targetCognitiveMix": {"knowledge": "a"}, "intent": 1, "difficulty": [], "revealMode": {}, "questionFormat": false})", true},
        {R"("generation": {"chapterId": "c"})", plain, false},
        {R"("generation": {"mode": "whole", "primaryPageIndices": [1, "x"]})", plain, true},
        {R"("generation": {"mode": "whole", "pageIndices": [1, "x"]})", plain, false},
        {R"("generation": {"mode": "whole", "topK": 2.5})", plain, false},
        {R"("planTaskKind": 7)", plain, true},
        {R"("planTaskId": 7)", plain, false},
        {R"("attemptPolicy": "strict")", plain, true},
        {R"("attemptPolicy": {"allowTestMode": "true", "preserveAnswerOrder": true})", plain, true},
        {R"("createdAt": [1])", plain, true},
        {R"("questions": [{"id": "a"}, 5])", plain, false},
        // Questions are typed: one with only an id lacks what every question has.
        {R"("questions": [{"id": "a"}], "stimuli": [{}], "questionGroups": [{}])", plain, false},
        {R"("suggestedAnswers": {"q": 1})", plain, false},
        {R"("importSummary": {"processedPages": 0, "missingAnswers": 0})", plain, false},
        {R"("importSummary": {"processedPages": 0, "missingAnswers": 0, "failedPageIndices": []})", plain, true},
        {R"("questionSliceOf": {})", plain, false},
        {R"("restartsRemaining": "2")", plain, false},
        {R"("name": null, "fileHash": null)", plain, true},
    };
    for (const Case& c : cases) {
        const std::string text = quizWith(c.members, c.settings);
        SCOPED_TRACE(text);
        const auto dto = decodeQuiz(text);
        // A mismatch ends the test here, so later rows do not run; the trace above names the quiz
        // text at fault.
        ASSERT_EQ(dto.has_value(), c.decodes);
        if (dto) {
            // Lenient fields that were dropped must stay dropped: the encoded form decodes to an
            // equal value.
            EXPECT_EQ(json::decode<QuizDTO>(dto->toJson()), *dto) << "round trip";
        }
    }

    const auto lenient = decodeQuiz(quizWith(R"("planTaskKind": 7, "attemptPolicy": {"allowTestMode": "true", "preserveAnswerOrder": true},
        "generation": {"mode": "whole", "primaryPageIndices": [1, "x"]})",
                                              R"({"questionCount": 3, "grouped": "yes", "targetGroupSize": 4})"));
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->planTaskKind, std::nullopt);
    // Leniency works per field inside the policy: the string "true" is dropped while
    // preserveAnswerOrder survives next to it.
    EXPECT_EQ(lenient->attemptPolicy, (QuizAttemptPolicy{std::nullopt, true}));
    // One bad element discards the whole list; it does not shrink to [1].
    EXPECT_EQ(lenient->generation->primaryPageIndices, std::nullopt);
    EXPECT_EQ(lenient->settings.grouped, std::nullopt);
    EXPECT_EQ(lenient->settings.targetGroupSize, 4);
}

TEST(QuizDTO, AnswerModeAndGenerationConversion)
{
    struct Case {
        const char* settings;
        QuizSettings::AnswerMode expected;
    };
    // Matching is exact and case counts, so "Multiple" falls back to single just as the unknown
    // "mcq" and a missing mode do.
    const Case modes[] = {
        {R"({"questionCount": 1, "answerMode": "mixed"})", QuizSettings::AnswerMode::mixed},
        {R"({"questionCount": 1, "answerMode": "multiple"})", QuizSettings::AnswerMode::multiple},
        {R"({"questionCount": 1, "answerMode": "Multiple"})", QuizSettings::AnswerMode::single},
        {R"({"questionCount": 1, "answerMode": "mcq"})", QuizSettings::AnswerMode::single},
        {R"({"questionCount": 1})", QuizSettings::AnswerMode::single},
    };
    for (const Case& c : modes) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(decodeQuiz(quizWith("", c.settings))->toDomain().settings.answerMode, c.expected);
    }

    const Quiz chapter = decodeQuiz(quizWith(R"("generation": {"mode": "chapter", "chapterId": "c7", "pageIndices": [1, 2]})"))->toDomain();
    ASSERT_TRUE(chapter.generation);
    EXPECT_EQ(chapter.generation->mode, QuizGeneration::Mode::chapter);
    EXPECT_EQ(chapter.generation->chapterId, "c7");
    EXPECT_EQ(chapter.generation->pageIndices, (QList<qint64>{1, 2}));

    // A mode the domain does not know, here "Whole" with a capital, drops the generation alone;
    // the name still comes through.
    const Quiz unknown = decodeQuiz(quizWith(R"("generation": {"mode": "Whole"}, "name": "N")"))->toDomain();
    EXPECT_EQ(unknown.generation, std::nullopt);
    EXPECT_EQ(unknown.name, "N");
}

TEST(QuizDTO, RestartsRemainingIsClamped)
{
    const auto dto = decodeQuiz(quizWith(R"("restartsRemaining": -2)"));
    // The clamp is applied on decoding, so -2 is already 0 in the wire value and the conversion
    // has nothing left to correct.
    EXPECT_EQ(dto->restartsRemaining, 0);
    EXPECT_EQ(dto->toDomain().restartsRemaining, 0);
    EXPECT_EQ(decodeQuiz(quizWith(R"("restartsRemaining": 4)"))->toDomain().restartsRemaining, 4);
}

TEST(QuizDTO, CreationTimeForms)
{
    struct Case {
        const char* createdAt;
        std::optional<QString> text;
        std::optional<qint64> msecs; // after conversion to the domain quiz
    };
    // Text is kept as received and parsed on conversion, so "no date" survives as text without a
    // time. Numbers and second/nanosecond objects become UTC text: 86400 s is one day, and
    // 500000000 ns adds 500 ms, giving 86400500. The underscored seconds win over the plain ones
    // (86400, not 5), the two spellings may be mixed, and 1500000000 ns carries over as 1.5 s.
    // Without numeric seconds there is no time.
    const Case cases[] = {
        {R"("2024-03-05T14:07:09Z")", "2024-03-05T14:07:09Z", 1709647629000},
        {R"("2024-03-05T14:07:09.250Z")", "2024-03-05T14:07:09.250Z", 1709647629250},
        {R"("no date")", "no date", std::nullopt},
        {R"("")", "", std::nullopt},
        {R"({"_seconds": 86400, "_nanoseconds": 500000000})", "1970-01-02T00:00:00.500Z", 86400500},
        {R"({"seconds": 86400, "nanoseconds": 500000000})", "1970-01-02T00:00:00.500Z", 86400500},
        {R"({"_seconds": 86400, "seconds": 5})", "1970-01-02T00:00:00.000Z", 86400000},
        {R"({"seconds": 86400})", "1970-01-02T00:00:00.000Z", 86400000},
        {R"({"_seconds": 86400, "nanoseconds": 500000000})", "1970-01-02T00:00:00.500Z", 86400500},
        {R"({"_nanoseconds": 5})", std::nullopt, std::nullopt},
        {R"({"seconds": 86400, "nanoseconds": 1500000000})", "1970-01-02T00:00:01.500Z", 86401500},
        {R"({"_seconds": "86400"})", std::nullopt, std::nullopt},
        {R"(86400)", "1970-01-02T00:00:00.000Z", 86400000},
        {R"(86400.5)", "1970-01-02T00:00:00.500Z", 86400500},
        {R"(null)", std::nullopt, std::nullopt},
        {R"(true)", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.createdAt);
        const auto dto = decodeQuiz(quizWith(std::string(R"("createdAt": )") + c.createdAt));
        ASSERT_TRUE(dto) << "a malformed creation time never fails the quiz";
        EXPECT_EQ(dto->createdAt, c.text);
        const auto createdAt = dto->toDomain().createdAt;
        // Compares milliseconds, not QDateTime values, so a failure prints the instant as a
        // number.
        EXPECT_EQ(createdAt ? std::optional<qint64>(createdAt->toMSecsSinceEpoch()) : std::nullopt, c.msecs);
    }
    EXPECT_EQ(decodeQuiz(quizWith(""))->createdAt, std::nullopt);
}

TEST(LongAnswerGradeDTO, DecodeAndConversion)
{
    // score is the one required member at the top, and a criterion needs both its id and its
    // points; one incomplete criterion fails the whole grade.
    expectDecodeTable<LongAnswerGradeDTO>({
        {R"({"score": 3})", true},
        {R"({"score": "3"})", false},
        {R"({"maxScore": 3})", false},
        {R"({"score": 1, "criteria": [{"criterionId": "c", "awardedPoints": 1}]})", true},
        {R"({"score": 1, "criteria": [{"criterionId": "c"}]})", false},
        {R"({"score": 1, "criteria": [{"awardedPoints": 1}]})", false},
        {R"({"score": 1, "feedback": 2})", false},
    });

    EXPECT_EQ(tryDecode<LongAnswerGradeDTO>(R"({"score": 3})")->score, 3.0);
    // The default of 1 for a missing maxScore comes from the conversion and does not depend on the
    // score.
    EXPECT_EQ(tryDecode<LongAnswerGradeDTO>(R"({"score": 3})")->toDomain().maxScore, 1.0);
    EXPECT_EQ(tryDecode<LongAnswerGradeDTO>(R"({"score": 3, "maxScore": 4})")->toDomain().maxScore, 4.0);
    EXPECT_EQ(tryDecode<LongAnswerGradeDTO>(R"({"score": 3})")->toDomain().criteria, std::nullopt);
    // An empty criteria list stays present, unlike the absent one in the check before it.
    EXPECT_EQ(tryDecode<LongAnswerGradeDTO>(R"({"score": 3, "criteria": []})")->toDomain().criteria,
              QList<LongAnswerGrade::Criterion>{});

    const auto grade = tryDecode<LongAnswerGradeDTO>(R"({"score": 2.5, "scoreSource": "model", "criteria": [
        {"criterionId": "b", "awardedPoints": 1, "maxPoints": 2, "label": "L"}, {"criterionId": "a", "awardedPoints": 1.5}]})")->toDomain();
    ASSERT_TRUE(grade.criteria);
    ASSERT_EQ(grade.criteria->size(), 2);
    // Criteria keep the order of the reply: "b" comes first although "a" sorts before it. The
    // whole number 1 also reads as points.
    EXPECT_EQ(grade.criteria->at(0), (LongAnswerGrade::Criterion{"b", "L", 1, 2.0, std::nullopt}));
    EXPECT_EQ(grade.criteria->at(1).criterionId, "a");
    EXPECT_EQ(grade.criteria->at(1).maxPoints, std::nullopt);
    EXPECT_EQ(grade.scoreSource, "model");
}
