#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace sorvel {

enum class FractionalSeconds { optional, required, forbidden };

// Strict internet date-time ("2024-03-05T14:07:09Z", "2024-03-05T14:07:09.250+01:00").
// Date and time are separated by "T" (or "t"); the zone is "Z" (or "z") or a "+hh:mm" / "-hh:mm"
// offset. Fractions keep millisecond precision (further digits are truncated). The result is UTC.
std::optional<QDateTime> parseInternetDateTime(QStringView text,
                                               FractionalSeconds fractions = FractionalSeconds::optional);

// Optional internet date-time text of a wire record: with fractional seconds first, then without.
// Absent, empty or unreadable text gives nothing; never fails.
std::optional<QDateTime> parseISO8601Date(const std::optional<QString>& text);

enum class DateTimePrecision { seconds, milliseconds };

// UTC text with a "Z" zone, whole seconds or three fraction digits.
QString formatInternetDateTime(const QDateTime& value, DateTimePrecision precision = DateTimePrecision::seconds);

} // namespace sorvel
