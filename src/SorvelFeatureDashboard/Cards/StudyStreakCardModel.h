#pragma once

#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Progress/StudyActivitySummary.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace sorvel {

// What the study streak tile and sheet draw: today's tasks across subjects from the planner home,
// and the streak, the current week and twelve weeks of activity from the server's summary. Without
// a summary the streak values are absent and the week and grid empty. Pure; rebuilt on every draw.
struct StudyStreakCardModel {
    struct WeekCell {
        // The weekday's short and very short names in the calendar's language ("Mon", "M").
        QString label{};
        QString initial{};
        bool active = false;
        // A past day inside the current streak without study: a miss the streak absorbed.
        bool free = false;
        bool isToday = false;

        bool operator==(const WeekCell&) const = default;
    };

    // Levels of activity, 0 (none) to 5.
    static constexpr int highestLevel = 5;
    static constexpr int gridColumns = 12;
    static constexpr int gridRows = 7;

    qint64 tasksDone = 0;
    // To do plus done; never negative.
    qint64 tasksTotal = 0;
    double fillFraction = 0;
    // Today already counts as a study day.
    bool lit = false;
    std::optional<qint64> streakCurrent{};
    std::optional<qint64> streakBest{};
    bool atRisk = false;
    std::optional<qint64> weeklyTarget{};
    // Monday to Sunday of the week holding the summary's today; empty when today does not read.
    QList<WeekCell> week{};
    // Twelve columns of seven levels, oldest first; the newest day is the last level.
    QList<QList<int>> grid{};

    // `calendar` is the learner's: its language names the weekdays. Weeks start on Monday.
    static StudyStreakCardModel make(const PlannerHomeResponse& home, const std::optional<StudyActivityResponse>& activity,
                                     const QLocale& calendar);
    static QList<WeekCell> makeWeek(const std::optional<StudyActivityResponse>& activity, const QLocale& calendar);
    static QList<QList<int>> makeGrid(const std::optional<StudyActivityResponse>& activity);

    // "12 days", or "Streak unavailable" without a summary.
    QString streakText() const;
    // "Active today · 3 of 5 done" (tile) and "… 3 of 5 tasks done" (sheet).
    QString doneLine() const;
    QString tasksDoneLine() const;
    std::optional<QString> weeklyTargetText() const;
    // The count text, or "No tasks today" when there are none, after "Active today" or "Ends at
    // midnight" when one applies.
    QString statusLine(const QString& countText) const;

    bool operator==(const StudyStreakCardModel&) const = default;
};

} // namespace sorvel
