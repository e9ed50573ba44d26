#pragma once

#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <utility>

// Day keys: "YYYY-MM-DD" text naming one gregorian calendar day in a named time zone. They are
// compared as plain text; the instant that stands for a key is noon of its day. The study day
// begins at 04:00, not at midnight.
namespace sorvel {

// Noon of the key's day in `zone`. The key is split at hyphens (empty pieces dropped); pieces that
// are no plain decimal integer are skipped; exactly three numbers must remain (year, month, day).
// Out-of-range months and days are carried over the way a calendar composes them (month 13 is
// January of the next year, day 0 the last day of the previous month). Nothing when no instant
// can be composed.
std::optional<QDateTime> parseDayKey(QStringView key, const QTimeZone& zone);

// The day key of the instant's calendar day in `zone`.
QString formatDayKey(const QDateTime& instant, const QTimeZone& zone);

// The key `days` calendar days after `key` (before, when negative); nothing when `key` does not parse.
std::optional<QString> dayKeyByAddingDays(QStringView key, qint64 days, const QTimeZone& zone);

// The key of the study day that holds `now`: the study day begins at 04:00 local time in `zone`,
// so from midnight to 03:59 it is still the previous calendar day, on daylight-saving change days too.
QString studyDayKey(const QDateTime& now, const QTimeZone& zone);

// The calendar frame in which a subject's files and sections are dated and their date choices
// bounded.
struct SetFileStudyCalendar {
    QTimeZone timeZone{};
    QString studyDate{};
    std::optional<QString> examDate{};
    std::optional<QString> reviewStartDate{};

    // The zone is the settings' zone when it names a known zone, else `fallbackZone` (the device's).
    static SetFileStudyCalendar make(const std::optional<LearningPlanConfig>& settings, const QDateTime& now,
                                     const QTimeZone& fallbackZone);

    QString dayKey(const QDateTime& instant) const { return sorvel::formatDayKey(instant, timeZone); }
    std::optional<QDateTime> date(QStringView dayKey) const { return parseDayKey(dayKey, timeZone); }
    std::optional<QString> dayKey(QStringView key, qint64 addingDays) const
    {
        return dayKeyByAddingDays(key, addingDays, timeZone);
    }

    // Static forms for callers without a calendar at hand.
    static QString studyDayKey(const QDateTime& now, const QTimeZone& zone) { return sorvel::studyDayKey(now, zone); }
    static QString formatDayKey(const QDateTime& instant, const QTimeZone& zone)
    {
        return sorvel::formatDayKey(instant, zone);
    }

    using Window = std::pair<QString, std::optional<QString>>;

    // Window for a bury-until date: from the day after today up to the earlier of the item's
    // finish-by date and the end of the study period. The end may fall before the start.
    Window finishByBounds(const std::optional<QString>& finishBy) const;
    // Window for a finish-by date: from the later of today and the bury-until date, up to the exam.
    Window deadlineBounds(const std::optional<QString>& buriedUntil) const;

    bool operator==(const SetFileStudyCalendar&) const = default;
};

size_t qHash(const SetFileStudyCalendar& calendar, size_t seed = 0);

} // namespace sorvel
