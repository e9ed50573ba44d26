#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>
#include <utility>

namespace sorvel {

// The header fields of a request or a reply, in the order they are sent or arrived. Names are
// Latin-1 and compared ignoring case; values are UTF-8.
class HttpHeaders {
public:
    using Field = std::pair<QByteArray, QByteArray>;

    // Adds a field after the others, whatever fields of that name there are.
    void append(QByteArray name, QByteArray value) { fields_.append({std::move(name), std::move(value)}); }
    // Removes every field of that name and appends this one, so the field set last is sent last.
    void set(QByteArrayView name, QByteArray value);
    bool contains(QByteArrayView name) const;
    // The field's value. A field that came on several lines is one field whose values are
    // joined with ", " in order, as HTTP combines repeated fields (a proxy may add its own line).
    std::optional<QByteArray> combinedValue(QByteArrayView name) const;

    const QList<Field>& fields() const { return fields_; }
    qsizetype size() const { return fields_.size(); }
    void reserve(qsizetype size) { fields_.reserve(size); }
    void clear() { fields_.clear(); }

    bool operator==(const HttpHeaders&) const = default;

private:
    QList<Field> fields_;
};

} // namespace sorvel
