/*
 * Runs reading sessions against a mocked plan service and a clock the tests move by hand, from
 * starting a task to completing it and handing over to the next. A test builds the session with
 * make(), lets time pass with tick(), sets its expectations and then calls the model. Answers
 * arrive later, so settle() waits for the callback or the stored effect before results are
 * checked. Request contents, the stored timer entry, the confirmation flag and the error message
 * are the evidence looked at.
 */
#include "ReadingSessionFixture.h"

#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "support/Gate.h"
#include "support/Settle.h"

#include <atomic>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;

namespace {

// Flag in the preferences that outlives a session. In these tests it turns true after a completion
// with a receipt and stays false when the answer is a reset, a failure or has no receipt.
const QString confirmedKey = QStringLiteral("sorvel:reading-completion-time-confirmed:v1");

} // namespace

TEST_F(ReadingSessionTest, TimeConfirmationThresholds)
{
    struct Case {
        bool confirmedBefore;
        qint64 planned;
        std::chrono::seconds active;
        std::chrono::minutes manualPause;
        bool asks;
    };
    // The first row would pass on its minutes, so the missing flag alone makes it ask. With 20
    // planned, 10 to 40 active minutes pass, while 9 and 41 ask. A short plan gets more room
    // above: with 5 planned, 25 minutes still pass and 26 ask. The last two rows differ only in
    // whether the pause is longer than the reading.
    const Case cases[] = {
        {false, 20, 15min, 0min, true}, // never confirmed on this device
        {true, 20, 59s, 0min, true},
        {true, 20, 9min, 0min, true},
        {true, 20, 10min, 0min, false},
        {true, 20, 40min, 0min, false},
        {true, 20, 41min, 0min, true},
        {true, 30, 60min, 0min, false},
        {true, 5, 25min, 0min, false},
        {true, 5, 26min, 0min, true},
        {true, 8, 5min, 6min, true}, // more paused by hand than read
        {true, 8, 7min, 6min, false},
    };
    for (const Case& c : cases) {
        // Active time stored by the previous case has to go before make(), or the new session
        // could continue from it and miss the threshold under test.
        preferences->removeKeysWithPrefix(QStringLiteral("plan-task-active-time:"));
        preferences->setBool(PreferenceKey{confirmedKey}, c.confirmedBefore);
        SubjectPlanTask task = readingTask();
        task.recommendedMinutes = c.planned;
        make(task);
        model->timer().toggleManualPause(); // starts
        const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(c.manualPause);
        // The timer is running here, so the first toggle pauses it and the second resumes it. The
        // clock moves in between, which makes the whole step manual pause and no reading time.
        if (pause > 0ms) {
            model->timer().toggleManualPause();
            tick(pause);
            model->timer().toggleManualPause();
        }
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(c.active);
        while (remaining > 0ms) {
            // Activity is registered before each step of at most four minutes, so the timer never
            // goes longer than that without a sign of the reader. 15 minutes run as 4 + 4 + 4 + 3.
            const auto step = std::min<std::chrono::milliseconds>(remaining, 4min);
            model->timer().registerActivity();
            tick(step);
            remaining -= step;
        }
        EXPECT_EQ(model->needsCompletionTimeConfirmation(), c.asks)
            << c.planned << " planned, " << c.active.count() << " s active";
    }
}

TEST_F(ReadingSessionTest, CompletionEvidenceFollowsTheChoice)
{
    // The field measured says whether the clock runs before completion, and durations whether
    // start and duration are expected in the request. They differ for alreadyKnew, which sends no
    // times even though some were measured.
    struct Case {
        ReadingCompletionChoice choice;
        bool confirmed;
        bool measured;
        std::optional<qint64> actualMinutes;
        std::optional<qint64> minutesSpent;
        std::optional<QString> source;
        std::optional<QString> reliability;
        bool durations;
    };
    // An entered 0 is raised to 1 minute. Confirmed measured time of 2 min 30 s is sent as 3
    // minutes. If the time is unconfirmed or was not measured, actualMinutes stays empty and the
    // evidence carries 20 as an estimate; the unconfirmed case still sends its raw duration.
    const Case cases[] = {
        {ReadingCompletionChoice::timed(0), true, true, 1, 1, QStringLiteral("user_entered"), QStringLiteral("reliable"), true},
        {ReadingCompletionChoice::automatic(), true, true, 3, 3, QStringLiteral("measured"), QStringLiteral("reliable"), true},
        {ReadingCompletionChoice::automatic(), false, true, std::nullopt, 20, QStringLiteral("estimated"),
         QStringLiteral("fallback"), true},
        {ReadingCompletionChoice::automatic(), true, false, std::nullopt, 20, QStringLiteral("estimated"),
         QStringLiteral("fallback"), false},
        {ReadingCompletionChoice::alreadyKnew(), true, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        make();
        // Taken before the clock moves, because the request must name the moment reading began and
        // not the moment of completion.
        const QString startedAt = ActiveStudyTimer::formatInstant(clock->now());
        if (c.measured) {
            model->timer().registerActivity();
            tick(2min + 30s);
        }
        // Copied out inside the mock so the request can be checked after the call is over. The
        // empty answer keeps the test to the request itself.
        std::optional<CompletePlanTaskInput> sent;
        EXPECT_CALL(*plan, completeTaskWithReceipt(QStringLiteral("s1"), QStringLiteral("t1"), _))
            .WillOnce([&](auto&, auto&, auto& input) {
                sent = input;
                return std::optional<PlanTaskCompletionResult>{};
            });
        bool finished = false;
        model->completeReading(c.choice, c.confirmed, [&](auto) { finished = true; });
        settle([&] { return finished; });
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->status, QStringLiteral("done"));
        EXPECT_EQ(sent->observedProgressResetGeneration, 4);
        EXPECT_EQ(sent->actualMinutes, c.actualMinutes);
        EXPECT_EQ(sent->evidence->minutesSpent, c.minutesSpent);
        EXPECT_EQ(sent->evidence->timerSource, c.source);
        EXPECT_EQ(sent->evidence->timerReliability, c.reliability);
        EXPECT_EQ(sent->actualDurationMs.has_value(), c.durations);
        EXPECT_EQ(sent->startedAt.has_value(), c.durations);
        if (c.durations) {
            // 2 min 30 s is 150 s or 150'000 ms. The durations stay exact while the minutes in the
            // same request are rounded.
            EXPECT_EQ(sent->actualDurationMs, 150'000);
            EXPECT_EQ(sent->actualSeconds, 150);
            EXPECT_EQ(sent->evidence->actualSeconds, 150);
            EXPECT_EQ(sent->startedAt, startedAt);
        }
    }
}

TEST_F(ReadingSessionTest, AReceiptHandsOverToTheNextTaskOnce)
{
    make();
    model->timer().registerActivity();
    tick(12min / 4);
    PlanTaskCompletionResult completion;
    completion.completionReceipt = PlannerCompletionReceipt{.id = QStringLiteral("r9")};
    EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([&](auto&, auto&, auto&) {
        return std::optional(completion);
    });
    PlanTaskStartResult next;
    next.nextTask = readingTask();
    next.snapshot = SubjectPlanSnapshot{};
    // The generation is set on the snapshot because the task handed over must take its observed
    // generation from there, as the check for 6 below shows.
    next.snapshot->progressResetGeneration = 6;
    std::optional<StartNextPlanTaskInput> successorInput;
    EXPECT_CALL(*plan, startNextTask(QStringLiteral("s1"), _)).WillOnce([&](auto&, auto& input) {
        successorInput = input;
        return std::optional(next);
    });
    std::optional<PlanTaskStartResult> handed;
    bool finished = false;
    model->completeReading(ReadingCompletionChoice::automatic(), true, [&](auto result) {
        handed = result;
        finished = true;
    });
    bool second = false;
    // Called before settle(), while the first completion is still open. The refusal must reach the
    // callback at once and without a result, and WillOnce fails the test if a second request goes
    // out.
    model->completeReading(ReadingCompletionChoice::automatic(), true, [&](auto result) { second = !result; });
    EXPECT_TRUE(second) << "a completion in flight refuses another";
    settle([&] { return finished; });
    ASSERT_TRUE(handed);
    // The request id is built from the receipt id, so the same receipt gives the same id again.
    EXPECT_EQ(successorInput->clientRequestId, QStringLiteral("ios-successor:r9"));
    EXPECT_EQ(successorInput->clientSource, QStringLiteral("iosPdfStudySessionSuccessor"));
    // The mocked successor answer carries no receipt; the r9 seen here was added from the
    // completion's answer.
    EXPECT_EQ(handed->completionReceipt->id, QStringLiteral("r9"));
    EXPECT_EQ(handed->nextTask->observedProgressResetGeneration, 6);
    EXPECT_TRUE(model->isCompleted());
    EXPECT_FALSE(model->isCompleting());
    EXPECT_TRUE(preferences->boolValue(PreferenceKey{confirmedKey}));
    EXPECT_FALSE(preferences->data(PreferenceKey{*model->timerStorageKey()})) << "the timer entry of a done task is removed";
}

TEST_F(ReadingSessionTest, ACompletionAnsweredAfterTheSessionClosedStillSettles)
{
    // Both cases must clear the stored timer entry after the session is gone. Only the receipt
    // also starts a successor and sets the flag.
    struct Case {
        const char* name;
        PlanTaskCompletionResult answer;
        bool startsSuccessor;
        bool confirmedFlag;
    };
    PlanTaskCompletionResult receipted;
    receipted.completionReceipt = PlannerCompletionReceipt{.id = QStringLiteral("r9")};
    PlanTaskCompletionResult reset;
    reset.progressResetInvalidated = true;
    const Case cases[] = {
        {"receipt", receipted, true, true},
        {"plan reset", reset, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The receipt case leaves the flag true. Without this removal the plan reset case, which
        // waits for false, would never settle.
        preferences->remove(PreferenceKey{confirmedKey});
        make();
        model->timer().registerActivity();
        tick(3min);
        // Kept as a copy, because the model that supplies the key is destroyed before the last
        // checks.
        const QString timerKey = *model->timerStorageKey();
        // Holds the mocked answer back: the mock waits in pass() until open() is called, which
        // leaves time to destroy the session in between.
        Gate answered;
        EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([&](auto&, auto&, auto&) {
            answered.pass();
            return std::optional(c.answer);
        });
        // Atomic because the mock may count on a worker thread while settle() reads the value on
        // this one.
        std::atomic<int> successors = 0;
        if (c.startsSuccessor)
            EXPECT_CALL(*plan, startNextTask(QStringLiteral("s1"), _)).WillOnce([&](auto&, auto& input) {
                EXPECT_EQ(input->clientRequestId, QStringLiteral("ios-successor:r9"));
                ++successors;
                return std::optional<PlanTaskStartResult>{};
            });
        else
            EXPECT_CALL(*plan, startNextTask(_, _)).Times(0);
        bool told = false;
        model->completeReading(ReadingCompletionChoice::automatic(), true, [&](auto) { told = true; });
        // The order matters from here on: the request has arrived, the timer entry is checked, the
        // session is destroyed, and only then is the answer let through. Opening the gate earlier
        // could let the completion finish on a live session.
        ASSERT_TRUE(answered.waitForArrivals(1));
        ASSERT_TRUE(preferences->data(PreferenceKey{timerKey}).has_value()) << "the send writes the timer first";
        // The learner closes the session while the server has not answered yet.
        model.reset();
        answered.open();
        // With no callback to wait for, the stored effects are polled together. In the plan reset
        // case the count and the flag already hold, so the removal of the timer entry is what ends
        // the wait.
        settle([&] {
            return !preferences->data(PreferenceKey{timerKey}).has_value() && successors == (c.startsSuccessor ? 1 : 0)
                && preferences->boolValue(PreferenceKey{confirmedKey}) == c.confirmedFlag;
        });
        EXPECT_FALSE(told) << "nothing is shown on a closed session";
        ::testing::Mock::VerifyAndClearExpectations(plan.get());
    }
}

TEST_F(ReadingSessionTest, WithoutAReceiptNoSuccessorStartsAndTheResultIsQueued)
{
    make();
    EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([](auto&, auto&, auto&) {
        return std::optional(PlanTaskCompletionResult{});
    });
    EXPECT_CALL(*plan, startNextTask(_, _)).Times(0);
    std::optional<PlanTaskStartResult> handed;
    // The callback still gets a result although nothing was started; its launch state is queued,
    // which sets it apart from the empty result of a failed completion.
    model->completeReading(ReadingCompletionChoice::alreadyKnew(), false, [&](auto result) { handed = result; });
    settle([&] { return handed.has_value(); });
    EXPECT_EQ(handed->launchState->value, PlanTaskLaunchStateCase::queued);
    EXPECT_FALSE(preferences->boolValue(PreferenceKey{confirmedKey}));
}

TEST_F(ReadingSessionTest, RefusedOrResetCompletionsReopenTheTask)
{
    struct Case {
        std::function<std::optional<PlanTaskCompletionResult>()> answer;
        QString message;
        bool dismiss;
        bool reported;
        bool timerKept;
    };
    PlanTaskCompletionResult reset;
    reset.progressResetInvalidated = true;
    // A reset and a 409 both ask for dismissal and are not reported, but only the reset drops the
    // timer entry. Any other error leaves the session open for another try, keeps the measured
    // time and sends one failure report.
    const Case cases[] = {
        {[reset] { return std::optional(reset); },
         QStringLiteral("Your plan was reset. Reopen the current task from the refreshed plan."), true, false, false},
        {[]() -> std::optional<PlanTaskCompletionResult> { throw ServerRejectionError(409, QStringLiteral("Conflict")); },
         QStringLiteral("This task is already completed — refreshing your plan."), true, false, true},
        {[]() -> std::optional<PlanTaskCompletionResult> { throw Error(QStringLiteral("offline")); },
         QStringLiteral("Couldn't save completion. Try again."), false, true, true},
    };
    QList<ClientFailureReport> reports;
    // One handler serves all cases, so the list is emptied at the start of each.
    const quint64 ticket = clientFailureReportSink().install([&](const ClientFailureReport& r) { reports.append(r); });
    for (const Case& c : cases) {
        reports.clear();
        make();
        model->timer().registerActivity();
        // An answer that throws does so inside the mocked call, so the model meets it as a failure
        // of the request.
        EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([&](auto&, auto&, auto&) { return c.answer(); });
        bool finished = false;
        std::optional<PlanTaskStartResult> handed;
        model->completeReading(ReadingCompletionChoice::automatic(), true, [&](auto result) {
            handed = result;
            finished = true;
        });
        settle([&] { return finished; });
        EXPECT_FALSE(handed);
        EXPECT_FALSE(model->isCompleted());
        EXPECT_FALSE(model->isCompleting());
        EXPECT_EQ(model->errorMessage(), c.message);
        EXPECT_EQ(model->planConflictDismissalRequested(), c.dismiss);
        EXPECT_EQ(preferences->data(PreferenceKey{*model->timerStorageKey()}).has_value(), c.timerKept);
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(reports[0].feature, QStringLiteral("reading-session.complete"));
            EXPECT_EQ(reports[0].route, QStringLiteral("PdfStudySessionView"));
            EXPECT_EQ(reports[0].taskId, QStringLiteral("t1"));
        }
    }
    // The handler refers to the local list, so it has to be taken out before the test returns; the
    // ticket names the handler to remove.
    clientFailureReportSink().clear(ticket);
    EXPECT_FALSE(preferences->boolValue(PreferenceKey{confirmedKey}));
}

TEST_F(ReadingSessionTest, StartingSendsAFreshRequestIdAndIgnoresFailure)
{
    make();
    // Written on the worker pool; the failure it throws never reaches this thread, so a lock hands it over.
    std::mutex sending;
    std::optional<StartPlanTaskInput> sent;
    EXPECT_CALL(*plan, startTask(QStringLiteral("s1"), QStringLiteral("t1"), _))
        .WillOnce([&](auto&, auto&, auto& input) -> std::optional<PlanTaskStartResult> {
            std::lock_guard lock(sending);
            sent = input;
            throw Error(QStringLiteral("down"));
        });
    model->startTask();
    // Locks the same mutex as the mock. Once the value is seen, no writer is left, since WillOnce
    // allows one call, and the checks below need no lock.
    settle([&] {
        std::lock_guard lock(sending);
        return sent.has_value();
    });
    EXPECT_EQ(sent->clientSource, QStringLiteral("iosPdfStudySessionStart"));
    EXPECT_TRUE(sent->clientRequestId->startsWith(QStringLiteral("ios-plan-task-start-")));
    // The prefix is 20 characters long, so mid(20) is the part made for this request, and it must
    // be all lower case.
    EXPECT_EQ(sent->clientRequestId->mid(20), sent->clientRequestId->mid(20).toLower());
    EXPECT_EQ(sent->observedProgressResetGeneration, 4);
    EXPECT_FALSE(sent->startedAt);
    // Lets the remaining work run out first, so that an error message set late would still be
    // caught.
    settleOrFail();
    EXPECT_FALSE(model->errorMessage());
}
