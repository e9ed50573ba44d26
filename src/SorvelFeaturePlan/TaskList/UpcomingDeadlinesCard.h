#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QWidget>

namespace sorvel {

// One coming plan date: the exam, the start of the review phase or the next assessment.
struct UpcomingDeadlineItem {
    QString id;    // the kind's prefix and the day key: "exam-", "review-" or "next-"
    QString title; // localised when the item is built
    QString kind;  // "exam", "milestone" or "assessment"
    QString date;  // the day key as the snapshot gives it

    // The text shown for the kind, before capitalisation; an unknown kind unchanged.
    QString kindLabel() const;
    bool operator==(const UpcomingDeadlineItem&) const = default;
};

size_t qHash(const UpcomingDeadlineItem& item, size_t seed = 0);

// Today's day key for the plan: the study day (which begins at 04:00) holding `now` in the plan's
// zone, so the deadline list and the plan agree on what today is.
QString todayDayKey(const QDateTime& now, const QTimeZone& planZone);

// The plan's coming dates from today on, sorted by day (stable: the exam before the review start on
// one day); a next assessment on a day already listed is left out. Today follows the snapshot's zone
// (the device's when it names none).
QList<UpcomingDeadlineItem> upcomingDeadlineItems(const SubjectPlanSnapshot& snapshot, const QDateTime& now);

// The display text of a day key in `locale`: month and day in the year of `now`, with the year
// otherwise ("Mar 4", "Mar 4, 2027"); a key that is not "yyyy-MM-dd" unchanged.
QString dayKeyFormatter(const QString& dayKey, const QLocale& locale, const QDateTime& now);

// The exam page's list of coming dates under its "Upcoming" header. Rows cannot be activated.
class UpcomingDeadlinesCard : public QWidget {
    Q_OBJECT
public:
    UpcomingDeadlinesCard(QList<UpcomingDeadlineItem> deadlines, const QDateTime& now, QWidget* parent = nullptr);
};

} // namespace sorvel
