#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <cstddef>
#include <iterator>
#include <optional>

namespace sorvel {

// The header fields of a request or a reply, in the order they are sent or arrived. Names are
// Latin-1 and compared ignoring case; values are UTF-8. Every field lives in one buffer (each as
// its name's and value's sizes, then the bytes), so a head of any number of fields costs one
// allocation, a copy shares that buffer, and two heads compare as two byte strings.
class HttpHeaders {
public:
    // One field, viewing the headers' own bytes: valid while the headers are not changed.
    struct Field {
        QByteArrayView name;
        QByteArrayView value;
    };

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Field;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Field;

        Iterator() = default;
        Field operator*() const;
        Iterator& operator++();
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        friend class HttpHeaders;
        explicit Iterator(const char* at) : at_(at) {}
        const char* at_ = nullptr;
    };

    Iterator begin() const { return Iterator(bytes_.constData()); }
    Iterator end() const { return Iterator(bytes_.constData() + bytes_.size()); }

    // Adds a field after the others, whatever fields of that name there are.
    void append(QByteArrayView name, QByteArrayView value);
    // As append, with the value `prefix` followed by `text` in UTF-8, encoded in place.
    void append(QByteArrayView name, QByteArrayView prefix, QStringView text);
    // Removes every field of that name and appends this one, so the field set last is sent last.
    void set(QByteArrayView name, QByteArrayView value);
    bool contains(QByteArrayView name) const;
    // The field's value. A field that came on several lines is one field whose values are
    // joined with ", " in order, as HTTP combines repeated fields (a proxy may add its own line).
    std::optional<QByteArray> combinedValue(QByteArrayView name) const;

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // Room for fields of this many bytes of names and values in all.
    void reserve(qsizetype textBytes, qsizetype fields) { bytes_.reserve(textBytes + fields * qsizetype(headSize)); }
    // Removes every field and keeps the room they took.
    void clear()
    {
        bytes_.resize(0);
        count_ = 0;
    }

    // The same fields in the same order.
    bool operator==(const HttpHeaders&) const = default;

private:
    // A field's name and value sizes, each four bytes, before its bytes.
    static constexpr size_t headSize = 8;
    char* grow(qsizetype nameSize, qsizetype valueSize);

    QByteArray bytes_;
    qsizetype count_ = 0;
};

} // namespace sorvel
