/*
 * Exercises the JSON layer from end to end: parsing, typed reads through Reader, writing through
 * Writer and compact output. Small enums and records stand in for real ones, and decodingError
 * turns an expected exception into a value whose kind and path can be checked. The tests pin down
 * where reads are strict and where they forgive, how null differs from a missing key, and which
 * numbers, dates and URLs are accepted. Texts with a byte order mark go through json::parse,
 * json::Tree and AnyCodable, which are compared with one expected value.
 */
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QTimeZone>
#include <limits>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// The fallback makes any unlisted text decode as unknown; Shape below has none, so unlisted text
// is an error there.
enum class Color { red, green, unknown };
SORVEL_ENUM_STRINGS(Color, {Color::red, "red"}, {Color::green, "green"}, {Color::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(Color, Color::unknown)

enum class Shape { circle, square };
SORVEL_ENUM_STRINGS(Shape, {Shape::circle, "circle"}, {Shape::square, "square"})

// Raw strings beyond ASCII, matched by their text rather than unit by byte.
enum class Drink { cafe, tea };
// The escaped bytes are the UTF-8 form of "café", which has to match the same text held as UTF-16
// in a QString.
SORVEL_ENUM_STRINGS(Drink, {Drink::cafe, "caf\xc3\xa9"}, {Drink::tea, "tea"})

struct Task {
    QString kind;
    std::optional<int> minutes;
    bool operator==(const Task&) const = default;

    static Task fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {.kind = in.required<QString>(QStringLiteral("kind")), .minutes = in.optional<int>(QStringLiteral("minutes"))};
    }
    QJsonValue toJson() const
    {
        // Unset minutes are left out rather than written as null, which the optional read accepts
        // just as well.
        return json::Writer().set(QStringLiteral("kind"), kind).setIfPresent(QStringLiteral("minutes"), minutes).value();
    }
};

struct Plan {
    QList<Task> tasks;
    static Plan fromJson(const QJsonValue& value)
    {
        // The list is strict: one bad task fails the whole plan, with the index of that task in
        // the path.
        return {.tasks = json::Reader(value).required<QList<Task>>(QStringLiteral("tasks"))};
    }
    QJsonValue toJson() const { return json::Writer().set(QStringLiteral("tasks"), tasks).value(); }
};

json::Reader reader(const char* text) { return json::Reader(json::parseOrThrow(QByteArray(text))); }

// Runs f and hands back the error it throws. If nothing is thrown, the failure is recorded without
// stopping the test, and an empty error is returned so that the caller's checks still have
// something to read.
template <class F>
DecodingError decodingError(F f)
{
    try {
        f();
    } catch (const DecodingError& e) {
        return e;
    }
    ADD_FAILURE() << "expected a decoding error";
    return DecodingError::dataCorrupted({});
}

} // namespace

TEST(Json, CodingPathNamesTheFailingElement)
{
    // The path is put together from every level passed on the way down: the map key, the member,
    // the index counted from zero, then the member that failed.
    const auto error = decodingError([] {
        json::decodeBytes<QMap<QString, Plan>>(R"({"plan":{"tasks":[{"kind":"read"},{"kind":"quiz"},{"kind":"x","minutes":"5"}]}})");
    });
    EXPECT_EQ(error.codingPath(), QStringLiteral("plan.tasks[2].minutes"));
    EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);

    // For a missing key the path ends in the key that was looked for, though nothing is there.
    const auto missing = decodingError([] { json::decodeBytes<Plan>(R"({"tasks":[{"minutes":1}]})"); });
    EXPECT_EQ(missing.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(missing.codingPath(), QStringLiteral("tasks[0].kind"));
}

TEST(Json, RequiredOptionalDefaultedLenient)
{
    // One object holds a good value, a null, a number and a number sent as text, so each kind of
    // read meets the same inputs.
    const auto in = reader(R"({"s":"x","n":null,"i":7,"bad":"7"})");
    // required
    EXPECT_EQ(in.required<QString>(QStringLiteral("s")), QStringLiteral("x"));
    EXPECT_EQ(decodingError([&] { in.required<QString>(QStringLiteral("missing")); }).kind(),
              DecodingError::Kind::keyNotFound);
    EXPECT_EQ(decodingError([&] { in.required<QString>(QStringLiteral("n")); }).kind(),
              DecodingError::Kind::valueNotFound);
    EXPECT_EQ(decodingError([&] { in.required<int>(QStringLiteral("bad")); }).codingPath(), QStringLiteral("bad"));
    // optional: missing and null are nothing, a wrong type still fails
    EXPECT_EQ(in.optional<QString>(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(in.optional<QString>(QStringLiteral("n")), std::nullopt);
    EXPECT_THROW(in.optional<int>(QStringLiteral("bad")), DecodingError);
    // defaulted
    EXPECT_EQ(in.value<int>(QStringLiteral("missing"), 3), 3);
    EXPECT_EQ(in.value<int>(QStringLiteral("i"), 3), 7);
    EXPECT_THROW(in.value<int>(QStringLiteral("bad"), 3), DecodingError);
    // lenient
    EXPECT_EQ(in.lenient<int>(QStringLiteral("bad")), std::nullopt);
    EXPECT_EQ(in.lenientValue<int>(QStringLiteral("bad"), 9), 9);
    EXPECT_EQ(in.lenient<int>(QStringLiteral("i")), 7);
}

TEST(Json, NullIsToldApartFromMissing)
{
    const auto in = reader(R"({"cleared":null,"set":"2026-01-02"})");
    EXPECT_TRUE(in.served<QString>(QStringLiteral("absent")).isAbsent());
    EXPECT_TRUE(in.served<QString>(QStringLiteral("cleared")).isNull());
    EXPECT_EQ(*in.served<QString>(QStringLiteral("set")), QStringLiteral("2026-01-02"));

    // Of the five keys, "a" and "e" are left out, "b" and "d" are written as null, and only "c"
    // has a value.
    const QJsonObject out = json::Writer()
                                .setServed(QStringLiteral("a"), json::Served<int>::absent())
                                .setServed(QStringLiteral("b"), json::Served<int>::null())
                                .setServed(QStringLiteral("c"), json::Served<int>::of(1))
                                .setOrNull(QStringLiteral("d"), std::optional<int>())
                                .setIfPresent(QStringLiteral("e"), std::optional<int>())
                                .object();
    EXPECT_EQ(json::toCompactJson(out), QByteArray(R"({"b":null,"c":1,"d":null})"));
}

TEST(Json, LossyListsSkipBadElements)
{
    // From "xs" the text, the null and the fraction are dropped, leaving 1, 3 and 5. Null and a
    // missing key give an empty list, but a value that is not a list still fails, since only
    // elements are forgiven.
    const auto in = reader(R"({"xs":[1,"two",3,null,4.5,5],"none":null,"notList":{}})");
    EXPECT_EQ(in.lossyList<int>(QStringLiteral("xs")), (QList<int>{1, 3, 5}));
    EXPECT_TRUE(in.lossyList<int>(QStringLiteral("none")).isEmpty());
    EXPECT_TRUE(in.lossyList<int>(QStringLiteral("missing")).isEmpty());
    EXPECT_THROW(in.lossyList<int>(QStringLiteral("notList")), DecodingError);
    // A strict list fails on the first bad element, naming it.
    EXPECT_EQ(decodingError([&] { in.required<QList<int>>(QStringLiteral("xs")); }).codingPath(),
              QStringLiteral("xs[1]"));
}

TEST(Json, WholeNumbersAreKeptApartFromDoubles)
{
    struct Case {
        const char* text;
        std::optional<qint64> integer;
    };
    // The limits of qint64 must come through exactly. A double cannot tell 9223372036854775807
    // from 9223372036854775808, so a decoder going through doubles would get one of those rows
    // wrong.
    const Case cases[] = {
        {"0", 0},
        {"-12", -12},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"1.5", std::nullopt},
        {"1e300", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QJsonValue v = json::parseOrThrow(c.text);
        if (c.integer) {
            EXPECT_EQ(json::decode<qint64>(v), *c.integer);
        } else {
            EXPECT_THROW(json::decode<qint64>(v), DecodingError);
        }
    }
    EXPECT_TRUE(json::isInteger(json::parseOrThrow("2")));
    EXPECT_FALSE(json::isInteger(json::parseOrThrow("2.5")));
    // 2147483648 is one more than a 32-bit int can hold, and is refused instead of wrapping round.
    // The reverse is allowed: a whole number can be read as a double.
    EXPECT_THROW(json::decode<int>(json::parseOrThrow("2147483648")), DecodingError);
    EXPECT_EQ(json::decode<double>(json::parseOrThrow("2")), 2.0);
}

TEST(Json, StringEnumsStrictAndLenient)
{
    EXPECT_EQ(json::decode<Color>(QStringLiteral("green")), Color::green);
    EXPECT_EQ(json::decode<Color>(QStringLiteral("purple")), Color::unknown);
    EXPECT_EQ(json::decode<Shape>(QStringLiteral("square")), Shape::square);
    EXPECT_EQ(decodingError([] { json::decode<Shape>(QStringLiteral("Square")); }).kind(),
              DecodingError::Kind::dataCorrupted);
    // The fallback covers unlisted text only; a value of another type is still an error.
    EXPECT_THROW(json::decode<Color>(QJsonValue(3)), DecodingError);
    // RawEnum keeps the text next to the value, so "purple" reads as unknown and is still written
    // as "purple".
    const auto raw = json::decode<RawEnum<Color>>(QStringLiteral("purple"));
    EXPECT_EQ(raw.value, Color::unknown);
    EXPECT_EQ(json::encode(raw), QJsonValue(QStringLiteral("purple")));
    EXPECT_EQ(json::encode(Color::red), QJsonValue(QStringLiteral("red")));
}

TEST(Json, RawStringsMatchExactlyWhetherOrNotTheyAreASCII)
{
    // Makes sure the rows below cover both kinds of enum, one with plain ASCII names and one
    // without.
    static_assert(asciiRawStrings<Color> && !asciiRawStrings<Drink>);
    const struct {
        QString raw;
        std::optional<Color> color;
        std::optional<Drink> drink;
    } cases[] = {
        {QStringLiteral("red"), Color::red, std::nullopt},
        {QStringLiteral("green"), Color::green, std::nullopt},
        {QStringLiteral("gree"), std::nullopt, std::nullopt},
        {QStringLiteral("greens"), std::nullopt, std::nullopt},
        {QStringLiteral("Green"), std::nullopt, std::nullopt},
        {QStringLiteral("gre\u00e9n"), std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
        {QStringLiteral("tea"), std::nullopt, Drink::tea},
        {QStringLiteral("caf\u00e9"), std::nullopt, Drink::cafe},
        {QStringLiteral("cafe"), std::nullopt, std::nullopt},
        {QStringLiteral("cafe\u0301"), std::nullopt, std::nullopt},
        {QStringLiteral("caf\u00e9s"), std::nullopt, std::nullopt},
        {QStringLiteral("caf\u00c3\u00a9"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromRaw<Color>(c.raw), c.color) << c.raw.toStdString();
        EXPECT_EQ(fromRaw<Drink>(c.raw), c.drink) << c.raw.toStdString();
    }
}

TEST(Json, CompactOutputAndFragments)
{
    // Keys come out sorted at every level, white space is dropped and the slash is not escaped.
    EXPECT_EQ(json::toCompactJson(json::parseOrThrow(R"({ "z": 1, "a": {"y": "p/q", "b": [1, 2.5]} })")),
              QByteArray(R"({"a":{"b":[1,2.5],"y":"p/q"},"z":1})"));
    EXPECT_EQ(json::toCompactJson(QJsonValue(QStringLiteral("x"))), QByteArray("\"x\""));
    EXPECT_EQ(json::toCompactJson(QJsonValue()), QByteArray("null"));
    // A bare value counts as a document of its own, but empty input or a second value after the
    // first does not.
    EXPECT_EQ(json::parse("  42 "), QJsonValue(42));
    EXPECT_EQ(json::parse(""), std::nullopt);
    EXPECT_EQ(json::parse("[1] [2]"), std::nullopt);
    EXPECT_THROW(json::parseOrThrow("{"), DecodingError);
}

// A file an editor saved with a byte order mark reads as the same JSON, by each of the three
// readers; a mark anywhere but the very start, or text broken otherwise, is still refused.
TEST(Json, AByteOrderMarkAtTheStartIsDroppedAndNothingElse)
{
    const QByteArray mark("\xEF\xBB\xBF");
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QJsonValue> value;
    };
    const QJsonObject object{{QStringLiteral("version"), 2}, {QStringLiteral("records"), QJsonArray{1, 2}}};
    // An empty value marks text that each reader has to refuse. White space may follow the mark
    // but not come before it, and the last row shows that text without a mark reads the same.
    const Case cases[] = {
        {"an object", mark + R"({"version":2,"records":[1,2]})", object},
        {"an array after white space", mark + " \n[1, 2]", QJsonArray{1, 2}},
        {"a fragment", mark + "7", QJsonValue(7)},
        {"white space before the mark", " " + mark + "{}", std::nullopt},
        {"two marks", mark + mark + "{}", std::nullopt},
        {"the mark alone", mark, std::nullopt},
        {"a mark at the end", "{}" + mark, std::nullopt},
        {"a mark inside", "[" + mark + "1]", std::nullopt},
        {"broken text after the mark", mark + R"({"version":2)", std::nullopt},
        {"no mark", R"({"version":2,"records":[1,2]})", object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::parse(c.bytes), c.value);
        const std::optional<json::Tree> tree = json::Tree::parse(c.bytes);
        // Turns the tree into an optional Qt value, so that a refusal and a wrong result fail the
        // same comparison.
        EXPECT_EQ(tree ? std::optional(tree->root().toJsonValue()) : std::nullopt, c.value);
        // AnyCodable reports bad text by throwing, so the caught error leaves this empty, which is
        // what the comparison expects for refused text.
        std::optional<AnyCodable> any;
        try {
            any = AnyCodable::fromJsonBytes(c.bytes);
        } catch (const DecodingError&) {
        }
        EXPECT_EQ(any, c.value ? std::optional(AnyCodable::fromJson(*c.value)) : std::nullopt);
    }
}

// U+FEFF opening a key or a string is a character of it, by every reader and after writing: raw
// UTF-8 as an older release wrote it, or escaped; a raw mark outside a string is still refused.
TEST(Json, ACharacterU_FEFFOpeningAKeyOrAStringIsKept)
{
    const QString mark(QChar(0xFEFF));
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QJsonValue> value;
    };
    // The mark stands at the start of a key, at the start of a value, twice in a row and at the
    // end of a string, so dropping it in any of these places changes the result.
    const QJsonObject object{{mark + "k", mark + "v"}, {"a", QJsonArray{mark + mark + "x", "y" + mark}}};
    // Raw and escaped spellings must give the same object. A mark after a backslash is not a valid
    // escape, and one between values is not white space.
    const Case cases[] = {
        {"raw", "{\"\xEF\xBB\xBFk\":\"\xEF\xBB\xBFv\",\"a\":[\"\xEF\xBB\xBF\xEF\xBB\xBFx\",\"y\xEF\xBB\xBF\"]}", object},
        {"escaped", R"({"\ufeffk":"\ufeffv","a":["\uFEFF\ufeffx","y\ufeff"]})", object},
        {"a fragment", "\"\xEF\xBB\xBF\"", QJsonValue(mark)},
        {"after a backslash", "[\"\\\xEF\xBB\xBF\"]", std::nullopt},
        {"between values", "[1,\xEF\xBB\xBF2]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::parse(c.bytes), c.value);
        const std::optional<json::Tree> tree = json::Tree::parse(c.bytes);
        // The comparison runs only when the tree takes the text. For a row without an expected
        // value, a tree that did take it would fail here.
        if (tree)
            EXPECT_EQ(tree->root().toJsonValue(), c.value);
        std::optional<AnyCodable> any;
        try {
            any = AnyCodable::fromJsonBytes(c.bytes);
        } catch (const DecodingError&) {
        }
        EXPECT_EQ(any, c.value ? std::optional(AnyCodable::fromJson(*c.value)) : std::nullopt);
        if (c.value) {
            // The written text must hold the character in escaped form, with no raw mark bytes. It
            // is read back by Qt's own parser, wrapped in brackets because the row may be a bare
            // string and a QJsonDocument holds an array or object at the top.
            const QByteArray written = json::toCompactJson(*c.value);
            EXPECT_FALSE(written.contains("\xEF\xBB\xBF")) << written.constData();
            EXPECT_EQ(QJsonDocument::fromJson("[" + written + "]").array().first(), *c.value);
        }
    }
}

TEST(Json, NonFiniteNumbersAreAnEncodingErrorNotNull)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // JSON has no way to write these numbers, and Qt would put null in their place. The last value
    // hides the infinity two levels down, so the check has to walk the whole tree before anything
    // is returned.
    for (const QJsonValue& value : {QJsonValue(nan), QJsonValue(-inf),
                                    QJsonValue(QJsonObject{{"a", QJsonArray{1, QJsonObject{{"b", inf}}}}})}) {
        EXPECT_THROW(json::toCompactJson(value), EncodingError);
    }
    EXPECT_EQ(json::toCompactJson(QJsonObject{{"a", QJsonArray{1.5, 2}}}), R"({"a":[1.5,2]})");
}

TEST(Json, RecordsRoundTrip)
{
    // One task has minutes and one has none, so the trip covers both a written and an omitted
    // member.
    const Plan plan{{{QStringLiteral("read"), 25}, {QStringLiteral("quiz"), std::nullopt}}};
    const Plan back = json::decodeBytes<Plan>(json::toCompactJson(plan.toJson()));
    EXPECT_EQ(back.tasks, plan.tasks);
    EXPECT_EQ(json::toCompactJson(plan.toJson()), QByteArray(R"({"tasks":[{"kind":"read","minutes":25},{"kind":"quiz"}]})"));
}

TEST(Json, DatesAndURLs)
{
    // An offset is converted to the instant it names, and milliseconds are kept: 10:00:00.250 at
    // +01:00 is 09:00:00.250 in UTC.
    EXPECT_EQ(json::decode<QDateTime>(QStringLiteral("2026-03-01T10:00:00.250+01:00")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 250), QTimeZone::utc()));
    // A space in place of the T is refused.
    EXPECT_THROW(json::decode<QDateTime>(QStringLiteral("2026-03-01 10:00:00")), DecodingError);
    // Whole seconds are written without a fraction, and UTC as Z.
    EXPECT_EQ(json::encode(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())),
              QJsonValue(QStringLiteral("2026-03-01T09:00:00Z")));
    EXPECT_EQ(json::decode<QUrl>(QStringLiteral("https://x.test/a?b=1")), QUrl(QStringLiteral("https://x.test/a?b=1")));
    EXPECT_THROW(json::decode<QUrl>(QStringLiteral("")), DecodingError);
    // A raw "#" inside the fragment would be sent on as "%23", another URL.
    EXPECT_THROW(json::decode<QUrl>(QStringLiteral("https://x.test/a#f9#f")), DecodingError);
    // The escaped %23 in the fragment is allowed, and encoding has to keep it escaped, or decoding
    // the result would meet a raw "#" and fail.
    const QUrl fragment = json::decode<QUrl>(QStringLiteral("https://x.test/a%20b?c=d#f9%23f"));
    EXPECT_EQ(json::decode<QUrl>(json::encode(fragment)), fragment);
}

namespace {
struct FourOptionals {
    std::optional<double> a, b, c, d;
    bool operator==(const FourOptionals&) const = default;
    static FourOptionals fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.optional<double>(QStringLiteral("a")), in.optional<double>(QStringLiteral("b")),
                in.optional<double>(QStringLiteral("c")), in.optional<double>(QStringLiteral("d"))};
    }
    QJsonValue toJson() const { return QJsonObject(); }
};

// Reads "t" either as an object, returning its "a", or as a plain number. The first read throws
// when "t" is not an object, and the lenient one then gives the number or nothing. Keeping the
// function out of line leaves the try block and the later test of stamp together in a function of
// their own.
[[gnu::noinline]] std::optional<double> secondsOf(const json::Reader& in)
{
    std::optional<FourOptionals> stamp;
    try {
        // The decode finishes before the assignment starts, so an exception leaves stamp as it was
        // built, empty.
        stamp = in.optional<FourOptionals>(QStringLiteral("t"));
    } catch (const DecodingError&) {
    }
    if (stamp)
        return stamp->a;
    return in.lenient<double>(QStringLiteral("t"));
}
} // namespace

// An optional assigned from a decoder that throws must stay empty (an optimiser fault once made
// it read as engaged in optimised builds).
TEST(Json, OptionalAssignedFromAThrowingDecodeStaysEmpty)
{
    // 86400 is not an object, so the first read throws and the lenient one supplies the result;
    // were stamp taken as set, its "a" would be returned instead. The object gives 5 directly, and
    // true fails both reads.
    EXPECT_EQ(secondsOf(reader(R"({"t":86400})")), 86400.0);
    EXPECT_EQ(secondsOf(reader(R"({"t":{"a":5}})")), 5.0);
    EXPECT_EQ(secondsOf(reader(R"({"t":true})")), std::nullopt);
}
