#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace sorvel {

// Optional internet date-time text to an optional date: with fractional seconds first, then
// without. Absent, empty or unreadable text gives nothing; never fails.
std::optional<QDateTime> parseISO8601Date(const std::optional<QString>& text);

} // namespace sorvel
