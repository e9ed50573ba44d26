#pragma once

#include "SorvelData/DocumentDatabase/DocumentPath.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <compare>
#include <variant>

namespace sorvel {

// A moment as the database keeps it: seconds since 1970-01-01T00:00:00Z and the nanoseconds within
// that second, so all nine fractional digits survive. Valid from year 1 to year 9999.
struct DocumentTimestamp {
    qint64 seconds = 0;
    qint32 nanoseconds = 0; // 0 ... 999'999'999

    static constexpr qint64 minimumSeconds = -62135596800; // 0001-01-01T00:00:00Z
    static constexpr qint64 maximumSeconds = 253402300799; // 9999-12-31T23:59:59Z
    static constexpr qint64 earliestMilliseconds = minimumSeconds * 1000;
    static constexpr qint64 latestMilliseconds = maximumSeconds * 1000 + 999;

    // The moment held within the kept range, to the millisecond: an earlier one becomes the first
    // moment of year 1, a later one the last of year 9999; an invalid date-time stays as it is.
    static QDateTime storable(const QDateTime& dateTime);

    // Millisecond precision, as QDateTime has it.
    static DocumentTimestamp fromDateTime(const QDateTime& dateTime);
    // UTC, with the nanoseconds cut to milliseconds.
    QDateTime toDateTime() const;
    bool isValid() const;

    auto operator<=>(const DocumentTimestamp&) const = default;
};

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

// One typed field value of a document. Integers stay 64-bit and apart from doubles; timestamps
// keep nanoseconds; a reference names a document of the same database.
class DocumentValue {
public:
    enum class Kind { null, boolean, integer, double_, timestamp, string, bytes, reference, geoPoint, array, map };
    using Array = QList<DocumentValue>;
    using Map = QMap<QString, DocumentValue>;

    DocumentValue() = default;
    static DocumentValue null() { return {}; }
    static DocumentValue boolean(bool value) { return DocumentValue(Storage(value)); }
    static DocumentValue integer(qint64 value) { return DocumentValue(Storage(value)); }
    static DocumentValue number(double value) { return DocumentValue(Storage(value)); }
    static DocumentValue timestamp(DocumentTimestamp value) { return DocumentValue(Storage(value)); }
    static DocumentValue timestamp(const QDateTime& value) { return timestamp(DocumentTimestamp::fromDateTime(value)); }
    static DocumentValue string(QString value) { return DocumentValue(Storage(std::move(value))); }
    static DocumentValue bytes(QByteArray value) { return DocumentValue(Storage(std::move(value))); }
    static DocumentValue reference(DocumentPath value) { return DocumentValue(Storage(std::move(value))); }
    static DocumentValue geoPoint(GeoPoint value) { return DocumentValue(Storage(value)); }
    static DocumentValue array(Array value) { return DocumentValue(Storage(std::move(value))); }
    static DocumentValue map(Map value) { return DocumentValue(Storage(std::move(value))); }

    Kind kind() const { return Kind(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    const bool* asBool() const { return std::get_if<bool>(&storage_); }
    const qint64* asInteger() const { return std::get_if<qint64>(&storage_); }
    const double* asDouble() const { return std::get_if<double>(&storage_); }
    const DocumentTimestamp* asTimestamp() const { return std::get_if<DocumentTimestamp>(&storage_); }
    const QString* asString() const { return std::get_if<QString>(&storage_); }
    const QByteArray* asBytes() const { return std::get_if<QByteArray>(&storage_); }
    const DocumentPath* asReference() const { return std::get_if<DocumentPath>(&storage_); }
    const GeoPoint* asGeoPoint() const { return std::get_if<GeoPoint>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    const Map* asMap() const { return std::get_if<Map>(&storage_); }
    Map* asMap() { return std::get_if<Map>(&storage_); }

    // The value at a path of nested maps; null pointer when a step is missing or not a map.
    const DocumentValue* valueAt(const QStringList& names, qsizetype from = 0) const;

    // Same kind and same content; NaN equals NaN. (The database's own equality, under which 1
    // equals 1.0, is compareDocumentValues() == 0.)
    bool operator==(const DocumentValue& other) const;

private:
    using Storage = std::variant<std::monostate, bool, qint64, double, DocumentTimestamp, QString, QByteArray,
                                 DocumentPath, GeoPoint, Array, Map>;
    explicit DocumentValue(Storage storage) : storage_(std::move(storage)) {}

    Storage storage_;
};

// A document's fields.
using DocumentFields = DocumentValue::Map;

// The field at a path of nested maps; null pointer when a step is missing or not a map.
const DocumentValue* fieldValue(const DocumentFields& fields, const FieldPath& path);
// Puts a value at a path, making maps of missing or non-map steps on the way.
void setFieldValue(DocumentFields& fields, const FieldPath& path, DocumentValue value);
// Removes the field at a path; nothing happens when a step is missing.
void removeFieldValue(DocumentFields& fields, const FieldPath& path);

// The database's total order of values: null, Booleans, numbers (NaN first; integers and doubles
// by numeric value), timestamps, strings (code points), bytes, references, geo points, arrays,
// maps. Zero means equal in the database's sense (1 == 1.0, NaN == NaN).
std::strong_ordering compareDocumentValues(const DocumentValue& a, const DocumentValue& b);

// Values of the same type class (numbers together) can be compared by a range filter.
bool haveSameTypeOrder(const DocumentValue& a, const DocumentValue& b);

} // namespace sorvel
