#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

namespace json {
class Node;
class Value;
} // namespace json

// A free-form JSON value for payloads whose shape the server owns. Whole numbers and doubles are
// different values (integer 1 is not number 1.0); strings compare by canonical equivalence.
class AnyCodable {
public:
    enum class Kind { null, boolean, integer, number, string, array, object };
    using Array = QList<AnyCodable>;
    using Object = QMap<QString, AnyCodable>;

    // Decoding refuses values nested deeper than this, so hostile input cannot exhaust the stack.
    static constexpr int maximumDepth = 512;

    AnyCodable() = default;
    static AnyCodable null() { return {}; }
    static AnyCodable boolean(bool value) { return AnyCodable(Storage(value)); }
    static AnyCodable integer(qint64 value) { return AnyCodable(Storage(value)); }
    static AnyCodable number(double value) { return AnyCodable(Storage(value)); }
    static AnyCodable string(QString value) { return AnyCodable(Storage(std::move(value))); }
    static AnyCodable array(Array value) { return AnyCodable(Storage(std::move(value))); }
    static AnyCodable object(Object value) { return AnyCodable(Storage(std::move(value))); }

    Kind kind() const { return Kind(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    const bool* asBool() const { return std::get_if<bool>(&storage_); }
    const qint64* asInteger() const { return std::get_if<qint64>(&storage_); }
    const double* asNumber() const { return std::get_if<double>(&storage_); }
    const QString* asString() const { return std::get_if<QString>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    const Object* asObject() const { return std::get_if<Object>(&storage_); }

    // Null, then Boolean, then a whole number in the 64-bit range, then any other number, string,
    // array, object. Throws DecodingError for an undefined value or nesting past maximumDepth.
    static AnyCodable fromJson(const QJsonValue& value);
    // Also straight from a parsed tree's node (a record decoded from bytes), without Qt's value.
    static AnyCodable fromJson(const json::Value& value);
    // The same value read straight from JSON bytes (one value, white space around it allowed),
    // without an intermediate QJsonDocument. Throws DecodingError for bytes that are not one JSON
    // value and for nesting past maximumDepth.
    static AnyCodable fromJsonBytes(QByteArrayView utf8);
    QJsonValue toJson() const;

    // Compact JSON with sorted keys and unescaped slashes; nothing when a number is not finite.
    std::optional<QString> jsonString() const;
    // Nothing when the text is not one JSON value.
    static std::optional<AnyCodable> parse(const QString& text);

    bool operator==(const AnyCodable& other) const;

private:
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, Array, Object>;
    explicit AnyCodable(Storage storage) : storage_(std::move(storage)) {}
    static AnyCodable decode(const QJsonValue& value, int depth);
    static AnyCodable decode(const json::Node& node, int depth);

    Storage storage_;
};

size_t qHash(const AnyCodable& value, size_t seed = 0);

} // namespace sorvel
