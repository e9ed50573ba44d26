#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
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
    class Object;

    // An object's members in key order (UTF-16 units, as a JSON object orders them), held in one
    // flat list and found by binary search: one allocation per object where a map takes one per
    // member. Shared on copy like Qt's containers; read and changed as a QMap is.
    class Object {
        using Member = std::pair<QString, AnyCodable>;
        using Members = QList<Member>;

        template <class Base, class V>
        class Iterator {
        public:
            using iterator_category = std::bidirectional_iterator_tag;
            using value_type = AnyCodable;
            using difference_type = qsizetype;
            using pointer = V*;
            using reference = V&;

            Iterator() = default;
            explicit Iterator(Base base) : base_(base) {}
            // A changing iterator reads as a constant one, as QMap's do.
            template <class B, class W>
                requires std::is_convertible_v<B, Base>
            Iterator(const Iterator<B, W>& other) : base_(other.base_)
            {
            }

            const QString& key() const { return base_->first; }
            V& value() const { return base_->second; }
            V& operator*() const { return base_->second; }
            V* operator->() const { return &base_->second; }
            Iterator& operator++() { return ++base_, *this; }
            Iterator operator++(int) { return Iterator(base_++); }
            Iterator& operator--() { return --base_, *this; }
            Iterator operator--(int) { return Iterator(base_--); }
            template <class B, class W>
            bool operator==(const Iterator<B, W>& other) const { return base_ == other.base_; }

        private:
            template <class, class>
            friend class Iterator;
            friend class Object;
            Base base_{};
        };

    public:
        using key_type = QString;
        using mapped_type = AnyCodable;
        using size_type = qsizetype;
        using iterator = Iterator<Members::iterator, AnyCodable>;
        using const_iterator = Iterator<Members::const_iterator, const AnyCodable>;
        // Coded, compared and hashed as the project's other maps keyed by text.
        static constexpr bool keysInOrder = true;

        Object() = default;
        // A repeated key keeps its last value.
        Object(std::initializer_list<Member> members) : Object(fromMembers(Members(members))) {}
        // Members in any order; a repeated key keeps its last value.
        static Object fromMembers(QList<std::pair<QString, AnyCodable>> members);

        qsizetype size() const { return members_.size(); }
        qsizetype count() const { return members_.size(); }
        bool isEmpty() const { return members_.isEmpty(); }
        bool empty() const { return members_.isEmpty(); }
        void clear() { members_.clear(); }

        const_iterator begin() const { return const_iterator(members_.cbegin()); }
        const_iterator end() const { return const_iterator(members_.cend()); }
        const_iterator cbegin() const { return begin(); }
        const_iterator cend() const { return end(); }
        const_iterator constBegin() const { return begin(); }
        const_iterator constEnd() const { return end(); }
        iterator begin() { return iterator(members_.begin()); }
        iterator end() { return iterator(members_.end()); }

        bool contains(const QString& key) const { return constFind(key) != end(); }
        const_iterator find(const QString& key) const { return constFind(key); }
        const_iterator constFind(const QString& key) const;
        iterator find(const QString& key);
        AnyCodable value(const QString& key, const AnyCodable& fallback = AnyCodable()) const;
        QList<QString> keys() const;
        const AnyCodable& first() const { return members_.first().second; }
        const AnyCodable& last() const { return members_.last().second; }
        const QString& firstKey() const { return members_.first().first; }
        const QString& lastKey() const { return members_.last().first; }

        // The member's value, a null one added when the key is new.
        AnyCodable& operator[](const QString& key);
        AnyCodable operator[](const QString& key) const { return value(key); }
        iterator insert(const QString& key, const AnyCodable& value);
        // `hint` is where the key would go; the end for keys arriving in order.
        iterator insert(const_iterator hint, const QString& key, const AnyCodable& value);
        qsizetype remove(const QString& key);
        AnyCodable take(const QString& key);
        iterator erase(const_iterator position);

        // Keys as stored (not canonically) and values as AnyCodable compares them, as for a QMap.
        bool operator==(const Object& other) const;

    private:
        qsizetype lowerBound(const QString& key) const;

        Members members_;
    };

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
