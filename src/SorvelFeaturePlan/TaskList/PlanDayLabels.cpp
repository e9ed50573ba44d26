/*
 * Turns day keys into the texts the plan screens show, parsing the key in the given zone and
 * returning it unchanged when that fails; doneByNote() puts such a text into one of two translated
 * sentences.
 */
#include "SorvelFeaturePlan/TaskList/PlanDayLabels.h"

#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <QLocale>

namespace sorvel {

QString forecastDayLabel(const QString& dayKey, const QString& studyDate, const QTimeZone& zone)
{
    const auto day = parseDayKey(dayKey, zone);
    if (!day)
        return dayKey;
    // With a study day of Tuesday the 4th the limit is Monday the 10th; the 11th would repeat the
    // study day's weekday, so it gets month and day.
    const QString limit = dayKeyByAddingDays(studyDate, 6, zone).value_or(studyDate);
    const QDate date = day->toTimeZone(zone).date();
    // The keys are compared as text, which holds only while their text sorts by date.
    return dayKey <= limit ? LocaleText::weekday(date) : LocaleText::shortDate(date);
}

QString doneByDayLabel(const QString& dayKey, const QTimeZone& zone)
{
    const auto day = parseDayKey(dayKey, zone);
    if (!day)
        return dayKey;
    return LocaleText::weekdayDate(day->toTimeZone(zone).date());
}

QString doneByNote(const QTimeZone& zone, const DoneByState& state)
{
    const QString day = doneByDayLabel(state.date, zone);
    if (state.kind == DoneByState::Kind::finishBy)
        return QCoreApplication::translate("Plan", "Finish by %1", "A file or section with a finish-by date").arg(day);
    return QCoreApplication::translate("Plan", "Done by %1 at this pace",
                                       "A file or section without a date: the forecast day it is done")
        .arg(day);
}

} // namespace sorvel
