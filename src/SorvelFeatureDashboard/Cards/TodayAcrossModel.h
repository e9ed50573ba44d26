#pragma once

#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Plan/PlannerToday.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace sorvel {

// The "Today" card: the day's planned tasks of every subject in the server's order, each with what
// the card shows of it, and the minutes planned against the daily cap. Pure; rebuilt on every draw.
struct TodayAcrossModel {
    struct Row {
        // What starting a row opens: the row's subject (from the planner home when it lists it) and
        // the task, when the card can start it.
        struct StartTarget {
            PlannerHomeSubjectSummary subject{};
            std::optional<PlannerHomeTaskSummary> task{};

            bool operator==(const StartTarget&) const = default;
        };

        PlannerTodayItem item{};
        // The subject's progress-reset generation as the reply's subject list gives it.
        std::optional<qint64> progressResetGeneration{};
        // The subject's plan day when it lies before the reply's day: work carried over.
        std::optional<QString> carriedFrom{};
        // The first row past the daily cap.
        bool startsOverflow = false;

        PlannerTodayItem::Id id() const { return item.id(); }
        // The first planner-home subject of the row's id, else a bare planned subject made from the
        // item; the row's reset generation, when it has one, replaces the subject's.
        StartTarget startTarget(const std::optional<PlannerHomeResponse>& home) const;

        bool operator==(const Row&) const = default;
    };

    qint64 planned = 0;
    std::optional<qint64> cap{};
    QList<Row> rows{};
    // Every task still to do can be started from the card, so their order does not matter.
    bool anyOrder = false;
    // The server left some subjects out.
    bool truncated = false;

    // Nothing when the reply has no items. Where the reply lists a subject twice, the first counts.
    static std::optional<TodayAcrossModel> make(const PlannerTodayResponse& response);

    // A to-do task the card can start: anything but a quiz still to generate, which needs an
    // existing quiz or a source file.
    static bool isStartable(const PlannerHomeTaskSummary& task);

    // "45 min", "1 hr", "1 hr 30 min"; negative minutes read as 0 min.
    static QString minutesLabel(qint64 minutes);
    // "45 min planned", or "45 min of 1 hr" under a cap.
    static QString plannedLabel(qint64 planned, std::optional<qint64> cap);
    // "From Mar 3" for a carried-over day (its first ten characters read as a day key), in the
    // locale; nothing when they do not read.
    static std::optional<QString> carriedLabel(const QString& dayKey, const QLocale& locale = QLocale());

    bool operator==(const TodayAcrossModel&) const = default;
};

} // namespace sorvel
