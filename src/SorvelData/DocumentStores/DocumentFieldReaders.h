#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// Lenient readers of stored field values shared by the document stores. Each takes a field that
// may be missing (null pointer) and never throws; a store picks the readers its documents need.
namespace sorvel {

// The top-level field, or a null pointer when the document has none.
const DocumentValue* documentField(const DocumentFields& fields, const QString& key);
const QString* stringValue(const DocumentValue* value);
const DocumentFields* mapValue(const DocumentValue* value);
// The top-level field when it is a text.
std::optional<QString> stringField(const DocumentFields& fields, const QString& key);

// A double cut toward zero (floored), when it is finite and the result fits in 64 bits; nothing
// otherwise, as casting such a double is undefined.
std::optional<qint64> truncatedInt64(double value);
std::optional<qint64> flooredInt64(double value);

// An integer as it is; a double cut toward zero by truncatedInt64. Nothing for any other value.
std::optional<qint64> numberAsInt64(const DocumentValue* value);
// An integer or a double as a double. Nothing for any other value.
std::optional<double> numberAsDouble(const DocumentValue* value);

// The whole text as a decimal floating-point number, exponent allowed, an optional sign, no
// blanks before or after.
std::optional<double> parseDecimalDouble(QStringView text);

// A number (doubles cut toward zero), or a decimal integer text: an optional "+" or "-", then
// ASCII digits only, within the 64-bit range.
std::optional<qint64> firestoreIntValue(const DocumentValue* value);
// A number, or a text read by parseDecimalDouble.
std::optional<double> firestoreDoubleValue(const DocumentValue* value);

// A Boolean as it is; a number is true unless it is zero. Nothing for any other value.
std::optional<bool> booleanOrNumber(const DocumentValue* value);

// The moment of a valid timestamp value; nothing for any other value.
std::optional<QDateTime> timestampDate(const DocumentValue* value);

// A count since 1970-01-01T00:00:00Z: seconds, or milliseconds when it is above 1e11 (exactly 1e11
// is seconds, negative counts always are), to the nearest millisecond. Nothing when it is not
// finite or names no moment a QDateTime holds.
std::optional<QDateTime> dateFromEpochNumber(double count);

// A date however a card document stores it: a timestamp; a number (dateFromEpochNumber); a bare
// "yyyy-MM-dd" text as midnight UTC of that day; an internet date-time text, with or without
// fractional seconds; or a text spelling a decimal number (parseDecimalDouble), read as a number.
// Nothing for anything else.
std::optional<QDateTime> firestoreDateValue(const DocumentValue* value);

// Ordering of names as the learner reads them: the user's locale, letter case ignored. Negative,
// zero or positive.
int localizedCaseInsensitiveCompare(const QString& a, const QString& b);

} // namespace sorvel
