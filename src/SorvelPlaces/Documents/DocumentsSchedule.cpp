/*
 * Works out what the schedule menu, the status text and the date sheet show for a file, and turns
 * a chosen action into a patch. Bury presets, the no-fit day and the bury date range all take
 * their limits from calendar.finishByBounds, so they agree on which return days are allowed. Days
 * travel as text keys and become a QDate for labels and for the picker's range. The functions keep
 * no state, so results go stale when the schedule or the study day changes.
 */
#include "SorvelPlaces/Documents/DocumentsSchedule.h"

#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <algorithm>

namespace sorvel {

namespace {

QString documentsTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Documents", text, comment);
}

bool buriedIntoFuture(const SetFileSchedule& schedule, const QString& studyDate)
{
    return schedule.isBuried(studyDate);
}

// A day key as the calendar's day, or none.
std::optional<QDate> calendarDay(const std::optional<QString>& key, const SetFileStudyCalendar& calendar)
{
    if (!key)
        return std::nullopt;
    const auto noon = calendar.date(*key);
    if (!noon)
        return std::nullopt;
    // The day is read in the calendar's zone; read in another zone, the same instant could fall on
    // a neighbouring day.
    return noon->toTimeZone(calendar.timeZone).date();
}

} // namespace

size_t qHash(DocumentsScheduleItem item, size_t seed) { return ::qHash(int(item), seed); }

size_t qHash(const DocumentsScheduleAction& action, size_t seed)
{
    // The day is hashed for bury alone. Equality compares it for the other kinds too, which is
    // still consistent: equal actions get equal hashes.
    return action.kind == DocumentsScheduleAction::Kind::bury ? qHashMulti(seed, int(action.kind), action.day)
                                                              : ::qHash(int(action.kind), seed);
}

QString toRaw(DocumentsScheduleDatePick pick)
{
    return pick == DocumentsScheduleDatePick::bury ? QStringLiteral("bury") : QStringLiteral("finishBy");
}

// Reads back what toRaw writes. The match is exact, including case.
std::optional<DocumentsScheduleDatePick> documentsScheduleDatePick(QStringView raw)
{
    if (raw == QLatin1String("bury"))
        return DocumentsScheduleDatePick::bury;
    if (raw == QLatin1String("finishBy"))
        return DocumentsScheduleDatePick::finishBy;
    return std::nullopt;
}

QString documentsDayLabel(const QString& dayKey, const SetFileStudyCalendar& calendar)
{
    const auto day = calendarDay(dayKey, calendar);
    return day ? LocaleText::weekdayDate(*day) : dayKey;
}

std::optional<QString> documentsScheduleStatus(const SetFileSchedule& schedule, const SetFileStudyCalendar& calendar)
{
    // The order decides which state is told: suspension hides a return day, and a return day still
    // ahead hides the deadline.
    if (schedule.isSuspended)
        return documentsTr("Suspended", "File status: out of the plan until the learner resumes it");
    if (buriedIntoFuture(schedule, calendar.studyDate))
        return documentsTr("Buried until %1", "File status: out of the plan until this study day")
            .arg(documentsDayLabel(*schedule.buriedUntil, calendar));
    // A deadline on today's study day still shows; one before it gives no status.
    if (schedule.finishBy && !(*schedule.finishBy < calendar.studyDate))
        return documentsTr("Finish by %1").arg(documentsDayLabel(*schedule.finishBy, calendar));
    return std::nullopt;
}

QString documentsRoleLabel(const QString& role)
{
    if (role == QLatin1String("primary_reading"))
        return documentsTr("Reading", "File role: the main reading material");
    if (role == QLatin1String("practice"))
        return documentsTr("Practice", "File role: practice questions or exercises");
    if (role == QLatin1String("reference"))
        return documentsTr("Reference", "File role: reference material");
    if (role == QLatin1String("library"))
        return documentsTr("Not in plan", "File role: kept for reading but never scheduled");
    if (role == QLatin1String("course_context"))
        return documentsTr("Course context", "File role: syllabus or schedule documents");
    if (role == QLatin1String("excluded"))
        return documentsTr("Excluded", "File role: not used for study at all");
    return role;
}

QList<DocumentsScheduleItem> documentsScheduleItems(const SetFile& file, const SetFileSchedule& schedule,
                                                     const QString& studyDate, bool finishByAvailable)
{
    using Item = DocumentsScheduleItem;
    QList<Item> items;
    if (finishByAvailable && file.isQuestionBank != true)
        items.append(Item::finishBy);
    const bool buried = buriedIntoFuture(schedule, studyDate);
    // Being suspended and buried at once gives changeDate and resume but no unbury row. With a
    // deadline as well and finish-by on offer, the rows are finishBy, changeDate, resume,
    // clearDates.
    if (schedule.isSuspended || buried) {
        if (buried)
            items.append(Item::changeDate);
        items.append(schedule.isSuspended ? Item::resume : Item::unbury);
    } else {
        items.append({Item::bury, Item::suspend});
    }
    // A deadline brings this row even when it has passed, but a return day that has passed does
    // not bring it by itself.
    if (schedule.finishBy || buried)
        items.append(Item::clearDates);
    return items;
}

QList<DocumentsBuryPreset> documentsBuryPresets(const std::optional<QString>& finishBy,
                                                const SetFileStudyCalendar& calendar)
{
    const auto last = calendar.finishByBounds(finishBy).second;
    QList<DocumentsBuryPreset> presets;
    for (qint64 days : {1, 3, 7}) {
        const auto key = calendar.dayKey(calendar.studyDate, days);
        // A preset on the last allowed day is kept. If that day is two days ahead, only the 1-day
        // preset remains; without a last day, the limit drops none. A key the calendar can't give
        // is skipped.
        if (key && (!last || !(*last < *key)))
            presets.append({days, *key});
    }
    return presets;
}

QString documentsBuryPresetLabel(qint64 days)
{
    if (days == 1)
        return documentsTr("Tomorrow");
    if (days == 3)
        return documentsTr("In 3 days");
    // Any count other than 1 or 3 ends up here, so a new preset length needs its own text above.
    return documentsTr("Next week");
}

QString documentsRelativeDayLabel(const QDateTime& date, const QDateTime& now, const QTimeZone& zone)
{
    // Both instants are moved to `zone` before their days are compared, so "Today" changes at
    // midnight there, not at the start of the study day.
    const QDate day = date.toTimeZone(zone).date();
    if (day == now.toTimeZone(zone).date())
        return documentsTr("Today");
    return LocaleText::shortDate(day);
}

std::optional<QString> documentsNoFitDay(const std::optional<QString>& finishBy, const SetFileStudyCalendar& calendar)
{
    const auto [first, last] = calendar.finishByBounds(finishBy);
    // Equal bounds still leave one day to pick, so they give none, as does a missing last day.
    if (last && *last < first)
        return last;
    return std::nullopt;
}

std::optional<SetFileSchedulePatch> documentsSchedulePatch(const DocumentsScheduleAction& action,
                                                           const SetFileSchedule& schedule)
{
    using Kind = DocumentsScheduleAction::Kind;
    SetFileSchedulePatch patch{.sourceId = schedule.sourceId};
    switch (action.kind) {
    case Kind::bury:
        // Only the return day goes into the patch. Changing the date of a suspended file therefore
        // does not ask to resume it.
        patch.buriedUntil = SchedulePatch<QString>::set(action.day);
        return patch;
    case Kind::suspend:
        patch.suspended = SchedulePatch<bool>::set(true);
        return patch;
    case Kind::resume:
        patch.suspended = SchedulePatch<bool>::clear();
        return patch;
    case Kind::unbury:
        patch.buriedUntil = SchedulePatch<QString>::clear();
        return patch;
    case Kind::clearDates:
        // A clear is written just for a date that is set, including a return day already past.
        // With neither set, the result is a patch without date changes, not none.
        if (schedule.finishBy)
            patch.finishBy = SchedulePatch<QString>::clear();
        if (schedule.buriedUntil)
            patch.buriedUntil = SchedulePatch<QString>::clear();
        return patch;
    case Kind::pickBuryDate:
    case Kind::pickFinishBy:
        break;
    }
    return std::nullopt;
}

DocumentsScheduleDateRange DocumentsScheduleDateRange::make(DocumentsScheduleDatePick pick,
                                                            const SetFileStudyCalendar& calendar,
                                                            const std::optional<SetFileSchedule>& schedule,
                                                            const QDateTime& now)
{
    DocumentsScheduleDateRange range;
    const std::optional<QString> finishBy = schedule ? schedule->finishBy : std::nullopt;
    const std::optional<QString> buriedUntil = schedule ? schedule->buriedUntil : std::nullopt;
    // The bounds cross over: a return day is limited by the deadline, and a deadline by the return
    // day. finishByBounds therefore serves the bury pick, despite its name.
    std::tie(range.lowerKey, range.upperKey) = pick == DocumentsScheduleDatePick::bury
                                                   ? calendar.finishByBounds(finishBy)
                                                   : calendar.deadlineBounds(buriedUntil);
    range.lower = calendarDay(range.lowerKey, calendar).value_or(now.toTimeZone(calendar.timeZone).date());
    // Keeps upper from falling before lower, which std::clamp below requires. With lower March 10
    // and an upper key of March 8, both become March 10 and one day is left.
    range.upper = std::max(range.lower, calendarDay(range.upperKey, calendar).value_or(QDate(9999, 12, 31)));
    // Compares keys, not the adjusted days, so the flag is set just when the last return day is
    // the review start itself.
    range.cappedByReviewStart = pick == DocumentsScheduleDatePick::bury && range.upperKey &&
                                calendar.reviewStartDate && *range.upperKey == *calendar.reviewStartDate;
    std::optional<QDate> first =
        calendarDay(pick == DocumentsScheduleDatePick::bury ? buriedUntil : finishBy, calendar);
    // With no date set yet, the sheet opens a week after the study day, or on lower if that has no
    // day either. For study day March 1 and upper March 5, March 8 is clamped to March 5.
    if (!first)
        first = calendarDay(calendar.dayKey(calendar.studyDate, 7), calendar);
    range.firstDay = std::clamp(first.value_or(range.lower), range.lower, range.upper);
    return range;
}

QString DocumentsScheduleDateRange::dayKey(const QDate& day, const SetFileStudyCalendar& calendar)
{
    // Noon lies well after the 4 AM start of the study day and away from clock changes at night;
    // midnight would still come before that start.
    return calendar.dayKey(QDateTime(day, QTime(12, 0), calendar.timeZone));
}

} // namespace sorvel
