#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Core/AuthenticatedIdentity.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace sorvel;
using Kind = AnyCodable::Kind;

namespace {
AnyCodable parsed(const char* text)
{
    auto value = AnyCodable::parse(QString::fromUtf8(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(AnyCodable());
}
} // namespace

TEST(AnyCodable, DecodesEachJsonKindInOrder)
{
    struct Case {
        const char* text;
        Kind kind;
    };
    const Case cases[] = {
        {"null", Kind::null},
        {"true", Kind::boolean},
        {"false", Kind::boolean},
        {"1", Kind::integer},
        {"-9223372036854775808", Kind::integer},
        {"9223372036854775807", Kind::integer},
        {"9223372036854775808", Kind::number}, // one past the 64-bit range
        {"1e30", Kind::number},
        {"1.5", Kind::number},
        {"\"1\"", Kind::string},
        {"[]", Kind::array},
        {"{}", Kind::object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text).kind(), c.kind);
    }
    EXPECT_EQ(*parsed("1").asInteger(), 1);
    EXPECT_EQ(*parsed("9223372036854775807").asInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(*parsed("1.5").asNumber(), 1.5);
    EXPECT_EQ(*parsed("true").asBool(), true);
}

TEST(AnyCodable, NestedObjectWritesSortedCompactJson)
{
    const AnyCodable value = parsed(R"({"b": 1, "a": [true, null]})");
    const auto* members = value.asObject();
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->value(QStringLiteral("a")),
              AnyCodable::array({AnyCodable::boolean(true), AnyCodable::null()}));
    EXPECT_EQ(value.jsonString(), QStringLiteral(R"({"a":[true,null],"b":1})"));
}

TEST(AnyCodable, JsonStringDetails)
{
    EXPECT_EQ(AnyCodable::string(QStringLiteral("a/b")).jsonString(), QStringLiteral(R"("a/b")"));
    EXPECT_EQ(AnyCodable::null().jsonString(), QStringLiteral("null"));
    EXPECT_EQ(AnyCodable::integer(-3).jsonString(), QStringLiteral("-3"));
    EXPECT_EQ(AnyCodable::string(QStringLiteral("é\n")).jsonString(), QStringLiteral("\"é\\n\""));
    EXPECT_EQ(AnyCodable::number(std::nan("")).jsonString(), std::nullopt);
    EXPECT_EQ(AnyCodable::array({AnyCodable::number(INFINITY)}).jsonString(), std::nullopt);
}

TEST(AnyCodable, ParseRefusesWhatIsNotOneJsonValue)
{
    for (const char* text : {"", "nope", "{", "1 2", "1,2", "[1,]", "{\"a\":}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(AnyCodable::parse(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(AnyCodable, RoundTripsThroughJson)
{
    const AnyCodable value = parsed(R"({"n":[1,2.5,"x",{"deep":[false,null]}],"u":"a/b"})");
    EXPECT_EQ(AnyCodable::parse(*value.jsonString()), value);
    EXPECT_EQ(AnyCodable::fromJson(value.toJson()), value);
}

TEST(AnyCodable, EqualityIsByCaseAndPayload)
{
    EXPECT_NE(AnyCodable::integer(1), AnyCodable::number(1.0));
    EXPECT_NE(AnyCodable::boolean(true), AnyCodable::integer(1));
    EXPECT_NE(AnyCodable::number(std::nan("")), AnyCodable::number(std::nan("")));
    EXPECT_EQ(AnyCodable::number(0.0), AnyCodable::number(-0.0));
    EXPECT_EQ(qHash(AnyCodable::number(0.0)), qHash(AnyCodable::number(-0.0)));
    // Canonically equivalent strings: precomposed e-acute and e + combining acute.
    const AnyCodable precomposed = AnyCodable::string(QStringLiteral("caf\u00E9"));
    const AnyCodable decomposed = AnyCodable::string(QStringLiteral("cafe\u0301"));
    EXPECT_EQ(precomposed, decomposed);
    EXPECT_EQ(qHash(precomposed), qHash(decomposed));
    EXPECT_NE(AnyCodable::array({AnyCodable::integer(1), AnyCodable::integer(2)}),
              AnyCodable::array({AnyCodable::integer(2), AnyCodable::integer(1)}));
}

TEST(AnyCodable, ObjectsIgnoreInsertionOrder)
{
    AnyCodable::Object first;
    first.insert(QStringLiteral("x"), AnyCodable::integer(1));
    first.insert(QStringLiteral("y"), AnyCodable::string(QStringLiteral("z")));
    AnyCodable::Object second;
    second.insert(QStringLiteral("y"), AnyCodable::string(QStringLiteral("z")));
    second.insert(QStringLiteral("x"), AnyCodable::integer(1));
    EXPECT_EQ(AnyCodable::object(first), AnyCodable::object(second));
    EXPECT_EQ(qHash(AnyCodable::object(first)), qHash(AnyCodable::object(second)));
    EXPECT_EQ(AnyCodable::object(first).jsonString(), AnyCodable::object(second).jsonString());

    QSet<AnyCodable> set{AnyCodable::object(first), AnyCodable::object(second), AnyCodable::integer(1)};
    EXPECT_EQ(set.size(), 2);
}

TEST(AnyCodable, DepthIsCapped)
{
    auto nested = [](int depth) {
        QByteArray text;
        text.append(QByteArray(depth, '['));
        text.append(QByteArray(depth, ']'));
        return text;
    };
    // Within the cap: decodes.
    EXPECT_NO_THROW(AnyCodable::fromJson(json::parseOrThrow(nested(AnyCodable::maximumDepth))));
    // Past the cap: a decoding error with the path down to the refusal, not a crash.
    QJsonValue deep = QJsonArray();
    for (int i = 0; i < AnyCodable::maximumDepth; ++i)
        deep = QJsonArray{deep};
    try {
        AnyCodable::fromJson(deep);
        FAIL() << "expected a decoding error";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_TRUE(e.codingPath().startsWith(QStringLiteral("[0][0]")));
    }
    EXPECT_EQ(AnyCodable::parse(QString::fromLatin1(nested(100000))), std::nullopt);
}

TEST(AnyCodable, UndefinedIsUnsupported)
{
    try {
        AnyCodable::fromJson(QJsonValue(QJsonValue::Undefined));
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.debugDescription(), QStringLiteral("Unsupported JSON value"));
    }
}

TEST(AuthenticatedIdentity, AbsentEmailDiffersFromEmpty)
{
    const AuthenticatedIdentity none{QStringLiteral("u1"), std::nullopt};
    const AuthenticatedIdentity empty{QStringLiteral("u1"), QString()};
    EXPECT_NE(none, empty);
    EXPECT_NE(qHash(none), qHash(empty));
    EXPECT_EQ(none, (AuthenticatedIdentity{QStringLiteral("u1"), std::nullopt}));
}
