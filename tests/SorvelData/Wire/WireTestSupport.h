#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace sorvel::testing {

inline QJsonValue jsonOf(const char* text)
{
    return json::parseOrThrow(QByteArray(text));
}

// Decodes `text` as T; nothing when decoding throws.
template <class T>
std::optional<T> tryDecode(const char* text)
{
    try {
        return json::decode<T>(jsonOf(text));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// A default value with one field set, without designated initialisers (which warn for the rest).
template <class T, class F>
T with(F set)
{
    T value{};
    set(value);
    return value;
}

inline QStringList keysOf(const QJsonValue& value)
{
    return value.toObject().keys();
}

// One row of a decode table: the JSON text and whether it must decode.
struct DecodeCase {
    const char* json;
    bool decodes;
};

template <class T>
void expectDecodeTable(std::initializer_list<DecodeCase> cases)
{
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(tryDecode<T>(c.json).has_value(), c.decodes);
        // Whatever decodes encodes back to something that decodes to the same value.
        if (auto value = tryDecode<T>(c.json)) {
            EXPECT_EQ(json::decode<T>(json::encode(*value)), *value);
        }
    }
}

} // namespace sorvel::testing
