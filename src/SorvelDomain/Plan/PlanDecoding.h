#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace sorvel {

// A value together with whether the server sent its key at all, so that a key left out and a key
// sent as null stay apart. A value that is present is always served.
template <class T>
struct PlanServedValue {
    bool served = false;
    std::optional<T> value;

    static PlanServedValue make(bool served, std::optional<T> value)
    {
        const bool isServed = served || value.has_value();
        return {isServed, std::move(value)};
    }

    bool operator==(const PlanServedValue&) const = default;
};

namespace PlanDecoding {

// Reads a whole number that may arrive as an integer, a floating-point number or a numeric text.
// Absent or null: nothing. Fractions are taken to the nearest integer, halves away from zero.
// Throws DecodingError: dataCorrupted "Expected a numeric value." for a text that is no number,
// "Number exceeds the supported integer range." for a non-finite or out-of-range number, and a
// type mismatch for any other JSON type.
std::optional<qint64> decodeLenientNumber(const QString& key, const QJsonObject& container);

} // namespace PlanDecoding

} // namespace sorvel
