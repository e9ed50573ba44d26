#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Quitting.h"
#include "SorvelDomain/Foundation/Task.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }
};

} // namespace

TEST_F(AsyncTest, CancelledSleepEndsPromptlyWithCancellationError)
{
    std::atomic<bool> sawCancellation{false};
    QElapsedTimer timer;
    timer.start();
    TaskHandle handle = runDetached([&] {
        try {
            Clock::system()->sleep(60s);
        } catch (const CancellationError&) {
            sawCancellation = true;
        }
    });
    QThread::msleep(20);
    handle.cancel();
    ASSERT_TRUE(handle.waitForFinished(5s));
    EXPECT_TRUE(sawCancellation);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(AsyncTest, SleepInAnAlreadyCancelledTaskThrowsAtOnce)
{
    auto token = CancellationToken::make();
    token->cancel();
    CancellationScope scope(token);
    EXPECT_THROW(Clock::system()->sleep(1h), CancellationError);
    EXPECT_THROW(checkCancellation(), CancellationError);
}

// A condition wait that nothing but its token's cancel ends: the wake made on the token ends it
// promptly whenever the cancel comes, before the wake is made, before the wait takes its lock,
// from another thread between the waiter's check and its sleep, or while it sleeps.
TEST(WakeOnCancel, EndsAWaitThatNothingElseEndsWheneverTheTokenIsCancelled)
{
    enum class When { beforeTheWake, beforeTheLock, betweenTheCheckAndTheSleep, whileAsleep };
    for (const When when : {When::beforeTheWake, When::beforeTheLock, When::betweenTheCheckAndTheSleep, When::whileAsleep}) {
        SCOPED_TRACE(int(when));
        std::mutex mutex;
        std::condition_variable changed;
        const auto token = CancellationToken::make();
        bool released = false; // the test's own way out, should the wait not end
        std::thread canceller;
        std::promise<void> ended;
        std::future<void> end = ended.get_future();
        std::thread waiter([&] {
            if (when == When::beforeTheWake)
                token->cancel();
            const auto wake = wakeOnCancel(token, mutex, changed);
            if (when == When::beforeTheLock)
                token->cancel();
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                const bool done = released || token->isCancelled();
                if (!done && when == When::betweenTheCheckAndTheSleep && !canceller.joinable()) {
                    canceller = std::thread([&] { token->cancel(); });
                    // Long enough for a wake that does not wait for the lock to come and go unheard.
                    std::this_thread::sleep_for(50ms);
                }
                return done;
            });
            ended.set_value();
        });
        if (when == When::whileAsleep) {
            std::this_thread::sleep_for(20ms);
            token->cancel();
        }
        const bool prompt = end.wait_for(2s) == std::future_status::ready;
        EXPECT_TRUE(prompt) << "the wait did not end on the cancel";
        if (!prompt) {
            {
                std::lock_guard lock(mutex);
                released = true;
            }
            changed.notify_all();
        }
        waiter.join();
        if (canceller.joinable())
            canceller.join();
        EXPECT_TRUE(token->isCancelled());
    }
}

// A registration ended while its callback runs on the cancelling thread waits for the callback, so a
// wait's mutex and condition may go with it; a callback that ends its own registration does not wait
// for itself.
TEST(CancellationRegistration, EndsOnlyOnceItsRunningCallbackHasReturned)
{
    const auto token = CancellationToken::make();
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> returned{false};
    std::optional<CancellationToken::Registration> registration = token->onCancel([&] {
        started = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
        returned = true;
    });
    std::thread canceller([&] { token->cancel(); });
    while (!started)
        std::this_thread::sleep_for(1ms);
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        release = true;
    });
    registration.reset();
    EXPECT_TRUE(returned) << "the registration ended while its callback still ran";
    releaser.join();
    canceller.join();

    const auto other = CancellationToken::make();
    std::optional<CancellationToken::Registration> own;
    own = other->onCancel([&] { own.reset(); });
    auto cancelled = std::async(std::launch::async, [&] { other->cancel(); });
    EXPECT_EQ(cancelled.wait_for(2s), std::future_status::ready) << "a callback waited for itself";
}

TEST_F(AsyncTest, ManualClockWakesSleepersOnlyWhenAdvanced)
{
    ManualClock clock;
    const QDateTime start = clock.now();
    std::atomic<bool> woke{false};
    TaskHandle handle = runDetached([&] {
        clock.sleep(1500ms);
        woke = true;
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1s);
    QThread::msleep(20);
    EXPECT_FALSE(woke);
    clock.advance(500ms);
    ASSERT_TRUE(handle.waitForFinished(5s));
    EXPECT_TRUE(woke);
    EXPECT_EQ(clock.requestedSleeps(), (QList<std::chrono::nanoseconds>{1500ms}));
    EXPECT_EQ(clock.now(), start.addMSecs(1500));
    EXPECT_EQ(clock.uptime(), 1500ms);
}

TEST_F(AsyncTest, ManualClockSleepIsCancellable)
{
    ManualClock clock;
    std::atomic<bool> cancelled{false};
    TaskHandle handle = runDetached([&] {
        try {
            clock.sleep(10s);
        } catch (const CancellationError&) {
            cancelled = true;
        }
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    handle.cancel();
    EXPECT_EQ(clock.sleeperCount(), 0) << "a cancelled sleeper stops counting before its thread wakes";
    clock.advance(20s); // past the deadline before the thread may have run: still cancelled
    ASSERT_TRUE(handle.waitForFinished(5s));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(clock.sleeperCount(), 0);
}

TEST_F(AsyncTest, ResultArrivesOnTheOwnerThread)
{
    QObject owner;
    std::optional<int> result;
    Qt::HANDLE deliveredOn = nullptr;
    runTask(
        &owner, [] { return 42; },
        [&](int value) {
            result = value;
            deliveredOn = QThread::currentThreadId();
        },
        [](std::exception_ptr) { FAIL(); });
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 42);
    EXPECT_EQ(deliveredOn, QThread::currentThreadId());
}

TEST_F(AsyncTest, ErrorsArriveAsExceptionPointers)
{
    QObject owner;
    QString message;
    runTask(
        &owner, []() -> int { throw std::runtime_error("boom"); }, [](int) { FAIL(); },
        [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::runtime_error& e) {
                message = QString::fromUtf8(e.what());
            }
        });
    ASSERT_TRUE(processEventsUntil([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("boom"));
}

TEST_F(AsyncTest, NothingIsDeliveredToADestroyedOwner)
{
    auto* owner = new QObject;
    std::atomic<bool> release{false};
    bool delivered = false;
    TaskHandle handle = runTask(
        owner,
        [&] {
            while (!release)
                QThread::msleep(1);
            return 1;
        },
        [&](int) { delivered = true; }, [&](std::exception_ptr) { delivered = true; });
    delete owner;
    release = true;
    ASSERT_TRUE(handle.waitForFinished(5s));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

TEST_F(AsyncTest, OwnerDestroyedAfterPostingStillGetsNothing)
{
    auto* owner = new QObject;
    bool delivered = false;
    TaskHandle handle = runTask(owner, [] { return 1; }, [&](int) { delivered = true; }, [](std::exception_ptr) {});
    ASSERT_TRUE(handle.waitForFinished(5s)); // the result is queued now
    delete owner;
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// The owner goes on its own thread while its work is ending on the pool: the pool thread must not
// look at it (a check there and a post after it would reach a freed object under this timing).
TEST_F(AsyncTest, OwnersDestroyedAsTheirWorkEndsGetNothing)
{
    std::atomic<int> delivered{0};
    std::vector<TaskHandle> handles;
    for (int round = 0; round < 300; ++round) {
        auto* owner = new QObject;
        std::atomic<bool> started{false};
        handles.push_back(runTask(
            owner, [&started] { started = true; }, [&delivered] { ++delivered; }, "async.test.owner"));
        while (!started)
            QThread::yieldCurrentThread();
        delete owner;
    }
    for (const TaskHandle& handle : handles)
        ASSERT_TRUE(handle.waitForFinished(5s));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered.load(), 0);
}

TEST_F(AsyncTest, ABlockingPostReturnsOnceTheCallRanOnTheReceiversThread)
{
    QThread thread;
    auto* receiver = new QObject;
    receiver->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, receiver, &QObject::deleteLater);
    thread.start();
    Qt::HANDLE ranOn = nullptr;
    int value = 0;
    EXPECT_TRUE(postCall(
        receiver,
        [&] {
            ranOn = QThread::currentThreadId();
            value = 7;
        },
        Qt::BlockingQueuedConnection));
    EXPECT_EQ(value, 7);
    EXPECT_NE(ranOn, QThread::currentThreadId());
    thread.quit();
    thread.wait();

    // To the caller's own thread it runs at once instead of waiting for itself.
    QObject here;
    bool ranHere = false;
    EXPECT_TRUE(postCall(&here, [&] { ranHere = true; }, Qt::BlockingQueuedConnection));
    EXPECT_TRUE(ranHere);
}

// A quit comes in the middle of each kind of pool work that waits: a sleep on the clock, a flow
// step waiting for the GUI thread (whose queue is no longer served) and a blocking post to it. The
// quit ends them all well under a second, no call they waited for runs later, and the pool serves
// the next job as before. A job that ignores its token is only waited for briefly.
// The durable end of a flow runs on the GUI thread even when the flow's task was cancelled (its
// screen went) or the model is gone; an onModel step in its place is dropped.
TEST_F(AsyncTest, ASettleStepRunsWhateverBecameOfTheFlowAndItsModel)
{
    struct Case {
        const char* name;
        bool cancelTheFlow;
        bool dropTheModel;
    };
    for (const Case& c : {Case{"the flow cancelled", true, false}, Case{"the model gone", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        auto model = std::make_unique<QObject>();
        const QPointer<QObject> guard(model.get());
        std::atomic<bool> go{false};
        std::atomic<int> settled{0};
        std::atomic<bool> sawModel{false};
        std::atomic<bool> stepRan{false};
        const TaskHandle flow = runDetached([&] {
            while (!go)
                QThread::msleep(1);
            try {
                onModel(guard, [&](QObject&) { stepRan = true; });
            } catch (const CancellationError&) {
            }
            settle(guard, [&](QObject* alive) {
                sawModel = alive != nullptr;
                ++settled;
            });
        });
        if (c.cancelTheFlow)
            flow.cancel();
        if (c.dropTheModel)
            model.reset();
        go = true;
        ASSERT_TRUE(processEventsUntil([&] { return flow.isFinished(); }));
        EXPECT_EQ(settled.load(), 1);
        EXPECT_FALSE(stepRan);
        EXPECT_EQ(sawModel.load(), !c.dropTheModel);
    }
}

TEST_F(AsyncTest, AQuitEndsThePoolsWaitingWorkWellUnderASecond)
{
    QObject model;
    std::atomic<int> waiting{0};
    std::atomic<int> ended{0};
    std::atomic<bool> ranLate{false};
    const auto counting = [&](auto wait) {
        return runDetached([&, wait] {
            try {
                ++waiting;
                wait();
            } catch (const CancellationError&) {
                ++ended;
                throw;
            }
        });
    };
    QList<TaskHandle> work;
    work << counting([] { Clock::system()->sleep(1h); });
    work << counting([&] { onModel(QPointer<QObject>(&model), [&](QObject&) { ranLate = true; }); });
    work << counting([&] {
        postCall(QCoreApplication::instance(), [&] { ranLate = true; }, Qt::BlockingQueuedConnection);
    });
    // A flow's durable end outlives its caller's cancellation, not the quit.
    work << counting([&] { settle(QPointer<QObject>(&model), [&](QObject*) { ranLate = true; }); });
    // No events are served here: the GUI thread's queue stands still, as it does once quitting.
    for (int tries = 0; waiting < 4 && tries < 200; ++tries)
        QThread::msleep(10);
    ASSERT_EQ(waiting.load(), 4);
    QThread::msleep(50); // each is in its wait

    QElapsedTimer quit;
    quit.start();
    EXPECT_TRUE(detail::endPoolJobsForQuit(900ms));
    EXPECT_LT(quit.elapsed(), 500);
    EXPECT_EQ(ended.load(), 4);
    for (const TaskHandle& handle : work)
        EXPECT_TRUE(handle.isFinished());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranLate) << "an abandoned call never runs";

    std::atomic<bool> ranAfter{false};
    EXPECT_TRUE(runDetached([&] { ranAfter = true; }).waitForFinished(5s));
    EXPECT_TRUE(ranAfter);

    // Work deaf to its token is waited for no longer than the bound, then left to the exit.
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    TaskHandle deaf = runDetached([&] {
        std::unique_lock lock(mutex);
        release.wait(lock, [&] { return released; });
    });
    QThread::msleep(20);
    quit.restart();
    EXPECT_FALSE(detail::endPoolJobsForQuit(100ms));
    EXPECT_LT(quit.elapsed(), 400);
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    release.notify_all();
    EXPECT_TRUE(deaf.waitForFinished(5s));
}

TEST_F(AsyncTest, CancelledTaskDeliversNothing)
{
    QObject owner;
    std::atomic<bool> release{false};
    bool delivered = false;
    TaskHandle handle = runTask(
        &owner,
        [&] {
            while (!release)
                QThread::msleep(1);
            return 1;
        },
        [&](int) { delivered = true; }, [&](std::exception_ptr) { delivered = true; });
    handle.cancel();
    release = true;
    ASSERT_TRUE(handle.waitForFinished(5s));
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(handle.isCancelled());
}

TEST_F(AsyncTest, ChannelDeliversInOrderAndEndsWhenClosed)
{
    Channel<int> channel;
    std::thread producer([channel] {
        for (int i = 0; i < 1000; ++i)
            channel.send(i);
        channel.close();
    });
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(channel.next(), i);
    EXPECT_EQ(channel.next(), std::nullopt);
    producer.join();
    EXPECT_FALSE(channel.send(1));
    EXPECT_EQ(channel.next(10ms), std::nullopt);
}

TEST(Channel, EndsOnceWhenClosedOrDroppedAndASenderKeepsNothingAlive)
{
    int ended = 0;
    Channel<int>::Sender sender;
    {
        Channel<int> stream;
        stream.onTermination([&] { ++ended; });
        sender = stream.sender();
        EXPECT_TRUE(sender.send(1));
        EXPECT_TRUE(sender.sendKeepingNewest(2));
        EXPECT_TRUE(sender.sendKeepingNewest(3));
        EXPECT_EQ(stream.pending(), 1) << "only the newest is kept";
        EXPECT_EQ(stream.tryNext(), 3);
        EXPECT_TRUE(sender.isAlive());
    }
    EXPECT_EQ(ended, 1) << "the consumer dropped its last copy";
    EXPECT_FALSE(sender.isAlive());
    EXPECT_FALSE(sender.send(4));

    Channel<int> closed;
    closed.onTermination([&] { ++ended; });
    closed.sender().close();
    closed.close();
    EXPECT_EQ(ended, 2) << "once, however often it is closed";
    closed.onTermination([&] { ++ended; });
    EXPECT_EQ(ended, 3) << "a handler given after the end runs at once";
}

TEST_F(AsyncTest, ChildTasksRunSideBySideAndGiveTheirResults)
{
    // Each child waits for the other to start, which only works when they run at the same time.
    std::atomic<int> started{0};
    const auto meetThenAnswer = [&](int answer) {
        ++started;
        QElapsedTimer timer;
        timer.start();
        while (started < 2 && timer.elapsed() < 5000)
            QThread::msleep(1);
        return started == 2 ? answer : -1;
    };
    ChildTask<int> first([&] { return meetThenAnswer(1); });
    ChildTask<int> second([&] { return meetThenAnswer(2); });
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(second.get(), 2);
}

TEST_F(AsyncTest, LeavingOnAChildsErrorCancelsAndAwaitsTheOthers)
{
    std::atomic<bool> sleeperStarted{false};
    std::atomic<bool> sleeperCancelled{false};
    QElapsedTimer timer;
    timer.start();
    try {
        ChildTask<int> sleeper([&] {
            sleeperStarted = true;
            try {
                Clock::system()->sleep(60s);
            } catch (const CancellationError&) {
                sleeperCancelled = true;
                throw;
            }
            return 0;
        });
        ChildTask<int> failing([&]() -> int {
            while (!sleeperStarted && timer.elapsed() < 5000)
                QThread::msleep(1);
            throw std::runtime_error("read failed");
        });
        failing.get();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "read failed");
    }
    // The sleeper ended before the scope was left.
    EXPECT_TRUE(sleeperCancelled);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(AsyncTest, CancellingTheCallerCancelsItsChildren)
{
    std::atomic<bool> childStarted{false};
    std::atomic<bool> childCancelled{false};
    std::atomic<bool> parentSawCancellation{false};
    TaskHandle handle = runDetached([&] {
        ChildTask<int> child([&] {
            childStarted = true;
            try {
                Clock::system()->sleep(60s);
            } catch (const CancellationError&) {
                childCancelled = true;
                throw;
            }
            return 0;
        });
        try {
            child.get();
        } catch (const CancellationError&) {
            parentSawCancellation = true;
        }
    });
    QElapsedTimer timer;
    timer.start();
    while (!childStarted && timer.elapsed() < 5000)
        QThread::msleep(1);
    handle.cancel();
    ASSERT_TRUE(handle.waitForFinished(5s));
    EXPECT_TRUE(childCancelled);
    EXPECT_TRUE(parentSawCancellation);
}

TEST(SeededRandom, IsReproducibleAndInRange)
{
    SeededRandom a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        const double x = a.nextUnit();
        ASSERT_EQ(x, b.nextUnit());
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    const double jitter = a.uniform(0.9, 1.1);
    EXPECT_GE(jitter, 0.9);
    EXPECT_LT(jitter, 1.1);
}

// A task is in flight from its start until its outcome was delivered (or dropped with its owner);
// a task whose work waits for time to pass (a clock's sleep) is not, unless the pause stands for a
// read's own time. Other tests' tasks may still be ending: counts are taken against a start.
TEST_F(AsyncTest, ATaskIsInFlightUntilItsOutcomeArrivesAndNotWhileItWaitsForTime)
{
    ASSERT_TRUE(processEventsUntil([] { return tasksInFlight() == 0; }, 30s)) << tasksInFlightNamed().join("; ").toStdString();
    const auto clock = std::make_shared<ManualClock>();
    const struct {
        const char* name;
        std::function<void()> work;
        int inFlightWhileItWaits;
    } cases[] = {
        {"a read's own pause", [&] {
             const PauseOfARead read;
             clock->sleep(5s);
         }, 1},
        {"a poll waiting for its turn", [&] { clock->sleep(5s); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QObject owner;
        bool delivered = false;
        runTask(&owner, c.work, [&] { delivered = true; }, "test.work");
        ASSERT_TRUE(clock->waitForSleepers(1, 30s));
        EXPECT_EQ(tasksInFlight(), c.inFlightWhileItWaits);
        clock->advance(5s);
        ASSERT_TRUE(processEventsUntil([&] { return delivered; }, 30s));
        EXPECT_EQ(tasksInFlight(), 0);
    }
    // A read the server holds, and its outcome until the queue delivers it.
    {
        QObject owner;
        std::promise<void> answer;
        std::atomic<bool> worked = false;
        bool delivered = false;
        runTask(&owner, [&, reply = answer.get_future().share()] {
            reply.wait();
            worked = true;
        }, [&] { delivered = true; }, "test.read");
        EXPECT_EQ(tasksInFlight(), 1);
        answer.set_value();
        while (!worked)
            std::this_thread::yield();
        EXPECT_EQ(tasksInFlight(), 1) << "the outcome is still on its way";
        ASSERT_TRUE(processEventsUntil([&] { return delivered; }, 30s));
        EXPECT_EQ(tasksInFlight(), 0);
    }
    // An outcome dropped with its owner ends its task too.
    auto owner = std::make_unique<QObject>();
    std::promise<void> ended;
    runTask(owner.get(), [&] { ended.set_value(); }, [] {}, "test.work");
    ended.get_future().wait();
    owner.reset();
    EXPECT_TRUE(processEventsUntil([] { return tasksInFlight() == 0; }, 30s)) << tasksInFlightNamed().join("; ").toStdString();
}
