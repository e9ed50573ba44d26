#include "SorvelDomain/Plan/PlannerTime.h"

#include "SorvelDomain/Foundation/DateTime.h"

#include <algorithm>

namespace sorvel {

std::optional<qint64> PlannerTimestampParser::parse(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The reader keeps millisecond precision, so the milliseconds are whole already.
    const auto instant = parseInternetDateTime(*text, FractionalSeconds::optional);
    if (!instant)
        return std::nullopt;
    return instant->toMSecsSinceEpoch();
}

QString PlannerStudyDay::dayKey(const QDateTime& moment, const QTimeZone& zone)
{
    const QDateTime local = moment.toTimeZone(zone);
    QDate day = local.date();
    if (local.time().hour() < dayStartHour)
        day = day.addDays(-1);
    // A moment or zone the calendar cannot place gives the epoch's day rather than a broken key.
    if (!day.isValid())
        day = QDate(1970, 1, 1);
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

StreamResubscribeBackoff::Seconds StreamResubscribeBackoff::nextDelay(Seconds attached)
{
    const Seconds now = attached >= healthyAttachment ? initialDelay : pendingDelay_;
    pendingDelay_ = std::min(maximumDelay, now * 2.0);
    return now;
}

} // namespace sorvel
