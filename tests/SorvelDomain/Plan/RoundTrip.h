#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace sorvel::testing {

// JSON in, and what decoding and re-encoding it gives: compact JSON with sorted keys, or
// "fails at <coding path>".
struct RoundTripCase {
    QByteArray json;
    QByteArray written;
};

template <class T>
QByteArray roundTrip(const QByteArray& json)
{
    try {
        return json::toCompactJson(json::decodeBytes<T>(json).toJson());
    } catch (const DecodingError& e) {
        return "fails at " + e.codingPath().toUtf8();
    }
}

// A JSON object with the keys of `extra` (written without braces) added or replaced, keys sorted.
inline QByteArray withKeys(const QByteArray& object, const QByteArray& extra)
{
    QJsonObject result = json::parseOrThrow(object).toObject();
    const QJsonObject changes = json::parseOrThrow("{" + extra + "}").toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        result.insert(it.key(), it.value());
    return json::toCompactJson(result);
}

inline QByteArray withoutKey(const QByteArray& object, const char* key)
{
    QJsonObject result = json::parseOrThrow(object).toObject();
    result.remove(QString::fromLatin1(key));
    return json::toCompactJson(result);
}

// How decoding fails: "<coding path>: <debug description>", or "decodes" when it does not fail.
template <class T>
QString decodingFailure(const QByteArray& json)
{
    try {
        json::decodeBytes<T>(json);
        return QStringLiteral("decodes");
    } catch (const DecodingError& e) {
        return e.codingPath() + QStringLiteral(": ") + e.debugDescription();
    }
}

template <class T>
void expectRoundTrips(std::initializer_list<RoundTripCase> cases)
{
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(roundTrip<T>(c.json), c.written);
    }
}

} // namespace sorvel::testing
