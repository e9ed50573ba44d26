#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>
#include <type_traits>

// Compact JSON written straight to bytes: exactly the text toCompactJson gives for the value a
// record's toJson() builds (members sorted by key, no spaces, "/" unescaped, the same escapes and
// number forms), without building Qt's JSON objects on the way. Journals and request bodies are
// rewritten often and whole, and building the objects costs far more than writing the text.
//
// A record takes the straight road by writing its fields a second way, with the same calls as to
// json::Writer:
//
//   QJsonValue Card::toJson() const { json::Writer out; writeFields(out); return out.value(); }
//   void Card::toJson(json::CompactWriter& out) const { writeFields(out); }
//
// where writeFields is one template over the writer. A member whose type has no straight road
// (no toJson(CompactWriter&)) is written from its codec's QJsonValue, with the same result.
namespace sorvel::json {

// The compact text of a JSON value, appended. Throws EncodingError for a number JSON cannot carry
// (NaN, an infinity); what was appended before stays.
void appendCompactJson(QByteArray& out, const QJsonValue& value);
// A JSON string: quotes, escapes and UTF-8 as Qt writes them (a lone surrogate as "\uXXXX").
void appendString(QByteArray& out, QStringView text);
void appendInteger(QByteArray& out, qint64 value);
// A number as a QJsonValue made from it is written (whole values in range as integers); throws
// EncodingError when it is not finite.
void appendNumber(QByteArray& out, double value);

class CompactWriter;

// A type that writes itself straight to compact JSON; its codec must be its own toJson().
template <class T>
concept WritesCompactJson = requires(const T& value, CompactWriter& out) { value.toJson(out); };

template <class T>
void appendCompact(QByteArray& out, const T& value);

// A member name as CompactWriter takes it: a literal (looked up without a QString), or a text known
// only at run time.
class CompactKey {
public:
    template <size_t N>
    CompactKey(const char (&name)[N]) : latin1_(name, qsizetype(N - 1))
    {
    }
    CompactKey(QLatin1StringView name) : latin1_(name) {}
    CompactKey(const QString& name) : text_(name), isLatin1_(false) {}

private:
    friend class CompactWriter;
    QLatin1StringView latin1_;
    QString text_;
    bool isLatin1_ = true;
};

// One JSON object, its members set in any order (as json::Writer takes them). Each member is
// written to the output as it is set; when the object ends, members that did not come in key order
// are put in it (a key set twice keeping its last value).
class CompactWriter {
public:
    // Starts the object at the end of `out`; finish() ends it.
    explicit CompactWriter(QByteArray& out);
    CompactWriter(const CompactWriter&) = delete;
    CompactWriter& operator=(const CompactWriter&) = delete;

    template <class T>
    CompactWriter& set(const CompactKey& key, const T& value)
    {
        begin(key);
        appendCompact(out_, value);
        end();
        return *this;
    }

    // Omitted when nothing.
    template <class T>
    CompactWriter& setIfPresent(const CompactKey& key, const std::optional<T>& value)
    {
        if (value)
            set(key, *value);
        return *this;
    }

    // Written as null when nothing.
    template <class T>
    CompactWriter& setOrNull(const CompactKey& key, const std::optional<T>& value)
    {
        if (value)
            return set(key, *value);
        return setNull(key);
    }

    template <class T>
    CompactWriter& setServed(const CompactKey& key, const Served<T>& value)
    {
        if (value.isNull())
            setNull(key);
        else if (value.hasValue())
            set(key, *value);
        return *this;
    }

    // An undefined value removes the key, as it does from a QJsonObject.
    CompactWriter& setRaw(const CompactKey& key, const QJsonValue& value);

    // A value whose compact text is already at hand (kept from an earlier encoding), written as
    // it is.
    CompactWriter& setEncoded(const CompactKey& key, QByteArrayView compactText)
    {
        begin(key);
        out_.append(compactText);
        end();
        return *this;
    }

    // A nested object, its members set by `fill` on a writer of its own (what Writer's setRaw of
    // another Writer's value gives).
    template <class Fill>
    CompactWriter& setObject(const CompactKey& key, Fill&& fill)
    {
        begin(key);
        CompactWriter inner(out_);
        fill(inner);
        inner.finish();
        end();
        return *this;
    }

    // Ends the object: members in key order, then "}".
    void finish();

private:
    struct Member {
        QLatin1StringView latin1;
        QString text;
        bool isLatin1 = true;
        bool removed = false;
        qsizetype start = 0; // where the member's text begins in out_
        qsizetype end = 0;
    };

    void begin(const CompactKey& key, bool removed = false);
    void end() { members_.back().end = out_.size(); }
    CompactWriter& setNull(const CompactKey& key);
    static bool precedes(const Member& a, const Member& b);

    QByteArray& out_;
    qsizetype start_;
    // Whether the members so far came in strictly ascending key order, none removed: nothing to move.
    bool inOrder_ = true;
    QVarLengthArray<Member, 24> members_;
};

namespace detail {

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <class T>
inline constexpr bool isList = false;
template <class T>
inline constexpr bool isList<QList<T>> = true;

template <class T>
inline constexpr bool isRawEnum = false;
template <class E>
inline constexpr bool isRawEnum<RawEnum<E>> = true;

void appendUtf8Literal(QByteArray& out, std::string_view text);

} // namespace detail

// The same bytes as toCompactJson(encode(value)).
template <class T>
void appendCompact(QByteArray& out, const T& value)
{
    if constexpr (WritesCompactJson<T>) {
        CompactWriter writer(out);
        value.toJson(writer);
        writer.finish();
    } else if constexpr (std::is_same_v<T, QString>) {
        appendString(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        value ? out.append("true", 4) : out.append("false", 5);
    } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int>) {
        appendInteger(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        appendNumber(out, value);
    } else if constexpr (std::is_same_v<T, QJsonValue>) {
        appendCompactJson(out, value);
    } else if constexpr (StringEnum<T>) {
        for (const auto& [candidate, raw] : sorvelEnumTable(T{}))
            if (candidate == value)
                return detail::appendUtf8Literal(out, raw);
        out.append("\"\"", 2);
    } else if constexpr (detail::isRawEnum<T>) {
        appendString(out, value.raw);
    } else if constexpr (detail::isOptional<T>) {
        if (value)
            appendCompact(out, *value);
        else
            out.append("null", 4);
    } else if constexpr (detail::isList<T>) {
        out.append('[');
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (i)
                out.append(',');
            appendCompact(out, value.at(i));
        }
        out.append(']');
    } else if constexpr (StringMap<T>) {
        // A map's order is the order of UTF-16 units, which is a JSON object's order too.
        out.append('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if constexpr (std::is_same_v<typename T::mapped_type, QJsonValue>) {
                if (it.value().isUndefined())
                    continue; // as a QJsonObject drops it
            }
            if (!first)
                out.append(',');
            first = false;
            appendString(out, it.key());
            out.append(':');
            appendCompact(out, it.value());
        }
        out.append('}');
    } else {
        appendCompactJson(out, Codec<T>::encode(value));
    }
}

// Compact JSON of any codable value; the bytes toCompactJson(encode(value)) gives.
template <class T>
QByteArray compactBytes(const T& value)
{
    QByteArray out;
    appendCompact(out, value);
    return out;
}

} // namespace sorvel::json
