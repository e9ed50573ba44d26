/*
 * Turns loosely typed stored values into texts, numbers, flags and dates, answering nothing where
 * a value does not fit. Lookups hand on a pointer that may be null and the readers test it, so
 * calls chain without checks in between. Conversions from double to integer all end in one range
 * check, and firestoreDateValue builds on the timestamp, number and text readers.
 */
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCollator>
#include <QTimeZone>
#include <charconv>
#include <cmath>

namespace sorvel {

namespace {
// 2^63 is exactly representable; a whole double below -2^63 or at or above 2^63 does not fit.
constexpr double int64Limit = 9223372036854775808.0;

std::optional<qint64> fitting(double whole)
{
    // NaN compares false with both limits, so without the finite check it would reach the cast.
    if (!std::isfinite(whole) || whole < -int64Limit || whole >= int64Limit)
        return std::nullopt;
    return qint64(whole);
}
} // namespace

const DocumentValue* documentField(const DocumentFields& fields, const QString& key)
{
    const auto found = fields.constFind(key);
    return found == fields.cend() ? nullptr : &found.value();
}

const QString* stringValue(const DocumentValue* value) { return value ? value->asString() : nullptr; }

const DocumentFields* mapValue(const DocumentValue* value) { return value ? value->asMap() : nullptr; }

std::optional<QString> stringField(const DocumentFields& fields, const QString& key)
{
    const QString* value = stringValue(documentField(fields, key));
    return value ? std::optional<QString>(*value) : std::nullopt;
}

std::optional<qint64> truncatedInt64(double value) { return fitting(std::trunc(value)); }

// Differs from truncatedInt64 only below zero: -1.5 gives -2 here and -1 there.
std::optional<qint64> flooredInt64(double value) { return fitting(std::floor(value)); }

std::optional<qint64> numberAsInt64(const DocumentValue* value)
{
    if (!value)
        return std::nullopt;
    // Integers are returned directly because a detour through double would lose exactness above
    // 2^53.
    if (const qint64* integer = value->asInteger())
        return *integer;
    if (const double* number = value->asDouble())
        return truncatedInt64(*number);
    return std::nullopt;
}

std::optional<double> numberAsDouble(const DocumentValue* value)
{
    if (!value)
        return std::nullopt;
    if (const qint64* integer = value->asInteger())
        return double(*integer);
    if (const double* number = value->asDouble())
        return *number;
    return std::nullopt;
}

std::optional<double> parseDecimalDouble(QStringView text)
{
    QByteArray ascii = text.toLatin1();
    if (ascii.isEmpty() || text.size() != ascii.size())
        return std::nullopt;
    // The character check keeps out words that from_chars would accept as numbers, such as "inf"
    // and "nan".
    for (const char c : ascii) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    // from_chars takes a leading minus but no plus, so the plus is skipped by hand. A minus after
    // it is refused here, or "+-1" would be read as -1.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    double result = 0;
    const auto [rest, error] = std::from_chars(begin, end, result, std::chars_format::general);
    // Both tests are needed: "1e999" is out of range and sets the error, while "1.5-2" parses as
    // 1.5 and leaves "-2" unread.
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return result;
}

std::optional<qint64> firestoreIntValue(const DocumentValue* value)
{
    // A text is judged by the integer parser alone, so the text "3.7" gives nothing while the
    // number 3.7 gives 3.
    if (const QString* text = stringValue(value))
        return text::parseDecimalInt64(*text);
    return numberAsInt64(value);
}

std::optional<double> firestoreDoubleValue(const DocumentValue* value)
{
    if (const QString* text = stringValue(value))
        return parseDecimalDouble(*text);
    return numberAsDouble(value);
}

std::optional<bool> booleanOrNumber(const DocumentValue* value)
{
    if (!value)
        return std::nullopt;
    if (const bool* boolean = value->asBool())
        return *boolean;
    // NaN is unequal to zero and therefore reads as true.
    if (const auto number = numberAsDouble(value))
        return *number != 0;
    return std::nullopt;
}

std::optional<QDateTime> timestampDate(const DocumentValue* value)
{
    const DocumentTimestamp* timestamp = value ? value->asTimestamp() : nullptr;
    if (!timestamp || !timestamp->isValid())
        return std::nullopt;
    return timestamp->toDateTime();
}

std::optional<QDateTime> dateFromEpochNumber(double count)
{
    // Worked example: 1700000000 is not above 1e11 and is multiplied to 1700000000000 ms;
    // 1700000000000 is above it and is kept, so both name the same moment.
    if (!std::isfinite(count))
        return std::nullopt;
    // Rounded, not cut: a decimal count of seconds is rarely exact in binary (1.001 s is
    // 1000.9999... ms).
    const auto milliseconds = truncatedInt64(std::round(count > 1e11 ? count : count * 1000));
    if (!milliseconds)
        return std::nullopt;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(*milliseconds, QTimeZone::utc());
    // Reading the count back catches a moment that QDateTime accepted but did not hold exactly.
    if (!date.isValid() || date.toMSecsSinceEpoch() != *milliseconds)
        return std::nullopt;
    return date;
}

std::optional<QDateTime> firestoreDateValue(const DocumentValue* value)
{
    if (!value)
        return std::nullopt;
    // An invalid timestamp ends here with nothing; no other form is tried for it.
    if (value->asTimestamp())
        return timestampDate(value);
    if (const auto count = numberAsDouble(value))
        return dateFromEpochNumber(*count);
    const QString* text = value->asString();
    if (!text)
        return std::nullopt;
    const auto isDigit = [&](qsizetype i) { return (*text)[i] >= u'0' && (*text)[i] <= u'9'; };
    // The length test comes first so that the fixed indexes stay in range. A text of this shape is
    // settled here, whereas "1700000000", also ten characters, fails the dash test and can still
    // be read as a number below.
    if (text->size() == 10 && (*text)[4] == u'-' && (*text)[7] == u'-' && isDigit(0) && isDigit(1) && isDigit(2)
        && isDigit(3) && isDigit(5) && isDigit(6) && isDigit(8) && isDigit(9))
        return parseInternetDateTime(QString(*text + QStringLiteral("T00:00:00.000Z")), FractionalSeconds::required);
    if (auto date = parseInternetDateTime(*text, FractionalSeconds::optional))
        return date;
    if (const auto count = parseDecimalDouble(*text))
        return dateFromEpochNumber(*count);
    return std::nullopt;
}

int localizedCaseInsensitiveCompare(const QString& a, const QString& b)
{
    // One collator per thread: a collator is not safe to share between threads.
    thread_local QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b);
}

} // namespace sorvel
