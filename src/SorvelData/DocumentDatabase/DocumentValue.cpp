/*
 * Implements timestamps, access to nested fields, and the equality and ordering of document
 * values. Field functions walk one map level per name of a path; reading and removing stop at a
 * missing level, while setting creates it. Ordering first ranks values by type and then compares
 * within the type, recursing into arrays and maps. Equality is stricter than ordering, because it
 * also tells an integer from a double.
 */
#include "SorvelData/DocumentDatabase/DocumentValue.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace sorvel {

DocumentTimestamp DocumentTimestamp::fromDateTime(const QDateTime& dateTime)
{
    const qint64 milliseconds = dateTime.toMSecsSinceEpoch();
    // Floor division, so moments before 1970 keep a non-negative fraction.
    qint64 seconds = milliseconds / 1000;
    qint64 remainder = milliseconds % 1000;
    // C++ division rounds toward zero. For -1 ms it gives 0 seconds and remainder -1, which
    // becomes -1 seconds and 999 ms, that is 999,000,000 nanoseconds.
    if (remainder < 0) {
        remainder += 1000;
        --seconds;
    }
    return {seconds, qint32(remainder * 1'000'000)};
}

QDateTime DocumentTimestamp::toDateTime() const
{
    // Digits below a millisecond are cut off, so a timestamp with finer precision does not survive
    // a round trip through QDateTime.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1'000'000, QTimeZone::utc());
}

// Clamps a moment into the range between the two millisecond limits; a moment inside it is
// returned unchanged.
QDateTime DocumentTimestamp::storable(const QDateTime& dateTime)
{
    static const QDateTime earliest = QDateTime::fromMSecsSinceEpoch(earliestMilliseconds, QTimeZone::utc());
    static const QDateTime latest = QDateTime::fromMSecsSinceEpoch(latestMilliseconds, QTimeZone::utc());
    // An invalid date-time has no meaningful instant to clamp, so it is passed on and stays
    // recognisable as invalid.
    if (!dateTime.isValid())
        return dateTime;
    // Compared as milliseconds: a comparison of two date-times works out both sides' instants and
    // zones each time.
    const qint64 milliseconds = dateTime.toMSecsSinceEpoch();
    if (milliseconds < earliestMilliseconds)
        return earliest;
    if (milliseconds > latestMilliseconds)
        return latest;
    return dateTime;
}

bool DocumentTimestamp::isValid() const
{
    return seconds >= minimumSeconds && seconds <= maximumSeconds && nanoseconds >= 0 && nanoseconds <= 999'999'999;
}

// `from` is the number of names already resolved; when it equals the size of the list, the result
// is this value itself. Meeting a value that is not a map, or a missing key, ends the walk with
// null.
const DocumentValue* DocumentValue::valueAt(const QStringList& names, qsizetype from) const
{
    const DocumentValue* value = this;
    for (qsizetype i = from; i < names.size(); ++i) {
        const Map* map = value->asMap();
        if (!map)
            return nullptr;
        const auto found = map->constFind(names.at(i));
        if (found == map->cend())
            return nullptr;
        value = &found.value();
    }
    return value;
}

const DocumentValue* fieldValue(const DocumentFields& fields, const FieldPath& path)
{
    const auto found = fields.constFind(path.names().first());
    return found == fields.cend() ? nullptr : found.value().valueAt(path.names(), 1);
}

// Writes the value at the path, replacing whatever is there. Setting a.b to 1 in {a: 5} gives {a:
// {b: 1}}: the 5 is lost, because a must become a map to hold b.
void setFieldValue(DocumentFields& fields, const FieldPath& path, DocumentValue value)
{
    DocumentFields* level = &fields;
    const QStringList& names = path.names();
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        // The subscript inserts an entry when the key is missing, and the check below then turns
        // it into an empty map.
        DocumentValue& step = (*level)[names.at(i)];
        if (!step.asMap())
            step = DocumentValue::map({});
        level = step.asMap();
    }
    level->insert(names.last(), std::move(value));
}

void removeFieldValue(DocumentFields& fields, const FieldPath& path)
{
    DocumentFields* level = &fields;
    const QStringList& names = path.names();
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        // Uses find and not the subscript, so that removing a path that does not exist adds no
        // levels on the way.
        const auto found = level->find(names.at(i));
        if (found == level->end() || !found.value().asMap())
            return;
        level = found.value().asMap();
    }
    // Only the last name goes; a map left empty by this stays in its parent.
    level->remove(names.last());
}

// Values of different kinds are never equal, so integer 1 differs from double 1.0, although
// compareDocumentValues ranks them as equal.
bool DocumentValue::operator==(const DocumentValue& other) const
{
    if (storage_.index() != other.storage_.index())
        return false;
    if (const double* a = asDouble()) {
        const double b = *other.asDouble();
        // NaN counts as equal to NaN, otherwise a document holding one would never equal its own
        // copy.
        return *a == b || (std::isnan(*a) && std::isnan(b));
    }
    return storage_ == other.storage_;
}

namespace {

// Rank of a kind in the database's order; integers and doubles share one.
int typeOrder(DocumentValue::Kind kind)
{
    using Kind = DocumentValue::Kind;
    switch (kind) {
    case Kind::null: return 0;
    case Kind::boolean: return 1;
    case Kind::integer:
    case Kind::double_: return 2;
    case Kind::timestamp: return 3;
    case Kind::string: return 4;
    case Kind::bytes: return 5;
    case Kind::reference: return 6;
    case Kind::geoPoint: return 7;
    case Kind::array: return 8;
    case Kind::map: return 9;
    }
    return 10;
}

std::strong_ordering fromInt(int order) { return order < 0 ? std::strong_ordering::less : order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal; }

std::strong_ordering compareDoubles(double a, double b)
{
    // NaN sorts before every number and equals itself. The plain operators would answer false to
    // both tests below and make it equal to everything, which breaks sorting.
    if (std::isnan(a) || std::isnan(b)) {
        if (std::isnan(a) && std::isnan(b))
            return std::strong_ordering::equal;
        return std::isnan(a) ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a < b)
        return std::strong_ordering::less;
    if (a > b)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal; // -0.0 equals 0.0
}

// Exact, also where a 64-bit integer has no exact double.
std::strong_ordering compareIntegerToDouble(qint64 integer, double number)
{
    if (std::isnan(number))
        return std::strong_ordering::greater;
    constexpr double twoTo63 = 9223372036854775808.0;
    // These range checks must precede the cast to qint64, which is undefined for a double out of
    // range. 2^63 itself does not fit, hence >=, while -2^63 does, hence <. The infinities are
    // settled here as well.
    if (number >= twoTo63)
        return std::strong_ordering::less;
    if (number < -twoTo63)
        return std::strong_ordering::greater;
    const double whole = std::trunc(number);
    const qint64 wholeInteger = qint64(whole);
    // Compared as integers: 9007199254740993 as a double would round to 9007199254740992 and seem
    // equal to it.
    if (integer != wholeInteger)
        return integer <=> wholeInteger;
    // The whole parts match, so the fraction decides: 2 against 2.5 leaves 0.5 and is less, -2
    // against -2.5 leaves -0.5 and is greater.
    const double fraction = number - whole;
    if (fraction > 0)
        return std::strong_ordering::less;
    if (fraction < 0)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

std::strong_ordering compareNumbers(const DocumentValue& a, const DocumentValue& b)
{
    const qint64* ai = a.asInteger();
    const qint64* bi = b.asInteger();
    if (ai && bi)
        return *ai <=> *bi;
    if (ai)
        return compareIntegerToDouble(*ai, *b.asDouble());
    // The helper takes the integer first, so its answer is for b against a; comparing 0 with it
    // turns it round.
    if (bi)
        return 0 <=> compareIntegerToDouble(*bi, *a.asDouble());
    return compareDoubles(*a.asDouble(), *b.asDouble());
}

std::strong_ordering compareSegments(const QStringList& a, const QStringList& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int order = compareCodePoints(a.at(i), b.at(i)); order != 0)
            return fromInt(order);
    }
    return a.size() <=> b.size();
}

// Sorted explicitly, since comparing maps needs both key lists in the same code point order.
QStringList keysInCodePointOrder(const DocumentValue::Map& map)
{
    QStringList keys = map.keys();
    std::sort(keys.begin(), keys.end(), [](const QString& x, const QString& y) { return compareCodePoints(x, y) < 0; });
    return keys;
}

} // namespace

bool haveSameTypeOrder(const DocumentValue& a, const DocumentValue& b) { return typeOrder(a.kind()) == typeOrder(b.kind()); }

std::strong_ordering compareDocumentValues(const DocumentValue& a, const DocumentValue& b)
{
    using Kind = DocumentValue::Kind;
    const int aOrder = typeOrder(a.kind());
    const int bOrder = typeOrder(b.kind());
    // Past this point both values have the same kind, except that an integer may meet a double.
    // That is what makes dereferencing b's accessors below valid.
    if (aOrder != bOrder)
        return aOrder <=> bOrder;

    switch (a.kind()) {
    case Kind::null: return std::strong_ordering::equal;
    case Kind::boolean: return int(*a.asBool()) <=> int(*b.asBool());
    case Kind::integer:
    case Kind::double_: return compareNumbers(a, b);
    case Kind::timestamp: return *a.asTimestamp() <=> *b.asTimestamp();
    case Kind::string: return fromInt(compareCodePoints(*a.asString(), *b.asString()));
    case Kind::bytes: return fromInt(a.asBytes()->compare(*b.asBytes()));
    case Kind::reference: return compareSegments(a.asReference()->segments(), b.asReference()->segments());
    case Kind::geoPoint: {
        const GeoPoint& x = *a.asGeoPoint();
        const GeoPoint& y = *b.asGeoPoint();
        // Latitude decides first; longitude counts only when the latitudes are equal.
        if (const auto order = compareDoubles(x.latitude, y.latitude); order != 0)
            return order;
        return compareDoubles(x.longitude, y.longitude);
    }
    case Kind::array: {
        const DocumentValue::Array& x = *a.asArray();
        const DocumentValue::Array& y = *b.asArray();
        const qsizetype common = std::min(x.size(), y.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (const auto order = compareDocumentValues(x.at(i), y.at(i)); order != 0)
                return order;
        }
        // All shared elements are equal, so the shorter array comes first: [1, 2] before [1, 2,
        // 0].
        return x.size() <=> y.size();
    }
    case Kind::map: {
        const DocumentValue::Map& x = *a.asMap();
        const DocumentValue::Map& y = *b.asMap();
        const QStringList xKeys = keysInCodePointOrder(x);
        const QStringList yKeys = keysInCodePointOrder(y);
        const qsizetype common = std::min(xKeys.size(), yKeys.size());
        for (qsizetype i = 0; i < common; ++i) {
            // Entries are compared pair by pair, key before value: {a: 9} comes before {b: 1} by
            // key, and {a: 2} after {a: 1, b: 0} by the first value, whatever the sizes.
            if (const int order = compareCodePoints(xKeys.at(i), yKeys.at(i)); order != 0)
                return fromInt(order);
            if (const auto order = compareDocumentValues(x.value(xKeys.at(i)), y.value(yKeys.at(i))); order != 0)
                return order;
        }
        return xKeys.size() <=> yKeys.size();
    }
    }
    return std::strong_ordering::equal;
}

} // namespace sorvel
