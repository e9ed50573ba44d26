/*
 * Reads whole numbers and weekdays from JSON members whose type may vary. The public overloads
 * mainly differ in how they fetch the member; the shared rules sit in the unnamed-namespace
 * helpers. An unreadable number throws an error that carries its key, while an unusable weekday
 * just counts as not served.
 */
#include "SorvelDomain/Plan/PlanDecoding.h"

#include "SorvelDomain/Foundation/Text.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace sorvel::PlanDecoding {

namespace {

const QString notNumeric = QStringLiteral("Expected a numeric value.");
const QString outOfRange = QStringLiteral("Number exceeds the supported integer range.");

qint64 rounded(double number, const QString& key)
{
    // NaN compares false with both bounds below, so it has to be turned away before the range
    // test.
    if (!std::isfinite(number))
        throw DecodingError::dataCorrupted(outOfRange).prependKey(key);
    const double whole = std::round(number); // halves away from zero
    // A double cannot hold 2^63 - 1, so the test uses 2^63 itself as an exclusive upper bound;
    // -2^63 is a valid qint64 and passes.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (whole < -limit || whole >= limit)
        throw DecodingError::dataCorrupted(outOfRange).prependKey(key);
    return qint64(whole);
}

// The C library's text-to-double reading in the C locale, whatever locale the process runs in.
std::optional<double> cLocaleDouble(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // strtod skips leading white space, which the end check below would not notice.
    if (utf8.isEmpty() || std::isspace(static_cast<unsigned char>(utf8.front())) || utf8.contains('\0'))
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(utf8.constData(), &end, cLocale);
    // The whole text must be consumed: "1e3" gives 1000, while "12x" stops after two of its three
    // bytes and gives nothing.
    if (end != utf8.constData() + utf8.size())
        return std::nullopt;
    return value;
}

} // namespace

namespace {

std::optional<qint64> lenientNumber(const QString& key, const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble()) {
        if (json::isInteger(value))
            return json::wholeNumber(value);
        return rounded(value.toDouble(), key);
    }
    if (value.isString()) {
        const QString text = value.toString();
        // Integers are tried first because a double would lose digits above 2^53:
        // "9007199254740993" would come back as 9007199254740992.
        if (auto whole = text::parseDecimalInt64(text))
            return whole;
        // strtod also accepts "inf" and "nan"; these reach rounded and fail there as out of range,
        // not as non-numeric.
        if (auto number = cLocaleDouble(text))
            return rounded(*number, key);
        throw DecodingError::dataCorrupted(notNumeric).prependKey(key);
    }
    throw DecodingError::typeMismatch(QStringLiteral("a string")).prependKey(key);
}

PlanServedValue<int> servedWeekday(const QJsonValue& value)
{
    if (value.isUndefined())
        return {};
    if (value.isNull())
        return PlanServedValue<int>::make(true, std::nullopt);
    const auto day = json::wholeNumber(value);
    // The range is checked before narrowing to int; otherwise 4294967297 could wrap round to 1 and
    // pass as a weekday.
    if (!day || *day < 0 || *day > 6)
        return {};
    return PlanServedValue<int>::make(true, int(*day));
}

} // namespace

std::optional<qint64> decodeLenientNumber(const QString& key, const QJsonObject& container)
{
    return lenientNumber(key, container.value(key));
}

std::optional<qint64> decodeLenientNumber(const QString& key, const json::Reader& container)
{
    return lenientNumber(key, container.raw(key));
}

PlanServedValue<int> decodeServedWeekday(const QString& key, const QJsonObject& container)
{
    return servedWeekday(container.value(key));
}

PlanServedValue<int> decodeServedWeekday(const QString& key, const json::Reader& container)
{
    return servedWeekday(container.raw(key));
}

std::optional<qint64> lenientNumber(const json::Reader& in, const json::Key& key)
{
    const std::optional<json::Value> found = in.find(key);
    if (!found)
        return std::nullopt;
    // A parsed tree's integer is one Qt keeps whole: read in place, without a key text or a Qt value.
    if (const json::Node* node = found->node(); node && node->type() == json::Node::Type::integer)
        return node->toInteger();
    return lenientNumber(key.toString(), found->toJsonValue());
}

qint64 lenientNumberOrZero(const json::Reader& in, const json::Key& key)
{
    // Absent and null both become 0 and cannot be told from a sent 0; an unreadable value still
    // throws.
    return lenientNumber(in, key).value_or(0);
}

PlanServedValue<int> servedWeekday(const json::Reader& in, const json::Key& key)
{
    return decodeServedWeekday(key.toString(), in);
}

} // namespace sorvel::PlanDecoding
