#pragma once

#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

// The draft of one subject's plan settings that the subject settings sheet edits. Days are held as
// calendar dates: the plan names them as "yyyy-MM-dd" day strings, and "today" is the plan's own
// study day (its time zone, starting at 04:00), which the caller passes in.
namespace sorvel {

enum class PlanSettingsLearningApproach { guided, practiceFirst, sourceOnly };
inline constexpr std::array allPlanSettingsLearningApproaches{
    PlanSettingsLearningApproach::guided, PlanSettingsLearningApproach::practiceFirst,
    PlanSettingsLearningApproach::sourceOnly};

enum class PlanSettingsQuestionEmphasis { recallHeavy, examProfile, applicationHeavy };
inline constexpr std::array allPlanSettingsQuestionEmphases{
    PlanSettingsQuestionEmphasis::recallHeavy, PlanSettingsQuestionEmphasis::examProfile,
    PlanSettingsQuestionEmphasis::applicationHeavy};

namespace PlanSettingsLearningApproachRules {
// Source-only wins over practice-first; anything else is guided.
PlanSettingsLearningApproach fromConfig(const LearningPlanConfig& config);
} // namespace PlanSettingsLearningApproachRules

namespace PlanSettingsQuestionEmphasisRules {
// The reference profile nearest to the mix (sum of absolute share differences after scaling the
// shares to 1; absent and negative shares count as 0). Ties favour recall-heavy over the exam
// profile, and either over application-heavy. No mix, or no positive share, is the exam profile.
PlanSettingsQuestionEmphasis fromMix(const std::optional<CognitiveMix>& mix);
// The mix written for an emphasis; the exam profile writes none and leaves the mix to the exam.
std::optional<CognitiveMix> cognitiveMix(PlanSettingsQuestionEmphasis emphasis);
} // namespace PlanSettingsQuestionEmphasisRules

// Session lengths the settings offer, in minutes.
inline constexpr std::array<qint64, 5> planSessionMinuteChoices{20, 30, 45, 60, 90};

// A "yyyy-MM-dd" day string as a date; nothing for absent or unreadable text.
std::optional<QDate> parsePlanSettingsDay(const std::optional<QString>& text);
QString formatPlanSettingsDay(QDate day);

struct PlanSettingsForm {
    // Stored values exactly as loaded, absent or not offered by the rows.
    struct LoadedAvailability {
        std::optional<qint64> days{};
        std::optional<qint64> minutes{};
        bool operator==(const LoadedAvailability&) const = default;
    };

    QDate examDate{};
    bool hasReviewStartDate = false;
    // The first-pass target; written only while hasReviewStartDate.
    QDate reviewStartDate{};
    qint64 weeklyStudyDays = 5;
    // 0 = Sunday .. 6 = Saturday; absent = no review day.
    std::optional<qint64> reviewWeekday{};
    // The server serves a review weekday for this plan: only then is it shown and written.
    bool reviewDayAvailable = false;
    // The account's daily study time over all subjects, in hours.
    std::optional<double> targetStudyHoursPerDay{};
    std::optional<qint64> loadedBudgetMinutes{};
    qint64 preferredSessionMinutes = 45;
    PlanSettingsLearningApproach learningApproach = PlanSettingsLearningApproach::guided;
    bool quizMcqOnly = false;
    LearningPlanQuizDifficulty quizDifficulty = LearningPlanQuizDifficulty::calibrated;
    LearningPlanQuizQuestionVolume quizQuestionVolume = LearningPlanQuizQuestionVolume::standard;
    PlanSettingsQuestionEmphasis questionEmphasis = PlanSettingsQuestionEmphasis::examProfile;
    bool reviewEocqSpineFirst = false;
    // What was loaded, so that an update gives back what the rows cannot show.
    std::optional<CognitiveMix> loadedMix{};
    PlanSettingsQuestionEmphasis loadedEmphasis = PlanSettingsQuestionEmphasis::examProfile;
    std::optional<bool> loadedPreferLargerTasks{};
    LoadedAvailability loadedAvailability{};
    std::optional<bool> loadedReviewEocqSpineFirst{};
    std::optional<qint64> shownReviewWeekday{};

    // The draft before any settings are loaded: exam and first-pass days from the plan snapshot
    // (an exam one month from today, a first pass 14 days before it, when it has none).
    static PlanSettingsForm seeded(const std::optional<SubjectPlanSnapshot>& snapshot, QDate today);

    // Takes the stored settings; the review weekday comes from the config when it was served,
    // else from the plan snapshot's (`reviewDayServed`, `fallbackWeekday`).
    void applyLoadedConfig(const std::optional<LearningPlanConfig>& config, QDate today, bool reviewDayServed,
                           std::optional<qint64> fallbackWeekday);
    // Takes the account's daily budget as loaded (absent when there is none).
    void applyBudget(std::optional<qint64> minutes);

    // The partial update a save sends. Defaults are left out (false flags, unchanged stored values
    // the rows cannot show are given back as stored). `includeReviewEocq`: the official-questions
    // row is offered, so its value is written; otherwise the stored one goes back.
    LearningPlanConfigUpdate makeUpdate(bool includeReviewEocq) const;
    // Served with the choice when the review day is available and the choice differs from the
    // one shown at load; not served otherwise.
    PlanServedValue<int> reviewWeekdayUpdate() const;
    // The daily minutes to save, or nothing when they equal the loaded budget or no time is set.
    std::optional<qint64> changedBudgetMinutes() const;

    bool operator==(const PlanSettingsForm&) const = default;
};

// Hours as whole minutes, halves away from zero; nothing for a time that is no finite number.
std::optional<qint64> planSettingsMinutes(double hours);

} // namespace sorvel
