/*
 * Covers the learning plan configuration, the update built from it, the settings snapshot that
 * carries it and the conflict that carries a snapshot. Literal JSON is decoded to a configuration,
 * fromConfig turns that into an update, and the compact output is compared byte for byte. The two
 * writers differ: a configuration leaves out what it does not hold, while an update spells out
 * most missing settings as null. Equality and hashing are checked as well, chiefly where a setting
 * is present but empty.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;

namespace {

// Throws DecodingError on a setting that does not read, which the EXPECT_THROW checks below rely
// on.
LearningPlanConfig configOf(const QByteArray& json) { return json::decodeBytes<LearningPlanConfig>(json); }
// Object keys come out sorted, so expected texts must list their keys alphabetically.
QByteArray compact(const QJsonValue& value) { return json::toCompactJson(value); }

} // namespace

TEST(LearningPlanConfig, RoundTripsEverySetting)
{
    // The keys are already in written order, which lets the same text serve as input and as
    // expected output. A further setting has to go in at its sorted place or the byte comparison
    // fails.
    const char* full = R"({"assessmentMode":"source_only","curriculumId":"c","examDate":"2024-06-10",)"
                       R"("examSittingId":"s","preferLargerTasks":false,"preferredSessionMinutes":45,)"
                       R"("pureLearningMode":true,"quizDifficulty":"stretch","quizMcqOnly":true,)"
                       R"("quizQuestionVolume":"lean","reviewEocqSpineFirst":false,"reviewOnly":false,)"
                       R"("reviewStartDate":"2024-05-20","reviewWeekday":0,"targetCognitiveMix":{"knowledge":0.5,)"
                       R"("thinking":0.2,"understanding":0.3},"targetDate":"2024-05-19","targetStudyHoursPerDay":1.5,)"
                       R"("timeZone":"Europe/Berlin","weeklyStudyDays":5})";
    const LearningPlanConfig config = configOf(full);
    // Weekday 0 and the false flags matter here: a writer that tested values for truth would drop
    // them and break the comparison below.
    EXPECT_EQ(config.reviewWeekday, PlanServedValue<int>::make(true, 0));
    EXPECT_EQ(config.quizDifficulty, LearningPlanQuizDifficulty::stretch);
    EXPECT_EQ(config.targetCognitiveMix->thinking, 0.2);
    EXPECT_EQ(compact(config.toJson()), full);
    EXPECT_EQ(qHash(configOf(full)), qHash(config));

    // The weekday takes 0 to 6. Outside that, 7, -1 and "3" vanish as if never sent, but null is
    // remembered and written as null. The mix goes the other way on null, which is dropped, while
    // an empty object is kept as {}. Unlisted quiz preferences are not dropped but fail the
    // decode.
    expectRoundTrips<LearningPlanConfig>({
        {R"({})", R"({})"},
        {R"({"reviewWeekday":null})", R"({"reviewWeekday":null})"},
        {R"({"reviewWeekday":7})", R"({})"},
        {R"({"reviewWeekday":-1})", R"({})"},
        {R"({"reviewWeekday":"3"})", R"({})"},
        {R"({"targetCognitiveMix":{}})", R"({"targetCognitiveMix":{}})"},
        {R"({"targetCognitiveMix":null,"examDate":null,"unknownSetting":1})", R"({})"},
        {R"({"quizDifficulty":"hard"})", "fails at quizDifficulty"},
        {R"({"quizQuestionVolume":2})", "fails at quizQuestionVolume"},
    });
    EXPECT_FALSE(configOf("{}").reviewWeekday.served);
    // A setting that is present but holds nothing must not compare equal to one that was not sent,
    // for the empty mix and the null weekday alike.
    EXPECT_NE(configOf(R"({"targetCognitiveMix":{}})"), configOf("{}"));
    EXPECT_NE(configOf(R"({"reviewWeekday":null})"), configOf("{}"));
    EXPECT_NE(qHash(configOf(R"({"reviewWeekday":null})")), qHash(configOf("{}")));
}

// toRaw supplies the text each value is written as, so the loops check that writing and reading
// agree. A value is covered only if it is in the matching all... list.
TEST(LearningPlanConfig, QuizPreferencesAreClosed)
{
    for (const auto difficulty : allLearningPlanQuizDifficulties)
        EXPECT_EQ(configOf(("{\"quizDifficulty\":\"" + toRaw(difficulty) + "\"}").toUtf8()).quizDifficulty, difficulty);
    for (const auto volume : allLearningPlanQuizQuestionVolumes)
        EXPECT_EQ(configOf(("{\"quizQuestionVolume\":\"" + toRaw(volume) + "\"}").toUtf8()).quizQuestionVolume, volume);
    // Case counts, so "Stretch" fails although "stretch" reads. The last two rows show that a
    // number sent as text fails too, both at the top level and inside the cognitive mix.
    for (const char* bad : {R"({"quizDifficulty":"hard"})", R"({"quizDifficulty":"Stretch"})",
                            R"({"quizQuestionVolume":"huge"})", R"({"quizQuestionVolume":2})",
                            R"({"weeklyStudyDays":"5"})", R"({"targetCognitiveMix":{"knowledge":"0.5"}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(configOf(bad), DecodingError);
    }
    // An unknown preference fails the snapshot that carries the configuration.
    EXPECT_THROW(json::decodeBytes<LearningPlanSettingsSnapshot>(
                     R"({"plannerInputRevision":3,"learningPlanConfig":{"quizDifficulty":"hard"}})"),
                 DecodingError);
}

// fromConfig turns an optional configuration into a full statement of the settings. Without one,
// the two quiz preferences go out as calibrated and standard and the other eleven keys as null.
// reviewWeekday and targetStudyHoursPerDay are the exceptions, written only when they are set.
TEST(LearningPlanConfigUpdate, RestatesEverySettingWithExplicitNulls)
{
    struct Case {
        std::optional<QByteArray> config; // nothing: no configuration at all
        const char* written;
    } cases[] = {
        {std::nullopt,
         R"({"assessmentMode":null,"examDate":null,"preferLargerTasks":null,"preferredSessionMinutes":null,)"
         R"("pureLearningMode":null,"quizDifficulty":"calibrated","quizMcqOnly":null,"quizQuestionVolume":"standard",)"
         R"("reviewEocqSpineFirst":null,"reviewStartDate":null,"targetCognitiveMix":null,"targetDate":null,)"
         R"("weeklyStudyDays":null})"},
        // The older key stands in for the review start date, under both keys; false flags go out as null;
        // the review weekday is left alone; settings an update cannot change are dropped.
        {R"({"targetDate":"2024-05-01","preferLargerTasks":false,"quizMcqOnly":true,"reviewWeekday":3,)"
         R"("timeZone":"Europe/Berlin","reviewOnly":true,"curriculumId":"c","examSittingId":"s",)"
         R"("targetStudyHoursPerDay":2,"quizDifficulty":"supportive","targetCognitiveMix":{"thinking":0.5}})",
         R"({"assessmentMode":null,"examDate":null,"preferLargerTasks":null,"preferredSessionMinutes":null,)"
         R"("pureLearningMode":null,"quizDifficulty":"supportive","quizMcqOnly":true,"quizQuestionVolume":"standard",)"
         R"("reviewEocqSpineFirst":null,"reviewStartDate":"2024-05-01","targetCognitiveMix":{"thinking":0.5},)"
         R"("targetDate":"2024-05-01","targetStudyHoursPerDay":2,"weeklyStudyDays":null})"},
        {R"({"targetDate":"2024-05-01","reviewStartDate":"2024-05-08","examDate":"2024-06-01","weeklyStudyDays":4,)"
         R"("preferLargerTasks":true,"pureLearningMode":true,"reviewEocqSpineFirst":true,)"
         R"("assessmentMode":"adaptive","preferredSessionMinutes":30,"quizQuestionVolume":"thorough"})",
         R"({"assessmentMode":"adaptive","examDate":"2024-06-01","preferLargerTasks":true,"preferredSessionMinutes":30,)"
         R"("pureLearningMode":true,"quizDifficulty":"calibrated","quizMcqOnly":null,"quizQuestionVolume":"thorough",)"
         R"("reviewEocqSpineFirst":true,"reviewStartDate":"2024-05-08","targetCognitiveMix":null,)"
         R"("targetDate":"2024-05-08","weeklyStudyDays":4})"},
    };
    // In the last row both dates are given: reviewStartDate 2024-05-08 wins and is written under
    // targetDate as well, so 2024-05-01 does not appear in the output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config.value_or("<none>").toStdString());
        const auto config = c.config ? std::optional(configOf(*c.config)) : std::nullopt;
        EXPECT_EQ(compact(LearningPlanConfigUpdate::fromConfig(config).toJson()), c.written);
    }

    EXPECT_EQ(LearningPlanConfigUpdate{}.toJson().toObject().size(), 13); // weekday and hours left out
    // Setting the review day by hand: served without a value clears it.
    LearningPlanConfigUpdate update = LearningPlanConfigUpdate::fromConfig(configOf(R"({"reviewWeekday":3})"));
    // The configuration had weekday 3, yet the update starts out unserved. A weekday is sent only
    // if someone sets it on the update itself, as the following steps do.
    EXPECT_FALSE(update.reviewWeekday.served);
    update.reviewWeekday = PlanServedValue<int>::make(true, std::nullopt);
    EXPECT_TRUE(update.toJson().toObject().value("reviewWeekday").isNull());
    EXPECT_TRUE(update.toJson().toObject().contains("reviewWeekday"));
    // Holding a value is enough to count as served, so the false passed here does not stop 2 from
    // being written.
    update.reviewWeekday = PlanServedValue<int>::make(false, 2);
    EXPECT_EQ(update.toJson().toObject().value("reviewWeekday"), 2);
}

// make raises -4 to 0, while decoding keeps -4 and writes it out again. The limit therefore
// belongs in make alone; the same limit in fromJson would change a revision that was received.
TEST(LearningPlanSettingsSnapshot, KeepsTheRevisionAsReceivedButNeverBuildsANegativeOne)
{
    EXPECT_EQ(LearningPlanSettingsSnapshot::make(-4, std::nullopt, std::nullopt).plannerInputRevision, 0);
    const auto decoded = json::decodeBytes<LearningPlanSettingsSnapshot>(R"({"plannerInputRevision":-4})");
    EXPECT_EQ(decoded.plannerInputRevision, -4);
    EXPECT_EQ(compact(decoded.toJson()), R"({"plannerInputRevision":-4})");

    const auto full = json::decodeBytes<LearningPlanSettingsSnapshot>(
        R"({"plannerInputRevision":12,"learningPlanConfig":{"examDate":"2024-06-01"},"targetNewCardsPerDay":20})");
    EXPECT_EQ(full, LearningPlanSettingsSnapshot::make(12, LearningPlanConfig{.examDate = "2024-06-01"}, 20));
    EXPECT_EQ(LearningPlanSettingsSnapshot::fromJson(full.toJson()), full);
    // Null for the configuration or the card target reads like a missing key, so the result equals
    // a snapshot made without either.
    EXPECT_EQ(json::decodeBytes<LearningPlanSettingsSnapshot>(
                  R"({"plannerInputRevision":12,"learningPlanConfig":null,"targetNewCardsPerDay":null})"),
              LearningPlanSettingsSnapshot::make(12, std::nullopt, std::nullopt));
    // The revision is the one required key. Missing, null, text and 1.5 all throw; none is rounded
    // or replaced by 0.
    for (const char* bad : {R"({})", R"({"plannerInputRevision":null})", R"({"plannerInputRevision":"12"})",
                            R"({"plannerInputRevision":1.5})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(json::decodeBytes<LearningPlanSettingsSnapshot>(bad), DecodingError);
    }
}

TEST(LearningPlanSettingsConflict, CarriesTheServersSnapshot)
{
    // The body of a refused save is the server's current settings.
    const QByteArray body = R"({"plannerInputRevision":8,"learningPlanConfig":{"weeklyStudyDays":6},"targetNewCardsPerDay":15})";
    // Not const, unlike the second conflict below, because setCurrent replaces its snapshot later
    // in the test.
    LearningPlanSettingsConflict conflict(json::decodeBytes<LearningPlanSettingsSnapshot>(body));
    EXPECT_EQ(conflict.current().plannerInputRevision, 8);
    EXPECT_EQ(conflict.current().learningPlanConfig->weeklyStudyDays, 6);
    EXPECT_EQ(conflict.description(), "Planner settings changed since they were loaded.");
    // A draft compared with the server's settings after the conflict.
    EXPECT_EQ(LearningPlanConfigUpdate::fromConfig(conflict.current().learningPlanConfig).weeklyStudyDays, 6);

    // One conflict comes from JSON and the other from make, so equality and hash must rest on the
    // snapshot's contents. Once setCurrent puts in revision 9 the two have to differ.
    const LearningPlanSettingsConflict same(LearningPlanSettingsSnapshot::make(8, LearningPlanConfig{.weeklyStudyDays = 6}, 15));
    EXPECT_EQ(conflict, same);
    EXPECT_EQ(qHash(conflict), qHash(same));
    conflict.setCurrent(LearningPlanSettingsSnapshot::make(9, std::nullopt, std::nullopt));
    EXPECT_NE(conflict, same);
}
