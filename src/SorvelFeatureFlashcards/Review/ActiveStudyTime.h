#pragma once

#include <QDateTime>
#include <optional>

namespace sorvel {

// How long the learner actually studied during one review: time counts only while they are taken
// to be studying. It pauses after five minutes without activity, counts time away from the
// application up to ten minutes per absence and never exceeds eight hours. Plain arithmetic on the
// moments it is given; the reviewer feeds it the clock and runs the once-a-second idle check.
class ActiveStudyTime {
public:
    static constexpr qint64 idleAfterMs = 300'000;
    static constexpr qint64 awayCountedUpToMs = 600'000;
    static constexpr qint64 capMs = 28'800'000;

    struct Closed {
        qint64 activeMs = 0;
        // When the measured activity began (the review's start when it never began).
        std::optional<QDateTime> startedAt;
    };

    void reset();
    void start(const QDateTime& at);
    // Learner activity (an answer revealed, a rating). Starts the measurement when it has not begun.
    void noteActivity(const QDateTime& at);
    // True when it paused because the last activity lies more than five minutes before `now`.
    bool checkIdle(const QDateTime& now);
    void pauseForLifecycle(const QDateTime& now);
    void resumeAfterLifecyclePause(const QDateTime& now);
    qint64 currentActiveMs(const QDateTime& now) const;
    // Closes the measurement at `end`; `sessionStartedAt` stands in when it never started.
    Closed finish(const QDateTime& end, const std::optional<QDateTime>& sessionStartedAt);

    bool hasStarted() const { return hasStarted_; }
    bool isPausedForLifecycle() const { return pausedForLifecycle_; }
    bool isPausedForIdle() const { return pausedForIdle_; }

private:
    void addSpan(const QDateTime& from, const QDateTime& to);

    qint64 accumulatedActiveMs_ = 0;
    std::optional<QDateTime> activeSince_;
    std::optional<QDateTime> firstActiveStartedAt_;
    std::optional<QDateTime> lastActivityAt_;
    std::optional<QDateTime> lifecyclePauseStartedAt_;
    bool hasStarted_ = false;
    bool pausedForLifecycle_ = false;
    bool pausedForIdle_ = false;
};

} // namespace sorvel
