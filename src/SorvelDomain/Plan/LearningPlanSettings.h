#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// Plan settings are saved as a revisioned resource: the learner's draft goes out as an update
// together with the planner input revision it was based on; a save the server refuses because the
// revision moved on comes back as a conflict carrying the server's current settings.
namespace sorvel {

// A draft of the plan settings as the settings save sends it. It restates every setting it
// carries: a setting without a value is written as null so that the server clears it, except the
// review weekday (left out unless served) and the daily study time (left out when absent).
// The time zone, review-only flag, curriculum and exam sitting cannot be changed through it.
// Encoded only.
struct LearningPlanConfigUpdate {
    // Written under "targetDate" and "reviewStartDate" alike.
    std::optional<QString> reviewStartDate{};
    std::optional<QString> examDate{};
    std::optional<qint64> weeklyStudyDays{};
    PlanServedValue<int> reviewWeekday{};
    std::optional<double> targetStudyHoursPerDay{};
    std::optional<bool> preferLargerTasks{};
    std::optional<bool> pureLearningMode{};
    std::optional<QString> assessmentMode{};
    std::optional<qint64> preferredSessionMinutes{};
    std::optional<bool> reviewEocqSpineFirst{};
    LearningPlanQuizDifficulty quizDifficulty = LearningPlanQuizDifficulty::calibrated;
    LearningPlanQuizQuestionVolume quizQuestionVolume = LearningPlanQuizQuestionVolume::standard;
    std::optional<bool> quizMcqOnly{};
    std::optional<CognitiveMix> targetCognitiveMix{};

    // The update that restates a loaded configuration (or none). The review day is left alone
    // (not served) until the caller sets it; flags that are false go out as null; the quiz
    // difficulty and volume fall back to calibrated and standard.
    static LearningPlanConfigUpdate fromConfig(const std::optional<LearningPlanConfig>& config);

    QJsonValue toJson() const;
    bool operator==(const LearningPlanConfigUpdate&) const = default;
};

size_t qHash(const LearningPlanConfigUpdate& update, size_t seed = 0);

// The plan settings of a subject at one planner input revision.
struct LearningPlanSettingsSnapshot {
    // A save names it as the revision it expects.
    qint64 plannerInputRevision = 0;
    std::optional<LearningPlanConfig> learningPlanConfig{};
    // The most new flashcards introduced per day; due reviews are not limited.
    std::optional<qint64> targetNewCardsPerDay{};

    // A negative revision is stored as 0. Decoding keeps the revision as received.
    static LearningPlanSettingsSnapshot make(qint64 plannerInputRevision,
                                             std::optional<LearningPlanConfig> learningPlanConfig,
                                             std::optional<qint64> targetNewCardsPerDay);

    static LearningPlanSettingsSnapshot fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LearningPlanSettingsSnapshot&) const = default;
};

size_t qHash(const LearningPlanSettingsSnapshot& snapshot, size_t seed = 0);

// A save refused because the settings changed on the server since they were loaded. `current` is
// the server's settings at that moment; the screen shows them next to the learner's draft.
class LearningPlanSettingsConflict : public Error {
public:
    explicit LearningPlanSettingsConflict(LearningPlanSettingsSnapshot current);

    const LearningPlanSettingsSnapshot& current() const { return current_; }
    void setCurrent(LearningPlanSettingsSnapshot current) { current_ = std::move(current); }

    bool operator==(const LearningPlanSettingsConflict& other) const { return current_ == other.current_; }

private:
    LearningPlanSettingsSnapshot current_;
};

inline size_t qHash(const LearningPlanSettingsConflict& conflict, size_t seed = 0)
{
    return qHash(conflict.current(), seed);
}

} // namespace sorvel
