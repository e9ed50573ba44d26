#include "SorvelDomain/SetFiles/StudyCalendar.h"

#include "SorvelDomain/Foundation/Hash.h"

#include <QHash>
#include <limits>

namespace sorvel {

namespace {

// Optional "+", then ASCII digits; no spaces. The way a plain integer reading takes text.
std::optional<qint64> plainInteger(QStringView piece)
{
    qsizetype i = 0;
    if (i < piece.size() && piece[i] == u'+')
        ++i;
    if (i == piece.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - u'0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Composes a date leniently: months and days outside their ranges carry into the next or
// previous month and year.
std::optional<QDate> composedDate(qint64 year, qint64 month, qint64 day)
{
    if (year <= 0 || year > 1'000'000 || month > 1'000'000'000 || day > 1'000'000'000)
        return std::nullopt;
    QDate date(int(year), 1, 1);
    if (!date.isValid())
        return std::nullopt;
    date = date.addMonths(int(month - 1)).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString keyOf(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("0000-00-00");
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

} // namespace

std::optional<QDateTime> parseDayKey(QStringView key, const QTimeZone& zone)
{
    QList<qint64> numbers;
    for (const QStringView piece : key.split(u'-', Qt::SkipEmptyParts)) {
        if (auto number = plainInteger(piece))
            numbers.append(*number);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    const auto date = composedDate(numbers[0], numbers[1], numbers[2]);
    if (!date || !zone.isValid())
        return std::nullopt;
    const QDateTime noon(*date, QTime(12, 0), zone);
    if (!noon.isValid())
        return std::nullopt;
    return noon.toUTC();
}

QString formatDayKey(const QDateTime& instant, const QTimeZone& zone)
{
    if (!instant.isValid() || !zone.isValid())
        return keyOf(QDate());
    return keyOf(instant.toTimeZone(zone).date());
}

std::optional<QString> dayKeyByAddingDays(QStringView key, qint64 days, const QTimeZone& zone)
{
    const auto noon = parseDayKey(key, zone);
    if (!noon)
        return std::nullopt;
    // Calendar days, not multiples of 24 hours: a daylight-saving change in between does not matter.
    QDate shifted = noon->toTimeZone(zone).date().addDays(days);
    // A day the zone skipped altogether (Samoa's 30 December 2011) is passed over in the
    // direction of travel.
    for (int guard = 0; guard < 3 && shifted.isValid() && !QDateTime(shifted, QTime(12, 0), zone).isValid(); ++guard)
        shifted = shifted.addDays(days < 0 ? -1 : 1);
    if (!shifted.isValid())
        return std::nullopt;
    return keyOf(shifted);
}

QString studyDayKey(const QDateTime& now, const QTimeZone& zone)
{
    if (!now.isValid() || !zone.isValid())
        return keyOf(QDate());
    // Read on the local wall clock rather than as "now minus four hours": on a daylight-saving
    // change day an absolute shift would move the start of the study day to 03:00 or 05:00.
    const QDateTime local = now.toTimeZone(zone);
    const QDate date = local.date();
    return keyOf(local.time() < QTime(4, 0) ? date.addDays(-1) : date);
}

SetFileStudyCalendar SetFileStudyCalendar::make(const std::optional<LearningPlanConfig>& settings,
                                                const QDateTime& now, const QTimeZone& fallbackZone)
{
    QTimeZone zone = fallbackZone;
    if (settings && settings->timeZone && !settings->timeZone->isEmpty()) {
        const QByteArray id = settings->timeZone->toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(id)) {
            QTimeZone named(id);
            if (named.isValid())
                zone = named;
        }
    }
    SetFileStudyCalendar calendar;
    calendar.timeZone = zone;
    calendar.studyDate = sorvel::studyDayKey(now, zone);
    if (settings) {
        calendar.examDate = settings->examDate;
        calendar.reviewStartDate = settings->reviewStartDate;
    }
    return calendar;
}

SetFileStudyCalendar::Window SetFileStudyCalendar::finishByBounds(const std::optional<QString>& finishBy) const
{
    const std::optional<QString> periodEnd =
        reviewStartDate && *reviewStartDate > studyDate ? reviewStartDate : examDate;
    std::optional<QString> last;
    if (periodEnd && finishBy)
        last = std::min(*periodEnd, *finishBy);
    else if (periodEnd)
        last = periodEnd;
    else
        last = finishBy;
    const QString first = dayKeyByAddingDays(studyDate, 1, timeZone).value_or(studyDate);
    return {first, last};
}

SetFileStudyCalendar::Window SetFileStudyCalendar::deadlineBounds(const std::optional<QString>& buriedUntil) const
{
    const QString candidate = buriedUntil.value_or(studyDate);
    const QString first = studyDate < candidate ? candidate : studyDate;
    return {first, examDate};
}

size_t qHash(const SetFileStudyCalendar& calendar, size_t seed)
{
    return qHashMulti(seed, calendar.timeZone.id(), calendar.studyDate, hashOptional(calendar.examDate),
                      hashOptional(calendar.reviewStartDate));
}

} // namespace sorvel
