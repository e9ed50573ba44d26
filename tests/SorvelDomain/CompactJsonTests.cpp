/*
 * Compares compact JSON byte for byte with what QJsonDocument writes, over chosen edge values and
 * seeded random trees. There are two roads to the bytes: toCompactJson takes a finished
 * QJsonValue, while compactBytes lets a record write its fields directly. Sample sends the same
 * writeFields calls to json::Writer and to json::CompactWriter, so one list of fields yields both
 * the reference and the bytes under test. Whatever the order of those calls, keys must come out in
 * Qt's order and the last value set for a key must win.
 */
#include "SorvelDomain/Foundation/CompactJson.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Qt's own compact writer, fragments wrapped in an array: what the bytes must equal.
QByteArray qtCompact(const QJsonValue& value)
{
    // QJsonDocument holds an object or an array at its top, so these two can be written as they
    // are and other values need the wrapping below.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped =
        QJsonDocument(QJsonArray{value.isUndefined() ? QJsonValue() : value}).toJson(QJsonDocument::Compact);
    // Drops the two brackets: "[1.5]" has five bytes, so three are taken from index 1, which
    // leaves 1.5.
    return wrapped.mid(1, wrapped.size() - 2);
}

QString units(std::initializer_list<char16_t> list)
{
    // Built unit by unit because UTF-8 input cannot carry a lone surrogate, and those are wanted
    // here.
    QString text;
    for (const char16_t unit : list)
        text.append(QChar(unit));
    return text;
}

// Texts whose escapes, UTF-8 forms or order are easy to get wrong.
QList<QString> awkwardTexts()
{
    // U+07FF and U+0800 lie on either side of the step from two to three UTF-8 bytes. The first
    // text is empty, while the last has one character, U+0000, and must not be taken for empty.
    return {QString(),
            QStringLiteral("plain"),
            QStringLiteral("a/b \"quoted\" back\\slash"),
            units({0x01, 0x08, 0x09, 0x0a, 0x0c, 0x0d, 0x1f, 0x20, 0x7f}),
            QStringLiteral("caf\u00e9 \u00ff \u0100 \u07ff \u0800 \u4e2d \uffff \ue000"),
            QString::fromUtf8("\xf0\x9f\x98\x80 emoji"),
            units({0xd83d}),                 // a high surrogate at the end
            units({0xd83d, u'a'}),           // a high surrogate before a letter
            units({0xde00, u'b'}),           // a low surrogate alone
            units({0xd83d, 0xd83d, 0xde00}), // a lone high surrogate, then a pair
            QString(QChar(0))};
}

QList<QJsonValue> numbers()
{
    // Covers both sides of the integer and double split. 9223372036854775808.0 is one more than
    // the largest qint64, so it cannot be converted to one, while its negative just fits. Next to
    // them stand the largest finite double and the smallest one above zero.
    return {0,
            -0.0,
            1.5,
            -2.25,
            0.1 + 0.2,
            1e20,
            1e-7,
            123456789.125,
            9007199254740992.0,
            9007199254740994.0,
            9223372036854775808.0,
            -9223372036854775808.0,
            1.7976931348623157e308,
            5e-324,
            3.0,
            qint64(42),
            std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::min(),
            -1};
}

// Draws one value from the generator and calls itself for the contents of arrays and objects,
// passing depth + 1.
QJsonValue randomValue(std::mt19937_64& random, int depth)
{
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Beyond depth 3 only 0 to 4 can be drawn, which are null, bool, number and text. Containers
    // therefore end at depth 3, their contents at depth 4, and the recursion stops.
    switch (pick(depth > 3 ? 5 : 7)) {
    case 0: return QJsonValue();
    case 1: return pick(2) == 0;
    case 2: {
        // Half the numbers are integers. Shifting by 0 to 63 bits spreads them over all sizes;
        // unshifted, nearly all would be huge.
        if (pick(2))
            return qint64(random()) >> pick(64);
        double d;
        // Random bits can spell NaN or infinity, which the writer refuses with an EncodingError,
        // so the draw repeats until the double is finite.
        do {
            const quint64 bits = random();
            std::memcpy(&d, &bits, sizeof d);
        } while (!std::isfinite(d));
        return d;
    }
    case 3:
    case 4: {
        QString text;
        // About a quarter of the units come from the whole 16-bit range, surrogates included; the
        // rest are ASCII with its control characters.
        for (int n = pick(12); n > 0; --n)
            text.append(QChar(char16_t(pick(4) == 0 ? random() % 0x10000 : random() % 0x80)));
        return text;
    }
    case 5: {
        QJsonArray array;
        for (int n = pick(5); n > 0; --n)
            array.append(randomValue(random, depth + 1));
        return array;
    }
    default: {
        QJsonObject object;
        for (int n = pick(6); n > 0; --n) {
            const QList<QString> texts = awkwardTexts();
            // Two keys in three are single letters, the others awkward texts. Keys may repeat, and
            // insert then replaces the value, so an object can end up with fewer entries than n.
            const QString key = pick(3) ? QString(QChar(char16_t('a' + pick(26)))) : texts.at(pick(int(texts.size())));
            object.insert(key, randomValue(random, depth + 1));
        }
        return object;
    }
    }
}

enum class Mood { calm, cross };
SORVEL_ENUM_STRINGS(Mood, {Mood::calm, "calm"}, {Mood::cross, "cross"})

enum class Tone { warm, cold, unknown };
// Tone::unknown has no text here and serves as the fallback. One sample below holds a text that is
// not in this list, and both roads must write it alike.
SORVEL_ENUM_STRINGS(Tone, {Tone::warm, "warm"}, {Tone::cold, "cold"})
SORVEL_ENUM_FALLBACK(Tone, Tone::unknown)

// Has no straight road of its own: written from its QJsonValue.
struct Leaf {
    QString name;
    static Leaf fromJson(const QJsonValue& value) { return {json::Reader(value).required<QString>("name")}; }
    QJsonValue toJson() const { return json::Writer().set("name", name).value(); }
};

// Fields in no particular order, of every kind the writers take.
struct Sample {
    QString title;
    qint64 count = 0;
    double weight = 0;
    bool flag = false;
    // Written twice: without a value, "note" leaves no key at all, while "noteOrNull" is written
    // as null.
    std::optional<QString> note;
    std::optional<qint64> absentNumber;
    Mood mood = Mood::calm;
    RawEnum<Tone> tone = RawEnum<Tone>::of(Tone::warm);
    QList<Leaf> leaves;
    QMap<QString, qint64> byName;
    QList<QString> tags;
    json::Served<QString> served;
    std::optional<QDateTime> at;
    QJsonValue raw;
    // Its place among the fixed keys is known only at run time and changes from sample to sample.
    QString runtimeKey = QStringLiteral("\u00e9t\u00e9");
    QList<Sample> children;

    template <class Out>
    void writeFields(Out& out) const
    {
        // The order is deliberately not the sorted one. "Tags" belongs before the lower-case keys,
        // and the emoji key, whose first unit is D83D, belongs before U+FFFF. The second "title"
        // must replace the first value, not add a second key.
        out.set("title", title)
            .set("count", count)
            .set("weight", weight)
            .set("flag", flag)
            .setIfPresent("note", note)
            .setIfPresent("absentNumber", absentNumber)
            .setOrNull("noteOrNull", note)
            .set("mood", mood)
            .set("tone", tone)
            .set("leaves", leaves)
            .set("byName", byName)
            .set("Tags", tags)
            .setServed("served", served)
            .setIfPresent("at", at)
            .setRaw("raw", raw)
            .set(runtimeKey, count)
            .set(QStringLiteral("\U0001F600"), 1)
            .set(QStringLiteral("\uffff"), 2)
            .set("children", children)
            .set("title", title + QStringLiteral("!")); // set twice: the last one counts
    }
    static Sample fromJson(const QJsonValue&) { return {}; } // only written here
    QJsonValue toJson() const
    {
        json::Writer out;
        writeFields(out);
        return out.value();
    }
    void toJson(json::CompactWriter& out) const { writeFields(out); }
};

} // namespace

TEST(CompactJson, WritesWhatQtWritesForEveryKindOfValue)
{
    QList<QJsonValue> values{QJsonValue(), QJsonValue(QJsonValue::Undefined), true, false, QJsonArray{}, QJsonObject{}};
    for (const QString& text : awkwardTexts()) {
        values.append(text);
        // Uses the text as a key too, since keys need the same escaping as values.
        values.append(QJsonObject{{text, text}, {QStringLiteral("k"), 1}});
    }
    values.append(numbers());
    // An array has no way to leave out an element, so the undefined one has to appear as null.
    values.append(QJsonArray{1, QJsonValue(QJsonValue::Undefined), QJsonValue(), QJsonArray{QJsonObject{}}});
    // Keys ordered by UTF-16 units: a surrogate pair sorts below U+E000.
    values.append(QJsonObject{{units({0xe000}), 1}, {QString::fromUtf8("\xf0\x9f\x98\x80"), 2}, {QStringLiteral("Z"), 3},
                              {QStringLiteral("a"), 4}, {QString(), 5}, {QStringLiteral("\u00e9"), 6}});
    for (const QJsonValue& value : values)
        EXPECT_EQ(json::toCompactJson(value), qtCompact(value)) << qtCompact(value).toStdString();

    // The fixed seed gives the same values on every run, so the index in a failure message can be
    // traced again.
    std::mt19937_64 random(20260105);
    for (int i = 0; i < 2000; ++i) {
        const QJsonValue value = randomValue(random, 0);
        ASSERT_EQ(json::toCompactJson(value), qtCompact(value)) << "value " << i;
    }
}

TEST(CompactJson, NumbersJsonCannotCarryAreRefusedOnBothRoads)
{
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(json::toCompactJson(QJsonArray{1, QJsonObject{{"x", bad}}}), EncodingError);
        Sample sample;
        sample.weight = bad;
        EXPECT_THROW(json::compactBytes(sample), EncodingError);
        // With the weight finite again, the bad number inside raw is the one remaining cause for
        // the throw below.
        sample.weight = 0;
        sample.raw = QJsonArray{bad};
        EXPECT_THROW(json::compactBytes(sample), EncodingError);
    }
}

TEST(CompactJson, ARecordWrittenStraightGivesTheBytesOfItsJsonValue)
{
    Sample plain;
    plain.title = QStringLiteral("x");

    Sample full;
    full.title = QStringLiteral("Cell \"membranes\"/transport \u00e9\n");
    full.count = -42;
    full.weight = 3.0;
    full.flag = true;
    full.note = QStringLiteral("note");
    full.mood = Mood::cross;
    full.tone = RawEnum<Tone>::fromRawText(QStringLiteral("tepid\u00e9"));
    full.leaves = {Leaf{QStringLiteral("a")}, Leaf{QString::fromUtf8("\xf0\x9f\x98\x80")}};
    // By UTF-16 units the emoji (D83D) comes before U+E000; by UTF-8 bytes it would come after (F0
    // against EE). Sorting encoded keys would therefore give a different order.
    full.byName = {{QStringLiteral("z"), 1}, {units({0xe000}), 2}, {QString::fromUtf8("\xf0\x9f\x98\x80"), 3}};
    full.tags = {QStringLiteral("t1"), units({0xd800})};
    full.served = json::Served<QString>::null();
    full.at = QDateTime::fromMSecsSinceEpoch(1767614400123, QTimeZone::utc());
    full.raw = QJsonObject{{"b", 1.25}, {"a", QJsonArray{true, QJsonValue()}}};
    full.runtimeKey = QStringLiteral("Title"); // sorts beside the literal keys
    full.children = {plain, plain};

    Sample removed = full;
    removed.raw = QJsonValue(QJsonValue::Undefined); // an undefined value drops the key
    removed.served = json::Served<QString>::of(QStringLiteral("s"));
    removed.weight = 0.5;
    // The run-time "title" is set between the two literal ones, so three values compete for the
    // key and the last, ending in "!", must be the one written.
    removed.runtimeKey = QStringLiteral("title"); // the same key as a literal one, set in between

    for (const Sample& sample : {plain, full, removed}) {
        const QByteArray reference = qtCompact(sample.toJson());
        EXPECT_EQ(json::compactBytes(sample), reference);
        // Two records in a row show that sorting and replacing keys stays within one record and
        // does not reach into the next.
        EXPECT_EQ(json::compactBytes(QList<Sample>{sample, sample}), qtCompact(QJsonArray{sample.toJson(), sample.toJson()}));
    }
}
