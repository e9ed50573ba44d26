#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

// The demo session's plan: fixtures stamped with the time, study day and zone, writes that change
// nothing, and the study focuses kept in memory.
using namespace sorvel;

namespace {

using namespace std::chrono_literals;

struct DemoPlan : ::testing::Test {
    // 02:30 in Berlin on 9 April: the study day is still the 8th.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 4, 9), QTime(0, 30), QTimeZone::utc()));
    QStringList arguments;
    DemoStudyFocusStore focuses;
    DemoSkippedTaskStore skips;
    DemoSubjectPlanRepository demo{DemoSubjectPlanRepositoryEnvironment{
        .clock = clock,
        .timeZone = [] { return QTimeZone("Europe/Berlin"); },
        .launchArguments = [this] { return arguments; },
        .focuses = &focuses,
        .skips = &skips,
    }};
};

TEST_F(DemoPlan, AnySetIdReadsTheStampedDemoSubject)
{
    const auto snapshot = demo.fetchPlanSnapshot(QString(), false);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->subjectId, "demo-set");
    EXPECT_EQ(snapshot->date, "2026-04-08") << "before 04:00 the study day is the day before";
    EXPECT_EQ(snapshot->timeZone, "Europe/Berlin");
    EXPECT_EQ(snapshot->asOf, "2026-04-09T00:30:00Z");
    ASSERT_EQ(snapshot->tasks.size(), 3);
    EXPECT_EQ(snapshot->tasks[0].title, "Read Chapter 3: Cell Biology");
    EXPECT_EQ(snapshot->tasks[0].launcher->fileHash, "demo-file-hash");
    EXPECT_EQ(snapshot->tasks[2].effortPoints, 15);
    EXPECT_EQ(snapshot->today.remainingEffortPoints, 30);
    EXPECT_EQ(snapshot->weakTopics[1].title, "Cell Membrane");
    EXPECT_FALSE(snapshot->coverageProjection);
    EXPECT_FALSE(snapshot->reviewWeekday.served);

    clock->advance(std::chrono::hours(72));
    const auto later = demo.fetchPlanSnapshot("s", true);
    EXPECT_EQ(later->tasks[0].planDate, "2026-04-08") << "the tasks' plan date is fixed";
    EXPECT_EQ(later->date, "2026-04-11");

    arguments = {"sorvel", "-ui-testing-review-day"};
    const auto review = demo.fetchPlanSnapshot("s", true);
    ASSERT_TRUE(review->coverageProjection && review->reviewSchedule);
    EXPECT_EQ(review->coverageProjection->reviewDueUnitIds, (QList<QString>{"demo-unit-1", "demo-unit-2"}));
    EXPECT_EQ(review->reviewWeekday.value, 0);
}

TEST_F(DemoPlan, StartsCompletionsAndArtifactsAnswerFromFixturesAndChangeNothing)
{
    const auto started = demo.startTask("s", "task-2", std::nullopt);
    EXPECT_EQ(started->run->id, "run-task-2");
    EXPECT_EQ(started->task->id, "task-2");
    EXPECT_EQ(started->nextTask->id, "task-2");
    EXPECT_EQ(started->launchState->value, PlanTaskLaunchStateCase::started);
    const auto unknown = demo.startTask("s", "nope", std::nullopt);
    EXPECT_FALSE(unknown->task || unknown->run);
    EXPECT_EQ(unknown->launchState->value, PlanTaskLaunchStateCase::none);
    EXPECT_TRUE(unknown->snapshot);
    const auto next = demo.startNextTask("s", std::nullopt);
    EXPECT_EQ(next->task->id, "task-1");
    EXPECT_FALSE(next->run);

    const auto completed = demo.completeTaskWithReceipt("s", "task-3", std::nullopt);
    EXPECT_EQ(completed->completionReceipt->id, "demo-receipt:task-3");
    EXPECT_EQ(completed->completionReceipt->completedTaskId, "task-3");
    EXPECT_EQ(demo.fetchPlan("s")->tasks[2].status.value, PlanTaskStatusCase::todo);
    EXPECT_FALSE(demo.finalizeTaskAttemptWithReceipt("s", "task-2", "a", {})->completionReceipt);

    // Nothing was finished today: the plan home's "Done today" stays away instead of failing.
    EXPECT_EQ(demo.fetchDoneToday("s"), QList<DoneTodayItem>{});

    EXPECT_EQ(demo.fetchQuizArtifact("s", "x").artifactId, "x:quiz:demo");
    EXPECT_EQ(demo.prepareQuizArtifact("s", "x", "launch", true).requestedTaskId, "x");
    const PlanTaskArtifactResponse narration = demo.fetchNarrationArtifact("s", "");
    EXPECT_EQ(narration.artifactId, ":narration:demo");
    EXPECT_EQ(narration.status.value, PlanTaskArtifactStatusCase::missing);
    try {
        demo.prepareNarrationArtifact("s", "x", "launch", false);
        ADD_FAILURE() << "the demo makes no narration";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
    }

    EXPECT_THROW(demo.admitAssessmentActivity("s", "a", {}), SorvelError);
    try {
        demo.updateTargetNewCardsPerDay("s", 1, 10);
        ADD_FAILURE();
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.text(), "learning-plan-config");
    }
}

TEST_F(DemoPlan, ASkipStaysForItsSubjectUntilAProgressReset)
{
    const auto status = [&](const QString& setId, int index) { return demo.fetchPlan(setId)->tasks[index].status.value; };
    CompletePlanTaskInput skip;
    skip.status = QStringLiteral("skipped");
    const auto answered = demo.completeTaskWithReceipt("s", "task-2", skip);
    ASSERT_TRUE(answered && answered->snapshot);
    EXPECT_EQ(answered->snapshot->tasks[1].status.value, PlanTaskStatusCase::skipped) << "the answer already shows it";
    EXPECT_EQ(status("s", 1), PlanTaskStatusCase::skipped);
    EXPECT_EQ(status("other", 1), PlanTaskStatusCase::todo) << "per subject";

    demo.skipTask("s", "task-1");
    EXPECT_EQ(status("s", 0), PlanTaskStatusCase::skipped);
    EXPECT_EQ(demo.startNextTask("s", std::nullopt)->task->id, "task-3") << "the next open task";

    demo.resetProgress("s");
    EXPECT_EQ(status("s", 0), PlanTaskStatusCase::todo);
    EXPECT_EQ(status("s", 1), PlanTaskStatusCase::todo);
}

TEST_F(DemoPlan, SectionSchedulesAreCheckedAndAnsweredButNotKept)
{
    const auto patches = [](int count) {
        QList<SectionSchedulePatch> list;
        for (int i = 0; i < count; ++i)
        {
            SectionSchedulePatch patch;
            patch.sourceId = "demo-source";
            patch.start = i;
            patch.end = i + 1;
            list.append(patch);
        }
        return list;
    };
    for (const auto& [count, expected] : {std::pair{0, SectionScheduleBatchError::Case::empty},
                                          std::pair{201, SectionScheduleBatchError::Case::tooMany}}) {
        try {
            demo.saveSectionSchedule("s", patches(count));
            ADD_FAILURE() << count;
        } catch (const SectionScheduleBatchError& error) {
            EXPECT_EQ(error.errorCase(), expected);
        }
    }
    EXPECT_EQ(demo.saveSectionSchedule("s", patches(200))[0].sectionSchedule.value->size(), 200);
    EXPECT_TRUE(demo.fetchSectionSchedules("s")[0].sectionSchedule.value->isEmpty());

    PlanSectionRead read;
    read.unitId = "demo-unit-3";
    EXPECT_EQ(demo.recordPlanActivity("s", PlanActivityRequest{read}).updatedUnitIds, QList<QString>{"demo-unit-3"});
    EXPECT_TRUE(demo.recordPlanActivity("s", PlanActivityRequest{PlanQuizComplete{}}).updatedUnitIds.isEmpty());
    const CoverageUnitsResponse units = demo.fetchCoverageUnits("s");
    ASSERT_EQ(units.files.size(), 1);
    ASSERT_EQ(units.files[0].units.size(), 6);
    EXPECT_EQ(units.files[0].units[3].held->kind, CoverageUnitHoldKind::suspended);
}

TEST_F(DemoPlan, StudyFocusesAreKeptAcrossSetIdsAndNeverConflict)
{
    StudyFocuses fresh = demo.fetchStudyFocuses("a");
    EXPECT_TRUE(fresh.focuses.isEmpty());
    EXPECT_EQ(fresh.digest, "demo-0");
    ASSERT_EQ(fresh.sources.size(), 1);
    EXPECT_EQ(fresh.sources[0].id, "demo-source");

    const StudyFocuses saved = demo.saveStudyFocuses(
        "a", StudyFocusesWrite{.focuses = {StudyFocusInput{.title = "One"}, StudyFocusInput{.title = "Two"}}, .expectedFocusesDigest = "stale"});
    ASSERT_EQ(saved.focuses.size(), 2);
    EXPECT_EQ(saved.focuses[0].id, "demo-focus-1-0");
    EXPECT_EQ(saved.focuses[1].id, "demo-focus-1-1");
    EXPECT_EQ(saved.digest, "demo-1");
    EXPECT_EQ(demo.fetchStudyFocuses("b"), saved);
    EXPECT_EQ(demo.saveStudyFocuses("b", {}).digest, "demo-2");
}

TEST_F(DemoPlan, PlannerHomeAndTodayTakeTheAskedDateAndZone)
{
    const PlannerHomeResponse home = demo.fetchPlannerHome("2026-05-01", QString());
    EXPECT_EQ(home.date, "2026-05-01");
    EXPECT_EQ(home.subjects[0].planDate, "2026-05-01");
    EXPECT_EQ(home.timeZone, "Europe/Berlin");
    EXPECT_EQ(home.subjects[0].pendingTasks->size(), 2);
    EXPECT_FALSE(home.subjects[0].nextTask->launcher->fileHash);

    const auto today = demo.fetchPlannerToday(QStringLiteral("America/New_York"));
    EXPECT_EQ(today->timeZone, "America/New_York");
    EXPECT_EQ(today->date, "2026-04-08") << "the device's study day";
    ASSERT_EQ(today->items.size(), 4);
    EXPECT_EQ(today->items[3].taskId, "task-weak");
}

TEST_F(DemoPlan, StreamsYieldOnceOrNotAtAll)
{
    const Channel<SubjectPlanSnapshot> plan = demo.watchPlan("s");
    EXPECT_TRUE(plan.next(5s));
    EXPECT_FALSE(plan.next(5s));
    const Channel<PlannerHomeResponse> home = demo.watchPlannerHome({}, {});
    EXPECT_TRUE(home.next(5s));
    EXPECT_FALSE(home.next(5s));
    const Channel<PlannerHomeResponse> withInitial = demo.watchPlannerHome({}, {}, PlannerHomeResponse{});
    EXPECT_FALSE(withInitial.next(5s));
    EXPECT_TRUE(demo.planBeacons("s").isClosed());
}

} // namespace
