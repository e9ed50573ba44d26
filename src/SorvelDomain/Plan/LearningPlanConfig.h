#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Plan/CognitiveMix.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <QJsonValue>
#include <QString>
#include <array>
#include <optional>

namespace sorvel {

// How hard planner quizzes are; `calibrated` where one is needed and none is set.
enum class LearningPlanQuizDifficulty { supportive, calibrated, stretch };
SORVEL_ENUM_STRINGS(LearningPlanQuizDifficulty, {LearningPlanQuizDifficulty::supportive, "supportive"},
                    {LearningPlanQuizDifficulty::calibrated, "calibrated"},
                    {LearningPlanQuizDifficulty::stretch, "stretch"})
inline constexpr std::array allLearningPlanQuizDifficulties{
    LearningPlanQuizDifficulty::supportive, LearningPlanQuizDifficulty::calibrated, LearningPlanQuizDifficulty::stretch};
inline size_t qHash(LearningPlanQuizDifficulty value, size_t seed = 0) { return qHash(toRaw(value), seed); }

// How many questions planner quizzes ask per reading; `standard` where one is needed and none is set.
enum class LearningPlanQuizQuestionVolume { lean, standard, thorough };
SORVEL_ENUM_STRINGS(LearningPlanQuizQuestionVolume, {LearningPlanQuizQuestionVolume::lean, "lean"},
                    {LearningPlanQuizQuestionVolume::standard, "standard"},
                    {LearningPlanQuizQuestionVolume::thorough, "thorough"})
inline constexpr std::array allLearningPlanQuizQuestionVolumes{
    LearningPlanQuizQuestionVolume::lean, LearningPlanQuizQuestionVolume::standard,
    LearningPlanQuizQuestionVolume::thorough};
inline size_t qHash(LearningPlanQuizQuestionVolume value, size_t seed = 0) { return qHash(toRaw(value), seed); }

// The weekly study day counts the settings and onboarding screens offer.
inline constexpr std::array<qint64, 5> weeklyStudyDayChoices{3, 4, 5, 6, 7};

// The plan settings of one subject. Every setting is optional; dates are "yyyy-MM-dd" day keys.
struct LearningPlanConfig {
    // The first-pass target under its older key; stands in when `reviewStartDate` is absent.
    std::optional<QString> targetDate{};
    // The day by which the required material should have been covered; review follows.
    std::optional<QString> reviewStartDate{};
    std::optional<QString> examDate{};
    // Identifier of the subject's time zone in the time-zone database.
    std::optional<QString> timeZone{};
    // Study days per week, not tied to particular weekdays.
    std::optional<qint64> weeklyStudyDays{};
    // The weekly review day (0 = Sunday). Served without a value: reviews come due every day.
    // Not served: the server said nothing. A malformed day reads as not served.
    PlanServedValue<int> reviewWeekday{};
    std::optional<qint64> preferredSessionMinutes{};
    // The learner's daily total over all subjects.
    std::optional<double> targetStudyHoursPerDay{};
    std::optional<bool> preferLargerTasks{};
    // Practice-first learning with no assigned readings.
    std::optional<bool> pureLearningMode{};
    // "adaptive" or "source_only" (only questions from the learner's materials); anything else
    // counts as not source-only.
    std::optional<QString> assessmentMode{};
    std::optional<bool> reviewOnly{};
    // Practice questions from the learner's materials come before the system's own.
    std::optional<bool> reviewEocqSpineFirst{};
    std::optional<LearningPlanQuizDifficulty> quizDifficulty{};
    std::optional<LearningPlanQuizQuestionVolume> quizQuestionVolume{};
    // Planner quizzes generate multiple-choice questions only.
    std::optional<bool> quizMcqOnly{};
    std::optional<QString> curriculumId{};
    std::optional<QString> examSittingId{};
    // Absent: the server's even spread.
    std::optional<CognitiveMix> targetCognitiveMix{};

    // An unknown quiz difficulty or volume fails the whole configuration.
    static LearningPlanConfig fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LearningPlanConfig&) const = default;
};

size_t qHash(const LearningPlanConfig& config, size_t seed = 0);

} // namespace sorvel
