/*
 * Checks on plain values the rules that decide what the plan's task list shows: how many tasks a
 * target takes, which rows fold away, which line or date text appears and in what order deadlines
 * come. The tests call functions and static members directly on hand-made records, without showing
 * a widget. Where a rule depends on the clock or the time zone, the test passes in a fixed one.
 * Texts with localised names are compared either under an EnglishLocale held for the test or with
 * a QLocale handed to the call.
 */
#include "PlanTestRecords.h"
#include "TaskListFixtures.h"

#include "SorvelFeaturePlan/TaskList/DoneByCard.h"
#include "SorvelFeaturePlan/TaskList/PlanLaterTodaySection.h"
#include "SorvelFeaturePlan/TaskList/ReviewDueLine.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"
#include "SorvelFeaturePlan/TaskList/TodayPlanCard.h"
#include "SorvelFeaturePlan/TaskList/UpcomingDeadlinesCard.h"
#include "SorvelFeaturePlan/TaskList/WeakTopicsCard.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace task_list_rules_tests {

namespace {

// One task per value, in the order given, with ids t0, t1 and so on taken from the list's size
// before each append. Tasks with equal points therefore still have different ids.
QList<SubjectPlanTask> tasksOfPoints(const QList<qint64>& points)
{
    QList<SubjectPlanTask> tasks;
    for (const qint64 value : points) {
        SubjectPlanTask task = planTask(QStringLiteral("t%1").arg(tasks.size()));
        task.effortPoints = value;
        tasks.append(task);
    }
    return tasks;
}

// Ids run from t0 to t(count - 1); a count of 0 gives an empty list, which the folding cases use.
QList<SubjectPlanTask> numbered(int count)
{
    QList<SubjectPlanTask> tasks;
    for (int i = 0; i < count; ++i)
        tasks.append(planTask(QStringLiteral("t%1").arg(i)));
    return tasks;
}

// The text has to carry its own offset, which is why the callers end it in Z: without one,
// Qt::ISODate reads the text as local time and the result would depend on the machine.
QDateTime utc(const char* text) { return QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate); }

} // namespace

TEST(TasksToReachEffort, TakesTasksUntilTheirPositivePointsReachTheTarget)
{
    struct Case {
        const char* name;
        QList<qint64> points;
        qint64 target;
        qsizetype expected;
    };
    // Toward 10, four fours add up to 4, 8 and 12, so the third task is the first to reach the
    // target and the fourth is left out. In {6, -6, 4, 9} the negative value counts as nothing:
    // the sums are 6, 6 and 10, so three are taken. Were it subtracted, the sum after three would
    // be 4 and the fourth task would be taken too.
    const Case cases[] = {
        {"four fours toward ten", {4, 4, 4, 4}, 10, 3},
        {"three fours toward ten: all, short of it", {4, 4, 4}, 10, 3},
        {"exact total still takes the last", {5, 5, 5}, 10, 2},
        {"target zero", {4, 4}, 0, 0},
        {"negative target", {4}, -3, 0},
        {"empty list", {}, 10, 0},
        {"zero and negative points add nothing", {0, -5, 0}, 1, 3},
        {"negative does not cancel positive", {6, -6, 4, 9}, 10, 3},
        {"huge points saturate", {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 1}, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tasks = tasksOfPoints(c.points);
        const auto taken = tasksToReachEffort(tasks, c.target);
        // first(n) requires n to lie within the list, so a new case may not expect more tasks than
        // it has points. Comparing with a prefix also fixes which tasks are taken, not just how
        // many.
        EXPECT_EQ(taken, tasks.first(c.expected));
    }
}

TEST(TodayPlanCardRules, ProgressValueAndTone)
{
    // The value is a plain ratio with no cap at 1: 90 of 60 gives 1.5. A target of 0 gives the
    // same 7.0 as a target of 1, so an empty target does not turn into a division by zero.
    EXPECT_DOUBLE_EQ(TodayPlanCard::progressValue(30, 60), 0.5);
    EXPECT_DOUBLE_EQ(TodayPlanCard::progressValue(90, 60), 1.5);
    EXPECT_DOUBLE_EQ(TodayPlanCard::progressValue(7, 1), 7.0);
    EXPECT_DOUBLE_EQ(TodayPlanCard::progressValue(7, 0), 7.0);
    EXPECT_DOUBLE_EQ(TodayPlanCard::progressValue(1, 2), 0.5);

    struct Case {
        qint64 target;
        qint64 remaining;
        SorvelProgressBar::Tone tone;
    };
    // A remainder of 0 counts as done only when there was a target, so {0, 0} keeps the brand
    // tone. A negative remainder, from doing more than was asked, is done as well, while a single
    // point left is not.
    const Case cases[] = {
        {0, 0, SorvelProgressBar::Tone::brand},
        {10, 0, SorvelProgressBar::Tone::done},
        {10, -4, SorvelProgressBar::Tone::done},
        {10, 1, SorvelProgressBar::Tone::brand},
    };
    for (const auto& c : cases) {
        SubjectPlanSnapshot::Today today;
        today.targetEffortPoints = c.target;
        today.remainingEffortPoints = c.remaining;
        EXPECT_EQ(TodayPlanCard::progressTone(today), c.tone) << c.target << " " << c.remaining;
    }
}

TEST(LaterTodayRules, FoldsToThreeAndCountsTheRest)
{
    struct Case {
        int count;
        bool unfolded;
        qsizetype visible;
        qsizetype hidden;
    };
    // Three rows are the folded limit, so four tasks show 3 and hide 1, and twelve show 3 and hide
    // 9. Unfolded, the whole list shows and nothing is hidden. In each row visible and hidden add
    // up to the count.
    const Case cases[] = {{0, false, 0, 0}, {3, false, 3, 0}, {4, false, 3, 1}, {4, true, 4, 0}, {12, false, 3, 9}, {12, true, 12, 0}, {2, true, 2, 0}};
    for (const auto& c : cases) {
        // The leading :: is needed: sorvel::testing is also in reach through the using directives,
        // so a bare testing:: would be ambiguous.
        SCOPED_TRACE(::testing::Message() << c.count << (c.unfolded ? " unfolded" : " folded"));
        const auto tasks = numbered(c.count);
        EXPECT_EQ(PlanLaterTodaySection::visibleTasks(tasks, c.unfolded), tasks.first(c.visible));
        EXPECT_EQ(PlanLaterTodaySection::hiddenCount(tasks, c.unfolded), c.hidden);
    }
}

TEST(LaterTodayRules, InputsFromTheSnapshot)
{
    // The finished task stands first in the plan on purpose. The bar's task is then not simply the
    // first entry: d is passed over, a goes to the bar, and c and b are left for later.
    SubjectPlanTask done = planTask(QStringLiteral("d"), PlanTaskKindCase::quiz, PlanTaskStatusCase::done);
    SubjectPlanTask blocked = planTask(QStringLiteral("b"));
    // The optional has to hold an offer before its state is written; writing through an empty
    // optional is undefined behaviour.
    blocked.admission = PlannerActivityOffer{};
    blocked.admission->state = QStringLiteral("blocked");
    SubjectPlanSnapshot plan = planOf({done, planTask(QStringLiteral("a")), planTask(QStringLiteral("c")), blocked});
    plan.today.onPace = true;
    plan.nextSessionPreview = SubjectPlanSnapshot::NextSessionPreview{QStringLiteral("Cells"), 20, std::nullopt};

    // The first todo task is the bar's; the rest follow in plan order.
    const auto later = PlanLaterTodaySection::laterTasks(plan);
    ASSERT_EQ(later.size(), 2);
    EXPECT_EQ(later[0].id, QStringLiteral("c"));
    EXPECT_EQ(later[1].id, QStringLiteral("b"));
    // With b both open and blocked, the tasks cannot be said to go in any order.
    EXPECT_FALSE(PlanLaterTodaySection::showsAnyOrder(plan));
    EXPECT_FALSE(PlanLaterTodaySection::tomorrowPreview(plan)); // work is left today

    // A blocked task that is already done blocks nothing; with nothing open, tomorrow shows when on pace.
    blocked.status = PlanTaskStatus::of(PlanTaskStatusCase::skipped);
    // The plan holds copies, so the new status reaches it only through this fresh list.
    plan.tasks = {done, blocked};
    EXPECT_TRUE(PlanLaterTodaySection::showsAnyOrder(plan));
    EXPECT_TRUE(PlanLaterTodaySection::laterTasks(plan).isEmpty());
    ASSERT_TRUE(PlanLaterTodaySection::tomorrowPreview(plan));
    EXPECT_EQ(PlanLaterTodaySection::tomorrowPreview(plan)->taskTitle, QStringLiteral("Cells"));
    // The pace flag alone takes the preview away here, since the task list and the preview record
    // are the same as in the checks above.
    plan.today.onPace = false;
    EXPECT_FALSE(PlanLaterTodaySection::tomorrowPreview(plan));
}

TEST(ReviewDueLineRules, ModelFromTheSchedule)
{
    using Kind = ReviewDueLineModel::Kind;
    // Builds the two inputs of the line independently. Without a mode there is no schedule at all.
    // With projection false there is no coverage projection, which is a different input from a
    // projection whose due list is unset, and both have to be read without a crash.
    auto snapshotOf = [](std::optional<PlanReviewScheduleMode> mode, bool today, qint64 weekday,
                         std::optional<QList<QString>> due, bool projection = true) {
        SubjectPlanSnapshot plan;
        if (mode)
            plan.reviewSchedule = SubjectPlanSnapshot::ReviewSchedule{weekday, *mode, today, std::nullopt};
        if (projection) {
            plan.coverageProjection = SubjectPlanSnapshot::CoverageProjection{};
            plan.coverageProjection->reviewDueUnitIds = std::move(due);
        }
        return plan;
    };
    const QList<QString> three{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")};
    const QList<QString> five = three + QList<QString>{QStringLiteral("u4"), QStringLiteral("u5")};
    struct Case {
        const char* name;
        SubjectPlanSnapshot snapshot;
        std::optional<ReviewDueLineModel> expected;
    };
    // Only the weekly mode speaks of a review day. Off that day it gives waitsFor with the
    // weekday, even with 0 due; on the day it gives reviewDay and the weekday is left at 0.
    // Otherwise the number of due units decides: some give dueToday, none give no line. The
    // unknown mode has its today flag set and still gives dueToday, so that flag has no say
    // outside the weekly mode.
    const Case cases[] = {
        {"weekly, not the day, none due", snapshotOf(PlanReviewScheduleMode::weekly, false, 5, std::nullopt),
         ReviewDueLineModel{{Kind::Case::waitsFor, 5}, 0}},
        {"weekly on the day", snapshotOf(PlanReviewScheduleMode::weekly, true, 5, three), ReviewDueLineModel{{Kind::Case::reviewDay, 0}, 3}},
        {"daily with none due", snapshotOf(PlanReviewScheduleMode::daily, false, 0, QList<QString>{}), std::nullopt},
        {"no schedule, no projection", snapshotOf(std::nullopt, false, 0, std::nullopt, false), std::nullopt},
        {"unknown mode with five due", snapshotOf(PlanReviewScheduleMode::unknown, true, 2, five), ReviewDueLineModel{{Kind::Case::dueToday, 0}, 5}},
        {"no schedule with due units", snapshotOf(std::nullopt, false, 0, three), ReviewDueLineModel{{Kind::Case::dueToday, 0}, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReviewDueLineModel::fromSnapshot(c.snapshot), c.expected);
    }
    // Two waits are the same only on the same weekday.
    EXPECT_NE((Kind{Kind::Case::waitsFor, 1}), (Kind{Kind::Case::waitsFor, 2}));
}

TEST(ReviewDueLineRules, TextsAndWeekdayNames)
{
    // text() takes no locale, so the weekday names expected below depend on the default locale.
    EnglishLocale english;
    using Kind = ReviewDueLineModel::Kind;
    // Weekday 5 is Friday. The values 7 and -1 lie outside the range 0 to 6 and are printed as
    // bare numbers, so a bad weekday in the data still gives a readable line.
    EXPECT_EQ((ReviewDueLineModel{{Kind::Case::waitsFor, 5}, 3}).text(), QStringLiteral("Reviews wait for Friday \u00B7 3 due"));
    EXPECT_EQ((ReviewDueLineModel{{Kind::Case::waitsFor, 5}, 0}).text(), QStringLiteral("Reviews wait for Friday \u00B7 0 due"));
    EXPECT_EQ((ReviewDueLineModel{{Kind::Case::reviewDay, 0}, 4}).text(), QStringLiteral("Review day \u00B7 4 due"));
    EXPECT_EQ((ReviewDueLineModel{{Kind::Case::dueToday, 0}, 5}).text(), QStringLiteral("5 sections due for review"));
    EXPECT_EQ((ReviewDueLineModel{{Kind::Case::waitsFor, 7}, 1}).text(), QStringLiteral("Reviews wait for 7 \u00B7 1 due"));
    EXPECT_EQ((ReviewDueLineModel{{Kind::Case::waitsFor, -1}, 1}).text(), QStringLiteral("Reviews wait for -1 \u00B7 1 due"));

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Weekdays count from 0 for Sunday to 6 for Saturday, whereas QLocale counts from 1 for Monday
    // to 7 for Sunday. The two numberings disagree on Sunday alone, which makes 0 the value to
    // check after a change.
    EXPECT_EQ(ReviewDueLineModel::weekdayName(0, true, us), QStringLiteral("Sunday"));
    EXPECT_EQ(ReviewDueLineModel::weekdayName(6, false, us), QStringLiteral("Saturday"));
    // Where a language tells the forms apart: Finnish names a day on its own ("maanantai") and
    // inflects it inside a sentence ("maanantaina").
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    EXPECT_EQ(ReviewDueLineModel::weekdayName(1, true, finnish), QStringLiteral("maanantai"));
    EXPECT_EQ(ReviewDueLineModel::weekdayName(1, false, finnish), QStringLiteral("maanantaina"));
}

TEST(DoneByForecast, FirstRuleThatAppliesWins)
{
    using Forecast = DoneByCard::Forecast;
    // The arguments stand in the order completed, finish-by, status, projected. Each may be left
    // out, so a case sets just the fields whose rank it tests.
    auto milestone = [](std::optional<QString> completed, std::optional<QString> finishBy,
                        std::optional<PlanFinishByStatus> status, std::optional<QString> projected) {
        SubjectPlanSnapshot::SourceMilestone value;
        value.sourceId = QStringLiteral("s");
        value.completedAt = std::move(completed);
        value.finishBy = std::move(finishBy);
        value.finishByStatus = status;
        value.projectedCompletionDate = std::move(projected);
        return value;
    };
    const QString day = QStringLiteral("2026-03-04");
    struct Case {
        const char* name;
        std::optional<SubjectPlanSnapshot::SourceMilestone> milestone;
        Forecast expected;
    };
    // Completion is looked at first: the second case also has an overdue finish-by day and a
    // projection, and still reads as read through. With a finish-by day, only overdue and late set
    // the late flag; on track, bank and a missing status leave it off. A projected day is used
    // when there is no finish-by day, and with nothing set the answer is the same as for no
    // milestone.
    const Case cases[] = {
        {"no milestone", std::nullopt, Forecast::noDate()},
        {"completed beats finish-by", milestone(QStringLiteral("2026-01-01T00:00:00Z"), day, PlanFinishByStatus::overdue, day), Forecast::readThrough()},
        {"overdue is late", milestone(std::nullopt, day, PlanFinishByStatus::overdue, std::nullopt), Forecast::finishByDay(day, true)},
        {"late is late", milestone(std::nullopt, day, PlanFinishByStatus::late, std::nullopt), Forecast::finishByDay(day, true)},
        {"on track", milestone(std::nullopt, day, PlanFinishByStatus::onTrack, std::nullopt), Forecast::finishByDay(day, false)},
        {"bank", milestone(std::nullopt, day, PlanFinishByStatus::bank, std::nullopt), Forecast::finishByDay(day, false)},
        {"no status", milestone(std::nullopt, day, std::nullopt, std::nullopt), Forecast::finishByDay(day, false)},
        {"projected", milestone(std::nullopt, std::nullopt, std::nullopt, day), Forecast::atPace(day)},
        {"nothing to say", milestone(std::nullopt, std::nullopt, std::nullopt, std::nullopt), Forecast::noDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DoneByCard::forecast(c.milestone), c.expected);
    }
    // A finished reading counts like a finished milestone: completedAt stays empty here, yet the
    // late finish-by day is passed over.
    SubjectPlanSnapshot::SourceMilestone readOnly = milestone(std::nullopt, day, PlanFinishByStatus::late, std::nullopt);
    readOnly.sourceReadCompletedAt = QStringLiteral("2026-01-01T00:00:00Z");
    EXPECT_EQ(DoneByCard::forecast(readOnly), Forecast::readThrough());
}

TEST(DoneByForecast, LinesAndDayTextsInEnglish)
{
    EnglishLocale english;
    using Forecast = DoneByCard::Forecast;
    // A zone behind UTC shows whether the day stays a calendar day. Read as midnight UTC and shown
    // in New York, 2025-03-04 would become the evening of Monday, March 3.
    const QTimeZone zone("America/New_York");
    // March 4 falls on a Tuesday in both 2025 and 2031, so the same text is expected for the two
    // and a year slipping in would show.
    EXPECT_EQ(DoneByCard::dayText(QStringLiteral("2025-03-04"), zone), QStringLiteral("Tue, Mar 4"));
    // No year, even in another year.
    EXPECT_EQ(DoneByCard::dayText(QStringLiteral("2031-03-04"), zone), QStringLiteral("Tue, Mar 4"));
    // Text that is no date is handed back unchanged, which is also why the line for 2025-13-xx
    // below repeats it as it came.
    EXPECT_EQ(DoneByCard::dayText(QStringLiteral("soon"), zone), QStringLiteral("soon"));

    struct Case {
        Forecast forecast;
        const char* text;
    };
    const Case cases[] = {
        {Forecast::finishByDay(QStringLiteral("2025-03-04"), false), "Finish by Tue, Mar 4"},
        {Forecast::finishByDay(QStringLiteral("2025-03-04"), true), "Finish by Tue, Mar 4 \u00B7 running late"},
        {Forecast::finishByDay(QStringLiteral("2025-13-xx"), false), "Finish by 2025-13-xx"},
        {Forecast::atPace(QStringLiteral("2025-03-04")), "Done by Tue, Mar 4 at this pace"},
        {Forecast::readThrough(), "Read through"},
        {Forecast::noDate(), "No date yet"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoneByCard::doneByLine(zone, c.forecast), QString::fromUtf8(c.text));
}

TEST(DoneByForecast, CompactDayTextTurnsToMonthAndDayOnTheSeventhDay)
{
    EnglishLocale english;
    const QTimeZone zone("Europe/Berlin");
    struct Case {
        const char* day;
        const char* reference;
        const char* text;
    };
    // The limit is the reference plus seven days. From 2025-02-26 that is 2025-03-05: the day
    // before it still shows its weekday, and the limit itself shows month and day. The earlier
    // day, six before the reference, shows its weekday too. When the reference is no date there is
    // nothing to add seven days to, and the reference text serves as the limit.
    const Case cases[] = {
        {"2025-02-26", "2025-02-26", "Wed"},      // the reference itself
        {"2025-03-04", "2025-02-26", "Tue"},      // +6, across the month's end
        {"2025-03-05", "2025-02-26", "Mar 5"},    // +7
        {"2025-02-20", "2025-02-26", "Thu"},      // before the reference
        {"2025-03-05", "not-a-day", "Wed"},       // against the reference text itself: "2" < "n"
        {"banana", "2025-02-26", "banana"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(DoneByCard::compactDayText(QString::fromUtf8(c.day), QString::fromUtf8(c.reference), zone), QString::fromUtf8(c.text));
    }
}

TEST(DoneByForecast, RowSuffixAndEmphasis)
{
    EnglishLocale english;
    const QTimeZone zone = QTimeZone::utc();
    // Sets a projection and no finish-by day, so the line takes the "at this pace" form, with
    // feasibility as the only other input from the milestone.
    auto atPace = [](const char* day, std::optional<bool> feasible) {
        SubjectPlanSnapshot::SourceMilestone value;
        value.sourceId = QStringLiteral("s");
        value.projectedCompletionDate = QString::fromUtf8(day);
        value.feasibleByReviewStart = feasible;
        return value;
    };
    const std::optional<QString> exam = QStringLiteral("2025-03-10");
    struct Case {
        const char* name;
        SubjectPlanSnapshot::SourceMilestone milestone;
        std::optional<QString> exam;
        DoneByCard::Line expected;
    };
    // Two separate rules meet here. The suffix appears when the projected day is the exam day or
    // later, so 2025-03-10 against itself counts as after. Emphasis is set by that or by a
    // feasibility of false, so March 9 is emphasised without a suffix, and so is a case with no
    // exam. An unknown feasibility is not treated as false.
    const Case cases[] = {
        {"on the exam day", atPace("2025-03-10", true), exam, {QStringLiteral("Done by Mon, Mar 10 at this pace \u00B7 after your exam"), true}},
        {"after the exam", atPace("2025-03-12", std::nullopt), exam, {QStringLiteral("Done by Wed, Mar 12 at this pace \u00B7 after your exam"), true}},
        {"day before, not feasible", atPace("2025-03-09", false), exam, {QStringLiteral("Done by Sun, Mar 9 at this pace"), true}},
        {"day before, feasibility unknown", atPace("2025-03-09", std::nullopt), exam, {QStringLiteral("Done by Sun, Mar 9 at this pace"), false}},
        {"no exam, not feasible", atPace("2025-03-12", false), std::nullopt, {QStringLiteral("Done by Wed, Mar 12 at this pace"), true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DoneByCard::line(c.milestone, c.exam, zone), c.expected);
    }
    // The finish-by day lies six days before the exam, so the emphasis can come only from the late
    // status. Changing that status to onTrack drops it, and completion then replaces the whole
    // line.
    SubjectPlanSnapshot::SourceMilestone late;
    late.finishBy = QStringLiteral("2025-03-04");
    late.finishByStatus = PlanFinishByStatus::late;
    EXPECT_TRUE(DoneByCard::line(late, exam, zone).emphasised);
    late.finishByStatus = PlanFinishByStatus::onTrack;
    EXPECT_FALSE(DoneByCard::line(late, exam, zone).emphasised);
    late.completedAt = QStringLiteral("2025-01-01T00:00:00Z");
    EXPECT_EQ(DoneByCard::line(late, exam, zone), (DoneByCard::Line{QStringLiteral("Read through"), false}));
}

TEST(UpcomingDeadlines, ListsComingDatesOnceInDayOrder)
{
    // Noon in a plan whose zone is UTC keeps the study day and the calendar day the same, so today
    // is 2026-05-10 beyond doubt; the edges of the day have their own test.
    const QDateTime noon = utc("2026-05-10T12:00:00Z");
    // With milestones false the whole milestones record is missing, not just its dates, and the
    // next assessment has to be listed all the same.
    auto plan = [](std::optional<QString> exam, std::optional<QString> review, std::optional<QString> next, bool milestones = true) {
        SubjectPlanSnapshot value;
        value.timeZone = QStringLiteral("UTC");
        if (milestones) {
            value.milestones = SubjectPlanSnapshot::Milestones{};
            value.milestones->reviewStartDate = std::move(review);
            value.milestones->examDate = std::move(exam);
        }
        value.nextAssessmentDate = std::move(next);
        return value;
    };
    // Joining the ids into one string checks their number, their order and their dates in a single
    // comparison.
    auto ids = [&](const SubjectPlanSnapshot& snapshot) {
        QStringList found;
        for (const auto& item : upcomingDeadlineItems(snapshot, noon))
            found.append(item.id);
        return found.join(u' ');
    };
    const QString today = QStringLiteral("2026-05-10");
    const QString yesterday = QStringLiteral("2026-05-09");
    // Today still counts as coming and yesterday does not.
    EXPECT_EQ(ids(plan(today, std::nullopt, std::nullopt)), QStringLiteral("exam-2026-05-10"));
    EXPECT_EQ(ids(plan(yesterday, std::nullopt, std::nullopt)), QString());
    EXPECT_EQ(ids(plan(QStringLiteral("2026-06-01"), QStringLiteral("2026-05-20"), QStringLiteral("2026-05-15"))),
              QStringLiteral("next-2026-05-15 review-2026-05-20 exam-2026-06-01"));
    // An assessment on a listed day is not listed twice; exam and review on one day keep their order.
    EXPECT_EQ(ids(plan(QStringLiteral("2026-06-01"), std::nullopt, QStringLiteral("2026-06-01"))), QStringLiteral("exam-2026-06-01"));
    EXPECT_EQ(ids(plan(QStringLiteral("2026-06-01"), QStringLiteral("2026-06-01"), QStringLiteral("2026-06-01"))),
              QStringLiteral("exam-2026-06-01 review-2026-06-01"));
    EXPECT_EQ(ids(plan(QStringLiteral("2026-06-01"), QStringLiteral("2026-06-01"), std::nullopt)),
              QStringLiteral("exam-2026-06-01 review-2026-06-01"));
    EXPECT_EQ(ids(plan(std::nullopt, std::nullopt, QStringLiteral("2026-05-11"), false)), QStringLiteral("next-2026-05-11"));
    EXPECT_EQ(ids(plan(yesterday, yesterday, yesterday)), QString());
    // A key that is no date still takes part in the text comparison and the sort.
    EXPECT_EQ(ids(plan(QStringLiteral("someday"), QStringLiteral("2026-07-01"), std::nullopt)),
              QStringLiteral("review-2026-07-01 exam-someday"));

    const auto items = upcomingDeadlineItems(plan(QStringLiteral("2026-06-01"), QStringLiteral("2026-05-20"), QStringLiteral("2026-05-15")), noon);
    // ASSERT and not EXPECT, as the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (UpcomingDeadlineItem{QStringLiteral("next-2026-05-15"), QStringLiteral("Next Assessment"),
                                              QStringLiteral("assessment"), QStringLiteral("2026-05-15")}));
    EXPECT_EQ(items[1].title, QStringLiteral("Review Phase Begins"));
    EXPECT_EQ(items[1].kind, QStringLiteral("milestone"));
    EXPECT_EQ(items[2].title, QStringLiteral("Final Exam"));
}

TEST(UpcomingDeadlines, TodayIsThePlansStudyDay)
{
    // 02:30 in Tokyo on 11 May is still the study day of 10 May there (it begins at 04:00), while
    // the UTC calendar says 10 May 17:30: both agree the 10th is today.
    const QTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(todayDayKey(utc("2026-05-10T17:30:00Z"), tokyo), QStringLiteral("2026-05-10"));
    // 19:00Z is exactly 04:00 in Tokyo, so the first instant of a study day already belongs to the
    // new day.
    EXPECT_EQ(todayDayKey(utc("2026-05-10T19:00:00Z"), tokyo), QStringLiteral("2026-05-11"));
    // Late at night in the plan's zone an exam of the day before still counts as today.
    SubjectPlanSnapshot plan;
    // In May this zone is seven hours behind UTC, so its study day begins at 11:00Z, halfway
    // between the two clocks used below.
    plan.timeZone = QStringLiteral("America/Los_Angeles");
    plan.milestones = SubjectPlanSnapshot::Milestones{};
    plan.milestones->examDate = QStringLiteral("2026-05-10");
    EXPECT_EQ(upcomingDeadlineItems(plan, utc("2026-05-11T10:30:00Z")).size(), 1); // 03:30 on the 11th there
    EXPECT_EQ(upcomingDeadlineItems(plan, utc("2026-05-11T11:30:00Z")).size(), 0); // 04:30: the 11th has begun
}

TEST(UpcomingDeadlines, DayTextsAndKindLabels)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = utc("2025-06-01T12:00:00Z");
    // The clock serves to find the current year: a day in 2025 drops its year, one in 2027 keeps
    // it.
    EXPECT_EQ(dayKeyFormatter(QStringLiteral("2025-03-04"), us, now), QStringLiteral("Mar 4"));
    EXPECT_EQ(dayKeyFormatter(QStringLiteral("2027-03-04"), us, now), QStringLiteral("Mar 4, 2027"));
    // Text that is not a strict year-month-day date comes back untouched. 2025-02-30 has the right
    // shape but no such day exists, and the last entry uses Arabic-Indic digits, which
    // QChar::isDigit accepts, so a check built on it alone would let them through.
    for (const char* raw : {"2025-3-4", "2025-02-30", "tomorrow", "", "2025-03-04T00:00", "٢٠٢٥-٠٣-٠٤"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(dayKeyFormatter(QString::fromUtf8(raw), us, now), QString::fromUtf8(raw));
    }
    EXPECT_EQ(dayKeyFormatter(QStringLiteral("2025-03-04"), QLocale(QLocale::German, QLocale::Germany), now), QStringLiteral("4. März"));

    UpcomingDeadlineItem item{QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("exam"), QStringLiteral("2026-01-01")};
    // The label keeps the kind's own letters, and a kind with no special meaning passes through as
    // it is. The capital in the card's "Exam" is checked with the card itself.
    EXPECT_EQ(item.kindLabel(), QStringLiteral("exam"));
    item.kind = QStringLiteral("field trip");
    EXPECT_EQ(item.kindLabel(), QStringLiteral("field trip"));
}

TEST(WeakTopicsRules, PercentRoundsHalvesAwayFromZeroInTheLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case {
        double fraction;
        const char* text;
    };
    // 0.125 is exact in binary, so it gives a true half, 12.5. Rounding halves to even would make
    // that 12, and rounding halves upward would turn -12.5 into -12; the expected 13 and -13 rule
    // out both.
    const Case cases[] = {{0, "0%"}, {1, "100%"}, {0.125, "13%"}, {0.994, "99%"}, {0.995, "100%"}, {-0.125, "-13%"}, {0.5, "50%"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatPercent(c.fraction, us), QString::fromUtf8(c.text)) << c.fraction;
    // French sets a no-break space before the sign, so an ordinary space in the expected text
    // would not match.
    EXPECT_EQ(formatPercent(0.42, QLocale(QLocale::French, QLocale::France)), QStringLiteral("42\u00A0%"));
}

}  // namespace task_list_rules_tests
