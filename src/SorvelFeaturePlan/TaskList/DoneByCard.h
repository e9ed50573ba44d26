#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QTimeZone>
#include <QWidget>
#include <optional>

namespace sorvel {

// When each file of a subject will be done: the learner's finish-by day or the day this pace
// finishes it, with its warnings. The forecast texts are shared with the Book map and the focus
// chips so that a file's day reads the same everywhere.
class DoneByCard : public QWidget {
    Q_OBJECT
public:
    struct Forecast {
        enum class Case { finishByDay, atPace, readThrough, noDate };
        Case value = Case::noDate;
        QString day{};     // finishByDay and atPace: a day key
        bool late = false; // finishByDay: the plan misses that day
        static Forecast finishByDay(QString day, bool late) { return {Case::finishByDay, std::move(day), late}; }
        static Forecast atPace(QString day) { return {Case::atPace, std::move(day), false}; }
        static Forecast readThrough() { return {Case::readThrough, {}, false}; }
        static Forecast noDate() { return {}; }
        bool operator==(const Forecast&) const = default;
    };

    struct Line {
        QString text;
        bool emphasised = false;
        bool operator==(const Line&) const = default;
    };

    DoneByCard(QList<SubjectPlanSnapshot::SourceMilestone> milestones, std::optional<QString> examDate,
               QTimeZone timeZone, QWidget* parent = nullptr);
    // The rows for a new plan; nothing changes for the same facts.
    void setMilestones(QList<SubjectPlanSnapshot::SourceMilestone> milestones, std::optional<QString> examDate,
                       QTimeZone timeZone);

    static Forecast forecast(const std::optional<SubjectPlanSnapshot::SourceMilestone>& milestone);
    static QString doneByLine(const QTimeZone& timeZone, const Forecast& forecast);
    // "Tue, Mar 4": weekday, month and day in the user's locale; a key that does not parse unchanged.
    static QString dayText(const QString& dayKey, const QTimeZone& timeZone);
    // The weekday alone up to six days after `reference`, month and day from the seventh day on.
    static QString compactDayText(const QString& dayKey, const QString& reference, const QTimeZone& timeZone);
    // One file's row text with the after-exam suffix, and whether it is a warning.
    static Line line(const SubjectPlanSnapshot::SourceMilestone& milestone, const std::optional<QString>& examDate,
                     const QTimeZone& timeZone);

private:
    QList<SubjectPlanSnapshot::SourceMilestone> milestones_;
    std::optional<QString> examDate_;
    QTimeZone timeZone_;
    QWidget* panel_ = nullptr;
};

} // namespace sorvel
