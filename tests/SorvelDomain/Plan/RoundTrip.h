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

template <class T>
void expectRoundTrips(std::initializer_list<RoundTripCase> cases)
{
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(roundTrip<T>(c.json), c.written);
    }
}

} // namespace sorvel::testing
