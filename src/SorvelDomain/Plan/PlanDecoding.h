#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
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

    // The three states as the JSON writer takes them: not served leaves the key out, served
    // without a value writes null.
    json::Served<T> toServed() const
    {
        if (value)
            return json::Served<T>::of(*value);
        return served ? json::Served<T>::null() : json::Served<T>::absent();
    }

    bool operator==(const PlanServedValue&) const = default;
};

template <class T>
size_t qHash(const PlanServedValue<T>& served, size_t seed = 0)
{
    return served.value ? qHashMulti(seed, true, *served.value) : qHashMulti(seed, served.served, false);
}

namespace PlanDecoding {

// Reads a whole number that may arrive as an integer, a floating-point number or a numeric text.
// Absent or null: nothing. Fractions are taken to the nearest integer, halves away from zero.
// Numeric text is read in the C locale whatever locale the process runs in.
// Throws DecodingError: dataCorrupted "Expected a numeric value." for a text that is no number,
// "Number exceeds the supported integer range." for a non-finite or out-of-range number, and a
// type mismatch for any other JSON type.
std::optional<qint64> decodeLenientNumber(const QString& key, const QJsonObject& container);
// The same from a record's reader (which reads a parsed tree's member without Qt's whole object).
std::optional<qint64> decodeLenientNumber(const QString& key, const json::Reader& container);

// Reads a weekday (0 = Sunday .. 6 = Saturday). Absent: not served; null: served without a value;
// a whole number from 0 to 6: served with it; anything else reads as not served. Never throws.
PlanServedValue<int> decodeServedWeekday(const QString& key, const QJsonObject& container);
PlanServedValue<int> decodeServedWeekday(const QString& key, const json::Reader& container);

// The same rules as readers of a field table's custom rows: json::custom("weekday", &R::weekday,
// &PlanDecoding::lenientNumberOrZero).
std::optional<qint64> lenientNumber(const json::Reader& in, const json::Key& key);
qint64 lenientNumberOrZero(const json::Reader& in, const json::Key& key);
PlanServedValue<int> servedWeekday(const json::Reader& in, const json::Key& key);

// The elements of a list that decode, in order, or nothing when the value is not an array. An
// element that fails to decode drops out; its neighbours stay.
template <class T>
std::optional<QList<T>> readableElements(const QJsonValue& list)
{
    if (!list.isArray())
        return std::nullopt;
    const QJsonArray array = list.toArray();
    QList<T> elements;
    elements.reserve(array.size());
    for (const QJsonValue& element : array) {
        try {
            elements.append(T::fromJson(element));
        } catch (const DecodingError&) {
        }
    }
    return elements;
}

} // namespace PlanDecoding

} // namespace sorvel

namespace sorvel::json {

// A served value on its own: the bare value, or null. Decoding never fails and always gives a
// served value: whatever does not read as the value type is served without one. Whether the key
// was there at all is the holder's business.
template <class T>
struct Codec<PlanServedValue<T>> {
    static PlanServedValue<T> decode(const QJsonValue& v)
    {
        try {
            return PlanServedValue<T>::make(true, Codec<T>::decode(v));
        } catch (const DecodingError&) {
            return PlanServedValue<T>::make(true, std::nullopt);
        }
    }
    static QJsonValue encode(const PlanServedValue<T>& v)
    {
        return v.value ? Codec<T>::encode(*v.value) : QJsonValue(QJsonValue::Null);
    }
};

} // namespace sorvel::json
