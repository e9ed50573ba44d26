/*
 * Plays scripted steps against QuizAttemptCursorSyncQueue and checks what it sends, which waiters
 * it tells and what it remembers afterwards. The table's scripts run through play(), which either
 * calls the queue or answers a write held by Wire, the fake server end that also logs writes,
 * waiter calls and callbacks. A write queued while the queue is idle waits for a turn of the Qt
 * event loop, so the tests turn the loop by hand to decide what happens before and after sending.
 * Two more tests build their calls directly, to check the identity carried by commands and the
 * destruction of a queue with a drain pending.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSyncQueue.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace sorvel;
using namespace sorvel::testing;
using Queue = QuizAttemptCursorSyncQueue;
using WriteState = QuizAttemptCursorWriteState;

namespace {

// One scripted step: queue a cursor (its signature names it; `number` is the writer's reset epoch),
// let the drain run, answer the oldest write on the wire, or reset / note a revision.
struct Step {
    enum Op { enqueue, turn, written, adopted, fail, reset, note } op;
    QString cursor{};
    // For written, adopted, reset and note this is a revision instead; turn and fail ignore it.
    qint64 number = 0;
    // The name of the waiter passed with an enqueue; none when empty.
    QString waiter{};
};

struct Case {
    const char* name;
    QList<Step> steps;
    // Every write that reached the wire, as "cursor@baseRevision".
    QStringList sent;
    // "waiter:cursor" for an outcome, "waiter:cancel" for a dropped write, "waiter:error".
    QStringList told;
    // Counts didAdopt calls, which are expected for written and canonicalAdopted answers alike,
    // but not for an answer that a reset made stale.
    int adoptions = 0;
    int failures = 0;
    // The signature of the outcome the queue still holds at the end; empty stands for no outcome,
    // as after a reset.
    QString lastOutcome{};
    std::optional<qint64> revision{};
};

Step enqueue(const char* cursor, qint64 epoch = 0, const char* waiter = "")
{
    return {Step::enqueue, QString::fromLatin1(cursor), epoch, QString::fromLatin1(waiter)};
}
Step turn() { return {Step::turn}; }
Step written(qint64 revision) { return {Step::written, {}, revision}; }
Step adopted(qint64 revision) { return {Step::adopted, {}, revision}; }
Step fail() { return {Step::fail}; }
Step reset(qint64 revision) { return {Step::reset, {}, revision}; }
Step note(qint64 revision) { return {Step::note, {}, revision}; }

// The server end of the queue: it keeps each write's reply until the script answers it.
struct Wire {
    QStringList sent;
    // Commands stay here after they are answered, whereas replies shrinks with each answer, so the
    // two lists do not share indexes.
    QList<QuizAttemptCursorCommand> commands;
    QList<Queue::WriteReply> replies;
    QStringList told;
    int adoptions = 0;
    int failures = 0;

    Queue::Operations operations()
    {
        // The callbacks hold a bare pointer to this Wire, so it must stay at the same address for
        // as long as the queue may call them.
        Queue::Operations ops;
        ops.write = [this](const QuizAttemptCursorCommand& command, Queue::WriteReply reply) {
            sent.append(command.cursor.value.value_or(QString()) + QLatin1Char('@') +
                        QString::number(command.baseRevision));
            commands.append(command);
            // Keeping the reply uncalled is what leaves the write in flight; later steps can then
            // queue, reset or note a revision while the queue still waits for it.
            replies.append(std::move(reply));
        };
        ops.didAdopt = [this](const QuizAttemptCursorWriteOutcome&) { ++adoptions; };
        ops.didFail = [this](const std::exception_ptr&) { ++failures; };
        return ops;
    }
    Queue::Waiter waiter(const QString& name)
    {
        // An empty function makes the enqueue one that nobody waits for, so told gets no entry
        // from it.
        if (name.isEmpty())
            return {};
        return [this, name](const std::optional<Queue::Outcome>& outcome, const std::exception_ptr& error) {
            QString what = QStringLiteral("error");
            if (outcome) {
                what = outcome->signature;
            } else {
                try {
                    // Rethrowing is how the type inside an exception_ptr is found. It needs a
                    // non-null error, so a waiter called without an outcome must be given one.
                    std::rethrow_exception(error);
                } catch (const CancellationError&) {
                    what = QStringLiteral("cancel");
                } catch (...) {
                }
            }
            told.append(name + QLatin1Char(':') + what);
        };
    }
    void answer(WriteState state, qint64 revision)
    {
        // A failed assertion returns from this function only, so play() would carry on with its
        // next step.
        ASSERT_FALSE(replies.isEmpty());
        QuizAttemptRecord record;
        record.revision = revision;
        // Differs from every cursor sent, so an expected "a:A" shows that an outcome's signature
        // comes from the enqueue and not from the server's record.
        record.cursor.value = QStringLiteral("server");
        // The reply leaves the list before it is called, because the queue may send its waiting
        // write from inside the call and so append a new reply. With A in flight and C waiting,
        // written(7) puts C@7 on the wire at once, and written(8) then answers C with no turn
        // between them.
        replies.takeFirst()(QuizAttemptCursorWriteOutcome(state, record, revision, 0, std::nullopt), nullptr);
    }
};

void play(Queue& queue, Wire& wire, const QList<Step>& steps)
{
    for (const Step& step : steps) {
        switch (step.op) {
        case Step::enqueue: {
            QuizAttemptCursor cursor;
            cursor.value = step.cursor;
            // Value and signature are the same text, so sent, which logs the value, and told,
            // which logs the signature, can be compared by eye.
            queue.enqueue(cursor, step.cursor, QStringLiteral("cursor"), QStringLiteral("ios_s"),
                          QuizAttemptAuthorityContext(step.number, std::nullopt), wire.operations(),
                          wire.waiter(step.waiter));
            break;
        }
        case Step::turn:
            QCoreApplication::processEvents();
            break;
        case Step::written:
            wire.answer(WriteState::written, step.number);
            break;
        case Step::adopted:
            wire.answer(WriteState::canonicalAdopted, step.number);
            break;
        case Step::fail:
            ASSERT_FALSE(wire.replies.isEmpty());
            // Any exception other than CancellationError would do: the waiter then logs "error",
            // which keeps a failed write apart from a dropped one.
            wire.replies.takeFirst()(std::nullopt, std::make_exception_ptr(std::runtime_error("offline")));
            break;
        case Step::reset:
            queue.reset(step.number);
            break;
        case Step::note:
            queue.noteRevision(step.number);
            break;
        }
    }
    // Runs a drain still pending after the last step, so that an unexpected extra write shows up
    // in sent.
    QCoreApplication::processEvents();
}

class QuizAttemptCursorQueue : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }
};

TEST_F(QuizAttemptCursorQueue, SchedulesWritesOneAtATime)
{
    // After the steps, each row gives sent, told, adoptions, failures, last outcome and revision.
    // The order within told counts: when the server keeps its own attempt, the dropped waiter
    // hears "b:cancel" before the answered one hears "a:A". In the skipped-cursor row the second
    // enqueue of A sends nothing, yet its waiter still gets "a:A" from the remembered outcome and
    // adoptions stays at 1.
    const QList<Case> cases{
        {"one write goes out on the next turn, based on revision 0",
         {enqueue("A", 0, "a"), turn(), written(3)}, {"A@0"}, {"a:A"}, 1, 0, "A", 3},
        {"writes queued in one turn coalesce into the newest",
         {enqueue("A", 0, "a"), enqueue("B", 0, "b"), turn(), written(1)}, {"B@0"}, {"a:B", "b:B"}, 1, 0, "B", 1},
        {"the cursor last written in the same epoch is skipped",
         {enqueue("A"), turn(), written(3), enqueue("A", 0, "a"), turn()}, {"A@0"}, {"a:A"}, 1, 0, "A", 3},
        {"the same cursor in another epoch is written again",
         {enqueue("A"), turn(), written(3), enqueue("A", 1), turn(), written(4)}, {"A@0", "A@3"}, {}, 2, 0, "A", 4},
        {"the cursor on the wire is not queued again; its waiter joins",
         {enqueue("A"), turn(), enqueue("A", 0, "a"), turn(), written(5)}, {"A@0"}, {"a:A"}, 1, 0, "A", 5},
        {"a newer cursor replaces the waiting one, whose waiters hear the newer outcome",
         {enqueue("A"), turn(), enqueue("B", 0, "b"), enqueue("C", 0, "c"), written(7), written(8)},
         {"A@0", "C@7"}, {"b:C", "c:C"}, 2, 0, "C", 8},
        {"the cursor on the wire queued again leaves the waiting one in place",
         {enqueue("A"), turn(), enqueue("B"), enqueue("A"), written(2), written(3)}, {"A@0", "B@2"}, {}, 2, 0, "B", 3},
        {"a waiting cursor queued again keeps its slot and gains the waiter",
         {enqueue("A"), turn(), enqueue("B", 0, "b1"), enqueue("B", 0, "b2"), written(2), written(3)},
         {"A@0", "B@2"}, {"b1:B", "b2:B"}, 2, 0, "B", 3},
        {"a kept server attempt drops the waiting write",
         {enqueue("A", 0, "a"), turn(), enqueue("B", 0, "b"), adopted(9)}, {"A@0"}, {"b:cancel", "a:A"}, 1, 0, "A", 9},
        {"a reset drops the write on the wire and ignores its late outcome",
         {enqueue("A", 0, "a"), turn(), reset(4), enqueue("B", 0, "b"), turn(), written(10), turn(), written(11)},
         {"A@0", "B@4"}, {"a:cancel", "b:B"}, 1, 0, "B", 11},
        {"a reset drops the waiting write before it is sent",
         {enqueue("A", 0, "a"), reset(2), turn()}, {}, {"a:cancel"}, 0, 0, "", 2},
        {"a failed write is reported and the waiting one still goes out with its base",
         {enqueue("A", 0, "a"), turn(), enqueue("B"), fail(), written(1)}, {"A@0", "B@0"}, {"a:error"}, 1, 1, "B", 1},
        {"a cursor whose write failed is written again",
         {enqueue("A"), turn(), fail(), enqueue("A"), turn(), written(1)}, {"A@0", "A@0"}, {}, 1, 1, "A", 1},
        {"a revision learnt elsewhere forgets the last outcome",
         {enqueue("A"), turn(), written(3), note(5), enqueue("A"), turn(), written(6)}, {"A@0", "A@5"}, {}, 2, 0, "A", 6},
        {"the same revision noted again keeps it",
         {enqueue("A"), turn(), written(3), note(3), enqueue("A"), turn()}, {"A@0"}, {}, 1, 0, "A", 3},
        {"a revision of 0 is sent as base 0", {reset(0), enqueue("A"), turn(), written(1)}, {"A@0"}, {}, 1, 0, "A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue and wire for each case, since a remembered outcome or revision would change
        // what the next script sends.
        Queue queue(std::make_shared<SeededRandom>(1));
        Wire wire;
        play(queue, wire, c.steps);
        EXPECT_EQ(wire.sent, c.sent);
        EXPECT_EQ(wire.told, c.told);
        EXPECT_EQ(wire.adoptions, c.adoptions);
        EXPECT_EQ(wire.failures, c.failures);
        EXPECT_EQ(queue.lastOutcome() ? queue.lastOutcome()->signature : QString(), c.lastOutcome);
        EXPECT_EQ(queue.revision(), c.revision);
        // Each script must leave the queue idle, with no write in flight or waiting.
        EXPECT_FALSE(queue.isDraining());
    }
}

TEST_F(QuizAttemptCursorQueue, CommandsCarryFreshIdsAndTheWritersIdentity)
{
    Queue queue(std::make_shared<SeededRandom>(7));
    Wire wire;
    // The prefix, then a lower-case version 4 UUID: the third group starts with 4 and the fourth
    // with 8, 9, a or b.
    const QRegularExpression id(QStringLiteral("^cursor_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    // A blank prefix must fall back to "cursor" and a padded one must be trimmed, so both give ids
    // starting "cursor_".
    for (const QString& prefix : {QStringLiteral("  \n"), QStringLiteral(" cursor ")}) {
        QuizAttemptCursor cursor;
        cursor.value = prefix;
        // The prefix doubles as the signature, which makes the two signatures differ; an equal one
        // in the same epoch would be skipped and no second command sent.
        queue.enqueue(cursor, prefix, prefix, QStringLiteral("ios_s1"), QuizAttemptAuthorityContext(2, 5),
                      wire.operations());
        QCoreApplication::processEvents();
        // Answering with revision 0 keeps the base of the second command at 0, as the loop below
        // expects of both.
        wire.answer(WriteState::written, 0);
    }
    ASSERT_EQ(wire.commands.size(), 2);
    EXPECT_NE(wire.commands[0].commandId, wire.commands[1].commandId);
    for (const auto& command : wire.commands) {
        EXPECT_TRUE(id.match(command.commandId).hasMatch()) << command.commandId.toStdString();
        EXPECT_EQ(command.clientSessionId, QStringLiteral("ios_s1"));
        EXPECT_EQ(command.authority, QuizAttemptAuthorityContext(2, 5));
        EXPECT_EQ(command.baseRevision, 0);
    }
    // The written outcome's cursor carries the new revision as its base; a kept one stays as sent.
    QuizAttemptCursor next;
    next.value = QStringLiteral("N");
    queue.enqueue(next, QStringLiteral("N"), QStringLiteral("cursor"), QStringLiteral("ios_s1"), {}, wire.operations());
    QCoreApplication::processEvents();
    wire.answer(WriteState::written, 12);
    // Stops the test here if there is no outcome, since the next lines dereference it.
    ASSERT_TRUE(queue.lastOutcome());
    EXPECT_EQ(queue.lastOutcome()->cursor.baseRevision, 12);
    next.value = QStringLiteral("M");
    queue.enqueue(next, QStringLiteral("M"), QStringLiteral("cursor"), QStringLiteral("ios_s1"), {}, wire.operations());
    QCoreApplication::processEvents();
    EXPECT_EQ(wire.commands.last().baseRevision, 12);
    wire.answer(WriteState::canonicalAdopted, 14);
    // No base was ever set on the cursor sent, so the kept outcome has none, although the server
    // answered with revision 14.
    EXPECT_EQ(queue.lastOutcome()->cursor.baseRevision, std::nullopt);
    EXPECT_EQ(queue.lastOutcome()->state, WriteState::canonicalAdopted);
}

TEST_F(QuizAttemptCursorQueue, AQueueThatIsGoneIsNotDrained)
{
    // Declared outside the inner scope so that it outlives the queue and can still be read after
    // the event loop has turned.
    Wire wire;
    {
        Queue queue(std::make_shared<SeededRandom>(1));
        QuizAttemptCursor cursor;
        cursor.value = QStringLiteral("A");
        queue.enqueue(cursor, QStringLiteral("A"), QStringLiteral("cursor"), QStringLiteral("ios_s"), {},
                      wire.operations());
    }
    // The enqueue scheduled a drain that had no turn before the queue was destroyed; this turn is
    // where it would run, and it must neither touch the queue nor write.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wire.sent.isEmpty());
}

} // namespace
