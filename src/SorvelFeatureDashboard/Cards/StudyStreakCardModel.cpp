/*
 * Turns the planner home's task counts and the optional activity summary into plain values for the
 * streak tile and sheet to draw. make clamps the counts, copies the streak fields and passes the
 * same summary to makeWeek and makeGrid, which give empty lists when they have nothing to build
 * from. The text methods read the stored values, and both count lines go through statusLine, so
 * the status wording is decided in one place.
 */
#include "SorvelFeatureDashboard/Cards/StudyStreakCardModel.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureDashboard/Cards/DayKeys.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Dashboard", text);
}

} // namespace

StudyStreakCardModel StudyStreakCardModel::make(const PlannerHomeResponse& home,
                                                const std::optional<StudyActivityResponse>& activity,
                                                const QLocale& calendar)
{
    StudyStreakCardModel model;
    // With both counts held at 0 or more, their sum can only overflow upwards, which is the case
    // caught below.
    model.tasksDone = std::max<qint64>(home.totals.completedTaskCount, 0);
    const qint64 todo = std::max<qint64>(home.totals.todoTaskCount, 0);
    // Two server counts near the 64-bit limit stop there rather than wrapping.
    if (__builtin_add_overflow(todo, model.tasksDone, &model.tasksTotal))
        model.tasksTotal = std::numeric_limits<qint64>::max();
    // The total includes the done tasks, so this stays within 0 to 1: 3 done and 2 to do give 0.6.
    // A total of 0 would divide by zero and takes 0 instead.
    model.fillFraction = model.tasksTotal >= 1 ? double(model.tasksDone) / double(model.tasksTotal) : 0;
    if (activity) {
        model.streakCurrent = activity->streak.current;
        model.streakBest = activity->streak.best;
        model.weeklyTarget = activity->weeklyTarget;
        model.lit = activity->streak.activeToday;
        model.atRisk = activity->streak.atRisk;
    }
    model.week = makeWeek(activity, calendar);
    model.grid = makeGrid(activity);
    return model;
}

QList<StudyStreakCardModel::WeekCell> StudyStreakCardModel::makeWeek(const std::optional<StudyActivityResponse>& activity,
                                                                     const QLocale& calendar)
{
    if (!activity)
        return {};
    const auto today = DayKeys::date(activity->today);
    if (!today)
        return {};
    // A Thursday counts 4 and goes back three days, a Sunday counts 7 and goes back six, a Monday
    // stays.
    const QDate weekStart = today->addDays(1 - today->dayOfWeek()); // Qt counts Monday as 1
    QHash<QString, bool> activeByKey;
    for (const StudyActivityResponse::Day& day : activity->days)
        activeByKey.insert(day.date, day.active); // a later entry of the same day wins
    std::optional<QDate> streakStart;
    const StudyActivityResponse::Streak& streak = activity->streak;
    if (streak.current >= 1) {
        // A streak reaching back further than this covers the week all the same; the bound keeps
        // the day arithmetic in range for any count the server sends.
        const qint64 back = std::min<qint64>(streak.current - (streak.activeToday ? 1 : 0), 1'000'000);
        // A count of 3 reaches back two days when today is one of them, three when it is not. A
        // count of 0 leaves the start unset, so no day can be free.
        streakStart = today->addDays(-back);
    }

    const QStringList labels = LocaleText::weekdayNames(calendar, true, LocaleText::WeekdayWidth::Abbreviated);
    const QStringList initials = LocaleText::weekdayNames(calendar, true, LocaleText::WeekdayWidth::Narrow);
    // The names run from Sunday, the week from Monday.
    const auto named = [](const QStringList& names, int i) { return names.value((i + 1) % 7); };
    QList<WeekCell> week;
    for (int i = 0; i < 7; ++i) {
        const QDate day = weekStart.addDays(i);
        if (!day.isValid())
            continue;
        WeekCell cell;
        // Monday, i = 0, reads name 1 and Sunday, i = 6, wraps round to name 0; a name list that
        // is too short gives an empty string.
        cell.label = named(labels, i);
        cell.initial = named(initials, i);
        cell.active = activeByKey.value(DayKeys::key(day), false);
        cell.free = day < *today && streakStart && day >= *streakStart && !cell.active;
        cell.isToday = day == *today;
        week.append(cell);
    }
    return week;
}

QList<QList<int>> StudyStreakCardModel::makeGrid(const std::optional<StudyActivityResponse>& activity)
{
    if (!activity || activity->days.isEmpty())
        return {};
    constexpr qsizetype cells = gridColumns * gridRows;
    // Takes the last 84 entries by position, not by date: a column is a calendar week only if the
    // list comes oldest first with one entry a day.
    const QList<StudyActivityResponse::Day> window = activity->days.mid(std::max<qsizetype>(0, activity->days.size() - cells));
    QList<double> positive;
    for (const StudyActivityResponse::Day& day : window)
        if (day.effortPoints > 0)
            positive.append(day.effortPoints);
    std::sort(positive.begin(), positive.end());
    const double spread = positive.size() > 1 ? double(positive.size() - 1) : 1.0;

    // A short history is padded in front, so the newest day stays in the last cell: 80 entries get
    // four zeros before them.
    QList<int> levels(cells - window.size(), 0);
    for (const StudyActivityResponse::Day& day : window) {
        // The negated test also sends a NaN to level 0, as every comparison with it is false; the
        // same test kept it out of the sorted values.
        if (!(day.effortPoints > 0) || positive.isEmpty()) {
            levels.append(0);
            continue;
        }
        // Equal values share the lowest rank among them.
        const qsizetype rank = std::min<qsizetype>(
            std::lower_bound(positive.cbegin(), positive.cend(), day.effortPoints) - positive.cbegin(), positive.size() - 1);
        // Five different values have ranks 0 to 4 and a spread of 4, which gives levels 1 to 5.
        // The factor just under 5 keeps the top rank from reaching a sixth level. When all values
        // are equal, each has rank 0 and level 1.
        levels.append(std::min(highestLevel, int(std::floor(double(rank) / spread * 4.999)) + 1));
    }
    QList<QList<int>> grid;
    for (int column = 0; column < gridColumns; ++column)
        grid.append(levels.mid(column * gridRows, gridRows));
    return grid;
}

QString StudyStreakCardModel::streakText() const
{
    if (!streakCurrent)
        return tr("Streak unavailable");
    return countedText("Dashboard", "%Ln day", "%Ln days", *streakCurrent);
}

QString StudyStreakCardModel::doneLine() const
{
    return statusLine(countedText("Dashboard", "%1 of %Ln done", "%1 of %Ln done", tasksTotal).arg(LocaleText::count(tasksDone)));
}

QString StudyStreakCardModel::tasksDoneLine() const
{
    return statusLine(countedText("Dashboard", "%1 of %Ln task done", "%1 of %Ln tasks done", tasksTotal).arg(LocaleText::count(tasksDone)));
}

std::optional<QString> StudyStreakCardModel::weeklyTargetText() const
{
    if (!weeklyTarget)
        return std::nullopt;
    return countedText("Dashboard", "Your plan asks for %Ln study day a week", "Your plan asks for %Ln study days a week",
                       *weeklyTarget);
}

QString StudyStreakCardModel::statusLine(const QString& countText) const
{
    const QString count = tasksTotal < 1 ? tr("No tasks today") : countText;
    // Tested before atRisk, so a streak with both flags set reads as active today.
    if (lit)
        return tr("%1 · %2").arg(tr("Active today"), count);
    if (atRisk)
        return tr("%1 · %2").arg(tr("Ends at midnight"), count);
    return count;
}

} // namespace sorvel
