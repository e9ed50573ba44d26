/*
 * Pins down the value semantics of a peek and of its follow-up. A task peek takes its id from the
 * task's id alone, while equality and hashing take in the whole task; a follow-up compares by its
 * case and by what it carries. The checks work on plain values, with no window or model.
 */
#include "PlanTestRecords.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeek.h"

#include <QSet>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using testing::planTask;

TEST(PlanHomePeek, IdentitiesAreFixedForTilesAndFollowTheTaskId)
{
    const auto read = planTask(QStringLiteral("t-1"));
    // The last row has a space and a percent sequence to show that the task id goes in raw: "a
    // b%2F" becomes "task.a b%2F", neither encoded nor decoded.
    const struct {
        PlanHomePeek peek;
        const char* id;
    } cases[] = {
        {PlanHomePeek::today(), "today"},
        {PlanHomePeek::exam(), "exam"},
        {PlanHomePeek::mastery(), "mastery"},
        {PlanHomePeek::focus(), "focus"},
        {PlanHomePeek::task(read), "task.t-1"},
        {PlanHomePeek::task(planTask(QStringLiteral("a b%2F"))), "task.a b%2F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.peek.id(), QString::fromUtf8(c.id));
}

TEST(PlanHomePeek, TaskPeeksAreEqualOnlyForTheWholeTask)
{
    const auto task = planTask(QStringLiteral("t-1"));
    auto changed = task;
    changed.title = QStringLiteral("Another title");

    EXPECT_EQ(PlanHomePeek::task(task), PlanHomePeek::task(task));
    // Same id, so the same sheet identity, yet a different value.
    EXPECT_EQ(PlanHomePeek::task(changed).id(), PlanHomePeek::task(task).id());
    EXPECT_NE(PlanHomePeek::task(changed), PlanHomePeek::task(task));
    EXPECT_NE(PlanHomePeek::task(planTask(QStringLiteral("t-2"))), PlanHomePeek::task(task));
    EXPECT_NE(PlanHomePeek::today(), PlanHomePeek::exam());

    // Five entries come down to three: the repeated today and the repeated task each merge, while
    // the retitled task stays on its own although its id is the same.
    const QSet<PlanHomePeek> peeks{PlanHomePeek::today(), PlanHomePeek::today(), PlanHomePeek::task(task),
                                   PlanHomePeek::task(task), PlanHomePeek::task(changed)};
    EXPECT_EQ(peeks.size(), 3);
}

TEST(PlanHomePeekFollowUp, CarriesItsPayloadAndComparesByCaseAndPayload)
{
    const auto task = planTask(QStringLiteral("t-1"));
    const QuizCompletionReference reference{QStringLiteral("set-1"), QStringLiteral("event-1")};

    EXPECT_EQ(PlanHomePeekFollowUp::start(task).planTask(), task);
    EXPECT_EQ(PlanHomePeekFollowUp::receipt(reference).completion(), reference);
    EXPECT_FALSE(PlanHomePeekFollowUp::chooseExamDate().planTask());
    // Same task, different case: equal payloads are not enough.
    EXPECT_NE(PlanHomePeekFollowUp::start(task), PlanHomePeekFollowUp::complete(task));
    EXPECT_NE(PlanHomePeekFollowUp::complete(task), PlanHomePeekFollowUp::skip(task));
    EXPECT_EQ(PlanHomePeekFollowUp::skip(task), PlanHomePeekFollowUp::skip(task));
    EXPECT_NE(PlanHomePeekFollowUp::receipt(reference),
              PlanHomePeekFollowUp::receipt({QStringLiteral("set-1"), QStringLiteral("event-2")}));
}

} // namespace
} // namespace sorvel
