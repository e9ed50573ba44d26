/*
 * Provides real and hand-driven time, plus system and seeded randomness, behind shared interfaces.
 * Both clocks sleep on a condition variable that the current task's cancellation callback also
 * signals, so a cancel ends the wait early with CancellationError. The manual clock keeps its
 * times, sleeper count and recorded durations in one mutex-guarded state: sleep() registers a
 * deadline there, advance() moves time and wakes the waiters, and waitForSleepers() lets a test
 * hold back its advance until the sleepers are in place.
 */
#include "SorvelDomain/Foundation/Clock.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <ctime>
#include <random>

namespace sorvel {

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

std::chrono::nanoseconds SystemClock::uptime() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

namespace {
// The waiter's state is shared with the cancellation callback, which may run after the sleep ended.
struct Wakeup {
    std::mutex mutex;
    std::condition_variable cv;
    bool cancelled = false;
};
} // namespace

void SystemClock::sleep(std::chrono::nanoseconds duration)
{
    checkCancellation();
    if (duration <= std::chrono::nanoseconds::zero())
        return;
    const WaitingForTime waiting;
    auto wakeup = std::make_shared<Wakeup>();
    CancellationToken::Registration registration;
    if (auto token = currentCancellationToken()) {
        // Registered before this function takes the mutex, which the callback locks too. A cancel
        // that lands before the wait begins is not lost: it sets the flag, and the wait tests the
        // flag before blocking.
        registration = token->onCancel([wakeup] {
            {
                std::lock_guard lock(wakeup->mutex);
                wakeup->cancelled = true;
            }
            wakeup->cv.notify_all();
        });
    }
    std::unique_lock lock(wakeup->mutex);
    wakeup->cv.wait_for(lock, duration, [&] { return wakeup->cancelled; });
    if (wakeup->cancelled)
        throw CancellationError();
}

QString randomUuidText(RandomSource& random)
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (int half = 0; half < 2; ++half) {
        const quint64 word = random.next64();
        // Lowest byte first: a word of 0x1122334455667788 puts 0x88 in the first byte of its half.
        for (int i = 0; i < 8; ++i)
            bytes[half * 8 + i] = char((word >> (8 * i)) & 0xFF);
    }
    // The masks keep the random low bits and fix the high ones: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in the byte below.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    const QString hex = QString::fromLatin1(bytes.toHex()).toUpper();
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

ManualClock::ManualClock(QDateTime start) : state_(std::make_shared<State>())
{
    state_->wall = start.toUTC();
}

QDateTime ManualClock::now() const
{
    std::lock_guard lock(state_->mutex);
    return state_->wall;
}

std::chrono::nanoseconds ManualClock::uptime() const
{
    std::lock_guard lock(state_->mutex);
    return state_->uptime;
}

void ManualClock::sleep(std::chrono::nanoseconds duration)
{
    checkCancellation();
    const WaitingForTime waiting;
    // A reference of its own, which the cancellation callback copies, so the state lives as long
    // as either needs it.
    auto state = state_;
    // Set under the state's mutex. A cancelled sleeper stops counting as the cancel is made, so a
    // test that waits for sleepers never counts one whose thread has yet to wake.
    struct Sleeper {
        bool cancelled = false;
        bool counted = false;
        std::chrono::nanoseconds deadline{0};
    };
    auto sleeper = std::make_shared<Sleeper>();
    CancellationToken::Registration registration;
    if (auto token = currentCancellationToken()) {
        registration = token->onCancel([state, sleeper] {
            {
                std::lock_guard lock(state->mutex);
                // A sleep already due ends normally, as it would have had its thread run first.
                if (sleeper->counted && state->uptime >= sleeper->deadline)
                    return;
                sleeper->cancelled = true;
                if (sleeper->counted) {
                    sleeper->counted = false;
                    --state->sleepers;
                }
            }
            state->changed.notify_all();
        });
    }
    bool cancelled = false;
    {
        std::unique_lock lock(state->mutex);
        // Recorded before the cancelled flag is looked at, so a sleep cancelled since the check at
        // the top is still listed.
        state->requested.append(duration);
        // Deadlines are on the monotonic time: at uptime 5 s a 10 s sleep is due at 15 s, so
        // advancing by 4 s leaves it asleep and 6 s more ends it. A zero or negative duration is
        // due at once and passes through without blocking.
        const auto deadline = state->uptime + duration;
        if (!sleeper->cancelled) {
            sleeper->deadline = deadline;
            sleeper->counted = true;
            ++state->sleepers;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return sleeper->cancelled || state->uptime >= deadline; });
        }
        // Still counted only if the callback has not already taken this sleeper off, so the count
        // drops once per sleeper.
        if (sleeper->counted) {
            sleeper->counted = false;
            --state->sleepers;
        }
        // Copied under the mutex to settle the outcome; the throw then happens with the mutex
        // released.
        cancelled = sleeper->cancelled;
        state->changed.notify_all();
    }
    if (cancelled)
        throw CancellationError();
}

void ManualClock::advance(std::chrono::nanoseconds duration)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->uptime += duration;
        // Wall time moves in whole milliseconds while uptime keeps the full duration: advancing by
        // 1.5 ms adds 1 ms here.
        state_->wall = state_->wall.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    }
    state_->changed.notify_all();
}

void ManualClock::setNow(const QDateTime& now)
{
    // Nobody is notified, since deadlines depend on uptime alone.
    std::lock_guard lock(state_->mutex);
    state_->wall = now.toUTC();
}

int ManualClock::sleeperCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->sleepers;
}

bool ManualClock::waitForSleepers(int count, std::chrono::milliseconds timeout) const
{
    // Reads the shared count, so it must run with the mutex held, as it does inside wait_for.
    const auto enough = [&] { return state_->sleepers >= count; };
    // On the application's thread the wait turns its events: a worker on its way back to sleep may
    // first hand something to that thread and wait for it, which a blocked thread would never run.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            {
                std::unique_lock lock(state_->mutex);
                // Waits in slices of 1 ms so that events get a turn in between. The lock's scope
                // closes before they are processed, so a handler may use this clock without
                // deadlocking.
                if (state_->changed.wait_for(lock, std::chrono::milliseconds(1), enough))
                    return true;
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
            QCoreApplication::processEvents();
        }
    }
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, enough);
}

QList<std::chrono::nanoseconds> ManualClock::requestedSleeps() const
{
    std::lock_guard lock(state_->mutex);
    return state_->requested;
}

namespace {
// Needs no lock of its own: Qt's global generator may be used from several threads.
class SystemRandom final : public RandomSource {
public:
    double nextUnit() override { return QRandomGenerator::global()->generateDouble(); }
    quint64 next64() override { return QRandomGenerator::global()->generate64(); }
};
} // namespace

std::shared_ptr<RandomSource> RandomSource::system()
{
    static const auto source = std::make_shared<SystemRandom>();
    return source;
}

struct SeededRandom::Engine {
    std::mt19937_64 engine;
};

SeededRandom::SeededRandom(quint64 seed) : engine_(std::make_unique<Engine>(Engine{std::mt19937_64(seed)})) {}

// Defined here, where Engine is complete, because destroying the unique_ptr needs the full type.
SeededRandom::~SeededRandom() = default;

// The largest result is 1 - 2^-53, so 1 is never returned. Each call takes one step of the engine
// that next64() also draws from, so a reproducible sequence depends on the order of calls to both.
double SeededRandom::nextUnit()
{
    std::lock_guard lock(mutex_);
    // 53 random bits give every double in [0, 1) with equal spacing.
    return double(engine_->engine() >> 11) * 0x1.0p-53;
}

quint64 SeededRandom::next64()
{
    std::lock_guard lock(mutex_);
    return engine_->engine();
}

} // namespace sorvel
