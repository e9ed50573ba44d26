#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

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
    return qHashMulti(seed, hashOptional(c.targetDate), hashOptional(c.reviewStartDate), hashOptional(c.examDate),
                      hashOptional(c.timeZone), hashOptional(c.weeklyStudyDays), c.reviewWeekday,
                      hashOptional(c.preferredSessionMinutes), hashOptional(c.targetStudyHoursPerDay),
                      hashOptional(c.preferLargerTasks), hashOptional(c.pureLearningMode), hashOptional(c.assessmentMode),
                      hashOptional(c.reviewOnly), hashOptional(c.reviewEocqSpineFirst), hashOptional(c.quizDifficulty),
                      hashOptional(c.quizQuestionVolume), hashOptional(c.quizMcqOnly), hashOptional(c.curriculumId),
                      hashOptional(c.examSittingId), hashOptional(c.targetCognitiveMix));
}

} // namespace sorvel
