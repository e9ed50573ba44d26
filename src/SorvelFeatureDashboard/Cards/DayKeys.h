#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// Day keys of the study activity and today replies: "yyyy-MM-dd", Gregorian, ASCII digits. The
// cards do their day arithmetic on QDate, so no time zone or daylight-saving change shifts a day.
namespace sorvel::DayKeys {

// The day of a key written exactly as four, two and two digits between hyphens; nothing for any
// other form or an impossible day.
std::optional<QDate> date(QStringView key);
QString key(const QDate& day);

} // namespace sorvel::DayKeys
