#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// Plan task ids reach the client as legacy ids ("plan_..."), work keys ("wk:...") and work keys
// percent-encoded once or more. These helpers describe and compare them for the feature log.

// "nil", "legacy", "workKey", "workKeyEncoded", "workKeyLike" or "other" (case-sensitive tests on
// the trimmed id, first match wins).
QString planTaskIdShape(const std::optional<QString>& id);

// True when both ids are present and not blank and, trimmed, are equal or fully percent-decode to
// equal texts (canonical Unicode equivalence).
bool planTaskIdsMatch(const std::optional<QString>& a, const std::optional<QString>& b);

// Up to four strict percent-decoding passes; stops at the first pass that fails (a "%" without two
// hex digits, bytes that are not UTF-8) or changes nothing. "+" stays "+".
QString fullyPercentDecoded(const QString& text);

} // namespace sorvel
