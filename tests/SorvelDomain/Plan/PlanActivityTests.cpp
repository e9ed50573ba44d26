/*
 * Exercises the messages that report a section read or a finished quiz, and the results and
 * refusals that come back. A request holds one of the payloads in a variant and writes its type
 * among the payload's own keys. Payloads are read strictly, results leniently. The largest part
 * concerns adHocCredit, which returns nothing for a quiz that must not count and otherwise derives
 * pages, counts, accuracy and times from its arguments. Small helpers supply a valid question and
 * a credit that passes, so a test changes only the input it is about.
 */
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

QByteArray written(const PlanActivityRequest& request)
{
    return json::toCompactJson(request.toJson());
}

QuizQuestion question(const QString& id, const QByteArray& extra = {})
{
    // extra holds members without braces. The two inserts that follow come last, so they win over
    // the same keys in extra.
    QJsonObject object = json::parseOrThrow("{" + extra + "}").toObject();
    object.insert("id", id);
    object.insert("question", "Q?");
    return QuizQuestion::fromJson(object);
}

// A credit with everything that passes: a file, one question with pages, no duration.
std::optional<PlanQuizComplete> credit(const QList<QuizQuestion>& questions, std::optional<qint64> durationMs = {},
                                       double accuracy = 0.5)
{
    // The spaces and newline around the hash check trimming: the written credit below expects
    // plain "hash". The final 3 comes out as observedProgressResetGeneration.
    return PlanQuizComplete::adHocCredit("set:quiz:session", "quiz", false, QStringLiteral("  hash \n"), accuracy,
                                         questions, QStringLiteral("2025-03-04T09:00:00Z"), durationMs, 3);
}

} // namespace

// The alternative held by the variant decides between section_read and quiz_complete. A quiz
// payload with nothing in it still writes questionCount 0 and an empty questions list, since
// reading one back fails without either key.
TEST(PlanActivityRequest, WritesTheTypeBesideThePayload)
{
    EXPECT_EQ(written({PlanSectionRead{.activityId = "a", .fileHash = "f", .unitId = "u"}}),
              R"({"activityId":"a","fileHash":"f","type":"section_read","unitId":"u"})");
    EXPECT_EQ(written({PlanQuizComplete{.activityId = "a", .fileHash = "f"}}),
              R"({"activityId":"a","fileHash":"f","questionCount":0,"questions":[],"type":"quiz_complete"})");

    const PlanActivityRequest read{PlanSectionRead{.activityId = "a", .fileHash = "f", .unitId = "u"}};
    PlanActivityRequest other = read;
    // std::get throws if the variant holds another type; it cannot here, as other is a copy of a
    // section read. Changing this one optional field shows that equality and hash reach inside the
    // payload.
    std::get<PlanSectionRead>(other.activity).minutesSpent = 2;
    EXPECT_NE(read, other);
    EXPECT_NE(qHash(read), qHash(other));
}

// Strictness covers optional keys as well as required ones: minutesSpent may be missing, but "1"
// as text fails instead of reading as absent.
TEST(PlanActivityPayloads, ReadRequiredKeysStrictly)
{
    const QByteArray fullRead = R"({"activityId":"a","actualSeconds":75,"completedAt":"t","fileHash":"f",)"
                                R"("minutesSpent":1,"observedProgressResetGeneration":2,"unitId":"u"})";
    expectRoundTrips<PlanSectionRead>({
        {fullRead, fullRead},
        {R"({"activityId":"a","fileHash":"f"})", "fails at unitId"},
        {R"({"activityId":"a","fileHash":"f","unitId":"u","minutesSpent":"1"})", "fails at minutesSpent"},
    });
    // Keys stand in written order, so the text is both the input and the expected output.
    const QByteArray fullQuiz =
        R"({"accuracy":0.75,"activityId":"a","actualDurationMs":61000,"actualSeconds":61,"attemptId":"a",)"
        R"("completedAt":"t","fileHash":"f","minutesSpent":2,"observedProgressResetGeneration":1,"questionCount":2,)"
        R"("questions":[{"pageNumbers":[1]}],"quizId":"q","submittedQuestionCount":2,)"
        R"("submittedQuestionIds":["x","y"],"timerReliability":"reliable","timerSource":"measured"})";
    expectRoundTrips<PlanQuizComplete>({
        {fullQuiz, fullQuiz},
        {R"({"activityId":"a","fileHash":"f","questionCount":1})", "fails at questions"},
        {R"({"activityId":"a","fileHash":"f","questions":[]})", "fails at questionCount"},
        {R"({"activityId":"a","fileHash":"f","questionCount":1,"questions":[],"accuracy":"1"})", "fails at accuracy"},
    });
}

// Fields that do not read fall back to their defaults one by one. "yes" and 1 are not taken for
// true, and a single 2 among the unit ids empties the whole list. Only a body that is not an
// object throws.
TEST(PlanActivityResult, ReadsEveryFieldLeniently)
{
    const auto read = [](const QByteArray& json) { return json::decodeBytes<PlanActivityResult>(json); };
    EXPECT_EQ(read("{}"), PlanActivityResult{});
    const PlanActivityResult sent = read(
        R"({"snapshot":{"not":"a plan"},"updatedUnitIds":["u1"],"projectionPending":true,"telemetryOnly":true})");
    // The snapshot object is no plan, so it is dropped, and the fields sent beside it are still
    // read.
    EXPECT_EQ(sent.snapshot, std::nullopt);
    EXPECT_EQ(sent.updatedUnitIds, QList<QString>{"u1"});
    EXPECT_TRUE(sent.projectionPending);
    EXPECT_TRUE(sent.telemetryOnly);
    const PlanActivityResult malformed =
        read(R"({"snapshot":null,"updatedUnitIds":null,"projectionPending":"yes","telemetryOnly":1})");
    EXPECT_EQ(malformed, PlanActivityResult{});
    EXPECT_EQ(read(R"({"updatedUnitIds":["u1",2]})").updatedUnitIds, QList<QString>{});
    EXPECT_THROW(read("[]"), DecodingError);
}

// Only two exact pairs raise a refusal: 404 with section_not_found and 409 with
// admission_epoch_stale. Swapping the halves, changing the case of the code or leaving out either
// half raises nothing.
TEST(PlanActivityRefusals, NeedBothStatusAndCode)
{
    const auto refusal = [](std::optional<qint64> status, std::optional<QString> code) -> QString {
        try {
            // Returns normally when the pair is not recognised, which is how "none" is reached.
            // Both exceptions carry the same sentence, so the prefixes added in the handlers are
            // what tells them apart.
            throwPlanActivityRefusal(status, code);
            return "none";
        } catch (const PlanSectionNotFound& e) {
            return "section not found: " + e.description();
        } catch (const PlanActivityEpochStale& e) {
            return "epoch stale: " + e.description();
        }
    };
    const QString sentence = "This section changed. Open it again from the map.";
    EXPECT_EQ(refusal(404, "section_not_found"), "section not found: " + sentence);
    EXPECT_EQ(refusal(409, "admission_epoch_stale"), "epoch stale: " + sentence);
    EXPECT_EQ(refusal(409, "section_not_found"), "none");
    EXPECT_EQ(refusal(404, "admission_epoch_stale"), "none");
    EXPECT_EQ(refusal(404, "SECTION_NOT_FOUND"), "none");
    EXPECT_EQ(refusal(std::nullopt, "section_not_found"), "none");
    EXPECT_EQ(refusal(404, std::nullopt), "none");
    EXPECT_EQ(PlanSectionNotFound(), PlanSectionNotFound());
    EXPECT_EQ(qHash(PlanActivityEpochStale()), qHash(PlanActivityEpochStale()));
}

// The first call is accepted, and the others each change one argument of it. The warmup: test
// looks at the start of the text and respects case, so "my-warmup:1" and "WARMUP:1" still earn a
// credit. A hash made only of whitespace counts as missing.
TEST(PlanQuizCompleteCredit, RefusesWhatMustNotBeCredited)
{
    const QList<QuizQuestion> paged{question("q1", R"("sourcePageIndices":[4])")};
    const auto build = [&](bool planLinked, const QString& quizId, std::optional<QString> fileHash,
                           const QList<QuizQuestion>& questions) {
        // The last three arguments are left empty, which shows that a credit does not depend on a
        // completion time, a duration or a generation.
        return PlanQuizComplete::adHocCredit("act", quizId, planLinked, fileHash, 1, questions, std::nullopt,
                                             std::nullopt, std::nullopt);
    };
    EXPECT_TRUE(build(false, "quiz", "f", paged));
    EXPECT_FALSE(build(true, "quiz", "f", paged));
    EXPECT_FALSE(build(false, "warmup:1", "f", paged));
    EXPECT_TRUE(build(false, "my-warmup:1", "f", paged));
    EXPECT_TRUE(build(false, "WARMUP:1", "f", paged));
    EXPECT_FALSE(build(false, "quiz", std::nullopt, paged));
    EXPECT_FALSE(build(false, "quiz", " \n\t", paged));
    EXPECT_FALSE(build(false, "quiz", "f", {}));
    // Having questions is not enough: q1 has no page list and q2 an empty one, so there is no page
    // to credit.
    EXPECT_FALSE(build(false, "quiz", "f", {question("q1"), question("q2", R"("sourcePageIndices":[])")}));
}

TEST(PlanQuizCompleteCredit, CreditsThePagesQuestionsExercised)
{
    // The pages [0,-3,5,5,2] become [1,2,5]: values below 1 leave a single page 1, the second 5
    // disappears and the rest is sorted but not shifted. q2 has no pages, so it is missing from
    // questions yet still counts in questionCount 3 and in the submitted ids. "Thinking" is not a
    // known level, so q3 keeps its page and loses the level.
    const auto built = credit({question("q1", R"("sourcePageIndices":[0,-3,5,5,2],"cognitiveLevel":"thinking")"),
                               question("q2"),
                               question("q3", R"("sourcePageIndices":[7],"cognitiveLevel":"Thinking")")});
    // ASSERT, not EXPECT, because the next statement dereferences the optional.
    ASSERT_TRUE(built);
    EXPECT_EQ(json::toCompactJson(PlanActivityRequest{*built}.toJson()),
              R"({"accuracy":0.5,"activityId":"set:quiz:session","attemptId":"set:quiz:session",)"
              R"("completedAt":"2025-03-04T09:00:00Z","fileHash":"hash","observedProgressResetGeneration":3,)"
              R"("questionCount":3,"questions":[{"cognitiveLevel":"thinking","pageNumbers":[1,2,5]},)"
              R"({"pageNumbers":[7]}],"quizId":"quiz","submittedQuestionCount":3,)"
              R"("submittedQuestionIds":["q1","q2","q3"],"type":"quiz_complete"})");

    // Pages go in from 40 down to 1, so sorting has to come before the cut to 32. Cutting first
    // would keep 40 to 9 and make the front 9 instead of 1.
    QList<qint64> forty;
    for (qint64 page = 40; page >= 1; --page)
        forty.append(page);
    const QList<qint64> kept = PlanQuizComplete::normalizedPageNumbers(forty);
    EXPECT_EQ(kept.size(), 32);
    EXPECT_EQ(kept.front(), 1);
    EXPECT_EQ(kept.back(), 32);
    EXPECT_TRUE(PlanQuizComplete::normalizedPageNumbers(std::nullopt).isEmpty());

    QList<QuizQuestion> many;
    for (int i = 0; i < 250; ++i)
        many.append(question(QString::number(i), R"("sourcePageIndices":[1])"));
    // The cap of 200 applies to the detailed question list alone; both counts and the submitted
    // ids still report all 250.
    const auto capped = credit(many);
    EXPECT_EQ(capped->questions.size(), 200);
    EXPECT_EQ(capped->questionCount, 250);
    EXPECT_EQ(capped->submittedQuestionCount, 250);
    EXPECT_EQ(capped->submittedQuestionIds->size(), 250);

    EXPECT_EQ(PlanQuizComplete::knownCognitiveLevel(QStringLiteral("knowledge")), "knowledge");
    EXPECT_EQ(PlanQuizComplete::knownCognitiveLevel(QStringLiteral(" knowledge")), std::nullopt);
    EXPECT_EQ(PlanQuizComplete::knownCognitiveLevel(std::nullopt), std::nullopt);
}

// Accuracy is held between 0 and 1, and NaN becomes 0. NaN needs care because its comparisons are
// all false, so a plain clamp would pass it through.
TEST(PlanQuizCompleteCredit, ClampsAccuracyAndConvertsTheDuration)
{
    const QList<QuizQuestion> paged{question("q1", R"("sourcePageIndices":[4])")};
    EXPECT_EQ(credit(paged, {}, 1.2)->accuracy, 1.0);
    EXPECT_EQ(credit(paged, {}, -0.1)->accuracy, 0.0);
    EXPECT_EQ(credit(paged, {}, std::nan(""))->accuracy, 0.0);

    // Seconds and minutes both round up: 60001 ms gives 61 seconds and 2 minutes, 60000 ms exactly
    // 60 and 1. For -5000 both are 0, though actualDurationMs keeps the negative value. Without a
    // duration, the times and the timer texts all stay absent.
    struct Case {
        std::optional<qint64> durationMs;
        std::optional<qint64> seconds;
        std::optional<qint64> minutes;
    } cases[] = {
        {1, 1, 1}, {60001, 61, 2}, {60000, 60, 1}, {0, 0, 0}, {-5000, 0, 0}, {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The -1 only labels the row without a duration in the failure output; no row uses it as a
        // value.
        SCOPED_TRACE(c.durationMs.value_or(-1));
        const auto built = credit(paged, c.durationMs);
        EXPECT_EQ(built->actualDurationMs, c.durationMs);
        EXPECT_EQ(built->actualSeconds, c.seconds);
        EXPECT_EQ(built->minutesSpent, c.minutes);
        EXPECT_EQ(built->timerSource, c.durationMs ? std::optional<QString>("measured") : std::nullopt);
        EXPECT_EQ(built->timerReliability, c.durationMs ? std::optional<QString>("reliable") : std::nullopt);
        EXPECT_EQ(built->attemptId, built->activityId);
    }
}
