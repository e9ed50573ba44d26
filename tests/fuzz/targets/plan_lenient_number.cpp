// PlanDecoding::decodeLenientNumber over any value: the first byte chooses whether the rest is JSON
// (the value under the key) or the text of a numeric string. A number comes back rounded to the
// nearest whole number; everything else is nothing or a DecodingError.
#include "FuzzSupport.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <cmath>

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    QJsonValue value;
    if (data[0] & 1) {
        value = QString::fromUtf8(rest);
    } else {
        const auto parsed = json::parse(rest);
        if (!parsed)
            return 0;
        value = *parsed;
    }
    const QString key = QStringLiteral("n");
    std::optional<qint64> number;
    try {
        number = PlanDecoding::decodeLenientNumber(key, QJsonObject{{key, value}});
    } catch (const DecodingError& error) {
        FUZZ_CHECK(error.codingPath() == key);
        FUZZ_CHECK(!value.isNull() && !json::isInteger(value));
        return 0;
    }
    if (value.isNull()) {
        FUZZ_CHECK(!number);
        return 0;
    }
    FUZZ_CHECK(number.has_value());
    if (json::isInteger(value))
        FUZZ_CHECK(number == json::wholeNumber(value));
    else if (value.isDouble())
        FUZZ_CHECK(std::abs(double(*number) - value.toDouble()) <= 0.5);
    else if (const auto whole = text::parseDecimalInt64(value.toString()))
        FUZZ_CHECK(number == whole);
    return 0;
}
