/*
 * Keeps three measures of a quiz attempt: time per question, active time with idle gaps cut off,
 * and a test's countdown. Active time lives in the shared timing_ record, while question time and
 * the countdown are held here. The question and active clocks share one pattern: a running stretch
 * has a start, and stopping folds the stretch into a total and clears the start. The countdown is
 * recomputed each second from the attempt's start; at zero it has typed long answers handed in,
 * then ends the attempt. Active time is added only in the reviewing phase, so stop it before
 * leaving that phase or the running stretch is lost.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"

#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

using namespace std::chrono_literals;

namespace {

// A running stretch of active time counts until this long after the learner's last activity.
constexpr qint64 idleAfterMs = 300000;

// Where a running stretch of active time stops counting.
qint64 stretchEnd(qint64 started, const std::optional<qint64>& lastActivity, qint64 now)
{
    // Activity older than the start cannot pull the end before it. With start and last activity at
    // 0 and now at 400000, the stretch ends at 300000; at 200000 it ends at now.
    const qint64 last = lastActivity.value_or(started);
    return std::min(std::max(started, last + idleAfterMs), now);
}

} // namespace

QuizAttemptClocks::QuizAttemptClocks(const QuizAttemptContext& context, QuizAttemptTiming& timing)
    : QuizAttemptPart(context), timing_(timing)
{
}

QuizAttemptClocks::~QuizAttemptClocks() { timerTask_.cancel(); }

void QuizAttemptClocks::stopTimer()
{
    timerTask_.cancel();
    timerTask_ = {};
}

void QuizAttemptClocks::stopQuestionTiming(qint64 now)
{
    if (questionTimingStartedAtMs_) {
        questionTimingAccumulatedMs_ += std::max<qint64>(0, now - *questionTimingStartedAtMs_);
        questionTimingStartedAtMs_.reset();
    }
}

// Gives nothing unless `id` is the question being timed. The total includes earlier visits, and a
// second call returns the same figure because the start is already cleared.
std::optional<qint64> QuizAttemptClocks::stopQuestionTime(const QString& id, qint64 now)
{
    if (questionTimingQuestionId_ != id)
        return std::nullopt;
    stopQuestionTiming(now);
    return questionTimingAccumulatedMs_;
}

void QuizAttemptClocks::forgetQuestionTiming()
{
    questionTimingQuestionId_.reset();
    questionTimingAccumulatedMs_ = 0;
    questionTimingStartedAtMs_.reset();
    spentMsByQuestionId_.clear();
}

// Leaves startedAtMs and the timer task alone. A timer still running in test mode would fill the
// remaining seconds again on its next tick, so stopTimer is a separate step.
void QuizAttemptClocks::reset()
{
    timerRemainingSeconds_.reset();
    forgetQuestionTiming();
    timing_.activeDurationMs = 0;
    timing_.activeTimingStartedAtMs.reset();
    timing_.activeLastActivityAtMs.reset();
}

void QuizAttemptClocks::startAttempt(qint64 now)
{
    timing_.startedAtMs = now;
    timing_.activeDurationMs = 0;
    timing_.activeTimingStartedAtMs = now;
    timing_.activeLastActivityAtMs = now;
}

void QuizAttemptClocks::markStarted(qint64 now) { timing_.startedAtMs = now; }

void QuizAttemptClocks::markStartedIfUnset(qint64 now)
{
    if (timing_.startedAtMs == 0)
        timing_.startedAtMs = now;
}

void QuizAttemptClocks::restoreTiming(const QuizProgressSnapshot& snapshot, qint64 now)
{
    // The original start is kept, so a resumed test's countdown also includes the time spent away.
    // Active time instead restarts from now, on top of the saved total.
    timing_.startedAtMs = snapshot.startedAt >= 1 ? snapshot.startedAt : now;
    timing_.activeDurationMs = std::max<qint64>(0, snapshot.durationMs.value_or(snapshot.activeDurationMs.value_or(0)));
    const bool reviewing = snapshot.phase == QStringLiteral("reviewing");
    timing_.activeTimingStartedAtMs = reviewing ? std::optional<qint64>(now) : std::nullopt;
    timing_.activeLastActivityAtMs = timing_.activeTimingStartedAtMs;
}

void QuizAttemptClocks::startActiveTime(qint64 now)
{
    if (!timing_.activeTimingStartedAtMs) {
        timing_.activeTimingStartedAtMs = now;
        timing_.activeLastActivityAtMs = now;
    }
}

void QuizAttemptClocks::stopActiveTime(qint64 now)
{
    accumulateActiveTime(now);
    timing_.activeTimingStartedAtMs.reset();
}

void QuizAttemptClocks::startTimer()
{
    timerTask_.cancel();
    timerTask_ = {};
    timerRemainingSeconds_.reset();
    if (state_.selectedMode != QuizReviewMode::test || state_.phase != QuizAttemptPhase::reviewing) {
        notify();
        return;
    }
    // Computed before the task starts, since the first tick comes only after a one-second sleep.
    updateTimerRemaining();
    timerTask_ = spawnFlow(&model_, tasks_, [model = QPointer(&model_), clock = inputs_.clock] {
        for (;;) {
            try {
                clock->sleep(1s);
            } catch (const CancellationError&) {
                // An interrupted sleep counts as a finished one; the next step sees the cancel.
            }
            onModel(model, [](QuizAttemptViewModel& m) { m.clocks().timerTick(); });
        }
    });
    notify();
}

void QuizAttemptClocks::timerTick()
{
    updateTimerRemaining();
    notify();
    if (timerRemainingSeconds_ == 0 && state_.phase == QuizAttemptPhase::reviewing)
        postCall(this, [model = QPointer(&model_)] {
            if (model)
                model->clocks().handleTimeUp();
        });
}

void QuizAttemptClocks::updateTimerRemaining()
{
    if (state_.selectedMode != QuizReviewMode::test) {
        timerRemainingSeconds_.reset();
        return;
    }
    // Derived from the clock, not by counting ticks, so late ticks cause no drift. With 10 minutes
    // allowed and 90500 ms gone, elapsed is 90 and 510 seconds remain.
    const qint64 elapsed = std::max<qint64>(0, nowMs() - timing_.startedAtMs) / 1000;
    timerRemainingSeconds_ = std::max<qint64>(0, state_.selectedTimerDurationMinutes * 60 - elapsed);
}

void QuizAttemptClocks::handleTimeUp()
{
    if (state_.phase != QuizAttemptPhase::reviewing)
        return;
    // The phase stays reviewing until the hand-in is done, so a timer left running would keep
    // finding zero and ask for the time-up step again.
    timerTask_.cancel();
    timerTask_ = {};
    // A test's time ends the attempt with what the learner wrote: a long answer typed and not sent
    // yet is handed in, not lost.
    QPointer<QuizAttemptViewModel> model(&model_);
    model_.answers().handInTypedAnswers([model] {
        if (model && model->state().phase == QuizAttemptPhase::reviewing)
            model->navigation().endAttempt();
    });
}

void QuizAttemptClocks::touchActivity(qint64 now)
{
    if (state_.phase != QuizAttemptPhase::reviewing)
        return;
    // Closes the old stretch before the new activity time is stored. The other way round, an idle
    // gap would look like active time.
    if (timing_.activeTimingStartedAtMs)
        accumulateActiveTime(now);
    timing_.activeTimingStartedAtMs = now;
    timing_.activeLastActivityAtMs = now;
}

void QuizAttemptClocks::accumulateActiveTime(qint64 now)
{
    auto& started = timing_.activeTimingStartedAtMs;
    if (state_.phase != QuizAttemptPhase::reviewing || !started)
        return;
    if (now < *started) {
        // The clock went back: count from now.
        started = now;
        return;
    }
    const qint64 last = timing_.activeLastActivityAtMs.value_or(*started);
    timing_.activeDurationMs
        += std::max<qint64>(0, stretchEnd(*started, timing_.activeLastActivityAtMs, now) - *started);
    // After a long idle gap the start is cleared, so later calls add nothing until activity or a
    // resume sets it again. Within the limit the start moves to now, so no time is counted twice.
    if (now - last <= idleAfterMs)
        started = now;
    else
        started.reset();
}

std::optional<qint64> QuizAttemptClocks::activeDuration(qint64 now) const
{
    if (timing_.startedAtMs < 1)
        return std::nullopt;
    qint64 duration = std::max<qint64>(0, timing_.activeDurationMs);
    const auto& started = timing_.activeTimingStartedAtMs;
    // Adds the running stretch without changing the stored total, so this can be called
    // repeatedly.
    if (state_.phase == QuizAttemptPhase::reviewing && started && now >= *started)
        duration += std::max<qint64>(0, stretchEnd(*started, timing_.activeLastActivityAtMs, now) - *started);
    return duration;
}

std::optional<qint64> QuizAttemptClocks::attemptDuration(qint64 now) const
{
    if (state_.selectedMode != QuizReviewMode::test || timing_.startedAtMs < 1)
        return activeDuration(now);
    // A test is measured by elapsed time, idle time included, and capped at its limit: 11 minutes
    // into a 10-minute test gives 600000 ms.
    return std::clamp<qint64>(now - timing_.startedAtMs, 0, std::max<qint64>(0, state_.selectedTimerDurationMinutes) * 60'000);
}

void QuizAttemptClocks::pauseTiming()
{
    const qint64 now = nowMs();
    if (const auto started = questionTimingStartedAtMs_) {
        questionTimingAccumulatedMs_ += std::max<qint64>(0, now - *started);
        questionTimingStartedAtMs_.reset();
    }
    if (timing_.activeTimingStartedAtMs) {
        // Stopped before saving, so the saved total includes the stretch just ended. The
        // question's id and total stay in place for resumeTiming to continue.
        stopActiveTime(now);
        model_.persistProgress();
    }
    notify();
}

void QuizAttemptClocks::resumeTiming()
{
    const qint64 now = nowMs();
    startQuestionTimingIfNeeded(now);
    if (state_.phase == QuizAttemptPhase::reviewing)
        startActiveTime(now);
    notify();
}

void QuizAttemptClocks::startQuestionTimingIfNeeded(qint64 now)
{
    if (state_.phase != QuizAttemptPhase::reviewing || state_.showingAnswer || !state_.currentQuestionId)
        return;
    // Same question: its total is kept, and a clock already running keeps its start, so repeated
    // calls lose no time.
    if (questionTimingQuestionId_ == state_.currentQuestionId) {
        if (!questionTimingStartedAtMs_)
            questionTimingStartedAtMs_ = now;
        return;
    }
    switchQuestionTiming(state_.currentQuestionId, now);
}

void QuizAttemptClocks::switchQuestionTiming(const std::optional<QString>& id, qint64 now)
{
    // A question left (skipped, or for another) keeps the time spent on it, and its answer, when it
    // comes, carries all of it.
    if (questionTimingQuestionId_) {
        // The running stretch must be added before the total is filed under the old id, which is
        // overwritten below.
        stopQuestionTiming(now);
        spentMsByQuestionId_.insert(*questionTimingQuestionId_, questionTimingAccumulatedMs_);
    }
    questionTimingQuestionId_ = id;
    // Time measured here wins over the attempt state's figure, which serves questions not yet left
    // since the last reset. After 4000 ms on a question, coming back to it continues from 4000.
    questionTimingAccumulatedMs_ =
        id ? spentMsByQuestionId_.value(*id, std::max<qint64>(0, state_.elapsedMsByQuestionId.value(*id, 0))) : 0;
    questionTimingStartedAtMs_.reset();
    if (id && state_.phase == QuizAttemptPhase::reviewing && !state_.showingAnswer)
        questionTimingStartedAtMs_ = now;
}

} // namespace sorvel

#include "moc_QuizAttemptClocks.cpp"

#include <algorithm>
#include <chrono>
