#include "SorvelDomain/Foundation/JsonFields.h"

#include "SorvelDomain/Foundation/Hash.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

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

std::optional<QString> readStamp(const json::Reader& in, const json::Key& key)
{
    if (auto text = in.lenient<QString>(key))
        return text;
    if (auto seconds = in.lenient<qint64>(key))
        return QString::number(*seconds);
    return std::nullopt;
}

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
        return QStringLiteral("%1 at %2: %3").arg(int(e.kind())).arg(e.codingPath(), e.debugDescription());
    }
}

} // namespace

TEST(JsonFields, DecodeAndEncodeAsTheReaderAndWriterHelpersDo)
{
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
    EXPECT_EQ(json::decodeFields(sampleFields, json::parseOrThrow(full)), handDecoded(json::parseOrThrow(full)));
}

TEST(JsonFields, HashIsConsistentWithEqualityAndTellsAbsentFromDefault)
{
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
        Sample changed = base;
        change(changed);
        EXPECT_NE(hash(base), hash(changed));
    }
}

namespace {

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
static_assert(!countsMoreThan<17>);

namespace {

// A member read by a rule of its own that tells a key left out from one sent as null.
struct Mark {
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

Mark readMark(const json::Reader& in, const json::Key& key) { return {in.contains(key), in.lenient<qint64>(key)}; }

constexpr auto markedFields = json::fields(json::custom("mark", &Marked::mark, &readMark));

} // namespace

TEST(JsonFields, ACustomMemberWithAServedFormIsWrittenInThatForm)
{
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
