/*
 * Exercises the replay engine of planner mutations against a fixture with a fake plan base, a
 * journal and a call log. A submission is journalled first, then waits for the subject's drain,
 * which sends the pending records in journal order; the caller gets the real result, a placeholder
 * or an error. Tests judge the engine mainly by the log, whose lines read like "complete s1 t1",
 * and by which records stay pending. Those with several threads use a gate in the base's hook to
 * hold a request open, and wait on the engine's counters before the next step, so the interleaving
 * is fixed rather than left to timing.
 */
#include "PlannerReplayFixtures.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Stores/DurableMutationJournalError.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <gtest/gtest.h>

#include <future>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Engine = PlannerMutationReplayEngine;
using Value = PlannerMutationReplayValue;
using namespace std::chrono_literals;

const QString s1 = QStringLiteral("s1");

// An empty body becomes no body at all, so a case written with "" is judged by its status alone
// and not by an unparsable empty reply.
HTTPError httpError(std::optional<qint64> status, const QByteArray& body = {})
{
    return HTTPError::create(QStringLiteral("refused"), status, body.isEmpty() ? std::nullopt : std::optional(body));
}

// "completion", "start <launch state>", "resetInvalidated".
std::string describe(const Value& value)
{
    if (value.as<Value::Completion>())
        return "completion";
    // A start whose result is absent and a start whose result has no launch state both read "start
    // -"; a test that must tell them apart cannot use this text.
    if (const auto* start = value.as<Value::Start>()) {
        const auto& state = start->result ? start->result->launchState : std::nullopt;
        return "start " + (state ? state->raw.toStdString() : std::string("-"));
    }
    return "resetInvalidated";
}

// The outcome of a submission in one line: the value, or the error's type and text.
std::string submitOutcome(Engine& engine, const JournalRecord& record)
{
    // Handlers are tried from top to bottom, so the general Error handler has to stay last, or it
    // would swallow any listed type that derives from it. The separate "stored" prefix shows
    // whether a caller got the original exception or the copy kept for those who waited. An
    // exception outside these types leaves the function.
    try {
        return describe(engine.submit(record));
    } catch (const PlannerMutationReplayStoredError& error) {
        return "stored: " + error.message().toStdString();
    } catch (const HTTPError& error) {
        return "HTTPError: " + error.description().toStdString();
    } catch (const CancellationError&) {
        return "cancelled";
    } catch (const Error& error) {
        return "Error: " + error.description().toStdString();
    }
}

TEST(PlannerReplayRulesTest, ClassifiesFailures)
{
    struct Case {
        std::function<void()> raise;
        bool retryable;
        bool predatesReset;
    };
    // The lambda keeps the bare pointer and runs later, inside the loop, so the body must be a
    // string literal or something else that lives as long as the table.
    const auto withBody = [](std::optional<qint64> status, const char* body) {
        return [status, body] { throw httpError(status, body); };
    };
    // The body is weighed before the status: "retryable":false makes a 503 final and
    // "retryable":true makes a 400 retryable. The reset code outranks even that flag, since the
    // first case carries retryable true and is still expected to be final. Without a flag, a
    // missing status or a 204 counts as retryable. Among errors that are not HTTP replies, only
    // validation and missing configuration are final here.
    std::vector<std::pair<std::string, Case>> cases = {
        {"predates reset, retryable true", {withBody(400, R"({"code":"completion_predates_progress_reset","retryable":true})"), false, true}},
        {"retryable false 503", {withBody(503, R"({"retryable":false})"), false, false}},
        {"retryable true 400", {withBody(400, R"({"retryable":true})"), true, false}},
        {"no status, no flag", {withBody(std::nullopt, ""), true, false}},
        {"204", {withBody(204, ""), true, false}},
        {"other code", {withBody(409, R"({"code":"other"})"), false, false}},
        {"cancellation", {[] { throw CancellationError(); }, true, false}},
        {"transport", {[] { throw NetworkError(NetworkError::Code::timedOut); }, true, false}},
        {"missing receipt", {[] { throw PlannerMutationDependencyError::missingCompletionReceipt(); }, true, false}},
        {"unauthorized", {[] { throw SorvelError::unauthorized(); }, true, false}},
        {"network", {[] { throw SorvelError::network(); }, true, false}},
        {"validation", {[] { throw SorvelError::validation(QStringLiteral("no")); }, false, false}},
        {"not configured", {[] { throw SorvelError::notConfigured(QStringLiteral("x")); }, false, false}},
        {"decoding", {[] { throw DecodingError(DecodingError::Kind::dataCorrupted, QStringLiteral("bad")); }, true, false}},
        {"journal", {[] { throw DurableMutationJournalError::unavailable(QStringLiteral("gone")); }, true, false}},
    };
    // These statuses come without a body, so the status decides. 304 is final although 204 above
    // is retryable, and 426 is final only while it lacks the retired-protocol code that the drain
    // test below sends with it.
    for (qint64 status : {304, 400, 403, 404, 409, 410, 422, 426, 499})
        cases.push_back({"final " + std::to_string(status), {withBody(status, ""), false, false}});
    // The 4xx statuses in this list are the exceptions that may be sent again; a status moved
    // between the two lists decides whether a user's action is kept or dropped.
    for (qint64 status : {401, 408, 425, 429, 500, 503, 599})
        cases.push_back({"retryable " + std::to_string(status), {withBody(status, ""), true, false}});
    for (const auto& [name, c] : cases) {
        // The error is really thrown and caught by reference to std::exception, so the classifier
        // sees the dynamic type just as it would in a drain. FAIL ends the whole test when a case
        // does not throw, which keeps an inert case from passing unnoticed.
        try {
            c.raise();
            FAIL() << name;
        } catch (const std::exception& error) {
            EXPECT_EQ(Engine::isRetryableReplayError(error), c.retryable) << name;
            EXPECT_EQ(Engine::isCompletionPredatingReset(error), c.predatesReset) << name;
        }
    }
}

// Checks the two conversions around a replay: what a caller gets while its record is still queued,
// and what the journal keeps from a real result. A reset has no placeholder and throws instead of
// yielding a value that could be mistaken for success.
TEST(PlannerReplayRulesTest, PlaceholdersAndAcknowledgements)
{
    EXPECT_EQ(describe(Engine::placeholderValue(completion(s1, "t1").payload)), "completion");
    EXPECT_EQ(describe(Engine::placeholderValue(taskStart(s1, "t1").payload)), "start queued");
    EXPECT_EQ(describe(Engine::placeholderValue(nextStart(s1, "r").payload)), "start queued");
    EXPECT_THROW(Engine::placeholderValue(JournalPayload::resetProgress(s1, "op")), DurableMutationJournalError);

    // A completion that brings nothing but a plan still gives an acknowledgement; the task, run
    // and admission fields stay empty rather than being filled with defaults.
    PlanTaskCompletionResult planOnly;
    planOnly.plan = PlannerPlanVersion{};
    planOnly.plan->progressResetGeneration = 4;
    const auto fromPlan = Engine::acknowledgementFromValue(Value::completion(planOnly));
    ASSERT_TRUE(fromPlan);
    EXPECT_EQ(fromPlan->plan, planOnly.plan);
    EXPECT_FALSE(fromPlan->completedTaskId || fromPlan->completedRunId || fromPlan->assessmentAdmission);

    // With an attachment present the start result is kept as an assessment admission, but its
    // launch quiz is left out while the task is carried over unchanged.
    PlanTaskStartResult admitted;
    admitted.attachment = PlanTaskAttemptAttachment{};
    admitted.task = planTask("t1");
    admitted.launchQuiz = Quiz{};
    const auto fromAdmission = Engine::acknowledgementFromValue(Value::start(admitted));
    ASSERT_TRUE(fromAdmission && fromAdmission->assessmentAdmission);
    EXPECT_FALSE(fromAdmission->assessmentAdmission->launchQuiz);
    EXPECT_EQ(fromAdmission->assessmentAdmission->task, admitted.task);

    // With no attachment there is no admission, only a plain acknowledgement. The next two lines
    // separate two kinds of nothing: a start without a result gives an empty acknowledgement,
    // whereas a reset invalidation gives none.
    PlanTaskStartResult started{.task = planTask("t1")};
    EXPECT_FALSE(Engine::acknowledgementFromValue(Value::start(started))->assessmentAdmission);
    EXPECT_EQ(Engine::acknowledgementFromValue(Value::start(std::nullopt)), PlannerMutationAcknowledgement{});
    EXPECT_FALSE(Engine::acknowledgementFromValue(Value::resetInvalidated()));
}

TEST(PlannerReplayRulesTest, PhaseRegistryCallsEveryObserverUntilRemoved)
{
    PlannerCompletionPhaseRegistry registry;
    QStringList heard;
    std::mutex mutex;
    auto observer = [&](const QString& name) {
        // The name is captured by value because the parameter is gone by the time a broadcast
        // calls the inner lambda; the list and the mutex outlive the observers and are captured by
        // reference.
        return [&, name](PlannerCompletionPhase phase) {
            std::lock_guard lock(mutex);
            heard.append(name + (phase == PlannerCompletionPhase::sending ? ":sending" : ":confirmed"));
        };
    };
    auto cancelA = registry.observe(s1, observer("a"));
    auto cancelB = registry.observe(s1, observer("b"));
    registry.broadcast(s1, PlannerCompletionPhase::sending);
    // Nobody observes s2, so this broadcast must leave no trace in the list; it would show up as a
    // second "a:sending" if subjects were mixed.
    registry.broadcast(QStringLiteral("s2"), PlannerCompletionPhase::sending);
    cancelA();
    // Cancelling twice is allowed and must not remove the other observer, which the "b:confirmed"
    // entry below proves.
    cancelA();
    registry.broadcast(s1, PlannerCompletionPhase::confirmed);
    // Sorting keeps the test from depending on the order in which observers of one subject are
    // called.
    heard.sort();
    EXPECT_EQ(heard, QStringList({"a:sending", "b:confirmed", "b:sending"}));
    cancelB();
    EXPECT_EQ(registry.observerCount(s1), 0);
}

// ---- drains, waiters and outcomes ----

TEST(PlannerReplayEngineTest, WaitersTakeTheDrainInTheOrderTheyCame)
{
    ReplayFixture f;
    // The test thread holds the drain itself, so the three threads below have to queue.
    f.engine->acquireDrain(s1);
    std::mutex mutex;
    QStringList order;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&, i] {
            f.engine->acquireDrain(s1);
            {
                std::lock_guard lock(mutex);
                order.append(QString::number(i));
            }
            f.engine->releaseDrain(s1);
        });
        // The next thread starts only once this one is counted as waiting. Without this step the
        // threads could arrive in any order and the expected 0, 1, 2 would mean nothing.
        ASSERT_TRUE(eventually([&] { return f.engine->drainWaiterCount(s1) == i + 1; }));
    }
    // One release is enough to set off the chain: the first waiter gets the drain, and its own
    // release passes it to the next one.
    f.engine->releaseDrain(s1);
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(order, QStringList({"0", "1", "2"}));
    EXPECT_FALSE(f.engine->isDraining(s1));
    EXPECT_EQ(f.engine->drainWaiterCount(s1), 0);
}

TEST(PlannerReplayEngineTest, TwoCallersOfOneActionShareItsOutcome)
{
    for (const bool fails : {false, true}) {
        Gate gate; // outlives the engine, whose threads may still leave it
        ReplayFixture f;
        // The hook runs on the thread that sends, and the call is logged even when the hook
        // throws, so the log counts attempts and not successes.
        f.base->before = [&](const QString&) {
            gate.pass();
            if (fails)
                throw httpError(409, R"({"error":"Task is closed"})");
        };
        // Both callers submit the same record with the same id, which is what makes the engine
        // treat them as one action.
        const JournalRecord record = completion(s1, "t1");
        auto first = std::async(std::launch::async, [&] { return submitOutcome(*f.engine, record); });
        ASSERT_TRUE(gate.waitForArrivals(1));
        auto second = std::async(std::launch::async, [&] { return submitOutcome(*f.engine, record); });
        // The second caller must be queued behind the drain before the gate opens; if it came
        // later, it would not be sharing a result that is still awaited.
        ASSERT_TRUE(eventually([&] { return f.engine->drainWaiterCount(s1) == 1; }));
        EXPECT_EQ(f.engine->awaitingResultCount(record.id), 2);
        gate.open();
        const std::string a = first.get();
        const std::string b = second.get();
        // The caller that ran the drain gets the exception as thrown. The one that waited gets the
        // outcome stored for it, with the same text but another type, so code that catches only
        // HTTPError misses the second case.
        if (fails) {
            EXPECT_EQ(a, "HTTPError: refused");
            EXPECT_EQ(b, "stored: refused");
        } else {
            EXPECT_EQ(a, "completion");
            EXPECT_EQ(b, "completion");
        }
        EXPECT_EQ(f.log->calls(), QStringList{"complete s1 t1"}) << "one request for both callers";
        // A 409 is final, so the record leaves the journal; after a success one record is still
        // listed there.
        EXPECT_EQ(f.journal->records().size(), fails ? 0 : 1) << "journalled once";
        // Once both callers have their result, neither the count nor the stored outcome may
        // remain, or they would pile up with every action.
        EXPECT_EQ(f.engine->awaitingResultCount(record.id), 0);
        EXPECT_FALSE(f.engine->hasOutcome(record.id));
    }
}

TEST(PlannerReplayEngineTest, ActionsOfASubjectLeaveInJournalOrderOneAtATime)
{
    Gate gate; // outlives the engine, whose threads may still leave it
    ReplayFixture f;
    // Only the first call is held back. If the hook stopped every call, the s2 submission below
    // would block the test thread before it could open the gate.
    f.base->before = [&](const QString& call) {
        if (call == "complete s1 t1")
            gate.pass();
    };
    auto first = std::async(std::launch::async, [&] { return submitOutcome(*f.engine, completion(s1, "t1")); });
    ASSERT_TRUE(gate.waitForArrivals(1));
    // Later actions queue behind the drain in progress; another subject does not wait.
    auto second = std::async(std::launch::async, [&] { return submitOutcome(*f.engine, skip(s1, "t2")); });
    // Waiting for the count to reach 1 and then 2 fixes the journal order as t1, t2, t3, which the
    // last assertion relies on.
    ASSERT_TRUE(eventually([&] { return f.engine->drainWaiterCount(s1) == 1; }));
    auto third = std::async(std::launch::async, [&] { return submitOutcome(*f.engine, taskStart(s1, "t3")); });
    ASSERT_TRUE(eventually([&] { return f.engine->drainWaiterCount(s1) == 2; }));
    // This runs on the test thread while s1 is still held at the gate, so it would hang if the two
    // subjects shared one drain.
    EXPECT_EQ(submitOutcome(*f.engine, completion(QStringLiteral("s2"), "u1")), "completion");
    gate.open();
    EXPECT_EQ(first.get(), "completion");
    EXPECT_EQ(second.get(), "completion");
    EXPECT_EQ(third.get(), "start started");
    // The s2 call is logged in between, so it is taken out to compare the order within s1. The
    // skip of t2 shows as "complete" because it goes out through the same request.
    QStringList s1Calls = f.log->calls();
    s1Calls.removeAll("complete s2 u1");
    EXPECT_EQ(s1Calls, QStringList({"complete s1 t1", "complete s1 t2", "start s1 t3"}));
}

TEST(PlannerReplayEngineTest, PendingResetGoesFirstAndVoidsOlderActions)
{
    ReplayFixture f(true);
    f.quiz->addWaitingCursorWrite(s1, QStringLiteral("q1"));
    f.journal->append(completion(s1, "t1", 0));
    const JournalRecord reset = f.journal->beginReset(s1);
    const QString operationId = reset.payload.as<JournalPayload::ResetProgress>()->clientOperationId;
    // Only calls made from the submission onwards count, so the reset has to appear as the single
    // request and the voided completion must not be sent.
    f.log->clear();
    // The completion journalled before the reset is void: its caller learns so.
    EXPECT_EQ(submitOutcome(*f.engine, completion(s1, "t1", 0)), "resetInvalidated");
    EXPECT_EQ(f.log->calls(), QStringList({"reset s1 " + operationId}));
    EXPECT_TRUE(f.pendingIds().isEmpty());
    EXPECT_TRUE(f.quiz->cursors->allRecords().isEmpty()) << "the subject's waiting quiz writes went with the reset";
}

// Three records are journalled for one subject and the first one meets the fault. Each row states
// whether the drain goes on, what the submitter of the third record hears about it, and what
// remains pending.
TEST(PlannerReplayEngineTest, StopConditionsOfADrain)
{
    struct Case {
        const char* name;
        std::function<void(FakePlanBase&)> fault; // applied to the first record, t1
        const char* callerOfT3;                 // what the submitter of the third record receives
        QStringList sent;
        int pendingAfter;
        int attemptsOfT1; // when it stays pending
    };
    const auto failT1 = [](std::function<void()> raise) {
        return [raise](FakePlanBase& base) {
            base.before = [raise](const QString& call) {
                // The space before t1 makes the whole last word match, so a task id that merely
                // ends in t1 would not trigger the fault.
                if (call.endsWith(" t1"))
                    raise();
            };
        };
    };
    // A start that is still preparing, a retired protocol and a 503 all stop the drain after t1
    // with three records pending. They differ for the caller of t3: the retired protocol reaches
    // it as an error although its own record was not sent, while the other two leave it with the
    // queued placeholder. A plain 409 drops t1 alone, and t2 and t3 are sent.
    const std::vector<Case> cases = {
        {"preparing start stops", [](FakePlanBase& base) {
             base.start = [](const QString&) {
                 return std::optional(PlanTaskStartResult{.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::preparing)});
             };
         }, "start queued", {"start s1 t1"}, 3, 1},
        {"protocol retired", failT1([] { throw httpError(426, R"({"code":"planner_protocol_retired","error":"Update"})"); }),
         "HTTPError", {"start s1 t1"}, 3, 2},
        {"retryable", failT1([] { throw httpError(503); }), "start queued", {"start s1 t1"}, 3, 2},
        {"final goes on", failT1([] { throw httpError(409); }), "start started", {"start s1 t1", "complete s1 t2", "start s1 t3"}, 0, 0},
    };
    for (const Case& c : cases) {
        ReplayFixture f;
        c.fault(*f.base);
        f.journal->append(taskStart(s1, "t1"));
        f.journal->append(completion(s1, "t2"));
        const std::string got = submitOutcome(*f.engine, taskStart(s1, "t3"));
        // Only the prefix is compared, since the line for an HTTPError goes on with the error's
        // text.
        EXPECT_EQ(got.substr(0, std::string(c.callerOfT3).size()), c.callerOfT3) << c.name;
        EXPECT_EQ(f.log->calls(), c.sent) << c.name;
        EXPECT_EQ(f.pendingIds().size(), c.pendingAfter) << c.name;
        // The first pending record is t1 only while all three remain, so its attempt count can be
        // read just in that case.
        if (c.pendingAfter == 3) {
            EXPECT_EQ(f.journal->pendingRecords(s1).first().attemptCount, c.attemptsOfT1) << c.name;
        }
    }
}

// The record is written before the drain is taken and before anything is sent. A failed write
// therefore has to reach the caller with no drain held, no result awaited and no request made.
TEST(PlannerReplayEngineTest, AppendFailureTakesNoDrainAndLeavesNothing)
{
    ReplayFixture f;
    f.journal->setInjectedWriteFailure(PlannerMutationJournal::WriteFailurePoint::afterTemporaryFileSync);
    const JournalRecord record = completion(s1, "t1");
    EXPECT_THROW(f.engine->submit(record), std::exception);
    EXPECT_FALSE(f.engine->isDraining(s1));
    EXPECT_EQ(f.engine->awaitingResultCount(record.id), 0);
    EXPECT_FALSE(f.engine->hasOutcome(record.id));
    EXPECT_TRUE(f.log->calls().isEmpty());
}

// ---- what a record's replay sends ----

TEST(PlannerReplayEngineTest, FinalizeDrainsTheQuizFirstAndWaitsForItsAnswers)
{
    const auto finalizeRecord = [](std::optional<QList<QString>> submitted) {
        FinalizePlanTaskAttemptInput input;
        input.quizId = QStringLiteral("q1");
        input.submittedQuestionIds = std::move(submitted);
        input.returnSnapshot = true;
        return journalRecord(JournalPayload::finalize(s1, "t1", "a1", input));
    };
    struct Case {
        const char* name;
        std::optional<QList<QString>> submitted;
        std::string outcome;
    };
    // A missing list and an empty list mean opposite things: without a list any undelivered answer
    // holds the finalize back, with an empty one none does. With q2 and q3 undelivered, the list
    // {q2, q9} blocks because of q2, while {q9} shares nothing with them and lets the request go.
    const std::vector<Case> cases = {
        {"no list: any undelivered answer blocks", std::nullopt, "completion placeholder"},
        {"empty list never blocks", QList<QString>{}, "sent"},
        {"only listed questions block", QList<QString>{"q2", "q9"}, "completion placeholder"},
        {"unlisted questions do not block", QList<QString>{"q9"}, "sent"},
    };
    for (const Case& c : cases) {
        ReplayFixture f(true);
        f.quiz->addUndelivered(s1, QStringLiteral("q1"), {QStringLiteral("q2"), QStringLiteral("q3")});
        f.quiz->addWaitingCursorWrite(s1, QStringLiteral("q1"));
        const std::string got = submitOutcome(*f.engine, finalizeRecord(c.submitted));
        // The waiting cursor write goes first, then the answers, and the finalize only after both;
        // blocked cases still attempt the first three calls.
        QStringList expected = {"cursor s1 q1", "answer s1 q1 q2", "answer s1 q1 q3"};
        if (c.outcome == "sent")
            expected.append("finalize s1 t1");
        EXPECT_EQ(f.log->calls(), expected) << c.name;
        // The answers' drain lock must be free again on the blocked path as well as on the sent
        // one, or later answer drains would wait for it.
        EXPECT_FALSE(f.quiz->answers->drainLock().isHeld()) << c.name;
        // The caller sees "completion" either way, so the log and the pending record are what tell
        // a placeholder from a delivered finalize.
        EXPECT_EQ(got, "completion") << c.name;
        if (c.outcome == "sent") {
            // The record asks for a snapshot, but the replay sends the request with that flag
            // turned off.
            EXPECT_EQ(f.base->lastFinalizeInput->returnSnapshot, false) << c.name;
        } else {
            EXPECT_TRUE(f.journal->pendingRecords(s1).first().lastError.has_value()) << c.name;
        }
    }

    ReplayFixture failing(true);
    failing.quiz->addUndelivered(s1, QStringLiteral("q1"), {QStringLiteral("q2")});
    failing.quiz->addWaitingCursorWrite(s1, QStringLiteral("q1"));
    // With this flag set the replay ends after the cursor write: neither the answers nor the
    // finalize go out, and the caller still gets the placeholder.
    failing.quiz->canonicalAdoption = true;
    EXPECT_EQ(submitOutcome(*failing.engine, finalizeRecord(std::nullopt)), "completion");
    EXPECT_EQ(failing.log->calls(), QStringList{"cursor s1 q1"}) << "no answer drain, no request";
}

TEST(PlannerReplayEngineTest, CompletionPhasesAndRecordedInputs)
{
    ReplayFixture f;
    QStringList phases;
    std::mutex mutex;
    auto cancel = f.phases->observe(s1, [&](PlannerCompletionPhase phase) {
        std::lock_guard lock(mutex);
        phases.append(phase == PlannerCompletionPhase::sending ? "sending" : "confirmed");
    });
    // No input was recorded, so the engine has to supply one; the checks below expect status
    // "done" and no snapshot.
    JournalRecord bare = journalRecord(JournalPayload::complete(s1, "t1", std::nullopt));
    EXPECT_EQ(describe(f.engine->submit(bare)), "completion");
    ASSERT_TRUE(f.base->lastCompleteInput);
    EXPECT_EQ(f.base->lastCompleteInput->status, "done");
    EXPECT_EQ(f.base->lastCompleteInput->returnSnapshot, false);
    EXPECT_EQ(phases, QStringList({"sending", "confirmed"}));

    // A record replayed by a drain nobody waits on announces no sending; a reply without a
    // receipt is retried later.
    phases.clear();
    // A default result carries no receipt, so the reply counts as a failure: the record stays
    // pending with the error text checked below, and no phase is announced as confirmed.
    f.base->completion = [](const QString&) { return std::optional(PlanTaskCompletionResult{}); };
    f.journal->append(completion(s1, "t2"));
    f.engine->replayPending(s1);
    EXPECT_TRUE(phases.isEmpty());
    ASSERT_EQ(f.pendingIds().size(), 1);
    EXPECT_EQ(f.journal->pendingRecords(s1).first().lastError,
              "Planner completion succeeded without a durable completion receipt.");

    // An admission always asks for the launch.
    const JournalRecord admit = admission(s1, "act");
    // The temporary fixture lives until the end of this statement, long enough for the submission,
    // and gives the admission an engine and log of its own.
    EXPECT_EQ(describe(ReplayFixture().engine->submit(admit)), "start -");
    cancel();
}

// The successor of a start-next is chosen once: a failed start and a restart start the same task
// without reading the plan again, even when the plan offers another task by then.
TEST(PlannerReplayEngineTest, ChosenSuccessorSurvivesARestart)
{
    ReplayFixture f;
    const auto released = [](const QString& id, std::optional<qint64> generation) {
        SubjectPlanTask task = planTask(id);
        task.kind = PlanTaskKind::of(PlanTaskKindCase::read_section);
        task.admission = PlannerActivityOffer{QStringLiteral("released"), std::nullopt, QStringLiteral("offer")};
        task.observedProgressResetGeneration = generation;
        return task;
    };
    f.base->read = [&] {
        // The finished task comes first and has to be passed over, leaving t2 as the successor.
        // The task carries generation 5 and the read carries 7, so the later check for 7 shows
        // that the generation of the read is the one that is sent.
        return PlanSnapshotReadResult{.snapshot = planSnapshot({planTask("done", PlanTaskStatusCase::done), released("t2", 5)}),
                                      .progressResetGeneration = 7};
    };
    f.base->before = [](const QString& call) {
        if (call.startsWith("start"))
            throw httpError(503);
    };
    const JournalRecord record = nextStart(s1, QStringLiteral("r1"));
    // The 503 hits the start and not the read, so by now the choice of t2 has been made and must
    // be kept with the record.
    EXPECT_EQ(describe(f.engine->submit(record)), "start queued");
    EXPECT_EQ(f.log->calls(), QStringList({"read s1 full", "start s1 t2"}));

    f.reopen();
    f.log->clear();
    f.base->before = [](const QString&) {};
    // The plan now offers t9 instead. A second read would show in the log as a "read" line, and a
    // new choice as "start s1 t9".
    f.base->read = [&] { return PlanSnapshotReadResult{.snapshot = planSnapshot({released("t9", 7)})}; };
    // The earlier failure put the record on a pause; without moving the clock past it the replay
    // would send nothing.
    f.files.clock->advance(10min);
    f.engine->replayPending(s1);
    EXPECT_EQ(f.log->calls(), QStringList{"start s1 t2"});
    EXPECT_EQ(f.base->lastStartInput->observedProgressResetGeneration, 7);
    EXPECT_TRUE(f.pendingIds().isEmpty());
}

// ---- back-off and stuck records ----

TEST(PlannerReplayEngineTest, RecordThatKeepsFailingBacksOffWithoutReordering)
{
    ReplayFixture f;
    f.base->before = [](const QString& call) {
        if (call.endsWith(" t1"))
            throw DecodingError(DecodingError::Kind::dataCorrupted, QStringLiteral("unreadable reply"));
    };
    f.journal->append(completion(s1, "t1"));
    f.journal->append(completion(s1, "t2"));
    f.engine->replayPending(s1);
    f.engine->replayPending(s1); // within the pause: nothing is sent
    EXPECT_EQ(f.log->calls(), QStringList{"complete s1 t1"});

    // The pauses double (2, 4, 8, 16 s); after five failures in a row the record shows as stuck.
    for (auto pause : {2s, 4s, 8s, 16s}) {
        // One millisecond before the pause ends the replay must send nothing, and at its end it
        // must send once. With the first attempt that makes 1 + 4 = 5 calls; a pause that ended
        // early would change the count.
        f.files.clock->advance(pause - 1ms);
        f.engine->replayPending(s1);
        f.files.clock->advance(1ms);
        f.engine->replayPending(s1);
    }
    EXPECT_EQ(f.log->calls().size(), 5);
    EXPECT_FALSE(f.log->calls().contains("complete s1 t2")) << "the later record waits its turn";
    const auto stuck = f.engine->stuckRecords();
    ASSERT_EQ(stuck.size(), 1);
    // Building the completion again from the same arguments gives the same id, which is why it can
    // be compared with the journalled record.
    EXPECT_EQ(stuck.first().recordId, completion(s1, "t1").id);
    EXPECT_EQ(stuck.first().failures, 5);
    EXPECT_TRUE(stuck.first().lastError.value_or("").contains("unreadable reply"));

    // The pause is bounded; once the record goes through, the subject moves on.
    f.base->before = [](const QString&) {};
    // Five minutes is enough to outlast whatever pause followed the fifth failure, so this also
    // checks the upper bound.
    f.files.clock->advance(5min);
    f.engine->replayPending(s1);
    // The first five calls are the failures counted above; what follows is t1 going through and t2
    // sent in the same replay.
    EXPECT_EQ(f.log->calls().mid(5), QStringList({"complete s1 t1", "complete s1 t2"}));
    EXPECT_TRUE(f.engine->stuckRecords().isEmpty());
}

// ---- replays that serve no single caller ----

TEST(PlannerReplayEngineTest, FullReplayVisitsEverySubjectWithPendingWork)
{
    // One subject has only quiz answers waiting and the other only a planner record, so a replay
    // that looked for subjects in just one of the two stores would miss one.
    ReplayFixture f(true);
    f.quiz->addUndelivered(QStringLiteral("quizOnly"), QStringLiteral("q1"), {QStringLiteral("x")});
    f.journal->append(completion(QStringLiteral("planOnly"), "t1"));
    f.engine->replayAllPending();
    EXPECT_EQ(f.log->calls(), QStringList({"complete planOnly t1", "answer quizOnly q1 x"}));

    ReplayFixture bare;
    bare.journal->append(completion(s1, "t1"));
    bare.engine->replayAllPending();
    EXPECT_EQ(bare.log->calls(), QStringList{"complete s1 t1"}) << "also without quiz engines";
}

TEST(PlannerReplayEngineTest, OneBackgroundReplayPerSubjectAtATime)
{
    Gate gate; // outlives the engine, whose threads may still leave it
    ReplayFixture f;
    f.base->before = [&](const QString&) { gate.pass(); };
    f.journal->append(completion(s1, "t1"));
    f.engine->scheduleBackgroundReplay(s1);
    // The second request arrives while the first replay is active or about to start, and is
    // absorbed instead of queued: the log later shows a single call.
    f.engine->scheduleBackgroundReplay(s1);
    ASSERT_TRUE(gate.waitForArrivals(1));
    EXPECT_EQ(f.engine->backgroundReplayCount(), 1);
    gate.open();
    ASSERT_TRUE(eventually([&] { return f.engine->backgroundReplayCount() == 0; }));
    EXPECT_EQ(f.log->calls(), QStringList{"complete s1 t1"});
    // A finished replay must free its subject's place, otherwise this second round would be
    // ignored and t2 would stay unsent.
    f.journal->append(completion(s1, "t2"));
    f.engine->scheduleBackgroundReplay(s1);
    ASSERT_TRUE(eventually([&] { return f.log->calls().size() == 2; }));
}

TEST(PlannerReplayEngineTest, OverlayPaintsPendingCompletionsAndSkips)
{
    ReplayFixture f;
    // With no snapshot there is nothing to paint, and the overlay must not invent one.
    EXPECT_FALSE(f.engine->overlayPendingMutations(std::nullopt, s1));
    f.journal->append(completion(s1, "t1"));
    f.journal->append(skip(s1, "t2"));
    // Only the returned snapshot shows the changes, before any request is sent; t3 has no pending
    // record and keeps its status.
    const auto painted = f.engine->overlayPendingMutations(planSnapshot({planTask("t1"), planTask("t2"), planTask("t3")}), s1);
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->tasks[0].status.value, PlanTaskStatusCase::done);
    EXPECT_EQ(painted->tasks[1].status.value, PlanTaskStatusCase::skipped);
    EXPECT_EQ(painted->tasks[2].status.value, PlanTaskStatusCase::todo);
}

// ---- the session ----

TEST(PlannerReplayEngineTest, StopCancelsTheSessionsWorkAndKeepsItsRecords)
{
    ReplayFixture f;
    auto user = FunctionTokenProvider::make([](bool) { return std::optional<QString>("token-of-u1"); });
    auto tokens = std::make_shared<SessionTokenProvider>(user);
    PlannerMutationReplayEngineEnvironment environment;
    environment.clock = f.files.clock;
    environment.sessionTokens = tokens;
    // This engine is built beside the fixture's own one, over the same journal and base, because
    // it needs session tokens that the test can examine after the stop.
    auto engine = std::make_shared<Engine>(f.base, f.journal, nullptr, f.store, environment);

    Gate gate;
    // The gate is not opened anywhere in this test, so only cancellation can end the blocked
    // request; if stop did not cancel it, joining the replay would hang.
    f.base->before = [&](const QString&) { gate.pass(); };
    f.journal->append(completion(s1, "t1"));
    engine->scheduleBackgroundReplay(s1);
    ASSERT_TRUE(gate.waitForArrivals(1));
    auto waiter = std::async(std::launch::async, [&] { return submitOutcome(*engine, completion(s1, "t2")); });
    // The second submission must already be waiting for the drain, so that the stop is seen to
    // wake waiters and not merely to turn away new callers.
    ASSERT_TRUE(eventually([&] { return engine->drainWaiterCount(s1) == 1; }));

    engine->stop(); // joins the background replay, whose request is cancelled
    EXPECT_EQ(waiter.get(), "cancelled");
    // The user's provider would still hand out a token; the refusal comes from the session's
    // wrapper around it.
    EXPECT_FALSE(tokens->idToken(false)) << "no token of the ended session";
    EXPECT_EQ(submitOutcome(*engine, completion(s1, "t3")), "cancelled");
    engine->scheduleBackgroundReplay(s1);
    EXPECT_EQ(engine->backgroundReplayCount(), 0);
    EXPECT_EQ(f.log->calls(), QStringList{"complete s1 t1"});
    // The two are t1 and t2. The t3 submitted after the stop was turned away before it was
    // journalled, or there would be three.
    EXPECT_EQ(f.pendingIds().size(), 2) << "nothing lost: both stay for the user's next session";
}

} // namespace
