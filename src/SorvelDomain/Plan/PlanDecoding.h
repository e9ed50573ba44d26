#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QHash>
#include <QJsonArray>
#include <QVarLengthArray>
#include <type_traits>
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

// json::Reader with Latin-1 keys, for the records a plan snapshot holds by the hundred (a task and
// what it embeds). An object of up to 32 keys has its keys read once into a small array that each
// lookup scans, which costs less than Qt's keyed lookup of every field; a larger object is looked
// up by key, so a bloated object cannot make a read quadratic. Text values are read in place.
// Same rules as json::Reader: missing: keyNotFound, null: valueNotFound for required fields;
// missing or null: nothing for optional ones; a present value must decode.
class Reader {
public:
    explicit Reader(const QJsonValue& value) : in_(value)
    {
        const QJsonObject& o = in_.object();
        if (o.size() > scannedKeys)
            return;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            keys_.append(it.key());
    }

    const QJsonObject& object() const { return in_.object(); }
    // For the rarer helpers (lenient, served, ...), which take string keys.
    const json::Reader& json() const { return in_; }

    template <class T>
    T required(QLatin1StringView key) const
    {
        const auto found = find(key);
        if (found == object().constEnd())
            throw DecodingError::keyNotFound(key);
        const QJsonValueConstRef v = found.value();
        if (v.isNull())
            throw DecodingError::valueNotFound(QStringLiteral("a value")).prependKey(key);
        return at<T>(key, v);
    }

    template <class T>
    std::optional<T> optional(QLatin1StringView key) const
    {
        const auto found = find(key);
        if (found == object().constEnd() || found.value().isNull())
            return std::nullopt;
        return at<T>(key, found.value());
    }

    template <class T>
    T value(QLatin1StringView key, T fallback) const
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

private:
    QJsonObject::const_iterator find(QLatin1StringView key) const
    {
        if (keys_.size() != object().size())
            return object().constFind(key);
        for (qsizetype i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key)
                return object().constBegin() + i;
        return object().constEnd();
    }

    // Text, the commonest field, is read in place; everything else by its codec.
    template <class T>
    static T at(QLatin1StringView key, QJsonValueConstRef v)
    {
        if constexpr (std::is_same_v<T, QString>) {
            if (v.isString())
                return v.toString();
        }
        try {
            return json::Codec<T>::decode(QJsonValue(v));
        } catch (DecodingError& e) {
            e.prependKey(key);
            throw;
        }
    }

    static constexpr qsizetype scannedKeys = 32;

    json::Reader in_;
    QVarLengthArray<QString, scannedKeys> keys_;
};


// Reads a whole number that may arrive as an integer, a floating-point number or a numeric text.
// Absent or null: nothing. Fractions are taken to the nearest integer, halves away from zero.
// Numeric text is read in the C locale whatever locale the process runs in.
// Throws DecodingError: dataCorrupted "Expected a numeric value." for a text that is no number,
// "Number exceeds the supported integer range." for a non-finite or out-of-range number, and a
// type mismatch for any other JSON type.
std::optional<qint64> decodeLenientNumber(const QString& key, const QJsonObject& container);

// Reads a weekday (0 = Sunday .. 6 = Saturday). Absent: not served; null: served without a value;
// a whole number from 0 to 6: served with it; anything else reads as not served. Never throws.
PlanServedValue<int> decodeServedWeekday(const QString& key, const QJsonObject& container);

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
