/*
 * Turns planner totals and an activity summary into the streak card's week, grid, counts and
 * texts. The helpers build both inputs with defaults, so a case spells out only what it tests. The
 * week is laid around the summary's own "today", not the machine's clock, and the grid goes by the
 * position of the entries. One test changes the time zone of the whole process and has to put it
 * back for those after it.
 */
#include "SorvelFeatureDashboard/Cards/StudyStreakCardModel.h"

#include <gtest/gtest.h>
#include <time.h>

using namespace sorvel;

namespace {

using Cell = StudyStreakCardModel::WeekCell;

// Fixed, so that day names do not follow the language of the machine running the tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);

PlannerHomeResponse home(qint64 completed, qint64 todo)
{
    PlannerHomeResponse h;
    h.totals.completedTaskCount = completed;
    h.totals.todoTaskCount = todo;
    return h;
}

// A best streak of 9 and a weekly target of 4 are constants that later expectations read back.
// Active days get one effort point, the others none.
StudyActivityResponse activity(const QString& today, qint64 current = 0, bool activeToday = false,
                               QList<std::pair<QString, bool>> days = {})
{
    StudyActivityResponse a;
    a.today = today;
    a.timeZone = QStringLiteral("Europe/Berlin");
    a.weeklyTarget = 4;
    a.streak = {.current = current, .best = 9, .activeToday = activeToday, .atRisk = false, .missesLeftInWindow = 1};
    for (const auto& [date, active] : days)
        a.days.append({.date = date, .effortPoints = active ? 1.0 : 0.0, .minutes = 0, .active = active});
    return a;
}

// One letter per cell: T today, A active, F free, . otherwise (today also shows A when active).
QString marks(const QList<Cell>& week)
{
    QString out;
    // Today is checked first and active before free, so a studied day inside the streak reads A. A
    // studied today is a small a, which keeps it apart from other studied days.
    for (const Cell& cell : week)
        out += cell.isToday ? (cell.active ? u'a' : u'T') : cell.active ? u'A' : cell.free ? u'F' : u'.';
    return out;
}

TEST(StudyStreakCardModel, TheWeekRunsMondayToSundayAroundTheSummarysToday)
{
    const QList<Cell> wednesday = StudyStreakCardModel::makeWeek(activity("2025-03-12"), english);
    ASSERT_EQ(wednesday.size(), 7);
    EXPECT_EQ(wednesday[0], (Cell{.label = "Mon", .initial = "M"}));
    EXPECT_EQ(wednesday[6], (Cell{.label = "Sun", .initial = "S"}));
    EXPECT_EQ(marks(wednesday), "..T....");
    // Without a language in the environment the week still reads in letters, not Qt's digits.
    const QList<Cell> plain = StudyStreakCardModel::makeWeek(activity("2025-03-12"), QLocale::c());
    ASSERT_EQ(plain.size(), 7);
    QStringList initials;
    for (const Cell& cell : plain)
        initials.append(cell.initial);
    EXPECT_EQ(initials.join(u' '), "M T W T F S S");
    EXPECT_EQ(plain[2].label, "Wed");
    EXPECT_EQ(StudyStreakCardModel::makeWeek(activity("2025-03-12"), QLocale(QLocale::German))[1].label, "Di");

    // Free marks the days a running streak covers without study. The streak counts back from today
    // if today was studied, otherwise from yesterday: 3 on Thursday the 13th covers the 10th to
    // the 12th, and the studied 11th shows A, giving "FAFT...". Today's own mark comes from the
    // list of days, not from activeToday, so a streak of 5 without an entry for today still shows
    // T. The largest possible streak makes sure that counting back does not overflow.
    const struct {
        const char* name;
        StudyActivityResponse activity;
        QString marks;
    } cases[] = {
        {"a Sunday", activity("2025-03-16"), "......T"},
        {"a Monday", activity("2025-03-10"), "T......"},
        {"streak 3 with study today starts two days back",
         activity("2025-03-12", 3, true, {{"2025-03-11", false}, {"2025-03-12", true}}), "FFa...."},
        {"streak 3 without study today starts three days back",
         activity("2025-03-13", 3, false, {{"2025-03-09", true}, {"2025-03-11", true}}), "FAFT..."},
        {"streak 0 frees nothing", activity("2025-03-13", 0, false, {{"2025-03-11", true}}), ".A.T..."},
        {"a later entry of a day wins", activity("2025-03-12", 0, false, {{"2025-03-10", true}, {"2025-03-10", false}}), "..T...."},
        {"days after today keep their flag but are never free", activity("2025-03-12", 5, true, {{"2025-03-14", true}}),
         "FFT.A.."},
        {"a key of another form in the days matches nothing", activity("2025-03-12", 0, false, {{"2025-3-10", true}}), "..T...."},
        {"a streak older than any day frees the whole past week", activity("2025-03-12", std::numeric_limits<qint64>::max(), true),
         "FFT...."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marks(StudyStreakCardModel::makeWeek(c.activity, english)), c.marks) << c.name;

    // Today's key must be a real date in exactly the year-month-day form with leading zeros;
    // anything else gives no week at all rather than a guessed one.
    for (const char* unreadable : {"12/03/2025", "", "2025-3-12", "2025-02-30", " 2025-03-12"})
        EXPECT_TRUE(StudyStreakCardModel::makeWeek(activity(unreadable), english).isEmpty()) << unreadable;
    EXPECT_TRUE(StudyStreakCardModel::makeWeek(std::nullopt, english).isEmpty());
}

TEST(StudyStreakCardModel, AWeekAcrossTheChangeToSummerTimeKeepsItsDays)
{
    // The last Sunday of March 2025 has 23 hours in Berlin; day arithmetic must not notice.
    const QByteArray previous = qgetenv("TZ");
    // tzset() makes the C library read the changed variable, so it is needed after setting the
    // zone and again after restoring it. Both weeks are made in between.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const auto week = StudyStreakCardModel::makeWeek(
        activity("2025-03-30", 4, true, {{"2025-03-29", true}, {"2025-03-30", true}, {"2025-03-24", true}}), english);
    const auto monday = StudyStreakCardModel::makeWeek(activity("2025-03-31", 2, false, {{"2025-03-30", true}}), english);
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed instead of being written back as an empty text.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    EXPECT_EQ(marks(week), "A..FFAa");
    // The streak of 2 covers the 29th and 30th, which belong to the week before, so nothing in
    // this week is free.
    EXPECT_EQ(marks(monday), "T......");
}

TEST(StudyStreakCardModel, TheGridRanksTheLast84Days)
{
    const auto grid = [](QList<double> points) {
        StudyActivityResponse a = activity("2025-03-12");
        // Every entry has the same date text, which is not even a date: only the order of the list
        // places a day in the grid.
        for (double p : points)
            a.days.append({.date = "d", .effortPoints = p, .minutes = 0, .active = p > 0});
        return StudyStreakCardModel::makeGrid(a);
    };
    // Columns run from oldest to newest and so do the days in them, so joined together they end
    // with the latest entries.
    const auto lastLevels = [](const QList<QList<int>>& g, int n) {
        QList<int> all;
        for (const auto& column : g)
            all += column;
        return all.mid(all.size() - n);
    };
    // Levels rank a score among the positive ones and do not measure its size. The expected values
    // fit 1 + 4k / (n - 1), rounded, with n positive scores of which k are smaller: in {2, 7, 7}
    // both sevens have k = 1 and n = 3, giving 3. A lone score gets 1. Zero, negative and NaN
    // scores get 0 and are not ranked.
    EXPECT_EQ(lastLevels(grid({5, 0, 1, 3, 0}), 5), (QList<int>{5, 0, 1, 3, 0}));
    EXPECT_EQ(lastLevels(grid({2, 7, 7}), 3), (QList<int>{1, 3, 3}));
    EXPECT_EQ(lastLevels(grid({0, 4}), 2), (QList<int>{0, 1}));
    EXPECT_EQ(lastLevels(grid({6, 6}), 2), (QList<int>{1, 1}));
    EXPECT_EQ(lastLevels(grid({-1, qQNaN(), 0}), 3), (QList<int>{0, 0, 0}));

    QList<double> ten;
    for (int i = 1; i <= 10; ++i)
        ten.append(i);
    const QList<QList<int>> tenDays = grid(ten);
    ASSERT_EQ(tenDays.size(), 12);
    for (const auto& column : tenDays)
        EXPECT_EQ(column.size(), 7);
    // Ten entries fill the end of 12 columns of 7, so the 84 - 10 = 74 days before them are padded
    // with level 0.
    QList<int> expected(74, 0);
    expected += QList<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    EXPECT_EQ(lastLevels(tenDays, 84), expected);

    // Of 100 days only the last 84 count: the 16 oldest, the largest among them, rank nothing.
    QList<double> hundred(16, 50);
    hundred += QList<double>(84, 1);
    EXPECT_EQ(lastLevels(grid(hundred), 84), QList<int>(84, 1));
    EXPECT_TRUE(grid({}).isEmpty());
    EXPECT_TRUE(StudyStreakCardModel::makeGrid(std::nullopt).isEmpty());
}

TEST(StudyStreakCardModel, CountsAndTexts)
{
    const StudyStreakCardModel none = StudyStreakCardModel::make(home(3, 2), std::nullopt, english);
    // Without a summary the counts still work, 3 / 5 = 0.6, and the other fields keep their
    // defaults.
    EXPECT_EQ(none, (StudyStreakCardModel{.tasksDone = 3, .tasksTotal = 5, .fillFraction = 0.6}));
    EXPECT_EQ(none.streakText(), "Streak unavailable");
    EXPECT_EQ(none.weeklyTargetText(), std::nullopt);
    EXPECT_EQ(none.doneLine(), "3 of 5 done");
    EXPECT_EQ(none.tasksDoneLine(), "3 of 5 tasks done");

    StudyActivityResponse summary = activity("2025-03-12", 12, true);
    summary.streak.atRisk = true;
    // A negative count is raised to 0 before adding, so the total is 0 + 1 and not -3. The summary
    // is both active today and at risk, and the text shows that active wins.
    const StudyStreakCardModel lit = StudyStreakCardModel::make(home(-4, 1), summary, english);
    EXPECT_EQ(lit.tasksDone, 0);
    EXPECT_EQ(lit.tasksTotal, 1);
    EXPECT_EQ(lit.streakCurrent, 12);
    EXPECT_EQ(lit.streakBest, 9);
    EXPECT_EQ(lit.weeklyTarget, 4);
    EXPECT_EQ(lit.week.size(), 7);
    EXPECT_EQ(lit.grid.size(), 0);
    EXPECT_EQ(lit.streakText(), "12 days");
    EXPECT_EQ(lit.doneLine(), "Active today · 0 of 1 done");
    EXPECT_EQ(lit.weeklyTargetText(), "Your plan asks for 4 study days a week");

    summary.streak.activeToday = false;
    summary.streak.current = 1;
    const StudyStreakCardModel risky = StudyStreakCardModel::make(home(0, -2), summary, english);
    // With a total of 0 the fraction is 0, not the NaN of 0 / 0.
    EXPECT_EQ(risky.fillFraction, 0);
    EXPECT_EQ(risky.doneLine(), "Ends at midnight · No tasks today");
    EXPECT_EQ(risky.streakText(), "1 day");
    summary.streak.atRisk = false;
    summary.streak.current = 0;
    const StudyStreakCardModel quiet = StudyStreakCardModel::make(home(0, 0), summary, english);
    EXPECT_EQ(quiet.tasksDoneLine(), "No tasks today");
    EXPECT_EQ(quiet.streakText(), "0 days");
    // Adding 5 to the largest count stays at the maximum instead of overflowing.
    EXPECT_EQ(StudyStreakCardModel::make(home(std::numeric_limits<qint64>::max(), 5), std::nullopt, english).tasksTotal,
              std::numeric_limits<qint64>::max());
}

} // namespace
