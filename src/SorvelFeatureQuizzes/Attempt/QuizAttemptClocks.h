#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <QMap>
#include <QString>

#include <optional>

namespace sorvel {

struct QuizAttemptTiming;
struct QuizProgressSnapshot;

// The attempt's clocks: the test mode's countdown, the active time (a stretch counts until five
// minutes after the last activity) and the current question's own time. Keeps the attempt's start
// and active time (QuizAttemptTiming).
class QuizAttemptClocks : public QuizAttemptPart {
    Q_OBJECT
public:
    QuizAttemptClocks(const QuizAttemptContext& context, QuizAttemptTiming& timing);
    ~QuizAttemptClocks() override;

    const std::optional<qint64>& timerRemainingSeconds() const { return timerRemainingSeconds_; }
    const std::optional<QString>& questionTimingQuestionId() const { return questionTimingQuestionId_; }
    qint64 questionTimingAccumulatedMs() const { return questionTimingAccumulatedMs_; }
    const std::optional<qint64>& questionTimingStartedAtMs() const { return questionTimingStartedAtMs_; }

    void startTimer();
    void stopTimer();
    void updateTimerRemaining();
    void handleTimeUp();
    // A start: the attempt counts from `nowMs`, its active time from nothing and running.
    void startAttempt(qint64 nowMs);
    // The attempt counts from `nowMs`; markStartedIfUnset only when it had no start yet.
    void markStarted(qint64 nowMs);
    void markStartedIfUnset(qint64 nowMs);
    // The start and active time of a saved attempt; a stretch runs from `nowMs` when it was reviewing.
    void restoreTiming(const QuizProgressSnapshot& snapshot, qint64 nowMs);
    void touchActivity(qint64 nowMs);
    void accumulateActiveTime(qint64 nowMs);
    // A stretch of active time runs from `nowMs` unless one runs already.
    void startActiveTime(qint64 nowMs);
    // The running stretch is counted and stops.
    void stopActiveTime(qint64 nowMs);
    std::optional<qint64> activeDuration(qint64 nowMs) const;
    // The time the attempt took when it ends at `nowMs`: a test's is the time its own clock ran,
    // from its start and held to its length, as its count-down told it (time on another screen
    // included); a quiz's is its active time. None before the attempt started.
    std::optional<qint64> attemptDuration(qint64 nowMs) const;
    void pauseTiming();
    void resumeTiming();
    void switchQuestionTiming(const std::optional<QString>& questionId, qint64 nowMs);
    void startQuestionTimingIfNeeded(qint64 nowMs);
    // The answer shows: the question's running time stops counting.
    void stopQuestionTiming(qint64 nowMs);
    // The time spent on `questionId` when it is the question being timed, its running stretch
    // counted and stopped; none for another question.
    std::optional<qint64> stopQuestionTime(const QString& questionId, qint64 nowMs);
    // Another answer sheet is taken (a start, a restore): no question is timed and none has time
    // spent on it beyond what the sheet says.
    void forgetQuestionTiming();
    // A reset attempt: no countdown, no question timed, no active time.
    void reset();

private:
    void timerTick();

    QuizAttemptTiming& timing_;
    std::optional<qint64> timerRemainingSeconds_{};
    std::optional<QString> questionTimingQuestionId_{};
    qint64 questionTimingAccumulatedMs_ = 0;
    std::optional<qint64> questionTimingStartedAtMs_{};
    // The time spent on each question left so far, answered or not; an answer records its question's.
    QMap<QString, qint64> spentMsByQuestionId_{};
    TaskHandle timerTask_;
};

} // namespace sorvel
