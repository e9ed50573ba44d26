/*
 * Turns plan settings into JSON and back, and hashes them, from a single field table. That table
 * pairs each JSON key with the member it fills, and fromJson, toJson and qHash hand it to the
 * shared json helpers, so the three cannot drift apart in which settings they cover.
 */
#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

namespace {
// A setting added to the struct needs a row here too; without one it would be neither read,
// written nor hashed, though the defaulted operator== would still compare it. The review weekday
// has its own decoder because a plain optional could not keep "served without a value" apart from
// "not served".
constexpr auto learningPlanConfigFields = json::fields(
    json::optional("targetDate", &LearningPlanConfig::targetDate),
    json::optional("reviewStartDate", &LearningPlanConfig::reviewStartDate),
    json::optional("examDate", &LearningPlanConfig::examDate),
    json::optional("timeZone", &LearningPlanConfig::timeZone),
    json::optional("weeklyStudyDays", &LearningPlanConfig::weeklyStudyDays),
    json::custom("reviewWeekday", &LearningPlanConfig::reviewWeekday, &PlanDecoding::servedWeekday),
    json::optional("preferredSessionMinutes", &LearningPlanConfig::preferredSessionMinutes),
    json::optional("targetStudyHoursPerDay", &LearningPlanConfig::targetStudyHoursPerDay),
    json::optional("preferLargerTasks", &LearningPlanConfig::preferLargerTasks),
    json::optional("pureLearningMode", &LearningPlanConfig::pureLearningMode),
    json::optional("assessmentMode", &LearningPlanConfig::assessmentMode),
    json::optional("reviewOnly", &LearningPlanConfig::reviewOnly),
    json::optional("reviewEocqSpineFirst", &LearningPlanConfig::reviewEocqSpineFirst),
    json::optional("quizDifficulty", &LearningPlanConfig::quizDifficulty),
    json::optional("quizQuestionVolume", &LearningPlanConfig::quizQuestionVolume),
    json::optional("quizMcqOnly", &LearningPlanConfig::quizMcqOnly),
    json::optional("curriculumId", &LearningPlanConfig::curriculumId),
    json::optional("examSittingId", &LearningPlanConfig::examSittingId),
    json::optional("targetCognitiveMix", &LearningPlanConfig::targetCognitiveMix));
} // namespace

LearningPlanConfig LearningPlanConfig::fromJson(const QJsonValue& value)
{
    return json::decodeFields(learningPlanConfigFields, value);
}

QJsonValue LearningPlanConfig::toJson() const { return json::encodeFields(learningPlanConfigFields, *this); }

size_t qHash(const LearningPlanConfig& c, size_t seed)
{
    return json::hashFields(learningPlanConfigFields, c, seed);
}

} // namespace sorvel
