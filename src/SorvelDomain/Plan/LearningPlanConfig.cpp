#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SubjectBuild/HashSupport.h"

#include <QHash>

namespace sorvel {

LearningPlanConfig LearningPlanConfig::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.targetDate = in.optional<QString>("targetDate"),
            .reviewStartDate = in.optional<QString>("reviewStartDate"),
            .examDate = in.optional<QString>("examDate"),
            .timeZone = in.optional<QString>("timeZone"),
            .weeklyStudyDays = in.optional<qint64>("weeklyStudyDays"),
            .reviewWeekday = PlanDecoding::decodeServedWeekday(QStringLiteral("reviewWeekday"), in.object()),
            .preferredSessionMinutes = in.optional<qint64>("preferredSessionMinutes"),
            .targetStudyHoursPerDay = in.optional<double>("targetStudyHoursPerDay"),
            .preferLargerTasks = in.optional<bool>("preferLargerTasks"),
            .pureLearningMode = in.optional<bool>("pureLearningMode"),
            .assessmentMode = in.optional<QString>("assessmentMode"),
            .reviewOnly = in.optional<bool>("reviewOnly"),
            .reviewEocqSpineFirst = in.optional<bool>("reviewEocqSpineFirst"),
            .quizDifficulty = in.optional<LearningPlanQuizDifficulty>("quizDifficulty"),
            .quizQuestionVolume = in.optional<LearningPlanQuizQuestionVolume>("quizQuestionVolume"),
            .quizMcqOnly = in.optional<bool>("quizMcqOnly"),
            .curriculumId = in.optional<QString>("curriculumId"),
            .examSittingId = in.optional<QString>("examSittingId"),
            .targetCognitiveMix = in.optional<CognitiveMix>("targetCognitiveMix")};
}

QJsonValue LearningPlanConfig::toJson() const
{
    return json::Writer()
        .setIfPresent("targetDate", targetDate)
        .setIfPresent("reviewStartDate", reviewStartDate)
        .setIfPresent("examDate", examDate)
        .setIfPresent("timeZone", timeZone)
        .setIfPresent("weeklyStudyDays", weeklyStudyDays)
        .setServed("reviewWeekday", reviewWeekday.toServed())
        .setIfPresent("preferredSessionMinutes", preferredSessionMinutes)
        .setIfPresent("targetStudyHoursPerDay", targetStudyHoursPerDay)
        .setIfPresent("preferLargerTasks", preferLargerTasks)
        .setIfPresent("pureLearningMode", pureLearningMode)
        .setIfPresent("assessmentMode", assessmentMode)
        .setIfPresent("reviewOnly", reviewOnly)
        .setIfPresent("reviewEocqSpineFirst", reviewEocqSpineFirst)
        .setIfPresent("quizDifficulty", quizDifficulty)
        .setIfPresent("quizQuestionVolume", quizQuestionVolume)
        .setIfPresent("quizMcqOnly", quizMcqOnly)
        .setIfPresent("curriculumId", curriculumId)
        .setIfPresent("examSittingId", examSittingId)
        .setIfPresent("targetCognitiveMix", targetCognitiveMix)
        .value();
}

size_t qHash(const LearningPlanConfig& c, size_t seed)
{
    using detail::hashOptional;
    seed = hashOptional(c.targetDate, seed);
    seed = hashOptional(c.reviewStartDate, seed);
    seed = hashOptional(c.examDate, seed);
    seed = hashOptional(c.timeZone, seed);
    seed = hashOptional(c.weeklyStudyDays, seed);
    seed = qHash(c.reviewWeekday, seed);
    seed = hashOptional(c.preferredSessionMinutes, seed);
    seed = hashOptional(c.targetStudyHoursPerDay, seed);
    seed = hashOptional(c.preferLargerTasks, seed);
    seed = hashOptional(c.pureLearningMode, seed);
    seed = hashOptional(c.assessmentMode, seed);
    seed = hashOptional(c.reviewOnly, seed);
    seed = hashOptional(c.reviewEocqSpineFirst, seed);
    seed = hashOptional(c.quizDifficulty, seed);
    seed = hashOptional(c.quizQuestionVolume, seed);
    seed = hashOptional(c.quizMcqOnly, seed);
    seed = hashOptional(c.curriculumId, seed);
    seed = hashOptional(c.examSittingId, seed);
    return hashOptional(c.targetCognitiveMix, seed);
}

} // namespace sorvel
