/*
 * Runs two threads of read-then-write transactions against the in-memory database while a listener
 * records what it sees. The final count shows whether an increment was lost, and the recorded list
 * shows whether snapshots arrived in commit order. The counter must exist before listening starts,
 * because the callback dereferences its field without a check.
 */
#include "DocumentDatabaseBackends.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

TEST(InMemoryDocumentDatabaseTest, ConcurrentTransactionsLoseNoUpdateAndListenersSeeCommitOrder)
{
    InMemoryDocumentDatabase db(std::make_shared<ManualClock>());
    const DocumentPath counter = CollectionPath(QStringLiteral("counters")).document(QStringLiteral("c"));
    const DocumentPath echo = CollectionPath(QStringLiteral("counters")).document(QStringLiteral("echo"));
    WriteBatch start;
    start.set(counter, {{"n", DocumentValue::integer(0)}});
    db.commit(start);

    QList<qint64> seen;
    std::mutex seenMutex;
    ListenerRegistration listener = db.listen(
        counter,
        [&](const DocumentSnapshot& snapshot) {
            const qint64 n = *snapshot.field(QStringLiteral("n"))->asInteger();
            {
                // Held just for the append, so it is released before the commit below, which may
                // itself lead to further callbacks.
                std::lock_guard lock(seenMutex);
                seen.append(n);
            }
            if (n == 1) { // a callback may write again without deadlocking
                WriteBatch batch;
                batch.set(echo, {{"n", DocumentValue::integer(n)}});
                db.commit(batch);
            }
        },
        {});

    // Two writers race; contention makes the loser's body run again, so no increment is lost.
    constexpr int perThread = 40;
    const auto increment = [&] {
        for (int i = 0; i < perThread; ++i) {
            try {
                db.runTransaction([&](Transaction& transaction) {
                    const qint64 n = *transaction.get(counter).field(QStringLiteral("n"))->asInteger();
                    transaction.update(counter, {{"n", DocumentValue::integer(n + 1)}});
                });
            } catch (const DocumentDatabaseError& error) {
                ASSERT_EQ(error.code(), DocumentDatabaseError::Code::aborted);
                // Steps the loop counter back, so each thread still completes exactly 40
                // increments.
                --i; // gave up after repeated contention: try again
            }
        }
    };
    std::thread first(increment);
    std::thread second(increment);
    first.join();
    second.join();

    // Two threads of 40 give 80; a lost update would leave less.
    EXPECT_EQ(*db.get(counter).field(QStringLiteral("n")), DocumentValue::integer(2 * perThread));
    EXPECT_EQ(*db.get(echo).field(QStringLiteral("n")), DocumentValue::integer(1));
    listener.remove();
    std::lock_guard lock(seenMutex);
    QList<qint64> expected;
    // Starts at 0 because the listener first reports the current document, then runs to 80 without
    // gaps or repeats.
    for (qint64 n = 0; n <= 2 * perThread; ++n)
        expected.append(n);
    EXPECT_EQ(seen, expected);
}

} // namespace
