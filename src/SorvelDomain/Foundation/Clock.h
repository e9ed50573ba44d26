#pragma once

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace sorvel {

// Injectable time. Production code never reads the system clock or sleeps directly, so back-off,
// polling and expiry are tested with ManualClock without real waiting.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time (UTC).
    virtual QDateTime now() const = 0;
    // Monotonic time that keeps counting through suspend; for pacing and back-off.
    virtual std::chrono::nanoseconds uptime() const = 0;
    // Blocks for `duration`; a cancelled task wakes at once with CancellationError.
    virtual void sleep(std::chrono::nanoseconds duration) = 0;

    // The process-wide system clock.
    static std::shared_ptr<Clock> system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::nanoseconds uptime() const override;
    void sleep(std::chrono::nanoseconds duration) override;
};

// A clock that moves only when a test advances it. Sleepers wake once the clock has been advanced
// past their deadline.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc()));

    QDateTime now() const override;
    std::chrono::nanoseconds uptime() const override;
    void sleep(std::chrono::nanoseconds duration) override;

    // Moves wall and monotonic time forward and wakes the sleepers that are due.
    void advance(std::chrono::nanoseconds duration);
    // Sets the wall time only (a user changing the clock); monotonic time is unaffected.
    void setNow(const QDateTime& now);

    // Number of threads blocked in sleep right now whose sleep has not been cancelled.
    int sleeperCount() const;
    // Waits (in real time, for test synchronisation) until at least `count` threads sleep, turning
    // the events when called on the application's thread; the timeout only guards against a hang,
    // so a busy machine does not fail it.
    bool waitForSleepers(int count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Every duration passed to sleep, in call order.
    QList<std::chrono::nanoseconds> requestedSleeps() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        QDateTime wall;
        std::chrono::nanoseconds uptime{0};
        int sleepers = 0;
        QList<std::chrono::nanoseconds> requested;
    };
    std::shared_ptr<State> state_;
};

// Injectable randomness for jitter, nonces and ids.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1).
    virtual double nextUnit() = 0;
    virtual quint64 next64() = 0;

    // Uniform in [low, high).
    double uniform(double low, double high) { return low + (high - low) * nextUnit(); }

    static std::shared_ptr<RandomSource> system();
};

// A random (version 4) UUID in canonical upper-case text form, from the given source.
QString randomUuidText(RandomSource& random);

// Reproducible sequence for tests.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(quint64 seed);
    ~SeededRandom() override;
    double nextUnit() override;
    quint64 next64() override;

private:
    struct Engine;
    std::mutex mutex_;
    std::unique_ptr<Engine> engine_;
};

} // namespace sorvel
