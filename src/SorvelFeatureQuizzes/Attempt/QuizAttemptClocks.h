#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <optional>

namespace sorvel {

// The attempt's clocks: the test mode's countdown, the active time (a stretch counts until five
// minutes after the last activity) and the current question's own time.
class QuizAttemptClocks : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptClocks(const QuizAttemptContext& context);
    ~QuizAttemptClocks() override;

    const std::optional<qint64>& timerRemainingSeconds() const { return timerRemainingSeconds_; }
    const std::optional<QString>& questionTimingQuestionId() const { return questionTimingQuestionId_; }
    qint64 questionTimingAccumulatedMs() const { return questionTimingAccumulatedMs_; }
    const std::optional<qint64>& questionTimingStartedAtMs() const { return questionTimingStartedAtMs_; }

    void startTimer();
    void stopTimer();
    void updateTimerRemaining();
    void handleTimeUp();
    void touchActivity(qint64 nowMs);
    void accumulateActiveTime(qint64 nowMs);
    std::optional<qint64> activeDuration(qint64 nowMs) const;
    void pauseTiming();
    void resumeTiming();
    void switchQuestionTiming(const std::optional<QString>& questionId, qint64 nowMs);
    void startQuestionTimingIfNeeded(qint64 nowMs);
    // The answer shows: the question's running time stops counting.
    void stopQuestionTiming(qint64 nowMs);
    // The time spent on `questionId` when it is the question being timed, its running stretch
    // counted and stopped; none for another question.
    std::optional<qint64> stopQuestionTime(const QString& questionId, qint64 nowMs);
    // A reset attempt: no countdown, no question timed.
    void reset();

private:
    void timerTick();

    std::optional<qint64> timerRemainingSeconds_{};
    std::optional<QString> questionTimingQuestionId_{};
    qint64 questionTimingAccumulatedMs_ = 0;
    std::optional<qint64> questionTimingStartedAtMs_{};
    TaskHandle timerTask_;
};

} // namespace sorvel
