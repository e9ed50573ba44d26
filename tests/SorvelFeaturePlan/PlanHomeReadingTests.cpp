/*
 * Checks how a reading started from the plan home reports back to the plan model, and how the
 * plan's live updates react to it. The tests drive the model through its tasks and reads, then
 * call the callbacks that the sessions hand out in an opener, with no sheet on screen. A launched
 * reading stays set in the model until a dismissal or an excerpt handoff clears it, so the tests
 * set it first and then look for its end.
 */
#include "PlanHomeUnitFixtures.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReadingSessions.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using testing::planOf;
using testing::planTask;
using testing::readOf;

TEST(PlanHomeReadingSessions, TodaysPlannedMinutesPreferThePlainLanguageEstimate)
{
    // No plan gives no value rather than 0, which keeps unknown apart from zero minutes.
    EXPECT_EQ(PlanHomeReadingSessions::todayPlannedMinutes(std::nullopt), std::nullopt);
    SubjectPlanSnapshot plan = planOf({});
    plan.today.recommendedMinutes = 40;
    EXPECT_EQ(PlanHomeReadingSessions::todayPlannedMinutes(plan), 40);
    plan.todayInPlainLanguage = SubjectPlanSnapshot::TodayPlainLanguage{};
    plan.todayInPlainLanguage->estimatedMinutes = 25;
    EXPECT_EQ(PlanHomeReadingSessions::todayPlannedMinutes(plan), 25);
}

TEST(PlanHomeReadingSessions, ASectionSaveReloadsTheMapAndReadsThePlanAgainOnlyWhenItHasNoSettledPlan)
{
    const struct {
        const char* name;
        bool withPlan;
        bool pending;
        // Plan reads expected after the save, beside the single coverage read each case makes.
        int reads;
    } cases[] = {{"settled plan", true, false, 0}, {"pending projection", true, true, 1}, {"no plan", false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PlanHomeFixture f;
        auto plans = std::make_shared<testing::CountingPlanRepository>();
        plans->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t-2"))})); };
        // Set before make(), so that the model and the map below count their reads on one object.
        f.repository = plans;
        f.make();
        SectionMapViewModel map(f.setId, plans, nullptr, std::nullopt, nullptr, f.clock);
        PlanHomeReadingSessions sessions({&f.model(), &map}, std::nullopt, {.clock = f.clock}, nullptr);
        PlanActivityResult result;
        if (c.withPlan)
            result.snapshot = planOf({planTask(QStringLiteral("t-1"))});
        result.projectionPending = c.pending;

        sessions.sectionReadSaved(result);
        // Checked before any waiting: the saved result's plan enters the model during the call
        // itself.
        EXPECT_EQ(f.model().snapshot().has_value(), c.withPlan);
        ASSERT_TRUE(f.until([&] { return plans->coverageReads == 1 && plans->readCount() == c.reads; }));
        // The wait above ends as soon as the counts fit. Settling gives a surplus read time to
        // arrive before they are checked again.
        f.settle();
        EXPECT_EQ(plans->coverageReads, 1);
        EXPECT_EQ(plans->readCount(), c.reads);
    }
}

TEST(PlanHomeReadingSessions, TheTaskReadingReportsToThePlan)
{
    testing::PlanHomeFixture f;
    const auto first = testing::readingTaskWithFile(QStringLiteral("r1"));
    const auto second = planTask(QStringLiteral("t-2"), PlanTaskKindCase::quiz);
    f.repository->read = [&](bool) { return readOf(planOf({first, second})); };
    f.make();
    f.model().reads().loadPlan();
    ASSERT_TRUE(f.until([&] { return f.model().snapshot().has_value(); }));
    PlanHomeReadingSessions sessions({&f.model()}, std::nullopt, {.clock = f.clock}, nullptr);

    f.model().tasks().handleTaskLaunchOutcome(first, std::nullopt);
    ASSERT_TRUE(f.model().tasks().readingTask());
    // Without the documents bundle no sheet shows and the reading stays set.
    EXPECT_FALSE(sessions.taskSheet());

    const PdfStudySessionView::Opener opener = sessions.taskOpener(first);
    EXPECT_EQ(opener.nextTask, second);
    EXPECT_EQ(opener.currentSnapshot, f.model().snapshot());
    EXPECT_EQ(opener.todayPlannedMinutes, PlanHomeReadingSessions::todayPlannedMinutes(f.model().snapshot()));
    opener.onDismiss();
    EXPECT_FALSE(f.model().tasks().readingTask());
    // The start reaches the repository later than the call, hence the wait for its one input.
    opener.onOpenNextTask(first);
    ASSERT_TRUE(f.until([&] { return f.repository->startNextInputs().size() == 1; }));
}

TEST(PlanHomeReadingSessions, AnExcerptFromEitherReadingReachesThePlan)
{
    testing::PlanHomeFixture f;
    const auto reading = testing::readingTaskWithFile(QStringLiteral("r1"));
    f.repository->read = [&](bool) { return readOf(planOf({reading})); };
    f.make();
    f.model().reads().loadPlan();
    ASSERT_TRUE(f.until([&] { return f.model().snapshot().has_value(); }));
    PlanHomeReadingSessions sessions({&f.model()}, std::nullopt, {.clock = f.clock}, nullptr);
    PdfExcerptHandoff handoff;
    handoff.seedText = QStringLiteral("Excerpt");

    f.model().tasks().handleTaskLaunchOutcome(reading, std::nullopt);
    ASSERT_TRUE(f.model().tasks().readingTask());
    const PdfStudySessionView::Opener task = sessions.taskOpener(reading);
    ASSERT_TRUE(task.onExcerptHandoff);
    task.onExcerptHandoff(handoff);
    EXPECT_FALSE(f.model().tasks().readingTask()) << "the reading ends for the chat";
    EXPECT_TRUE(f.model().excerptToast());

    // The first handoff ended the reading, so it is launched again. Otherwise the last check would
    // hold even if the section's handoff did nothing.
    f.model().tasks().handleTaskLaunchOutcome(reading, std::nullopt);
    ASSERT_TRUE(f.model().tasks().readingTask());
    const PdfStudySessionView::Opener section = sessions.sectionOpener();
    ASSERT_TRUE(section.onExcerptHandoff);
    section.onExcerptHandoff(handoff);
    EXPECT_FALSE(f.model().tasks().readingTask());
}

TEST(PlanHomeReactions, AReadingPausesTheLivePlanAndClosingItResumesOnce)
{
    for (const bool hasDocuments : {true, false}) {
        SCOPED_TRACE(hasDocuments);
        testing::PlanHomeFixture f;
        f.repository->read = [](bool) { return readOf(planOf({testing::readingTaskWithFile(QStringLiteral("r1"))})); };
        f.make();
        f.model().reads().loadPlan();
        // The live updates have to run first, or the checks below could not tell a pause from a
        // plan that was not live yet.
        ASSERT_TRUE(f.until([&] { return f.model().reads().liveProjectionRunning(); }));
        PlanHomeReactions reactions({&f.model()}, f.clock, hasDocuments);

        f.model().tasks().handleTaskLaunchOutcome(testing::readingTaskWithFile(QStringLiteral("r1")), std::nullopt);
        // With documents the reading pauses the live plan during the launch call. Without them no
        // sheet shows, so the plan keeps running although a reading is set.
        EXPECT_EQ(f.model().reads().liveProjectionPaused(), hasDocuments);
        EXPECT_EQ(f.model().reads().liveProjectionRunning(), !hasDocuments);
        f.model().tasks().clearReadingTask();
        // Resuming may take a moment, so both flags are awaited. Without documents nothing was
        // paused and the waits pass at once.
        ASSERT_TRUE(f.until([&] { return !f.model().reads().liveProjectionPaused(); }));
        ASSERT_TRUE(f.until([&] { return f.model().reads().liveProjectionRunning(); }));
    }
}

} // namespace
} // namespace sorvel
