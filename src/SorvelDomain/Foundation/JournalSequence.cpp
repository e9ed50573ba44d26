/*
 * Converts journal sequences to and from JSON numbers, exactly up to the signed 64-bit limit and
 * through a double above it.
 */
#include "SorvelDomain/Foundation/JournalSequence.h"

#include "SorvelDomain/Foundation/Json.h"

#include <cmath>
#include <limits>

namespace sorvel::journal {

quint64 decodeSequence(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw DecodingError::typeMismatch(QStringLiteral("an unsigned integer"));
    // Covers all that fits a signed 64-bit integer; only larger numbers, fractions and other
    // misfits go on below.
    if (const auto whole = json::wholeNumber(value)) {
        if (*whole < 0)
            throw DecodingError::dataCorrupted(QStringLiteral("Number %1 is negative").arg(*whole));
        return quint64(*whole);
    }
    // 2^64 itself is how the largest sequence reads back.
    constexpr double signedLimit = 9223372036854775808.0;
    constexpr double unsignedLimit = 18446744073709551616.0;
    const double d = value.toDouble();
    // 2^64 is outside quint64 and converting it would be undefined, so it is mapped to the maximum
    // by hand.
    if (std::isfinite(d) && d == std::trunc(d) && d >= signedLimit && d <= unsignedLimit)
        return d == unsignedLimit ? std::numeric_limits<quint64>::max() : quint64(d);
    throw DecodingError::dataCorrupted(QStringLiteral("Number %1 is not an unsigned 64-bit integer").arg(d));
}

QJsonValue encodeSequence(quint64 sequence)
{
    if (sequence <= quint64(std::numeric_limits<qint64>::max()))
        return QJsonValue(qint64(sequence));
    // Doubles are 2048 apart in this range, so neighbours can merge: 2^63 + 1 is written as 2^63.
    return QJsonValue(double(sequence));
}

} // namespace sorvel::journal
