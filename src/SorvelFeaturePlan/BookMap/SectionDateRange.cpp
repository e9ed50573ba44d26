/*
 * Turns a section's hold target into the first, last and initially shown day for a date picker.
 * make() picks the limits as day keys, turns them into dates in the plan's time zone and then
 * forces them into order; dayKey() turns the picked date back into a key.
 */
#include "SorvelFeaturePlan/BookMap/SectionDateRange.h"

namespace sorvel {

namespace {

std::optional<QDate> planDay(const std::optional<QString>& key, const SetFileStudyCalendar& calendar)
{
    if (!key)
        return std::nullopt;
    const auto instant = parseDayKey(*key, calendar.timeZone);
    if (!instant)
        return std::nullopt;
    return instant->toTimeZone(calendar.timeZone).date();
}

} // namespace

SectionDateRange SectionDateRange::make(SectionDatePick pick, const SectionHoldTarget& target, const QDateTime& now)
{
    const SetFileStudyCalendar& calendar = target.calendar;
    SectionDateRange range;
    if (pick == SectionDatePick::bury) {
        std::tie(range.lowerKey, range.upperKey) = target.buryRange();
    } else {
        const auto buried = target.latestBuriedUntil();
        // The later of the two days wins: buried until the 12th on study day the 10th, the range
        // starts on the 12th. Keys compare as text, which follows date order for zero-padded
        // year-month-day.
        range.lowerKey = buried && *buried > calendar.studyDate ? *buried : calendar.studyDate;
        range.upperKey = calendar.examDate;
    }
    range.lower = planDay(range.lowerKey, calendar).value_or(now.toTimeZone(calendar.timeZone).date());
    range.upper = planDay(range.upperKey, calendar).value_or(QDate(9999, 12, 31));
    // Limits that cross shrink to one day; std::clamp below needs lower <= upper.
    if (range.upper <= range.lower)
        range.upper = range.lower;
    range.cappedByReviewStart = pick == SectionDatePick::bury && range.upperKey && calendar.reviewStartDate
        && *range.upperKey == *calendar.reviewStartDate;
    range.cappedByExam = pick == SectionDatePick::finishBy && range.upperKey.has_value();

    const SetFileSchedule schedule = target.schedule();
    std::optional<QDate> first = planDay(pick == SectionDatePick::bury ? schedule.buriedUntil : schedule.finishBy, calendar);
    // No date set yet: suggest a week after the study day. If the exam is in 5 days, the clamp
    // brings that back to the exam day.
    if (!first)
        first = planDay(calendar.dayKey(calendar.studyDate, 7), calendar);
    range.firstDay = std::clamp(first.value_or(range.lower), range.lower, range.upper);
    return range;
}

QString SectionDateRange::dayKey(const QDate& day)
{
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

} // namespace sorvel
