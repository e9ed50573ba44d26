/*
 * Checks the figures and sentences of the plan's glance and the tiles that show them. Most tests
 * build a PlanGlance from a fixed snapshot through the two helpers and compare its derived
 * minutes, task run and text lines, or the static text functions of PlanGlanceTiles. The last two
 * create the tile widget itself and feed it resize events and a click. The snapshot carries its
 * own date and time zone, so what counts as today does not depend on the machine's clock.
 */
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlanceTiles.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"

#include "SorvelDesignSystem/States/SorvelGlance.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include <gtest/gtest.h>

namespace sorvel {
namespace {

// The completion time is kept as raw text, so a test can also pass one that does not parse, such
// as "yesterday".
SubjectPlanTask task(const char* id, PlanTaskStatusCase status, qint64 minutes, qint64 effort,
                     std::optional<QString> completedAt = std::nullopt)
{
    SubjectPlanTask t;
    t.id = QString::fromUtf8(id);
    t.status = PlanTaskStatus::of(status);
    t.recommendedMinutes = minutes;
    t.effortPoints = effort;
    t.completedAt = std::move(completedAt);
    return t;
}

// By default 6 of 10 effort points are still open, so the target is neither reached nor missing
// unless a test says so.
PlanGlance glance(QList<SubjectPlanTask> tasks, qint64 target = 10, qint64 remaining = 6)
{
    PlanGlance g;
    g.snapshot.date = QStringLiteral("2026-03-10");
    g.snapshot.timeZone = QStringLiteral("Europe/Berlin");
    g.snapshot.today.targetEffortPoints = target;
    g.snapshot.today.remainingEffortPoints = remaining;
    g.snapshot.tasks = std::move(tasks);
    return g;
}

TEST(PlanGlance, ServerMinutesWinOverTheTasks)
{
    // The task alone would give 90 minutes for today. The server's 25 must replace that figure and
    // not be added to it.
    PlanGlance g = glance({task("a", PlanTaskStatusCase::done, 90, 1, "2026-03-10T10:00:00Z")});
    g.snapshot.today.doneMinutes = 25;
    g.snapshot.today.targetMinutes = 60;
    EXPECT_EQ(g.todayMinutesText(), QStringLiteral("25 / 60 min"));
}

TEST(PlanGlance, MinutesDoneTodayCountTheStudyDayFromFourInThePlansZone)
{
    // Berlin is UTC+1 in March before the change: 02:59Z is 03:59 local (the day before), 03:00Z is
    // 04:00 local (today).
    const PlanGlance g = glance({
        task("yesterday evening", PlanTaskStatusCase::done, 20, 1, "2026-03-09T20:00:00Z"),
        task("03:59 local", PlanTaskStatusCase::done, 15, 1, "2026-03-10T02:59:00Z"),
        task("04:00 local", PlanTaskStatusCase::done, 7, 1, "2026-03-10T03:00:00.000Z"),
        task("negative minutes", PlanTaskStatusCase::done, -30, 1, "2026-03-10T09:00:00Z"),
        task("no time", PlanTaskStatusCase::done, 50, 1),
        task("bad time", PlanTaskStatusCase::done, 50, 1, "yesterday"),
        task("skipped", PlanTaskStatusCase::skipped, 50, 1, "2026-03-10T09:00:00Z"),
    });
    // Only the task finished at 04:00 counts. The two before it belong to the previous study day,
    // those without a readable time and the skipped one are left out, and the -30 adds nothing, or
    // the sum would not be 7.
    EXPECT_EQ(g.minutesDoneToday(), 7);

    PlanGlance unknownZone = g;
    // No such zone exists, so the day is worked out in the zone passed to minutesDoneToday().
    unknownZone.snapshot.timeZone = QStringLiteral("Mars/Olympus");
    // In Tokyo (the device's zone) the evening before is 05:00 and 02:59Z is 11:59, both today.
    EXPECT_EQ(unknownZone.minutesDoneToday(QTimeZone("Asia/Tokyo")), 20 + 15 + 7);
}

TEST(PlanGlance, TasksToReachTheTargetAreTheShortestLeadingRunOfOpenTasks)
{
    const PlanGlance g = glance({task("a", PlanTaskStatusCase::todo, 10, 3), task("done", PlanTaskStatusCase::done, 99, 99),
                                 task("b", PlanTaskStatusCase::todo, 5, 0), task("c", PlanTaskStatusCase::todo, 8, 4),
                                 task("d", PlanTaskStatusCase::todo, 9, 5)},
                                10, 6);
    // Six points are needed: "a" brings 3, the finished task is passed over, "b" brings 0 and "c"
    // brings the sum to 7, so "d" is not needed. "b" stays in although it adds no effort, because
    // the run follows the plan's order and does not pick the best tasks.
    const QList<SubjectPlanTask> run = g.tasksToReachTarget();
    ASSERT_EQ(run.size(), 3);
    EXPECT_EQ(run.last().id, QStringLiteral("c"));
    EXPECT_EQ(g.minutesPlannedToday(), 10 + 5 + 8); // nothing done today by the tasks' times
    EXPECT_EQ(g.todayTileLine(), QStringLiteral("About 23 min to target"));
    EXPECT_EQ(g.todayProgressLine(), QStringLiteral("3 tasks to reach today's target · about 23 min"));

    // The sum stays below 3 whether -5 is subtracted or counted as 0. An effort of 0 is reached
    // before the first task, so that run is empty.
    const QList<SubjectPlanTask> negatives{task("x", PlanTaskStatusCase::todo, 1, -5), task("y", PlanTaskStatusCase::todo, 1, 2)};
    EXPECT_EQ(tasksToReachEffort(negatives, 3).size(), 2); // never reached: all of them
    EXPECT_TRUE(tasksToReachEffort(negatives, 0).isEmpty());
}

TEST(PlanGlance, TodayLinesFollowTheirRulesInOrder)
{
    struct Case {
        const char* name;
        PlanGlance glance;
        QString tile;
        QString card;
    };
    // There is still an open task here, but with 0 points remaining the target counts as reached.
    PlanGlance reached = glance({task("a", PlanTaskStatusCase::todo, 10, 3)}, 10, 0);
    PlanGlance paused = reached;
    // An empty BudgetPaused is enough: its presence marks the pause, and it wins even though the
    // target is reached. The subject's name comes from pausedFor, and without it the sentence
    // speaks of other subjects.
    paused.snapshot.today.budgetPaused = SubjectPlanSnapshot::Today::BudgetPaused{};
    PlanGlance pausedFor = paused;
    pausedFor.pausedFor = QStringLiteral("Biology");
    // There are no tasks here, just as in the last row. The count of files outside the plan is
    // what replaces the plain "No tasks left today" on the card, with its own wording for a single
    // file.
    PlanGlance outOfPlan = glance({}, 10, 6);
    outOfPlan.filesOutOfPlan = 3;
    PlanGlance oneOutOfPlan = outOfPlan;
    oneOutOfPlan.filesOutOfPlan = 1;
    const Case cases[] = {
        {"target reached", reached, "Target reached", "Today's target reached"},
        {"paused wins over the figures", paused, "Today your study time goes to your other subjects.",
         "Today your study time goes to your other subjects."},
        {"paused for a subject", pausedFor, "Today your study time goes to Biology.",
         "Today your study time goes to Biology."},
        {"every file out of the plan", outOfPlan, "No tasks left",
         "None of your 3 documents are in your plan, so there's nothing to schedule."},
        {"the only file out of the plan", oneOutOfPlan, "No tasks left",
         "Your only document is not in your plan, so there's nothing to schedule."},
        {"no open tasks", glance({task("d", PlanTaskStatusCase::done, 10, 3)}, 10, 6), "No tasks left",
         "No tasks left today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.glance.todayTileLine(), c.tile);
        EXPECT_EQ(c.glance.todayProgressLine(), c.card);
    }
    // The focus line is empty for a reached target and carries the sentence when the budget is
    // paused.
    EXPECT_FALSE(reached.todayFocusLine());
    EXPECT_EQ(pausedFor.todayFocusLine(), QStringLiteral("Today your study time goes to Biology."));
    EXPECT_EQ(PlanGlance::filesOutOfPlanHint(1), QStringLiteral("Its quizzes and chat still work."));
    EXPECT_EQ(PlanGlance::filesOutOfPlanHint(4), QStringLiteral("Their quizzes and chat still work."));
}

TEST(PlanGlance, WeakestTopicKeepsTheEarlierOnTiesAndCountsUnmeasuredAsFull)
{
    PlanGlance g = glance({});
    EXPECT_FALSE(g.weakestTopic());
    // A topic without a mastery value ranks as 1.0, so the unmeasured one does not win by coming
    // first. "a" and "b" tie at 0.4 and the earlier one is kept.
    g.snapshot.weakTopics = {{.title = "unmeasured"}, {.title = "a", .mastery = 0.4}, {.title = "b", .mastery = 0.4},
                             {.title = "full", .mastery = 1.0}};
    EXPECT_EQ(g.weakestTopic()->title, QStringLiteral("a"));
    EXPECT_EQ(PlanGlanceTiles::focusValue(g), (std::pair<QString, std::optional<QString>>{"40%", "a"}));

    // With nothing measured all topics tie, so the first is still named, but the value reads "None
    // yet" and not a percentage. With no topics the name is missing too.
    g.snapshot.weakTopics = {{.title = "first"}, {.title = "second"}};
    EXPECT_EQ(PlanGlanceTiles::focusValue(g), (std::pair<QString, std::optional<QString>>{"None yet", "first"}));
    g.snapshot.weakTopics.clear();
    EXPECT_EQ(PlanGlanceTiles::focusValue(g), (std::pair<QString, std::optional<QString>>{"None yet", std::nullopt}));
}

TEST(PlanGlance, TileTexts)
{
    // Noon on the first of July is far from any change of year, so the result does not hinge on
    // the machine's time zone.
    const auto midYear = [](int year) { return QDateTime(QDate(year, 7, 1), QTime(12, 0)); };
    PlanGlance g = glance({});
    EXPECT_EQ(PlanGlanceTiles::examTileValue(g, midYear(2026)), QStringLiteral("No date"));
    EXPECT_FALSE(PlanGlanceTiles::phaseLabel(g));
    g.snapshot.milestones = SubjectPlanSnapshot::Milestones{};
    g.snapshot.milestones->examDate = QStringLiteral("2026-06-03");
    g.snapshot.milestones->activePhase = SubjectPlanPhase::of(SubjectPlanPhaseCase::review);
    // The year is shown only when it differs from the current one. The exam is already past on 1
    // July 2026, and its date is still shown.
    EXPECT_EQ(PlanGlanceTiles::examTileValue(g, midYear(2026)), QStringLiteral("Jun 3"));
    EXPECT_EQ(PlanGlanceTiles::examTileValue(g, midYear(2025)), QStringLiteral("Jun 3, 2026"));
    EXPECT_EQ(PlanGlanceTiles::phaseLabel(g), QStringLiteral("Review phase"));
    // A date that cannot be parsed is shown as it was received.
    g.snapshot.milestones->examDate = QStringLiteral("June-ish");
    EXPECT_EQ(PlanGlanceTiles::examTileValue(g, midYear(2026)), QStringLiteral("June-ish"));

    EXPECT_FALSE(PlanGlanceTiles::unitsCoveredText(g));
    g.snapshot.coverage.totalUnits = 9;
    g.snapshot.coverage.coveredUnits = 4;
    EXPECT_EQ(PlanGlanceTiles::unitsCoveredText(g), QStringLiteral("4 of 9 units covered"));

    // Rounds to the nearest whole percent with halves going up: 0.5 gives 1, 0.4 gives 0 and 73.4
    // gives 73. NaN becomes a dash.
    EXPECT_EQ(formatPercent(0.005), QStringLiteral("1%"));
    EXPECT_EQ(formatPercent(0.004), QStringLiteral("0%"));
    EXPECT_EQ(formatPercent(0.734), QStringLiteral("73%"));
    EXPECT_EQ(formatPercent(std::nan("")), QStringLiteral("–"));
}

TEST(PlanGlance, GridColumnsFollowWidthAndTextSize)
{
    EXPECT_EQ(PlanGlanceTiles::columnCount(639, false), 2);
    EXPECT_EQ(PlanGlanceTiles::columnCount(640, false), 4);
    // The flag outranks the width: even at 2000 the tiles stay in one column.
    EXPECT_EQ(PlanGlanceTiles::columnCount(2000, true), 1);
    using Tile = PlanGlanceTiles::Tile;
    // Tiles fill the grid row by row in a fixed order, so two columns give two rows of two, four
    // give one row and one gives four rows.
    EXPECT_EQ(PlanGlanceTiles::rows(2), (QList<QList<Tile>>{{Tile::today, Tile::exam}, {Tile::mastery, Tile::focus}}));
    EXPECT_EQ(PlanGlanceTiles::rows(4).size(), 1);
    EXPECT_EQ(PlanGlanceTiles::rows(1).size(), 4);
}

TEST(PlanGlanceTilesView, TwoColumnsUntilAWidthOfSixHundredFortyIsReported)
{
    PlanGlanceTiles tiles(glance({}), {});
    EXPECT_EQ(tiles.columns(), 2);
    const auto report = [&](int width) {
        // The event is delivered straight to the widget, which is neither shown nor resized. Its
        // own size stays as it was, so the column count has to come from the width in the event.
        QResizeEvent event(QSize(width, 200), tiles.size());
        QCoreApplication::sendEvent(&tiles, &event);
        return tiles.columns();
    };
    EXPECT_EQ(report(640), 4);
    EXPECT_EQ(report(639), 2);
}

TEST(PlanGlanceTilesView, ProgressToneAndTheTileThatOpens)
{
    struct Case {
        const char* name;
        qint64 target;
        qint64 remaining;
        SorvelProgressBar::Tone tone;
    };
    // Both of the first two rows have 0 points remaining; only the one with a real target may take
    // the done tone.
    const Case cases[] = {{"reached", 10, 0, SorvelProgressBar::Tone::done},
                          {"no target", 0, 0, SorvelProgressBar::Tone::brand},
                          {"open", 10, 4, SorvelProgressBar::Tone::brand}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanGlance g = glance({}, c.target, c.remaining);
        g.snapshot.today.targetMinutes = 0; // planned 0: the bar divides by 1
        g.snapshot.today.doneMinutes = 0;
        // Declared before the tiles because their callback refers to it, so it outlives them.
        QList<PlanGlanceTiles::Tile> opened;
        PlanGlanceTiles tiles(g, [&](PlanGlanceTiles::Tile tile) { opened.append(tile); });
        auto* bar = tiles.tile(PlanGlanceTiles::Tile::today)->findChild<SorvelProgressBar*>();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->tone(), c.tone);
        // Zero minutes done over the divisor of 1 gives exactly 0.0, where 0 / 0 would give NaN.
        EXPECT_EQ(bar->value(), 0.0);
        EXPECT_FALSE(tiles.tile(PlanGlanceTiles::Tile::mastery)->findChild<SorvelProgressBar*>());
        tiles.tile(PlanGlanceTiles::Tile::focus)->expandButton()->click();
        // One click must report one tile, the one whose button was pressed.
        EXPECT_EQ(opened, QList<PlanGlanceTiles::Tile>{PlanGlanceTiles::Tile::focus});
    }
}

} // namespace
} // namespace sorvel
