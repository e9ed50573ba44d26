#pragma once

#include <QString>
#include <QTimeZone>

// How the plan screens name a day key: relative to the study day, or as a done-by day.
namespace sorvel {

// The weekday ("Thu") up to six days after the study day, else month and day ("Mar 14"), in the
// zone with the user's locale; a key that does not parse is shown as it is.
QString forecastDayLabel(const QString& dayKey, const QString& studyDate, const QTimeZone& zone);

// Weekday, month and day ("Thu, Mar 14") in the zone; a key that does not parse as it is.
QString doneByDayLabel(const QString& dayKey, const QTimeZone& zone);

// A done-by note: the learner's own finish-by day, or the forecast at the plan's pace.
struct DoneByState {
    enum class Kind { finishBy, forecast };
    Kind kind = Kind::forecast;
    QString date{};
};
QString doneByNote(const QTimeZone& zone, const DoneByState& state);

} // namespace sorvel
