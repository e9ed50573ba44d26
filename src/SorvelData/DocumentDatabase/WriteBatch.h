#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"

#include <QList>
#include <QMap>
#include <optional>

namespace sorvel {

// What a write puts into one field: a value, or an instruction the database carries out when it
// commits (its own timestamp, adding to an array, adding to a number, removing the field).
class FieldValue {
public:
    enum class Kind { value, serverTimestamp, arrayUnion, increment, deleteField };

    FieldValue(DocumentValue value) : kind_(Kind::value), value_(std::move(value)) {} // NOLINT: implicit on purpose

    static FieldValue serverTimestamp() { return FieldValue(Kind::serverTimestamp, {}); }
    // Appends each element not already present (1 and 1.0 count as equal); a field that is not an
    // array becomes one.
    static FieldValue arrayUnion(DocumentValue::Array elements)
    {
        return FieldValue(Kind::arrayUnion, DocumentValue::array(std::move(elements)));
    }
    // Adds to a number (integers saturate at the 64-bit limits); a field that is not a number
    // becomes the operand.
    static FieldValue increment(qint64 by) { return FieldValue(Kind::increment, DocumentValue::integer(by)); }
    static FieldValue increment(double by) { return FieldValue(Kind::increment, DocumentValue::number(by)); }
    // Removes the field (update and merge writes only).
    static FieldValue deleteField() { return FieldValue(Kind::deleteField, {}); }

    Kind kind() const { return kind_; }
    // The value, or the transform's operand.
    const DocumentValue& value() const { return value_; }

    bool operator==(const FieldValue&) const = default;

private:
    FieldValue(Kind kind, DocumentValue value) : kind_(kind), value_(std::move(value)) {}
    Kind kind_;
    DocumentValue value_;
};

// Field names (set) or dotted field paths (update) to what goes there.
using WriteFields = QMap<QString, FieldValue>;

// A field the database computes at commit, after the write's values are in place.
struct FieldTransform {
    enum class Kind { serverTimestamp, arrayUnion, increment };
    FieldPath field;
    Kind kind;
    DocumentValue operand; // the elements (array) or the amount

    bool operator==(const FieldTransform&) const = default;
};

// One write in the database's own terms.
struct DocumentWrite {
    enum class Kind { set, delete_ };
    DocumentWrite(Kind kind, DocumentPath path) : kind(kind), path(std::move(path)) {}

    Kind kind;
    DocumentPath path;
    // The values written (nested maps for nested fields).
    DocumentFields fields;
    // The fields the write touches: each is set from `fields`, or removed when `fields` has no value
    // there. Absent: the document is replaced by `fields` as a whole.
    std::optional<QList<FieldPath>> mask;
    QList<FieldTransform> transforms;
    // A precondition: the document must exist (true) or must not (false).
    std::optional<bool> mustExist;

    bool operator==(const DocumentWrite&) const = default;
};

// Writes committed together: all take effect or none. At most 500.
class WriteBatch {
public:
    static constexpr int maximumWrites = 500;

    // Replaces the document (creating it). No field may be deleteField().
    void set(const DocumentPath& path, const WriteFields& fields);
    // Writes the given fields, nested maps field by field; other stored fields keep their values.
    // Creates the document when it is missing.
    void setMerge(const DocumentPath& path, const WriteFields& fields);
    // Writes the fields named by dotted paths of an existing document; fails at commit with
    // code 5 (not found) when the document does not exist.
    void update(const DocumentPath& path, const WriteFields& dottedFields);
    void deleteDocument(const DocumentPath& path);

    const QList<DocumentWrite>& writes() const { return writes_; }
    qsizetype size() const { return writes_.size(); }
    bool isEmpty() const { return writes_.isEmpty(); }

private:
    void append(DocumentWrite write);

    QList<DocumentWrite> writes_;
};

} // namespace sorvel
