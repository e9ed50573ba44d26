/*
 * Checks that a record described by a table of fields behaves like one decoded and encoded by
 * hand. Sample carries one member for each kind of rule, and both codecs run over the same texts,
 * with success and failure alike reduced to one string that can be compared. The same table is
 * then read from a parsed tree instead of Qt's value, and used for hashing. Smaller records cover
 * two members on one key, the counting of members, and a custom member that can be written as
 * null.
 */
#include "SorvelDomain/Foundation/JsonFields.h"

#include "SorvelDomain/Foundation/Hash.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// No fallback is declared for Tone, so "shrill" does not turn into unknown; the lenient rule for
// tone makes it an unset member.
enum class Tone { calm, loud, unknown };
SORVEL_ENUM_STRINGS(Tone, {Tone::calm, "calm"}, {Tone::loud, "loud"}, {Tone::unknown, "unknown"})

// A nested record with no qHash of its own.
struct Note {
    QString text;
    bool operator==(const Note&) const = default;
    static Note fromJson(const QJsonValue& value) { return {json::Reader(value).required<QString>("text")}; }
    QJsonValue toJson() const { return json::Writer().set("text", text).value(); }
};

// One member per rule.
struct Sample {
    QString id;
    std::optional<qint64> count;
    std::optional<QString> parent;
    bool done = false;
    qint64 limit = 0;
    std::optional<Tone> tone;
    double weight = 0;
    QList<Note> notes;
    json::Served<QDateTime> due;
    std::optional<QString> stamp;
    std::optional<Note> note;
    bool operator==(const Sample&) const = default;
};

// Text is tried first, then a whole number, which is stored as its digits: 12 becomes "12" and is
// written back as a string. Anything else, such as [1], leaves the stamp unset instead of failing
// the record.
std::optional<QString> readStamp(const json::Reader& in, const json::Key& key)
{
    if (auto text = in.lenient<QString>(key))
        return text;
    if (auto seconds = in.lenient<qint64>(key))
        return QString::number(*seconds);
    return std::nullopt;
}

// Pairs each key with a member and the rule for reading and writing it. A member added to Sample
// needs an entry here and a line in both handDecoded and handEncoded, or the comparison no longer
// covers it.
constexpr auto sampleFields = json::fields(
    json::required("id", &Sample::id), json::optional("count", &Sample::count), json::nullable("parent", &Sample::parent),
    json::value("done", &Sample::done), json::value("limit", &Sample::limit, qint64(7)), json::lenient("tone", &Sample::tone),
    json::lenientValue("weight", &Sample::weight, 0.5), json::lossyList("notes", &Sample::notes),
    json::served("due", &Sample::due), json::custom("stamp", &Sample::stamp, &readStamp),
    json::optional("note", &Sample::note));

// The same record written out with the reader and writer helpers, as records were before tables.
Sample handDecoded(const QJsonValue& value)
{
    const json::Reader in(value);
    // Initialisers in braces run in written order, so when several members are bad, the first one
    // listed decides which error is reported.
    return {.id = in.required<QString>("id"),
            .count = in.optional<qint64>("count"),
            .parent = in.optional<QString>("parent"),
            .done = in.value<bool>("done", false),
            .limit = in.value<qint64>("limit", 7),
            .tone = in.lenient<Tone>("tone"),
            .weight = in.lenientValue<double>("weight", 0.5),
            .notes = in.lossyList<Note>("notes"),
            .due = in.served<QDateTime>("due"),
            .stamp = readStamp(in, json::Key("stamp")),
            .note = in.optional<Note>("note")};
}

QJsonValue handEncoded(const Sample& s)
{
    // Unset members differ in how they are written: parent becomes null, while count, tone, stamp
    // and note are left out. {"id":"a"} therefore comes back as
    // {"done":false,"id":"a","limit":7,"notes":[],"parent":null,"weight":0.5}.
    return json::Writer()
        .set("id", s.id)
        .setIfPresent("count", s.count)
        .setOrNull("parent", s.parent)
        .set("done", s.done)
        .set("limit", s.limit)
        .setIfPresent("tone", s.tone)
        .set("weight", s.weight)
        .set("notes", s.notes)
        .setServed("due", s.due)
        .setIfPresent("stamp", s.stamp)
        .setIfPresent("note", s.note)
        .value();
}

// What a codec makes of JSON text: the compact JSON it writes back, or how decoding failed.
template <class Decode, class Encode>
QString outcome(const QByteArray& text, Decode decode, Encode encode)
{
    try {
        return QString::fromUtf8(json::toCompactJson(encode(decode(json::parseOrThrow(text)))));
    } catch (const DecodingError& e) {
        // Kind, path and description all go into the text, so two codecs agree on a failure only
        // if all three match. Passing both strings to a single arg call keeps a percent sign in
        // the path from being taken for a placeholder.
        return QStringLiteral("%1 at %2: %3").arg(int(e.kind())).arg(e.codingPath(), e.debugDescription());
    }
}

} // namespace

TEST(JsonFields, DecodeAndEncodeAsTheReaderAndWriterHelpersDo)
{
    // The note without text is dropped by the lossy rule, leaving "x" and "y", and the numeric
    // stamp goes through the second branch of readStamp.
    const QByteArray full = R"({"id":"a","count":3,"parent":"p","done":true,"limit":2,"tone":"loud","weight":1.5,)"
                            R"("notes":[{"text":"x"},{"bad":1},{"text":"y"}],"due":"2024-05-01T10:00:00Z",)"
                            R"("stamp":12,"note":{"text":"n"}})";
    const QByteArray cases[] = {
        full,
        R"({"id":"a"})",
        R"({"id":"a","parent":null,"due":null,"tone":"shrill","weight":"heavy","stamp":[1]})",
        R"({"id":"a","done":null,"limit":null,"notes":null,"count":null,"note":null})",
        R"({})",
        R"({"id":null})",
        R"({"id":4})",
        R"({"id":"a","count":1.5})",
        R"({"id":"a","done":"yes"})",
        R"({"id":"a","notes":{}})",
        R"({"id":"a","due":"tomorrow"})",
        R"({"id":"a","note":{"text":2}})",
        R"({"id":"a","parent":false})",
        R"([])",
        R"(null)",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QString byTable = outcome(
            text, [](const QJsonValue& v) { return json::decodeFields(sampleFields, v); },
            [](const Sample& s) { return json::encodeFields(sampleFields, s); });
        EXPECT_EQ(byTable, outcome(text, handDecoded, handEncoded));
    }
    // Compares the records themselves, so a difference that encoding would hide still shows.
    EXPECT_EQ(json::decodeFields(sampleFields, json::parseOrThrow(full)), handDecoded(json::parseOrThrow(full)));
}

namespace {

// Two members read from one key.
struct Twice {
    // Both members come from "k", so finding a key must fill every entry that names it, not just
    // the first. With {"k":null} the required member fails even though the optional one would
    // accept null.
    QString text;
    std::optional<QString> copy;
    bool operator==(const Twice&) const = default;
};

constexpr auto twiceFields = json::fields(json::required("k", &Twice::text), json::optional("k", &Twice::copy));

// How decoding a record from a parsed tree ends: its compact JSON, or how it failed.
template <class Decode, class Encode>
QString treeOutcome(const QByteArray& text, Decode decode, Encode encode)
{
    const std::optional<json::Tree> tree = json::Tree::parse(text);
    // This text matches nothing that outcome returns, so a case the tree refuses shows up as a
    // mismatch.
    if (!tree)
        return QStringLiteral("not taken by the tree");
    try {
        return QString::fromUtf8(json::toCompactJson(encode(decode(json::Reader(json::Value(tree->root()))))));
    } catch (const DecodingError& e) {
        return QStringLiteral("%1 at %2: %3").arg(int(e.kind())).arg(e.codingPath(), e.debugDescription());
    }
}

} // namespace

// A parsed tree's object has its table's keys found in one walk: keys in any order, missing,
// repeated or written with escapes decode, and fail, as from Qt's value.
TEST(JsonFields, ATreeObjectDecodesAsQtsValueDoes)
{
    const QByteArray cases[] = {
        R"({"note":{"text":"n"},"stamp":"s","due":null,"notes":[{"text":"x"},{"bad":1}],"weight":2,"tone":"calm",)"
        R"("limit":3,"done":true,"parent":"p","count":1,"id":"a"})",
        R"({"count":2,"id":"a"})",
        R"({"id":"a","count":"two","count":2})",
        R"({"id":"a","count":2,"count":"two"})",
        R"({"id":1,"id":"b"})",
        R"({"\u0069d":"a","co\u0075nt":4})",
        R"({"id":"a","\u0069d":"b"})",
        R"({"\u0069d":"a","id":"b","\u0069d":5})",
        R"({"count":1})",
        R"({"id":null,"count":1})",
        R"({"id":"a","note":{"text":2}})",
        R"({"id":"a","note":{"text":"x","text":3}})",
        R"({"idx":"b","i":"c","di":"d"})",
        R"({"id":"a","weight":1.5e2,"count":3.0})",
        R"({"id":"a","limit":9223372036854775808})",
        R"({"id":"a","count":-9223372036854775808})",
        R"([])",
        R"("id")",
        R"(null)",
    };
    // The two lambdas share the table and differ only in what they hand to decodeFields, a Qt
    // value or a Reader over the tree.
    const auto fromQt = [](const QJsonValue& v) { return json::decodeFields(sampleFields, v); };
    const auto fromTree = [](const json::Reader& in) { return json::decodeFields(sampleFields, in); };
    const auto encode = [](const Sample& s) { return json::encodeFields(sampleFields, s); };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(treeOutcome(text, fromTree, encode), outcome(text, fromQt, encode));
    }
    for (const QByteArray text : {R"({"k":"a"})", R"({"j":"a","k":"b","k":"c"})", R"({"k":null})", R"({})"}) {
        SCOPED_TRACE(text.toStdString());
        const auto encodeTwice = [](const Twice& t) { return json::encodeFields(twiceFields, t); };
        EXPECT_EQ(treeOutcome(text, [](const json::Reader& in) { return json::decodeFields(twiceFields, in); }, encodeTwice),
                  outcome(text, [](const QJsonValue& v) { return json::decodeFields(twiceFields, v); }, encodeTwice));
    }
}

TEST(JsonFields, HashIsConsistentWithEqualityAndTellsAbsentFromDefault)
{
    // The note is present in the base because one of the changes below writes through s.note,
    // which needs it set. Count, tone and due are left out so that setting them to zero, the first
    // enumerator or null tests absence against a default.
    const Sample base = json::decodeFields(sampleFields, json::parseOrThrow(R"({"id":"a","note":{"text":"n"}})"));
    const auto hash = [](const Sample& s) { return json::hashFields(sampleFields, s, 5); };

    Sample same = base;
    EXPECT_EQ(hash(base), hash(same));

    // Each change of one member, a member without a qHash of its own (Note) included.
    const std::function<void(Sample&)> changes[] = {
        [](Sample& s) { s.id = "b"; },
        [](Sample& s) { s.count = 0; },
        [](Sample& s) { s.tone = Tone::calm; },
        [](Sample& s) { s.done = true; },
        [](Sample& s) { s.notes.append({"x"}); },
        [](Sample& s) { s.due = json::Served<QDateTime>::null(); },
        [](Sample& s) { s.note->text = "m"; },
        [](Sample& s) { s.note.reset(); },
    };
    for (const auto& change : changes) {
        // Starts from a fresh copy each time, so a differing hash can only come from the one
        // change.
        Sample changed = base;
        change(changed);
        EXPECT_NE(hash(base), hash(changed));
    }
}

namespace {

// Mixes plain values, optionals, containers, nested records and Qt types, 17 members in all.
struct Many {
    QString a;
    std::optional<QString> b;
    std::optional<qint64> c;
    qint64 d = 0;
    bool e = false;
    double f = 0;
    Tone g = Tone::calm;
    QList<QString> h;
    std::optional<QList<Note>> i;
    QMap<QString, QString> j;
    QDateTime k;
    Note l;
    std::optional<Note> m;
    json::Served<QString> n;
    QJsonObject o;
    QUrl p;
    std::optional<Tone> q;
};

template <size_t N>
constexpr bool countsMoreThan = json::fields_detail::hasMoreMembersThan<Many>(std::make_index_sequence<N>());

} // namespace

// The table check counts members through every kind of member type records use.
static_assert(countsMoreThan<16>);
// Together with the assertion above, this pins the count at exactly 17; adding a member to Many
// moves both bounds by one.
static_assert(!countsMoreThan<17>);

namespace {

// A member read by a rule of its own that tells a key left out from one sent as null.
struct Mark {
    // Whether the key was there is stored apart from the value, because an unset value alone could
    // mean either missing or null.
    bool sent = false;
    std::optional<qint64> value;
    json::Served<qint64> toServed() const
    {
        if (value)
            return json::Served<qint64>::of(*value);
        return sent ? json::Served<qint64>::null() : json::Served<qint64>::absent();
    }
    bool operator==(const Mark&) const = default;
};

struct Marked {
    Mark mark;
};

// The lenient read gives no value for a wrong type, but sent is still true, so {"mark":"x"} is
// treated like null.
Mark readMark(const json::Reader& in, const json::Key& key) { return {in.contains(key), in.lenient<qint64>(key)}; }

constexpr auto markedFields = json::fields(json::custom("mark", &Marked::mark, &readMark));

} // namespace

TEST(JsonFields, ACustomMemberWithAServedFormIsWrittenInThatForm)
{
    // Going through toServed keeps the three states apart: a missing key stays missing, null and
    // unusable text are written as null, and 3 stays 3.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {R"({})", R"({})"},
        {R"({"mark":null})", R"({"mark":null})"},
        {R"({"mark":"x"})", R"({"mark":null})"},
        {R"({"mark":3})", R"({"mark":3})"},
    };
    for (const auto& [text, written] : cases) {
        SCOPED_TRACE(text.toStdString());
        const Marked marked = json::decodeFields(markedFields, json::parseOrThrow(text));
        EXPECT_EQ(json::toCompactJson(json::encodeFields(markedFields, marked)), written);
    }
}
