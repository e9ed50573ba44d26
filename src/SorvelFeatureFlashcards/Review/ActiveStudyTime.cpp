/*
 * Adds up study time from closed spans plus one span still running, whose start is activeSince_.
 * The clock runs only while that field is set: both kinds of pause bank the span and clear it, and
 * activity after an idle pause or a return to the application sets it again. The idle and
 * lifecycle pauses exclude each other. finish() banks what is left and clears the pause state, but
 * the total stays until the next reset() or start().
 */
#include "SorvelFeatureFlashcards/Review/ActiveStudyTime.h"

#include <algorithm>

namespace sorvel {

void ActiveStudyTime::reset()
{
    *this = ActiveStudyTime();
}

void ActiveStudyTime::start(const QDateTime& at)
{
    reset();
    hasStarted_ = true;
    firstActiveStartedAt_ = at;
    lastActivityAt_ = at;
    activeSince_ = at;
}

void ActiveStudyTime::addSpan(const QDateTime& from, const QDateTime& to)
{
    const qint64 span = from.msecsTo(to);
    // A moment that lies before the start, as after a clock set back, adds nothing rather than
    // shortening the total.
    if (span >= 1)
        accumulatedActiveMs_ = std::clamp<qint64>(accumulatedActiveMs_ + span, 0, capMs);
}

void ActiveStudyTime::noteActivity(const QDateTime& at)
{
    if (!hasStarted_) {
        start(at);
        return;
    }
    lastActivityAt_ = at;
    // Only an idle pause ends here. During a lifecycle pause just the activity moment moves, and
    // counting waits for resumeAfterLifecyclePause().
    if (pausedForIdle_) {
        activeSince_ = at;
        pausedForIdle_ = false;
        pausedForLifecycle_ = false;
        lifecyclePauseStartedAt_.reset();
    }
}

bool ActiveStudyTime::checkIdle(const QDateTime& now)
{
    if (!hasStarted_ || pausedForIdle_ || pausedForLifecycle_ || !lastActivityAt_)
        return false;
    if (lastActivityAt_->msecsTo(now) <= idleAfterMs)
        return false;
    // The first five quiet minutes still count: with the last activity at 12:00 and a check at
    // 12:07, the span is banked up to 12:05.
    const QDateTime cutoff = lastActivityAt_->addMSecs(idleAfterMs);
    if (activeSince_)
        addSpan(*activeSince_, cutoff);
    activeSince_.reset();
    pausedForIdle_ = true;
    pausedForLifecycle_ = false;
    lifecyclePauseStartedAt_.reset();
    return true;
}

void ActiveStudyTime::pauseForLifecycle(const QDateTime& now)
{
    if (!hasStarted_ || pausedForLifecycle_)
        return;
    // After an idle pause no span is running, so nothing is added and only the kind of pause
    // changes.
    if (activeSince_)
        addSpan(*activeSince_, now);
    activeSince_.reset();
    pausedForLifecycle_ = true;
    pausedForIdle_ = false;
    lifecyclePauseStartedAt_ = now;
}

void ActiveStudyTime::resumeAfterLifecyclePause(const QDateTime& now)
{
    if (!hasStarted_ || !pausedForLifecycle_)
        return;
    if (lifecyclePauseStartedAt_) {
        // An absence of 25 minutes adds 600,000 ms, one of 3 minutes adds 180,000.
        const qint64 away = std::clamp<qint64>(lifecyclePauseStartedAt_->msecsTo(now), 0, awayCountedUpToMs);
        accumulatedActiveMs_ = std::clamp<qint64>(accumulatedActiveMs_ + away, 0, capMs);
    }
    activeSince_ = now;
    // Without this, the absence itself would count as inactivity at the next idle check.
    lastActivityAt_ = now;
    pausedForLifecycle_ = false;
    pausedForIdle_ = false;
    lifecyclePauseStartedAt_.reset();
}

qint64 ActiveStudyTime::currentActiveMs(const QDateTime& now) const
{
    const qint64 running = activeSince_ ? std::max<qint64>(0, activeSince_->msecsTo(now)) : 0;
    return std::clamp<qint64>(running + accumulatedActiveMs_, 0, capMs);
}

ActiveStudyTime::Closed ActiveStudyTime::finish(const QDateTime& end, const std::optional<QDateTime>& sessionStartedAt)
{
    Closed closed;
    if (hasStarted_) {
        // Must come before the last span is banked, or a long quiet stretch before the end would
        // be counted in full.
        checkIdle(end);
        if (activeSince_) {
            addSpan(*activeSince_, end);
            activeSince_.reset();
        }
        closed.activeMs = currentActiveMs(end);
    } else {
        closed.activeMs = std::max<qint64>(0, sessionStartedAt.value_or(end).msecsTo(end));
    }
    closed.startedAt = firstActiveStartedAt_ ? firstActiveStartedAt_ : sessionStartedAt;
    activeSince_.reset();
    lifecyclePauseStartedAt_.reset();
    hasStarted_ = false;
    pausedForLifecycle_ = false;
    pausedForIdle_ = false;
    return closed;
}

} // namespace sorvel
