#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/JsonTree.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QStringView>
#include <QMap>
#include <QString>
#include <QUrl>
#include <concepts>
#include <optional>
#include <type_traits>

// JSON coding helpers over Qt's JSON values.
//
// A record codes itself with a Reader and a Writer, so its fromJson / toJson read like a table:
//
//   Card Card::fromJson(const QJsonValue& value)
//   {
//       const json::Reader in(value);
//       return {.id = in.required<QString>("id"),
//               .due = in.optional<QDateTime>("due"),
//               .tags = in.lossyList<QString>("tags")};
//   }
//   QJsonValue Card::toJson() const
//   {
//       return json::Writer().set("id", id).setIfPresent("due", due).set("tags", tags).value();
//   }
//
// Decoding failures throw DecodingError; the coding path ("tasks[3].kind") is filled in while the
// error unwinds through the helpers.
namespace sorvel::json {

template <class T, class Enable = void>
struct Codec;

// A map keyed by text that iterates in key order, coded as a JSON object: a QMap, or a map of our
// own that says so (AnyCodable's object).
template <class T>
concept StringMap = std::same_as<T, QMap<QString, typename T::mapped_type>> ||
                    (std::same_as<typename T::key_type, QString> && T::keysInOrder);

template <class T>
concept Record = requires(const QJsonValue& v, const T& t) {
    { T::fromJson(v) } -> std::same_as<T>;
    { t.toJson() } -> std::convertible_to<QJsonValue>;
};

template <class T>
concept Codable = requires(const QJsonValue& v, const T& t) {
    { Codec<T>::decode(v) } -> std::same_as<T>;
    { Codec<T>::encode(t) } -> std::convertible_to<QJsonValue>;
};

template <class T>
T decode(const QJsonValue& value)
{
    return Codec<T>::decode(value);
}

template <class T>
QJsonValue encode(const T& value)
{
    return Codec<T>::encode(value);
}

// Name of a JSON value's type, for error texts.
QString typeName(const QJsonValue& value);
QString typeName(const Node& node);

// True for a number written without fraction or exponent that fits in 64 bits.
bool isInteger(const QJsonValue& value);

// The value as a 64-bit integer when it is a whole number inside the 64-bit range.
std::optional<qint64> wholeNumber(const QJsonValue& value);

// Compact JSON text with sorted keys; scalars and null become bare fragments; "/" is not escaped.
// Throws EncodingError when the value holds a number JSON cannot carry (NaN, an infinity).
QByteArray toCompactJson(const QJsonValue& value);

// Parses any JSON text, fragments included. Nothing when the text is not exactly one JSON value.
// A byte order mark that opens a string is kept (Qt's parser alone drops it).
std::optional<QJsonValue> parse(const QByteArray& utf8);

// Qt's document parser over `utf8`, except that a byte order mark inside a string is kept: every
// road from JSON bytes to Qt's document goes through here.
QJsonDocument parseDocument(const QByteArray& utf8, QJsonParseError* error = nullptr);

// As parse, throwing DecodingError(dataCorrupted) with the parser's message.
QJsonValue parseOrThrow(const QByteArray& utf8);

// A record whose fromJson takes a json::Value: it reads a Tree's nodes as well as Qt's values.
template <class T>
concept ReadsValue = requires(const Value& value) {
    { T::fromJson(value) } -> std::same_as<T>;
};

template <class T>
inline constexpr bool readsTree = ReadsValue<T>;
template <class T>
inline constexpr bool readsTree<QList<T>> = readsTree<T>;
template <class T>
inline constexpr bool readsTree<std::optional<T>> = readsTree<T>;

// Decodes a node as Codec<T> decodes Qt's value for the same text, with the same errors.
template <class T>
T decodeNode(const Node& node);

// Decodes a record (or any codable) straight from JSON bytes; a type that reads bytes itself
// (fromJsonBytes) skips the intermediate document, and so do records that read a json::Value
// (through a Tree; bytes the tree does not take go through Qt's parser as before).
template <class T>
T decodeBytes(const QByteArray& utf8)
{
    if constexpr (requires { T::fromJsonBytes(utf8); }) {
        return T::fromJsonBytes(utf8);
    } else {
        if constexpr (readsTree<T>) {
            if (const std::optional<Tree> tree = Tree::parse(utf8))
                return decodeNode<T>(tree->root());
        }
        return decode<T>(parseOrThrow(utf8));
    }
}

// A member name. Call sites write it as a plain string literal ("id"), which is looked up without
// building a QString; a QString is taken too, for names known only at run time. Literal names
// are ASCII.
class Key {
public:
    template <size_t N>
    Key(const char (&name)[N]) : latin1_(name, qsizetype(N - 1))
    {
    }
    Key(QLatin1StringView name) : latin1_(name) {}
    Key(const QString& name) : utf16_(name), isLatin1_(false) {}
    // A literal name already looked up in the Tree object `object`: `found` is its member there,
    // or nothing. Reading it in that object again costs no walk; in any other, it is looked up.
    // Both are referred to, not copied: the key lives only while they do.
    Key(QLatin1StringView name, const Node& object, const std::optional<Node>& found)
        : latin1_(name), object_(&object), found_(&found)
    {
    }

    QJsonValue in(const QJsonObject& object) const { return isLatin1_ ? object.value(latin1_) : object.value(utf16_); }
    // The member, read in place: no value is copied out of the object.
    QJsonObject::const_iterator find(const QJsonObject& object) const
    {
        return isLatin1_ ? object.constFind(latin1_) : object.constFind(utf16_);
    }
    bool isIn(const QJsonObject& object) const
    {
        return isLatin1_ ? object.contains(latin1_) : object.contains(utf16_);
    }
    void insert(QJsonObject& object, const QJsonValue& value) const
    {
        if (isLatin1_)
            object.insert(latin1_, value);
        else
            object.insert(utf16_, value);
    }
    QString toString() const { return isLatin1_ ? QString(latin1_) : utf16_.toString(); }
    // The member of a Tree object; `hint` as Node::member takes it.
    std::optional<Node> in(const Node& object, qsizetype* hint) const
    {
        if (object_ && *object_ == object)
            return *found_;
        return isLatin1_ ? object.member(latin1_, hint) : object.member(utf16_);
    }

private:
    QLatin1StringView latin1_;
    QStringView utf16_;
    bool isLatin1_ = true;
    const Node* object_ = nullptr;
    const std::optional<Node>* found_ = nullptr;
};

// Three states of a key: missing, present as null, or present with a value. Used where the server
// tells "leave unchanged" (missing) from "clear" (null).
template <class T>
struct Served {
    enum class State { absent, null, value };
    State state = State::absent;
    std::optional<T> content;

    static Served absent() { return {}; }
    static Served null() { return {State::null, std::nullopt}; }
    static Served of(T value) { return {State::value, std::move(value)}; }

    bool isAbsent() const { return state == State::absent; }
    bool isNull() const { return state == State::null; }
    bool hasValue() const { return state == State::value; }
    const T& operator*() const { return *content; }
    const T* operator->() const { return &*content; }
    bool operator==(const Served&) const = default;
};

class Reader {
public:
    // Throws typeMismatch unless the value is an object (valueNotFound for null).
    explicit Reader(const QJsonValue& value);
    explicit Reader(const Value& value);
    explicit Reader(QJsonObject object) : object_(std::move(object)) {}

    // Qt's object (for a Tree object, made from its text on first use).
    const QJsonObject& object() const;
    // The Tree object read, or nothing for Qt's.
    const Node* node() const { return node_ ? &*node_ : nullptr; }
    QJsonValue raw(const Key& key) const
    {
        if (node_) {
            const auto found = key.in(*node_, &hint_);
            return found ? found->toJsonValue() : QJsonValue(QJsonValue::Undefined);
        }
        return key.in(object_);
    }
    // The member as a json::Value; nothing when the key is missing.
    std::optional<Value> find(const Key& key) const;
    bool contains(const Key& key) const { return node_ ? key.in(*node_, &hint_).has_value() : key.isIn(object_); }
    bool isNull(const Key& key) const
    {
        if (node_) {
            const auto found = key.in(*node_, &hint_);
            return found && found->isNull();
        }
        return key.in(object_).isNull();
    }
    // Present and not null.
    bool has(const Key& key) const
    {
        if (node_) {
            const auto found = key.in(*node_, &hint_);
            return found && !found->isNull();
        }
        const auto v = key.in(object_);
        return !v.isUndefined() && !v.isNull();
    }

    // Missing key: keyNotFound; null: valueNotFound; wrong type: typeMismatch / dataCorrupted.
    template <class T>
    T required(const Key& key) const
    {
        if (node_) {
            const auto found = key.in(*node_, &hint_);
            if (!found)
                throw DecodingError::keyNotFound(key.toString());
            if (found->isNull())
                throw DecodingError::valueNotFound(QStringLiteral("a value")).prependKey(key.toString());
            return at<T>(key, *found);
        }
        const auto found = key.find(object_);
        if (found == object_.constEnd())
            throw DecodingError::keyNotFound(key.toString());
        if (found->isNull())
            throw DecodingError::valueNotFound(QStringLiteral("a value")).prependKey(key.toString());
        return at<T>(key, *found);
    }

    // Missing or null: nothing; a present value must decode.
    template <class T>
    std::optional<T> optional(const Key& key) const
    {
        if (node_) {
            const auto found = key.in(*node_, &hint_);
            if (!found || found->isNull())
                return std::nullopt;
            return at<T>(key, *found);
        }
        const auto found = key.find(object_);
        if (found == object_.constEnd() || found->isNull())
            return std::nullopt;
        return at<T>(key, *found);
    }

    // Missing or null: the fallback; a present value must decode.
    template <class T>
    T value(const Key& key, T fallback) const
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    // Anything that does not decode (missing, null, wrong type, out of range): nothing.
    template <class T>
    std::optional<T> lenient(const Key& key) const
    {
        try {
            return optional<T>(key);
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }

    template <class T>
    T lenientValue(const Key& key, T fallback) const
    {
        auto v = lenient<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    // Missing or null: empty. Not an array: typeMismatch. Elements that do not decode are skipped.
    template <class T>
    QList<T> lossyList(const Key& key) const
    {
        QList<T> out;
        if (node_) {
            const auto found = key.in(*node_, &hint_);
            if (!found || found->isNull())
                return {};
            if (found->type() != Node::Type::array)
                throw DecodingError::typeMismatch(QStringLiteral("an array")).prependKey(key.toString());
            out.reserve(found->size());
            found->eachElement([&](const Node& element, qsizetype) {
                try {
                    out.append(decodeNode<T>(element));
                } catch (const DecodingError&) {
                }
            });
            return out;
        }
        const QJsonValue v = key.in(object_);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            throw DecodingError::typeMismatch(QStringLiteral("an array")).prependKey(key.toString());
        const QJsonArray array = v.toArray();
        out.reserve(array.size());
        for (const QJsonValue& element : array) {
            try {
                out.append(Codec<T>::decode(element));
            } catch (const DecodingError&) {
            }
        }
        return out;
    }

    template <class T>
    Served<T> served(const Key& key) const
    {
        if (node_) {
            const auto found = key.in(*node_, &hint_);
            if (!found)
                return Served<T>::absent();
            if (found->isNull())
                return Served<T>::null();
            return Served<T>::of(at<T>(key, *found));
        }
        const auto found = key.find(object_);
        if (found == object_.constEnd())
            return Served<T>::absent();
        if (found->isNull())
            return Served<T>::null();
        return Served<T>::of(at<T>(key, *found));
    }

    // A required nested object.
    Reader nested(const Key& key) const;

private:
    // Text, the commonest member, is read in place; everything else through its codec.
    template <class T>
    static T at(const Key& key, QJsonValueConstRef v)
    {
        if constexpr (std::is_same_v<T, QString>) {
            if (v.isString())
                return v.toString();
        }
        try {
            return Codec<T>::decode(QJsonValue(v));
        } catch (DecodingError& e) {
            e.prependKey(key.toString());
            throw;
        }
    }

    template <class T>
    static T at(const Key& key, const Node& node)
    {
        try {
            return decodeNode<T>(node);
        } catch (DecodingError& e) {
            e.prependKey(key.toString());
            throw;
        }
    }

    mutable QJsonObject object_;
    std::optional<Node> node_;
    mutable bool objectMade_ = false;
    // Where the last member was found in a Tree object: members are mostly read in one order.
    mutable qsizetype hint_ = 0;
};

class Writer {
public:
    Writer() = default;
    explicit Writer(QJsonObject start) : object_(std::move(start)) {}

    template <class T>
    Writer& set(const Key& key, const T& value)
    {
        key.insert(object_, Codec<T>::encode(value));
        return *this;
    }

    // Omitted when nothing.
    template <class T>
    Writer& setIfPresent(const Key& key, const std::optional<T>& value)
    {
        if (value)
            key.insert(object_, Codec<T>::encode(*value));
        return *this;
    }

    // Written as null when nothing.
    template <class T>
    Writer& setOrNull(const Key& key, const std::optional<T>& value)
    {
        key.insert(object_, value ? Codec<T>::encode(*value) : QJsonValue(QJsonValue::Null));
        return *this;
    }

    template <class T>
    Writer& setServed(const Key& key, const Served<T>& value)
    {
        if (value.isNull())
            key.insert(object_, QJsonValue(QJsonValue::Null));
        else if (value.hasValue())
            key.insert(object_, Codec<T>::encode(*value));
        return *this;
    }

    Writer& setRaw(const Key& key, const QJsonValue& value)
    {
        key.insert(object_, value);
        return *this;
    }

    const QJsonObject& object() const { return object_; }
    QJsonValue value() const { return object_; }

private:
    QJsonObject object_;
};

// ---- codecs of the basic types ----

template <>
struct Codec<bool> {
    static bool decode(const QJsonValue& v);
    static QJsonValue encode(bool v) { return v; }
};

template <>
struct Codec<qint64> {
    static qint64 decode(const QJsonValue& v);
    static QJsonValue encode(qint64 v) { return v; }
};

template <>
struct Codec<int> {
    static int decode(const QJsonValue& v);
    static QJsonValue encode(int v) { return v; }
};

// Any number; integers are accepted as doubles.
template <>
struct Codec<double> {
    static double decode(const QJsonValue& v);
    static QJsonValue encode(double v) { return v; }
};

template <>
struct Codec<QString> {
    static QString decode(const QJsonValue& v);
    static QJsonValue encode(const QString& v) { return v; }
};

// Internet date-time text; fractional seconds are optional on input. Output has whole seconds,
// or milliseconds when the value has them.
template <>
struct Codec<QDateTime> {
    static QDateTime decode(const QJsonValue& v);
    static QJsonValue encode(const QDateTime& v);
};

// An absolute URL string.
template <>
struct Codec<QUrl> {
    static QUrl decode(const QJsonValue& v);
    static QJsonValue encode(const QUrl& v) { return v.toString(QUrl::FullyEncoded); }
};

template <>
struct Codec<QJsonValue> {
    static QJsonValue decode(const QJsonValue& v) { return v; }
    static QJsonValue encode(const QJsonValue& v) { return v; }
};

template <>
struct Codec<QJsonObject> {
    static QJsonObject decode(const QJsonValue& v);
    static QJsonValue encode(const QJsonObject& v) { return v; }
};

template <>
struct Codec<QJsonArray> {
    static QJsonArray decode(const QJsonValue& v);
    static QJsonValue encode(const QJsonArray& v) { return v; }
};

template <Record T>
struct Codec<T> {
    static T decode(const QJsonValue& v) { return T::fromJson(v); }
    static QJsonValue encode(const T& v) { return v.toJson(); }
};

template <StringEnum E>
struct Codec<E> {
    static E decode(const QJsonValue& v) { return fromText(Codec<QString>::decode(v)); }
    static E fromText(const QString& raw)
    {
        if constexpr (LenientStringEnum<E>) {
            return fromRawOrFallback<E>(raw);
        } else {
            if (auto e = fromRaw<E>(raw))
                return *e;
            throw DecodingError::dataCorrupted(QStringLiteral("Unknown value \"%1\"").arg(raw));
        }
    }
    static QJsonValue encode(E v) { return toRaw(v); }
};

template <LenientStringEnum E>
struct Codec<RawEnum<E>> {
    static RawEnum<E> decode(const QJsonValue& v) { return RawEnum<E>::fromRawText(Codec<QString>::decode(v)); }
    static QJsonValue encode(const RawEnum<E>& v) { return v.raw; }
};

// Null decodes to nothing; nothing encodes as null.
template <class T>
struct Codec<std::optional<T>> {
    static std::optional<T> decode(const QJsonValue& v)
    {
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        return Codec<T>::decode(v);
    }
    static QJsonValue encode(const std::optional<T>& v)
    {
        return v ? Codec<T>::encode(*v) : QJsonValue(QJsonValue::Null);
    }
};

// Strict list: one bad element fails the whole list, with its index in the path.
template <class T>
struct Codec<QList<T>> {
    static QList<T> decode(const QJsonValue& v)
    {
        if (!v.isArray())
            throw DecodingError::typeMismatch(QStringLiteral("an array"));
        const QJsonArray array = v.toArray();
        QList<T> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                out.append(Codec<T>::decode(array.at(i)));
            } catch (DecodingError& e) {
                e.prependIndex(i);
                throw;
            }
        }
        return out;
    }
    static QJsonValue encode(const QList<T>& v)
    {
        QJsonArray array;
        for (const T& element : v)
            array.append(Codec<T>::encode(element));
        return array;
    }
};

template <StringMap M>
struct Codec<M> {
    using T = typename M::mapped_type;
    static M decode(const QJsonValue& v)
    {
        if (!v.isObject())
            throw DecodingError::typeMismatch(QStringLiteral("an object"));
        const QJsonObject object = v.toObject();
        M out;
        for (auto it = object.begin(); it != object.end(); ++it) {
            try {
                out.insert(out.cend(), it.key(), Codec<T>::decode(it.value()));
            } catch (DecodingError& e) {
                e.prependKey(it.key());
                throw;
            }
        }
        return out;
    }
    static QJsonValue encode(const M& v)
    {
        QJsonObject object;
        for (auto it = v.begin(); it != v.end(); ++it)
            object.insert(it.key(), Codec<T>::encode(it.value()));
        return object;
    }
};

// ---- decoding a Tree's nodes ----

namespace detail {

QString nodeString(const Node& node);
bool nodeBool(const Node& node);
qint64 nodeInteger(const Node& node);
int nodeInt(const Node& node);
double nodeDouble(const Node& node);

template <class T>
inline constexpr bool isNodeOptional = false;
template <class T>
inline constexpr bool isNodeOptional<std::optional<T>> = true;
template <class T>
inline constexpr bool isNodeList = false;
template <class T>
inline constexpr bool isNodeList<QList<T>> = true;
template <class T>
inline constexpr bool isNodeRawEnum = false;
template <class E>
inline constexpr bool isNodeRawEnum<RawEnum<E>> = true;

} // namespace detail

template <class T>
T decodeNode(const Node& node)
{
    if constexpr (ReadsValue<T>) {
        return T::fromJson(Value(node));
    } else if constexpr (std::is_same_v<T, QString>) {
        return detail::nodeString(node);
    } else if constexpr (std::is_same_v<T, bool>) {
        return detail::nodeBool(node);
    } else if constexpr (std::is_same_v<T, qint64>) {
        return detail::nodeInteger(node);
    } else if constexpr (std::is_same_v<T, int>) {
        return detail::nodeInt(node);
    } else if constexpr (std::is_same_v<T, double>) {
        return detail::nodeDouble(node);
    } else if constexpr (StringEnum<T>) {
        return Codec<T>::fromText(detail::nodeString(node));
    } else if constexpr (detail::isNodeRawEnum<T>) {
        return T::fromRawText(detail::nodeString(node));
    } else if constexpr (detail::isNodeOptional<T>) {
        if (node.isNull())
            return std::nullopt;
        return decodeNode<typename T::value_type>(node);
    } else if constexpr (detail::isNodeList<T>) {
        if (node.type() != Node::Type::array)
            throw DecodingError::typeMismatch(QStringLiteral("an array"));
        T out;
        out.reserve(node.size());
        node.eachElement([&](const Node& element, qsizetype i) {
            try {
                out.append(decodeNode<typename T::value_type>(element));
            } catch (DecodingError& e) {
                e.prependIndex(i);
                throw;
            }
        });
        return out;
    } else if constexpr (StringMap<T>) {
        if (node.type() != Node::Type::object)
            throw DecodingError::typeMismatch(QStringLiteral("an object"));
        T out;
        const QList<std::pair<QString, Node>> members = node.members();
        if constexpr (requires { out.reserve(members.size()); })
            out.reserve(members.size());
        for (const auto& [key, member] : members) {
            try {
                out.insert(out.cend(), key, decodeNode<typename T::mapped_type>(member));
            } catch (DecodingError& e) {
                e.prependKey(key);
                throw;
            }
        }
        return out;
    } else {
        // Anything else decodes Qt's value for the same text.
        return Codec<T>::decode(node.toJsonValue());
    }
}

} // namespace sorvel::json
