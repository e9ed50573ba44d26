/*
 * Drives the wait that sits between quiz preparations, which ends either at its slot end or early
 * when a beacon arrives. Beacons go into a channel, a listener task hands them to the shared
 * beacons object, and waitForWake picks them up there. Time is a manual clock, so a test runs the
 * wait on another thread, waits until it sleeps, and then advances the clock or sends a beacon.
 * Advancing before the sleeper is registered would move the start of the wait instead of ending
 * it.
 */
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/PlanQuizLaunchBeacons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <random>
#include <thread>

using namespace sorvel;
using namespace std::chrono_literals;
using Wake = PlanQuizLaunchBeacons::Wake;
using Seconds = PlanQuizLaunchBeacons::Seconds;

namespace {

// The preparation loop's time line and sleep, on the manual clock.
struct Timeline {
    // Shared, because the functions handed out below copy the pointer and may run on the waiting
    // thread.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    PlanQuizLaunchBeacons::Now now() const
    {
        return [clock = clock] { return Seconds(clock->uptime()); };
    }
    PlanQuizLaunchBeacons::Sleep sleep() const
    {
        // A cancelled sleep simply returns, so the wait itself must find out whether time, a
        // beacon or cancellation ended it. A negative duration is raised to zero before it reaches
        // the clock.
        return [clock = clock](Seconds duration) {
            try {
                clock->sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(duration, Seconds(0))));
            } catch (const CancellationError&) {
            }
        };
    }
};

// Polls in real time, for state that no clock call can wait for. The condition is checked once
// more after the deadline, so a late success still counts.
bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    return condition();
}

// Members are initialized in declaration order, and the listener needs both the beacons object and
// the stream, so it must stay last.
struct Listening {
    std::shared_ptr<PlanQuizLaunchBeacons> beacons = PlanQuizLaunchBeacons::create();
    Channel<std::monostate> stream;
    TaskHandle listener = beacons->start(stream);

    ~Listening() { listener.cancel(); }

    // Sends the beacons and ends the stream; returns once the listener has taken every one.
    void sendAndFinish(int count)
    {
        for (int i = 0; i < count; ++i)
            stream.send({});
        // Closing the stream is what lets the listener finish; without it the wait below would run
        // into its timeout.
        stream.close();
        ASSERT_TRUE(listener.waitForFinished(5s));
    }
};

} // namespace

TEST(PlanQuizLaunchBeacons, EndsAtTheSlotWhenNothingArrives)
{
    Timeline time;
    Listening l;
    time.clock->advance(100s);
    // The clock stands at 100, past both bounds, so the call returns without sleeping. It can
    // therefore run on the test's own thread, where a sleep would have nobody to advance the
    // clock.
    EXPECT_EQ(l.beacons->waitForWake(Seconds(50), Seconds(60), time.now(), time.sleep()), Wake::slotEnd);

    auto wait = std::async(std::launch::async, [&] { return l.beacons->waitForWake(Seconds(110), Seconds(101), time.now(), time.sleep()); });
    ASSERT_TRUE(time.clock->waitForSleepers(1));
    // From 100 this reaches 109, one second short of the slot end at 110. The following wait_for
    // is in real time and gives a wrongly woken thread a chance to show itself.
    time.clock->advance(9s);
    EXPECT_EQ(wait.wait_for(1s), std::future_status::timeout) << "woke before the slot end";
    time.clock->advance(1s);
    EXPECT_EQ(wait.get(), Wake::slotEnd);
}

TEST(PlanQuizLaunchBeacons, ABeaconCutsTheWaitShortButNotBeforeTheSpacing)
{
    struct Case {
        const char* name;
        Seconds slotEnd;
        Seconds notBefore;
        Wake wake;
    } cases[] = {
        {"settles at the spacing", Seconds(10), Seconds(2), Wake::beacon},
        {"spacing past the slot", Seconds(10), Seconds(12), Wake::slotEnd},
    };
    // The beacon always arrives at time 0. With the spacing at 2 and the slot end at 10, the wait
    // reports the beacon at 2; with the spacing at 12 the slot is over first, so the same beacon
    // yields slotEnd.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline time;
        Listening l;
        auto wait = std::async(std::launch::async,
                               [&] { return l.beacons->waitForWake(c.slotEnd, c.notBefore, time.now(), time.sleep()); });
        ASSERT_TRUE(time.clock->waitForSleepers(1)); // the timer, towards max(S, N)
        l.stream.send({});
        // The beacon ends the timer; the wait then sleeps until the spacing has passed.
        ASSERT_TRUE(eventually([&] { return time.clock->requestedSleeps().size() == 2; }));
        time.clock->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(c.notBefore));
        EXPECT_EQ(wait.get(), c.wake);
        // Still two sleeps: once the spacing has passed, no further timer is started.
        EXPECT_EQ(time.clock->requestedSleeps().size(), 2);
    }
}

TEST(PlanQuizLaunchBeacons, BeaconsBeforeAWaitCountOnceAndStartNoTimer)
{
    Timeline time;
    Listening l;
    // The listener has taken all three beacons before the wait begins, so the result does not
    // depend on thread timing.
    l.sendAndFinish(3);
    EXPECT_EQ(l.beacons->waitForWake(Seconds(10), Seconds(0), time.now(), time.sleep()), Wake::beacon);
    EXPECT_TRUE(time.clock->requestedSleeps().isEmpty());

    // Taken: the next wait, with the stream over, ends only at its slot.
    auto wait = std::async(std::launch::async, [&] { return l.beacons->waitForWake(Seconds(5), Seconds(0), time.now(), time.sleep()); });
    ASSERT_TRUE(time.clock->waitForSleepers(1));
    time.clock->advance(5s);
    EXPECT_EQ(wait.get(), Wake::slotEnd);
}

TEST(PlanQuizLaunchBeacons, CancellingTheWaitEndsItAndLeavesTheBeacon)
{
    Timeline time;
    Listening l;
    {
        // Cancelled while its timer runs.
        const auto token = CancellationToken::make();
        auto wait = std::async(std::launch::async, [&] {
            // The scope is opened inside the lambda so that the token applies on the thread that
            // waits.
            CancellationScope scope(token);
            return l.beacons->waitForWake(Seconds(10), Seconds(0), time.now(), time.sleep());
        });
        ASSERT_TRUE(time.clock->waitForSleepers(1));
        token->cancel();
        // The clock has not moved, so this slotEnd can only come from the cancellation.
        EXPECT_EQ(wait.get(), Wake::slotEnd);
    }
    l.sendAndFinish(1);
    {
        const auto token = CancellationToken::make();
        token->cancel();
        CancellationScope scope(token);
        // The beacon is already pending, yet cancellation takes precedence and must not use it up.
        // The scope closes with this block, so the wait after it runs uncancelled and still finds
        // the beacon.
        EXPECT_EQ(l.beacons->waitForWake(Seconds(10), Seconds(0), time.now(), time.sleep()), Wake::slotEnd);
    }
    EXPECT_EQ(l.beacons->waitForWake(Seconds(10), Seconds(0), time.now(), time.sleep()), Wake::beacon);
}

// Beacons from several threads at every moment of a wait, the window between its first look and
// its timer included: every wait must end with the beacon. The clock never reaches the slot end,
// so a lost wake-up would leave the wait hanging.
TEST(PlanQuizLaunchBeacons, NeverLosesAWakeUpUnderConcurrentBeacons)
{
    Timeline time;
    Listening l;
    // A fixed seed repeats the same spin lengths on each run, though the thread interleaving still
    // varies.
    std::mt19937 random(7);
    constexpr int rounds = 1000;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> senders;
        for (int s = 0; s < 2; ++s) {
            const int spin = int(random() % 2000);
            senders.emplace_back([&l, spin] {
                for (int i = 0; i < spin; ++i)
                    std::atomic_signal_fence(std::memory_order_seq_cst);
                l.stream.send({});
            });
        }
        // Two beacons are sent per round but one wait is made, so one may be left over for the
        // next round, whose wait then ends at once. The result is a beacon either way.
        auto wait = std::async(std::launch::async, [&] { return l.beacons->waitForWake(Seconds(1000), Seconds(0), time.now(), time.sleep()); });
        const bool ended = wait.wait_for(10s) == std::future_status::ready;
        // Joined before any check can leave the test, since destroying a joinable std::thread
        // terminates the program.
        for (auto& sender : senders)
            sender.join();
        if (!ended) {
            // A future from std::async blocks in its destructor until its function returns, so
            // leaving with the wait still asleep would hang. 2000 seconds lies beyond the slot end
            // at 1000.
            time.clock->advance(2000s); // release the wait before failing
            FAIL() << "wake-up lost in round " << round;
        }
        ASSERT_EQ(wait.get(), Wake::beacon) << "round " << round;
    }
}
