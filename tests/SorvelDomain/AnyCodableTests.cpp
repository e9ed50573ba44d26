/*
 * Checks a free-form JSON value from several sides: reading, writing, equality, hashing, member
 * order and the cap on nesting. Tables of small cases pin single rules. A seeded generator then
 * sends 20000 documents, some of them broken, through expectSameRoads, which reads the same bytes
 * directly and through Qt's document and compares the two trees with sameTree. That stricter
 * comparison is needed because == accepts values that differ in storage, such as 0.0 and -0.0. The
 * last test covers an identity whose email may be absent.
 */
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Core/AuthenticatedIdentity.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include <limits>

using namespace sorvel;
using Kind = AnyCodable::Kind;
using namespace Qt::StringLiterals;

namespace {
// A failed parse is recorded with its text, and value_or then hands back a default value, because
// EXPECT_TRUE does not stop the test and the optional must not be read while empty.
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
    // A whole number is an integer only while it fits in 64 signed bits. The two ends of that
    // range are listed, and 1e30, though whole, falls outside it and becomes a number.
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
    // This value is compared exactly because a detour through double would round it up to
    // 9223372036854775808.
    EXPECT_EQ(*parsed("9223372036854775807").asInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(*parsed("1.5").asNumber(), 1.5);
    EXPECT_EQ(*parsed("true").asBool(), true);
}

TEST(AnyCodable, NestedObjectWritesSortedCompactJson)
{
    const AnyCodable value = parsed(R"({"b": 1, "a": [true, null]})");
    const auto* members = value.asObject();
    // The assertion ends the test here on null, since the next check reads through the pointer.
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->value(QStringLiteral("a")),
              AnyCodable::array({AnyCodable::boolean(true), AnyCodable::null()}));
    // The input lists "b" first and has spaces; the output is sorted by key and has none.
    EXPECT_EQ(value.jsonString(), QStringLiteral(R"({"a":[true,null],"b":1})"));
}

TEST(AnyCodable, JsonStringDetails)
{
    // The slash is written as it is, without the backslash JSON would also allow.
    EXPECT_EQ(AnyCodable::string(QStringLiteral("a/b")).jsonString(), QStringLiteral(R"("a/b")"));
    EXPECT_EQ(AnyCodable::null().jsonString(), QStringLiteral("null"));
    EXPECT_EQ(AnyCodable::integer(-3).jsonString(), QStringLiteral("-3"));
    // Only the line break needs an escape; the accented letter stays itself.
    EXPECT_EQ(AnyCodable::string(QStringLiteral("é\n")).jsonString(), QStringLiteral("\"é\\n\""));
    // JSON has no form for NaN or infinity, so there is no text at all. One such number inside an
    // array takes away the text of the whole array.
    EXPECT_EQ(AnyCodable::number(std::nan("")).jsonString(), std::nullopt);
    EXPECT_EQ(AnyCodable::array({AnyCodable::number(INFINITY)}).jsonString(), std::nullopt);
}

TEST(AnyCodable, ParseRefusesWhatIsNotOneJsonValue)
{
    // The text must be one complete value. "1 2" and "1,2" begin with a valid 1 but are refused
    // for what follows, and empty text is refused too, not read as null.
    for (const char* text : {"", "nope", "{", "1 2", "1,2", "[1,]", "{\"a\":}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(AnyCodable::parse(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(AnyCodable, RoundTripsThroughJson)
{
    // The array mixes 1 and 2.5 because equality looks at the kind: the 1 must come back as an
    // integer, also by way of QJsonValue, or the values would differ.
    const AnyCodable value = parsed(R"({"n":[1,2.5,"x",{"deep":[false,null]}],"u":"a/b"})");
    EXPECT_EQ(AnyCodable::parse(*value.jsonString()), value);
    EXPECT_EQ(AnyCodable::fromJson(value.toJson()), value);
}

TEST(AnyCodable, EqualityIsByCaseAndPayload)
{
    EXPECT_NE(AnyCodable::integer(1), AnyCodable::number(1.0));
    EXPECT_NE(AnyCodable::boolean(true), AnyCodable::integer(1));
    // NaN is unequal to itself, as in floating-point arithmetic, so a value holding one does not
    // equal a copy built the same way.
    EXPECT_NE(AnyCodable::number(std::nan("")), AnyCodable::number(std::nan("")));
    EXPECT_EQ(AnyCodable::number(0.0), AnyCodable::number(-0.0));
    // The two zeros are equal but have different bits, so a hash taken from the raw bits would
    // break the rule that equal values hash alike.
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

    // Three values go in and two stay: the set merges the objects only if both their hashes and
    // their equality ignore insertion order.
    QSet<AnyCodable> set{AnyCodable::object(first), AnyCodable::object(second), AnyCodable::integer(1)};
    EXPECT_EQ(set.size(), 2);
}

// However members arrive (listed, inserted, parsed, repeated), an object keeps each key's last
// value and runs in UTF-16 order, the order Qt's JSON object gives, so its JSON text is Qt's.
TEST(AnyCodable, ObjectMembersRunInUtf16OrderLastValueWinning)
{
    struct Case {
        // Members in the order they arrive; a key may occur more than once.
        std::vector<std::pair<QString, int>> arriving;
        QString json;
    };
    // Order goes by code unit, not alphabet: the empty key comes first, "B" (0x42) before "a"
    // (0x61), and "a" before "ab". In the last row "c" arrives with 2 and then 5, and keeps the 5
    // in its sorted place.
    const Case cases[] = {
        {{}, u"{}"_s},
        {{{u"b"_s, 1}, {u"a"_s, 2}}, uR"({"a":2,"b":1})"_s},
        {{{u"a"_s, 1}, {u"b"_s, 2}, {u"a"_s, 3}}, uR"({"a":3,"b":2})"_s},
        {{{u"a"_s, 1}, {u"B"_s, 2}, {u""_s, 3}, {u"ab"_s, 4}}, uR"({"":3,"B":2,"a":1,"ab":4})"_s},
        // A key past U+FFFF starts with a surrogate, which comes before U+FFFF itself.
        {{{u"\uFFFF"_s, 1}, {u"\U00010000"_s, 2}}, u"{\"\U00010000\":2,\"\uFFFF\":1}"_s},
        // Canonically equivalent keys stay two members, as stored.
        {{{u"\u00E9"_s, 1}, {u"e\u0301"_s, 2}}, u"{\"e\u0301\":2,\"\u00E9\":1}"_s},
        {{{u"d"_s, 1}, {u"c"_s, 2}, {u"b"_s, 3}, {u"a"_s, 4}, {u"c"_s, 5}}, uR"({"a":4,"b":3,"c":5,"d":1})"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        // The same members are gathered five ways: as a list, by insert, by operator[], in a Qt
        // object and as JSON text. All five must end as the same object.
        QList<std::pair<QString, AnyCodable>> listed;
        AnyCodable::Object inserted;
        AnyCodable::Object indexed;
        QJsonObject qt;
        QByteArray text = "{";
        for (const auto& [key, number] : c.arriving) {
            listed.append({key, AnyCodable::integer(number)});
            inserted.insert(key, AnyCodable::integer(number));
            indexed[key] = AnyCodable::integer(number);
            qt.insert(key, number);
            // A comma goes in only once the text holds more than its opening brace. Keys are
            // copied without escaping, which works while no case uses a quote, backslash or
            // control character in a key.
            text += (text.size() > 1 ? ",\"" : "\"") + key.toUtf8() + "\":" + QByteArray::number(number);
        }
        text += "}";
        const AnyCodable::Object fromList = AnyCodable::Object::fromMembers(listed);
        const AnyCodable::Object parsedText = *AnyCodable::fromJsonBytes(text).asObject();
        const AnyCodable::Object fromQt = *AnyCodable::fromJson(QJsonValue(qt)).asObject();
        // The braced list needs one pointer type throughout, so as_const makes the two objects
        // that are still mutable match the const ones.
        for (const AnyCodable::Object* object : {&fromList, &std::as_const(inserted), &std::as_const(indexed), &parsedText, &fromQt}) {
            // The first turn compares fromList with itself; the fixed text and Qt's own output
            // below are what would show fromList to be wrong.
            EXPECT_EQ(*object, fromList);
            EXPECT_EQ(AnyCodable::object(*object).jsonString(), c.json);
            EXPECT_EQ(QString::fromUtf8(json::toCompactJson(AnyCodable::object(*object).toJson())),
                      QString::fromUtf8(json::toCompactJson(qt)));
            EXPECT_EQ(object->keys(), qt.keys());
        }
    }
}

TEST(AnyCodable, ObjectFindsChangesAndRemovesMembers)
{
    AnyCodable::Object object{{u"m"_s, AnyCodable::integer(1)}, {u"c"_s, AnyCodable::integer(2)}};
    const AnyCodable::Object shared = object; // a copy is not touched by later changes
    object.insert(u"g"_s, AnyCodable::integer(3));
    object[u"c"_s] = AnyCodable::integer(4);
    EXPECT_EQ(object.keys(), QStringList({u"c"_s, u"g"_s, u"m"_s}));
    EXPECT_EQ(object.value(u"c"_s), AnyCodable::integer(4));
    EXPECT_EQ(object.value(u"x"_s, AnyCodable::boolean(true)), AnyCodable::boolean(true));
    EXPECT_FALSE(object.contains(u"x"_s));
    EXPECT_EQ(object.find(u"x"_s), object.cend());
    // The assertion keeps the next line from reading a key through the end iterator.
    ASSERT_NE(object.constFind(u"g"_s), object.cend());
    EXPECT_EQ(object.constFind(u"g"_s).key(), u"g"_s);
    // The return value counts the members removed, so a second removal of the same key gives 0.
    EXPECT_EQ(object.remove(u"g"_s), 1);
    EXPECT_EQ(object.remove(u"g"_s), 0);
    EXPECT_EQ(object.take(u"m"_s), AnyCodable::integer(1));
    EXPECT_EQ(object, AnyCodable::Object({{u"c"_s, AnyCodable::integer(4)}}));
    // The copy was taken before "g" came and "c" changed, so it still has "c" with 2 and "m".
    EXPECT_EQ(shared.keys(), QStringList({u"c"_s, u"m"_s}));
    EXPECT_EQ(shared.value(u"c"_s), AnyCodable::integer(2));
    object.erase(object.cbegin());
    EXPECT_TRUE(object.isEmpty());
}

// An object compares its keys as stored, as any map does; the free-form value compares them
// canonically, as it does its strings.
TEST(AnyCodable, ObjectKeysCompareAsStoredValuesCanonically)
{
    const AnyCodable::Object composed{{u"caf\u00E9"_s, AnyCodable::integer(1)}};
    const AnyCodable::Object decomposed{{u"cafe\u0301"_s, AnyCodable::integer(1)}};
    EXPECT_NE(composed, decomposed);
    // Wrapping the objects in a value changes the answer from unequal to equal, so the hash on the
    // next line must treat both spellings of the key alike as well.
    EXPECT_EQ(AnyCodable::object(composed), AnyCodable::object(decomposed));
    EXPECT_EQ(qHash(AnyCodable::object(composed)), qHash(AnyCodable::object(decomposed)));
}

TEST(AnyCodable, DepthIsCapped)
{
    // Builds arrays nested depth levels deep around nothing, so a depth of 3 gives [[[]]].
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
    // The starting empty array is one level and each turn wraps it in another, so the result is
    // maximumDepth + 1 levels deep, the smallest depth that must be refused.
    for (int i = 0; i < AnyCodable::maximumDepth; ++i)
        deep = QJsonArray{deep};
    try {
        AnyCodable::fromJson(deep);
        FAIL() << "expected a decoding error";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_TRUE(e.codingPath().startsWith(QStringLiteral("[0][0]")));
    }
    // Text this deep must end in a plain refusal, without the recursion using up the stack.
    EXPECT_EQ(AnyCodable::parse(QString::fromLatin1(nested(100000))), std::nullopt);
}

namespace {

// Structural identity, stricter than ==: strings and keys compare exactly, numbers by bits.
bool sameTree(const AnyCodable& a, const AnyCodable& b)
{
    // With the kinds known to match, each accessor below can be read on both sides.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Kind::null: return true;
    case Kind::boolean: return *a.asBool() == *b.asBool();
    case Kind::integer: return *a.asInteger() == *b.asInteger();
    // Comparing bits tells 0.0 from -0.0, which == does not, and lets a NaN match one with the
    // same bits.
    case Kind::number: return std::memcmp(a.asNumber(), b.asNumber(), sizeof(double)) == 0;
    case Kind::string: return *a.asString() == *b.asString();
    case Kind::array:
        // Given both end iterators, std::equal also compares the lengths, so a shorter array does
        // not pass as a prefix.
        return std::equal(a.asArray()->begin(), a.asArray()->end(), b.asArray()->begin(), b.asArray()->end(),
                          sameTree);
    case Kind::object:
        // The keys come first: equal key lists mean equal member counts, which std::equal relies
        // on here because it gets no end for the second object.
        return a.asObject()->keys() == b.asObject()->keys() &&
               std::equal(a.asObject()->begin(), a.asObject()->end(), b.asObject()->begin(), sameTree);
    }
    return false;
}

// The road through Qt's document; nothing where it refuses the bytes.
std::optional<AnyCodable> throughDocument(const QByteArray& bytes)
{
    // Bytes that Qt rejects and values that fromJson rejects, for example for their depth, both
    // end as nullopt, so the caller sees one kind of refusal.
    const auto document = json::parse(bytes);
    if (!document)
        return std::nullopt;
    try {
        return AnyCodable::fromJson(*document);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Turns a decoding error into nullopt, to match throughDocument. An exception of another type is
// not caught and would fail the test.
std::optional<AnyCodable> direct(const QByteArray& bytes)
{
    try {
        return json::decodeBytes<AnyCodable>(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

void expectSameRoads(const QByteArray& bytes)
{
    const auto expected = throughDocument(bytes);
    const auto actual = direct(bytes);
    // Both roads must accept or both refuse. Once this holds, a present expected value means
    // actual can be read too. The bytes are printed in hex because they may not be valid text.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << "bytes: " << bytes.toHex(' ').constData();
    if (expected) {
        EXPECT_TRUE(sameTree(*actual, *expected))
            << "bytes: " << bytes.toHex(' ').constData() << "\ndirect: " << actual->jsonString().value_or("?").toStdString()
            << "\nthrough document: " << expected->jsonString().value_or("?").toStdString();
    }
}

// Random documents near the edges of the grammar, some of them broken on purpose.
class JsonFuzz {
public:
    explicit JsonFuzz(unsigned seed) : random_(seed) {}

    QByteArray document()
    {
        QByteArray out = space() + value(0) + space();
        // One document in four gets one to three edits. The loop stops if the edits empty it,
        // since the position is taken modulo the size.
        for (int edits = pick(4) == 0 ? 1 + pick(3) : 0; edits > 0 && !out.isEmpty(); --edits) {
            const qsizetype at = qsizetype(random_() % out.size());
            switch (pick(3)) {
            case 0: out.remove(at, 1); break;
            // The literal has 21 characters, and the 22nd draw picks its closing NUL, so a zero
            // byte can be inserted too. The count must follow any change to the literal.
            case 1: out.insert(at, "{}[],:\"\\ 0-.eE+tfnu\x80\xC3"[pick(22)]); break;
            default: out[at] = char(random_());
            }
        }
        return out;
    }

private:
    // Gives 0 to n - 1; n must be above zero.
    int pick(int n) { return int(random_() % unsigned(n)); }

    QByteArray space()
    {
        // Form feed and vertical tab are not white space in JSON, so they make documents on which
        // both roads must still reach the same verdict.
        static const char* const spaces[] = {"", "", " ", "\n\t", "\r ", "\f", "\v"};
        return spaces[pick(7)];
    }

    QByteArray value(int depth)
    {
        // Beyond depth 3 just the first three cases, the ones without nested values, can be drawn.
        // That ends the recursion, with at most four containers inside one another.
        switch (depth > 3 ? pick(3) : pick(5)) {
        case 0: {
            static const char* const literals[] = {"true", "false", "null", "nul", "True", "truex"};
            return literals[pick(6)];
        }
        case 1: return number();
        case 2: return string();
        case 3: {
            QByteArray out = "[" + space();
            for (int i = 0, n = pick(4); i < n; ++i)
                out += (i ? "," + space() : QByteArray()) + value(depth + 1) + space();
            return out + "]";
        }
        default: {
            QByteArray out = "{" + space();
            for (int i = 0, n = pick(4); i < n; ++i)
                out += (i ? "," + space() : QByteArray()) + key() + space() + ":" + space() + value(depth + 1);
            return out + space() + "}";
        }
        }
    }

    QByteArray number()
    {
        // These sit at the edges: integers on both sides of the 64-bit limits, exponents too large
        // or too small for a double, and forms JSON forbids, such as "01", "+1" and "1.".
        static const char* const fixed[] = {
            "0", "-0", "-0.0", "1.0", "1.", ".5", "-.5", "1e5", "1E+5", "2e-3", "1e-400", "1e400", "-", "+1", "01",
            "1.5e3", "123456789012345678", "-123456789012345678", "1234567890123456789", "12345678901234567890",
            "-9223372036854775808", "-9223372036854775809", "9223372036854775807", "9223372036854775808", "1e18",
            "9.3e18", "-9.3e18", "e5", "Infinity", "NaN", "0x10", "1e", "1e+", "4.9e-324", "0.1", "1.7976931348623157e308"};
        if (pick(2) == 0)
            return fixed[pick(int(std::size(fixed)))];
        // Otherwise the digits are random, 1 to 21 of them. That crosses the 19 digits of the
        // largest 64-bit integer and can also give a leading zero.
        QByteArray out = pick(3) == 0 ? "-" : "";
        for (int i = 0, n = 1 + pick(21); i < n; ++i)
            out += char('0' + pick(10));
        if (pick(3) == 0)
            out += "." + QByteArray::number(pick(1000));
        if (pick(4) == 0)
            out += QByteArray("e") + (pick(2) ? "-" : "+") + QByteArray::number(pick(400));
        return out;
    }

    QByteArray key()
    {
        static const char* const keys[] = {"\"a\"", "\"b\"", "\"\\u0061\"", "\"\"", "\"id\"", "\"\\u00e9\"",
                                           "\"\xC3\xA9\"", "1", "\"a"};
        // The 9 is the length of the list above; a key added there is never drawn unless this
        // number grows with it.
        return pick(5) == 0 ? string() : QByteArray(keys[pick(9)]);
    }

    QByteArray string()
    {
        // The pieces mix valid escapes with cut-off ones, lone surrogates and malformed UTF-8. The
        // literal "\xC3" "a" is split because the letter a would otherwise be read as another hex
        // digit of the escape.
        static const char* const pieces[] = {
            "a", "Z", " ", "/", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\x", "\\'", "\\u00e9",
            "\\u00E9", "\\uD83D\\uDE00", "\\uD800", "\\uDC00", "\\u12", "\\u12G4", "\\", "\xC3\xA9", "\xF0\x9F\x98\x80",
            "\xEF\xBF\xBF", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5",
            "\x80", "\xC3", "\xC3" "a", "\xE2\x82", "\x01", "\t", "\n", "\\\xC3\xA9"};
        QByteArray out = "\"";
        for (int i = 0, n = pick(6); i < n; ++i)
            out += pieces[pick(int(std::size(pieces)))];
        // The closing quote is added each time, but if the last piece is a lone backslash it
        // escapes that quote and leaves the string open.
        return out + "\"";
    }

    // Every draw advances this one generator, so adding or removing a pick changes all the
    // documents after it.
    std::mt19937 random_;
};

} // namespace

// The direct road reads exactly what Qt's parser reads, into the same tree.
TEST(AnyCodable, BytesAndDocumentRoadsAgree)
{
    const char* const cases[] = {
        "", " ", "1", " 1 ", "1 2", "1,2", "[1,]", "[,1]", "[]", "[ ]", "{}", "{ }", "{\"a\":1,}", "{\"a\" 1}",
        "{1:2}", "{\"a\":1 \"b\":2}", "{\"a\":1,\"a\":2}", "{\"b\":1,\"a\":[2],\"b\":{\"c\":3}}",
        "{\"a\":1,\"\\u0061\":2}", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF" "1", "[1]]", "1]", "]", "\"a\"", "\"a", "nul",
        "null", "[null", "[true]", "[tru]", "[1", "{\"a\":\"b\"", "[\"\\u00", "\"\\\"", "[0]", "[-]", "\f1",
        "\v1", "[1\f]", "\"\\u0000\"", "{\"\":0}",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        expectSameRoads(QByteArray(text));
    }
    // The length is given because a NUL would otherwise end the text after its second byte.
    expectSameRoads(QByteArray("[\"\0\"]", 5)); // a NUL inside a string
    // Both roads must place the cap at the same level, also when the innermost value is a scalar
    // or one more container.
    for (const int depth : {AnyCodable::maximumDepth - 1, AnyCodable::maximumDepth, AnyCodable::maximumDepth + 1})
        for (const char* innermost : {"", "1", "{}"})
            expectSameRoads(QByteArray(depth, '[') + innermost + QByteArray(depth, ']'));

    // The seed is fixed so that a failing document comes up again on the next run.
    JsonFuzz fuzz(2024);
    for (int i = 0; i < 20000; ++i) {
        expectSameRoads(fuzz.document());
        // An assertion in expectSameRoads leaves just that function, so the loop checks for itself
        // and stops after the first failure instead of reporting thousands.
        if (::testing::Test::HasFailure())
            break;
    }
}

// Qt's document drops a byte order mark that opens a plain string; the direct road keeps the text.
TEST(AnyCodable, BytesKeepALeadingByteOrderMark)
{
    // The mark opens both a key and a value here, and must survive in both. expectSameRoads is not
    // used because the two roads differ on this input.
    const AnyCodable value = AnyCodable::fromJsonBytes("{\"\xEF\xBB\xBFk\":\"\xEF\xBB\xBFx\"}");
    ASSERT_TRUE(value.asObject());
    EXPECT_EQ(value.asObject()->keys(), QStringList({u"\uFEFFk"_s}));
    EXPECT_EQ(*value.asObject()->first().asString(), u"\uFEFFx"_s);
}

TEST(AnyCodable, BytesPastTheDepthCapTellWhere)
{
    // The object and its arrays make one level more than maximumDepth. The text also breaks off
    // after a single closing bracket, but the refusal must carry the path down through the arrays.
    const QByteArray deep = QByteArray("{\"a\":") + QByteArray(AnyCodable::maximumDepth, '[') + "]";
    try {
        AnyCodable::fromJsonBytes(deep);
        FAIL() << "expected a decoding error";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_TRUE(e.codingPath().startsWith(QStringLiteral("a[0][0]"))) << e.codingPath().toStdString();
    }
    // Broken syntax throws the same error type as too much depth.
    EXPECT_THROW(AnyCodable::fromJsonBytes("{\"a\":[1,}"), DecodingError);
}

TEST(AnyCodable, UndefinedIsUnsupported)
{
    try {
        // Undefined is what Qt gives for a member that is not there. It is refused with an error,
        // not turned into null.
        AnyCodable::fromJson(QJsonValue(QJsonValue::Undefined));
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.debugDescription(), QStringLiteral("Unsupported JSON value"));
    }
}

TEST(AuthenticatedIdentity, AbsentEmailDiffersFromEmpty)
{
    const AuthenticatedIdentity none{QStringLiteral("u1"), std::nullopt};
    // A default QString still counts as a present email; just nullopt means there is none.
    const AuthenticatedIdentity empty{QStringLiteral("u1"), QString()};
    EXPECT_NE(none, empty);
    // Equal hashes would be allowed for unequal values, so this asks for more: the hash must take
    // in whether an email is present.
    EXPECT_NE(qHash(none), qHash(empty));
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(none, (AuthenticatedIdentity{QStringLiteral("u1"), std::nullopt}));
}
