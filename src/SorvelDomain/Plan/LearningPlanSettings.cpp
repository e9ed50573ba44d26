/*
 * Carries plan settings through a load, edit and save cycle. A loaded snapshot holds the
 * configuration and its revision; fromConfig restates that configuration as an update, and toJson
 * writes the update as the body of the save. A refused save is represented by the conflict error,
 * which owns the snapshot it is given. The snapshot is decoded, encoded and hashed through one
 * field table, while the update, which is only encoded, spells out its keys and its hash by hand.
 */
#include "SorvelDomain/Plan/LearningPlanSettings.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {
// Flags restated from a configuration go out as true or null, never false.
std::optional<bool> trueOrAbsent(const std::optional<bool>& flag)
{
    // An empty optional does not equal true, so an absent flag and a false one both end up empty.
    return flag == true ? std::optional<bool>(true) : std::nullopt;
}
} // namespace

LearningPlanConfigUpdate LearningPlanConfigUpdate::fromConfig(const std::optional<LearningPlanConfig>& config)
{
    // With no configuration loaded, a default one stands in, so the update has no dates and no
    // flags but still names a quiz difficulty and volume.
    const LearningPlanConfig c = config.value_or(LearningPlanConfig{});
    // The older targetDate is used only when reviewStartDate is absent, so a configuration holding
    // just targetDate still yields a review start.
    return {.reviewStartDate = c.reviewStartDate ? c.reviewStartDate : c.targetDate,
            .examDate = c.examDate,
            .weeklyStudyDays = c.weeklyStudyDays,
            .reviewWeekday = {},
            .targetStudyHoursPerDay = c.targetStudyHoursPerDay,
            .preferLargerTasks = trueOrAbsent(c.preferLargerTasks),
            .pureLearningMode = trueOrAbsent(c.pureLearningMode),
            .assessmentMode = c.assessmentMode,
            .preferredSessionMinutes = c.preferredSessionMinutes,
            .reviewEocqSpineFirst = trueOrAbsent(c.reviewEocqSpineFirst),
            .quizDifficulty = c.quizDifficulty.value_or(LearningPlanQuizDifficulty::calibrated),
            .quizQuestionVolume = c.quizQuestionVolume.value_or(LearningPlanQuizQuestionVolume::standard),
            .quizMcqOnly = trueOrAbsent(c.quizMcqOnly),
            .targetCognitiveMix = c.targetCognitiveMix};
}

QJsonValue LearningPlanConfigUpdate::toJson() const
{
    // One date goes out under both keys. If a stored targetDate outlived a cleared
    // reviewStartDate, fromConfig would pick it up again on the next load.
    return json::Writer()
        .setOrNull("targetDate", reviewStartDate)
        .setOrNull("reviewStartDate", reviewStartDate)
        .setOrNull("examDate", examDate)
        .setOrNull("weeklyStudyDays", weeklyStudyDays)
        .setServed("reviewWeekday", reviewWeekday.toServed())
        .setIfPresent("targetStudyHoursPerDay", targetStudyHoursPerDay)
        .setOrNull("preferLargerTasks", preferLargerTasks)
        .setOrNull("pureLearningMode", pureLearningMode)
        .setOrNull("assessmentMode", assessmentMode)
        .setOrNull("preferredSessionMinutes", preferredSessionMinutes)
        .setOrNull("reviewEocqSpineFirst", reviewEocqSpineFirst)
        .set("quizDifficulty", quizDifficulty)
        .set("quizQuestionVolume", quizQuestionVolume)
        .setOrNull("quizMcqOnly", quizMcqOnly)
        .setOrNull("targetCognitiveMix", targetCognitiveMix)
        .value();
}

size_t qHash(const LearningPlanConfigUpdate& u, size_t seed)
{
    // Each result seeds the next step, so the order of members counts. The members hashed are the
    // ones the defaulted operator== compares, which keeps equal updates on equal hashes.
    seed = qHash(hashOptional(u.reviewStartDate), seed);
    seed = qHash(hashOptional(u.examDate), seed);
    seed = qHash(hashOptional(u.weeklyStudyDays), seed);
    seed = qHash(u.reviewWeekday, seed);
    seed = qHash(hashOptional(u.targetStudyHoursPerDay), seed);
    seed = qHash(hashOptional(u.preferLargerTasks), seed);
    seed = qHash(hashOptional(u.pureLearningMode), seed);
    seed = qHash(hashOptional(u.assessmentMode), seed);
    seed = qHash(hashOptional(u.preferredSessionMinutes), seed);
    seed = qHash(hashOptional(u.reviewEocqSpineFirst), seed);
    seed = qHash(u.quizDifficulty, seed);
    seed = qHash(u.quizQuestionVolume, seed);
    seed = qHash(hashOptional(u.quizMcqOnly), seed);
    return qHash(hashOptional(u.targetCognitiveMix), seed);
}

LearningPlanSettingsSnapshot LearningPlanSettingsSnapshot::make(qint64 plannerInputRevision,
                                                                std::optional<LearningPlanConfig> learningPlanConfig,
                                                                std::optional<qint64> targetNewCardsPerDay)
{
    // A revision of -1 becomes 0, while 7 stays 7. The values are given by position and must
    // follow the order of the struct's members.
    return {std::max<qint64>(plannerInputRevision, 0), std::move(learningPlanConfig), targetNewCardsPerDay};
}

namespace {
constexpr auto learningPlanSettingsSnapshotFields = json::fields(
    json::required("plannerInputRevision", &LearningPlanSettingsSnapshot::plannerInputRevision),
    json::optional("learningPlanConfig", &LearningPlanSettingsSnapshot::learningPlanConfig),
    json::optional("targetNewCardsPerDay", &LearningPlanSettingsSnapshot::targetNewCardsPerDay));
} // namespace

LearningPlanSettingsSnapshot LearningPlanSettingsSnapshot::fromJson(const QJsonValue& value)
{
    return json::decodeFields(learningPlanSettingsSnapshotFields, value);
}

QJsonValue LearningPlanSettingsSnapshot::toJson() const
{
    return json::encodeFields(learningPlanSettingsSnapshotFields, *this);
}

size_t qHash(const LearningPlanSettingsSnapshot& s, size_t seed)
{
    return json::hashFields(learningPlanSettingsSnapshotFields, s, seed);
}

// The message is translated once, when the error is built. Equality and hashing look at the
// settings alone.
LearningPlanSettingsConflict::LearningPlanSettingsConflict(LearningPlanSettingsSnapshot current)
    : Error(QCoreApplication::translate("sorvel", "Planner settings changed since they were loaded.")),
      current_(std::move(current))
{
}

} // namespace sorvel
