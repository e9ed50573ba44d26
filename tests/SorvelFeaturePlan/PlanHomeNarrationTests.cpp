/*
 * Checks how narration of a reading task is requested, polled and reported. Each test scripts the
 * repository's prepare and fetch replies, then compares the status map, the toast and the recorded
 * calls. A channel holds a reply in flight and the manual clock drives the polling, so the
 * two-second pauses take no real time. The last test covers the quick quiz credit text, which
 * needs no fixture.
 */
#include "PlanHomeFixture.h"
#include "SorvelFeaturePlan/PlanHomeNarration.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

PlanTaskArtifactResponse artifactIn(PlanTaskArtifactStatusCase status)
{
    PlanTaskArtifactResponse response;
    response.status = PlanTaskArtifactStatus::of(status);
    return response;
}

// The file hash is what sets this task apart from the ones the first test expects to be ignored.
SubjectPlanTask readingTask(const QString& id)
{
    SubjectPlanTask task = planTask(id);
    PlanTaskSourceRef source;
    source.fileHash = QStringLiteral("f1");
    task.sourceRefs = {source};
    return task;
}

TEST(PlanHomeNarration, PreparesOnlyReadingTasksOnceAtATime)
{
    PlanHomeFixture fixture;
    Channel<int> gate;
    fixture.repository->prepareNarration = [gate](const QString&, std::optional<bool>) {
        // Blocks until the test sends a ticket, which keeps the status at preparing for as long as
        // the test needs.
        gate.next();
        return artifactIn(PlanTaskArtifactStatusCase::ready);
    };
    PlanHomeViewModel& model = fixture.make();
    model.narration().prepareNarration(planTask(QStringLiteral("no-file")));
    model.narration().prepareNarration(planTask(QStringLiteral("quiz"), PlanTaskKindCase::quiz));
    EXPECT_TRUE(model.narration().narrationStatusByTaskId().isEmpty());

    const SubjectPlanTask task = readingTask(QStringLiteral("r1"));
    model.narration().prepareNarration(task);
    // Asked again while the first request is still held at the gate; the request count of 1 below
    // shows that this call is dropped.
    model.narration().prepareNarration(task);
    EXPECT_EQ(model.narration().narrationStatusByTaskId().value(task.id), PlanRowNarrationStatus::preparing);
    gate.send(1);
    ASSERT_TRUE(fixture.until([&] { return model.narration().narrationStatusByTaskId().value(task.id) == PlanRowNarrationStatus::ready; }));
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Narration ready."));
    EXPECT_EQ(fixture.repository->narrationRequests().size(), 1);
    EXPECT_EQ(fixture.repository->narrationFetches(), 0) << "a ready reply needs no read";

    // A ready narration can be asked for again, as a launch.
    model.narration().prepareNarration(task);
    gate.send(1);
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->narrationRequests().size() == 2; }));
    EXPECT_EQ(fixture.repository->narrationRequests()[1], std::make_pair(QStringLiteral("launch"), std::optional<bool>(false)));
}

TEST(PlanHomeNarration, PollsEveryTwoSecondsSixtyTimesAtMostThenRegeneratesOnTheNextRequest)
{
    PlanHomeFixture fixture;
    fixture.repository->prepareNarration = [](const QString&, std::optional<bool>) {
        return artifactIn(PlanTaskArtifactStatusCase::generating);
    };
    fixture.repository->fetchNarration = [] { return artifactIn(PlanTaskArtifactStatusCase::generating); };
    PlanHomeViewModel& model = fixture.make();
    const SubjectPlanTask task = readingTask(QStringLiteral("r1"));
    model.narration().prepareNarration(task);
    for (int fetch = 1; fetch <= 60; ++fetch) {
        // The flow must already be asleep when the clock moves, because time that passes before it
        // sleeps would not count toward its pause. Waiting for the read afterwards keeps the
        // rounds in step: sixty rounds of 2 s make 120 s on the manual clock.
        ASSERT_TRUE(fixture.advanceWhenSleeping(2s));
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->narrationFetches() == fetch; }));
    }
    // The clock does not move after the sixtieth reply, so the failure follows from that reply
    // itself and not from one more pause.
    ASSERT_TRUE(fixture.until([&] { return model.narration().narrationStatusByTaskId().value(task.id) == PlanRowNarrationStatus::failed; }));
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Couldn't generate narration."));
    // Longer than one polling pause, so a flow that was still polling would wake and read again.
    fixture.clock->advance(10s);
    fixture.settle();
    EXPECT_EQ(fixture.repository->narrationFetches(), 60) << "no sixty-first read";

    fixture.repository->prepareNarration = [](const QString&, std::optional<bool>) {
        return artifactIn(PlanTaskArtifactStatusCase::stale);
    };
    // The request after a failure goes out as a forced "regenerate", unlike the unforced "launch"
    // that follows a ready narration in the test above.
    model.narration().prepareNarration(task);
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->narrationRequests().size() == 2; }));
    EXPECT_EQ(fixture.repository->narrationRequests()[1], std::make_pair(QStringLiteral("regenerate"), std::optional<bool>(true)));
    ASSERT_TRUE(fixture.until([&] { return model.narration().narrationStatusByTaskId().value(task.id) == PlanRowNarrationStatus::failed; }));
    fixture.settle();
    EXPECT_EQ(fixture.repository->narrationFetches(), 60) << "a stale reply fails at once";
}

TEST(PlanHomeNarration, ClosingTheScreenStopsAPreparationThatHasBegun)
{
    PlanHomeFixture fixture;
    fixture.repository->prepareNarration = [](const QString&, std::optional<bool>) {
        return artifactIn(PlanTaskArtifactStatusCase::generating);
    };
    fixture.repository->fetchNarration = [] { return artifactIn(PlanTaskArtifactStatusCase::ready); };
    PlanHomeViewModel& model = fixture.make();
    model.narration().prepareNarration(readingTask(QStringLiteral("r1")));
    // One sleeper means the prepare reply has come back and the flow is in the pause before its
    // first fetch.
    ASSERT_TRUE(fixture.until([&] { return fixture.clock->sleeperCount() == 1; }));
    fixture.destroyModel();
    // The sleeping flow has to end through the model's destruction alone, since the clock has not
    // moved yet. The advance below then shows that no fetch was left behind.
    ASSERT_TRUE(fixture.until([&] { return fixture.clock->sleeperCount() == 0; }));
    fixture.clock->advance(10s);
    fixture.settle();
    EXPECT_EQ(fixture.repository->narrationFetches(), 0);
}

TEST(PlanHomeNarration, QuickQuizCreditText)
{
    EXPECT_EQ(PlanHomeObjectives::warmupCreditMessage(0), QStringLiteral("Quick quiz done. Your answers are saved."));
    // A count below zero gives the same text as zero, so no negative number is shown.
    EXPECT_EQ(PlanHomeObjectives::warmupCreditMessage(-2), QStringLiteral("Quick quiz done. Your answers are saved."));
    EXPECT_EQ(PlanHomeObjectives::warmupCreditMessage(3), QStringLiteral("Quick quiz counted: progress on 3 objectives."));
    EXPECT_EQ(PlanHomeObjectives::warmupCreditMessage(1), QStringLiteral("Quick quiz counted: progress on 1 objectives."));
}

} // namespace
