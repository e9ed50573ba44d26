/*
 * Translates document values, snapshots, queries and writes to and from the JSON of the Firestore
 * REST protocol. Encoding and decoding both recurse through arrays and maps, and decoding counts
 * the depth to bound that recursion. DatabaseName supplies the resource names, so references and
 * documents of another database are rejected on the way in. Timestamps pass through calendar
 * arithmetic of their own, which keeps nanoseconds. Malformed input is reported as a DecodingError
 * whose path is built up while the error travels outwards.
 */
#include "SorvelData/DocumentDatabase/FirestoreWire.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace sorvel::firestore {

namespace {

const QString documentsSuffix = QStringLiteral("/documents");

// Days since 1970-01-01 of a proleptic Gregorian date, and back (era-based, exact for all years).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    year -= month <= 2 ? 1 : 0;
    // C++ division truncates towards zero, so negative years are shifted first to round down: year
    // -1 gives (-1 - 399) / 400 = -1, not 0.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
    // April, 61 for May.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the year becomes 1969, era 4, year of era 369, day of year 306 and day of era
    // 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

// The inverse of daysFromCivil(), using the same eras and March-based years.
CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // Taking out the leap days leaves years of 365 days. Day of era 135080 gives (135080 - 92 + 3
    // - 0) / 365 = 369.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous year, so they get it back here. Day 0
    // has day of year 306, mp 10 and month 1, and so becomes 369 + 1600 + 1 = 1970.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The month must be 1 to 12, as it indexes the table. Century years are leap years only when
// divisible by 400: 2000 is one, 1900 is not.
int daysInMonth(qint64 year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads `count` digits at `position`; -1 when any is not a digit.
int digits(QStringView text, qsizetype position, int count)
{
    // A text that is too short counts as no digits, so callers can read a field before they have
    // checked the length.
    if (position + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // Comparing with '0' and '9' admits ASCII digits alone; decimal digits of other scripts
        // are refused.
        const char16_t c = text.at(position + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

DecodingError corrupted(const QString& what) { return DecodingError::dataCorrupted(what); }

// Returns the text form for a value that a JSON number cannot carry, and leaves `number`
// untouched. For other values it fills `number` and returns an empty text, which is how the caller
// tells the two apart.
QString encodeDouble(double value, QJsonValue& number)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // JSON text "-0" reads back as the integer 0; the protocol also takes a double as text.
    if (value == 0 && std::signbit(value))
        return QStringLiteral("-0");
    number = value;
    return {};
}

double decodeDouble(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        throw DecodingError::typeMismatch(QStringLiteral("double"));
    const QString text = value.toString();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        throw corrupted(QStringLiteral("Not a double: ") + text);
    return number;
}

qint64 decodeInteger(const QJsonValue& value)
{
    if (value.isDouble()) {
        // A number with a fraction, or one beyond 64 bits, is refused rather than rounded.
        if (const auto whole = json::wholeNumber(value))
            return *whole;
        throw corrupted(QStringLiteral("Not a 64-bit integer"));
    }
    if (!value.isString())
        throw DecodingError::typeMismatch(QStringLiteral("integer"));
    const QString text = value.toString();
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    // toLongLong() alone would also take surrounding spaces and a leading plus sign. This check
    // allows an optional minus followed by at least one digit, so an empty text and "-" fail.
    bool allDigits = text.size() > start;
    for (qsizetype i = start; i < text.size() && allDigits; ++i)
        allDigits = text.at(i) >= u'0' && text.at(i) <= u'9';
    bool ok = false;
    const qint64 number = allDigits ? text.toLongLong(&ok) : 0;
    // Also reached on overflow: "9223372036854775808" is all digits but one above the largest
    // qint64.
    if (!ok)
        throw corrupted(QStringLiteral("Not a 64-bit integer: ") + text);
    return number;
}

QJsonObject fieldReference(const FieldPath& field) { return QJsonObject{{QStringLiteral("fieldPath"), field.canonicalString()}}; }

QString operatorName(Query::Operator op)
{
    switch (op) {
    case Query::Operator::equal: return QStringLiteral("EQUAL");
    case Query::Operator::lessThanOrEqual: return QStringLiteral("LESS_THAN_OR_EQUAL");
    case Query::Operator::greaterThanOrEqual: return QStringLiteral("GREATER_THAN_OR_EQUAL");
    case Query::Operator::in: return QStringLiteral("IN");
    }
    return {};
}

QJsonObject encodeFilter(const Query::Filter& filter, const DatabaseName& database)
{
    // Null and NaN have no order, so the protocol tests for them with unary filters.
    if (filter.op == Query::Operator::equal) {
        const double* number = filter.value.asDouble();
        // `number` is null unless the value is a double, so it is tested before it is read. A
        // unary filter carries no operand, which is why the value is left out.
        if (filter.value.isNull() || (number && std::isnan(*number))) {
            return QJsonObject{{QStringLiteral("unaryFilter"),
                                QJsonObject{{QStringLiteral("op"), filter.value.isNull() ? QStringLiteral("IS_NULL")
                                                                                        : QStringLiteral("IS_NAN")},
                                            {QStringLiteral("field"), fieldReference(filter.field)}}}};
        }
    }
    return QJsonObject{{QStringLiteral("fieldFilter"), QJsonObject{{QStringLiteral("field"), fieldReference(filter.field)},
                                                                   {QStringLiteral("op"), operatorName(filter.op)},
                                                                   {QStringLiteral("value"), encodeValue(filter.value, database)}}}};
}

// Declared ahead because values and fields decode each other: a map value holds fields, and a
// field holds a value.
DocumentValue decodeValueAt(const QJsonValue& json, const DatabaseName& database, int depth);

DocumentFields decodeFieldsAt(const QJsonValue& json, const DatabaseName& database, int depth)
{
    // Absent fields mean an empty map, matching encodeValue(), which leaves "fields" out of an
    // empty map.
    if (json.isUndefined() || json.isNull())
        return {};
    if (!json.isObject())
        throw DecodingError::typeMismatch(QStringLiteral("fields"));
    const QJsonObject object = json.toObject();
    DocumentFields fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            fields.insert(it.key(), decodeValueAt(it.value(), database, depth));
        } catch (DecodingError& error) {
            // Each level adds its own step in front as the error passes outwards. A bad third
            // element of list "b" in map "a" collects index 2, then "b", then "a".
            throw error.prependKey(it.key());
        }
    }
    return fields;
}

DocumentValue decodeValueAt(const QJsonValue& json, const DatabaseName& database, int depth)
{
    // A top-level value has depth 0, and an array or map adds one for its contents. Stopping here
    // keeps deeply nested input from exhausting the stack.
    if (depth > maximumDepth)
        throw corrupted(QStringLiteral("Values nested too deeply"));
    if (!json.isObject())
        throw DecodingError::typeMismatch(QStringLiteral("value"));
    const QJsonObject object = json.toObject();
    // The type is named by the key. Unknown keys are passed over, and an object without a known
    // one, such as an empty object, ends in the error after the loop.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString& key = it.key();
        const QJsonValue& value = it.value();
        if (key == QLatin1String("nullValue"))
            return DocumentValue::null();
        if (key == QLatin1String("booleanValue")) {
            if (!value.isBool())
                throw DecodingError::typeMismatch(QStringLiteral("Boolean"));
            return DocumentValue::boolean(value.toBool());
        }
        if (key == QLatin1String("integerValue"))
            return DocumentValue::integer(decodeInteger(value));
        if (key == QLatin1String("doubleValue"))
            return DocumentValue::number(decodeDouble(value));
        if (key == QLatin1String("timestampValue")) {
            const auto timestamp = value.isString() ? parseTimestamp(value.toString()) : std::nullopt;
            if (!timestamp)
                throw corrupted(QStringLiteral("Not a timestamp"));
            return DocumentValue::timestamp(*timestamp);
        }
        if (key == QLatin1String("stringValue")) {
            if (!value.isString())
                throw DecodingError::typeMismatch(QStringLiteral("string"));
            return DocumentValue::string(value.toString());
        }
        if (key == QLatin1String("bytesValue")) {
            // The abort option makes a character outside the base64 alphabet an error instead of
            // skipping it. A value that is not a string reads as empty text, which decodes without
            // error, so the isString() test below is needed as well.
            const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!value.isString() || !decoded)
                throw corrupted(QStringLiteral("Not base64 bytes"));
            return DocumentValue::bytes(*decoded);
        }
        if (key == QLatin1String("referenceValue")) {
            // The reference must begin with this database's own name, because a DocumentPath has
            // no room for another project or database.
            const auto path = value.isString() ? database.documentPath(value.toString()) : std::nullopt;
            if (!path)
                throw corrupted(QStringLiteral("Not a document of this database"));
            return DocumentValue::reference(*path);
        }
        if (key == QLatin1String("geoPointValue")) {
            // An absent latitude or longitude reads as 0.
            const QJsonObject point = value.toObject();
            return DocumentValue::geoPoint({point.value(QStringLiteral("latitude")).toDouble(),
                                            point.value(QStringLiteral("longitude")).toDouble()});
        }
        if (key == QLatin1String("arrayValue")) {
            if (!value.isObject())
                throw DecodingError::typeMismatch(QStringLiteral("array"));
            // An empty array arrives without "values", as encodeValue() writes it, so an absent
            // member is accepted while one of the wrong type is not.
            const QJsonValue values = value.toObject().value(QStringLiteral("values"));
            if (!values.isUndefined() && !values.isArray())
                throw DecodingError::typeMismatch(QStringLiteral("array values"));
            const QJsonArray array = values.toArray();
            DocumentValue::Array elements;
            elements.reserve(array.size());
            for (qsizetype i = 0; i < array.size(); ++i) {
                try {
                    elements.append(decodeValueAt(array.at(i), database, depth + 1));
                } catch (DecodingError& error) {
                    throw error.prependIndex(i);
                }
            }
            return DocumentValue::array(std::move(elements));
        }
        if (key == QLatin1String("mapValue")) {
            if (!value.isObject())
                throw DecodingError::typeMismatch(QStringLiteral("map"));
            return DocumentValue::map(decodeFieldsAt(value.toObject().value(QStringLiteral("fields")), database, depth + 1));
        }
    }
    throw corrupted(QStringLiteral("A value of no known type"));
}

} // namespace

// text_ is built from the members because the parameters have been moved from by then. Members are
// initialised in the order of their declaration, so text_ has to be declared after both ids.
DatabaseName::DatabaseName(QString projectId, QString databaseId)
    : projectId_(std::move(projectId)), databaseId_(std::move(databaseId)),
      text_(QStringLiteral("projects/%1/databases/%2").arg(projectId_, databaseId_))
{
}

// Path users/u1 in database "(default)" of project p gives
// "projects/p/databases/(default)/documents/users/u1".
QString DatabaseName::documentName(const DocumentPath& path) const
{
    return text_ + documentsSuffix + u'/' + path.segments().join(u'/');
}

// Without a parent the name is the root of the documents, with no slash at its end.
QString DatabaseName::parentName(const std::optional<DocumentPath>& parent) const
{
    return parent ? documentName(*parent) : text_ + documentsSuffix;
}

std::optional<DocumentPath> DatabaseName::documentPath(const QString& name) const
{
    // The closing slash is part of the prefix, so the name must continue with a path below
    // "documents" and not merely start with that word.
    const QString prefix = text_ + documentsSuffix + u'/';
    if (!name.startsWith(prefix))
        return std::nullopt;
    return DocumentPath::fromSegments(name.mid(prefix.size()).split(u'/'));
}

QString formatTimestamp(const DocumentTimestamp& timestamp)
{
    qint64 days = timestamp.seconds / 86400;
    qint64 secondOfDay = timestamp.seconds % 86400;
    // Division truncates towards zero, so a moment before 1970 leaves a negative remainder. For -1
    // second, day 0 and remainder -1 become day -1 and second 86399, which is 1969-12-31T23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    QString text = QString::asprintf("%04lld-%02d-%02dT%02lld:%02lld:%02lld", qlonglong(date.year), date.month, date.day,
                                     qlonglong(secondOfDay / 3600), qlonglong(secondOfDay / 60 % 60),
                                     qlonglong(secondOfDay % 60));
    const qint32 nanos = timestamp.nanoseconds;
    // The fraction takes the shortest of 0, 3, 6 or 9 digits that loses nothing: 500'000'000 gives
    // ".500", 1'000 gives ".000001" and 1 gives ".000000001". Whole seconds add nothing.
    if (nanos % 1'000'000'000 == 0) {
    } else if (nanos % 1'000'000 == 0) {
        text += QString::asprintf(".%03d", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
        text += QString::asprintf(".%06d", nanos / 1'000);
    } else {
        text += QString::asprintf(".%09d", nanos);
    }
    return text + u'Z';
}

// Returns nothing on malformed text instead of throwing, so callers choose the error. The fixed
// positions below follow from the two-digit and four-digit fields of the format.
std::optional<DocumentTimestamp> parseTimestamp(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // The length is tested first, since at() needs an existing position; 20 is the length of
    // "2024-01-01T00:00:00Z". The month range likewise has to stand before daysInMonth(), which
    // indexes by month. Missing digits arrive as -1 and fail the lower bounds, and second 60 is
    // refused.
    if (text.size() < 20 || year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || text.at(4) != u'-' || text.at(7) != u'-' ||
        (text.at(10) != u'T' && text.at(10) != u't') || text.at(13) != u':' || text.at(16) != u':' ||
        day > daysInMonth(year, month))
        return std::nullopt;

    qsizetype position = 19;
    qint32 nanos = 0;
    if (text.at(position) == u'.') {
        ++position;
        int count = 0;
        // isDigit() is also true for digits of other scripts, so the code unit is limited to ASCII
        // before '0' is subtracted.
        while (position < text.size() && text.at(position).isDigit() && text.at(position).unicode() < 0x80) {
            // Nine digits are the limit of nanoseconds, and 999'999'999 still fits in 32 bits.
            if (++count > 9)
                return std::nullopt;
            nanos = nanos * 10 + (text.at(position).unicode() - u'0');
            ++position;
        }
        if (count == 0)
            return std::nullopt;
        // Digits that were not written count as zeros on the right: ".5" is read as 5 and
        // multiplied by ten eight times, giving 500'000'000.
        for (int i = count; i < 9; ++i)
            nanos *= 10;
    }

    qint64 offsetSeconds = 0;
    if (position >= text.size())
        return std::nullopt;
    const QChar zone = text.at(position);
    if (zone == u'Z' || zone == u'z') {
        ++position;
    } else if (zone == u'+' || zone == u'-') {
        const int offsetHours = digits(text, position + 1, 2);
        const int offsetMinutes = digits(text, position + 4, 2);
        // Valid minutes prove that the text reaches past them, so the colon at position + 3 can be
        // read once the number tests have passed.
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59 ||
            text.at(position + 3) != u':')
            return std::nullopt;
        // The offset is what local time is ahead of UTC, so it is subtracted below: 12:00:00+02:00
        // has offset 7200 and becomes 10:00:00 UTC.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (zone == u'+' ? 1 : -1);
        position += 6;
    } else {
        return std::nullopt;
    }
    // Text after the zone makes the whole timestamp malformed.
    if (position != text.size())
        return std::nullopt;

    const DocumentTimestamp timestamp{daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds,
                                      nanos};
    // An offset can carry a well-formed date out of the valid range: 0001-01-01T00:00:00+01:00
    // lies an hour before year 1 and is refused.
    return timestamp.isValid() ? std::optional(timestamp) : std::nullopt;
}

QJsonObject encodeValue(const DocumentValue& value, const DatabaseName& database)
{
    using Kind = DocumentValue::Kind;
    switch (value.kind()) {
    case Kind::null: return QJsonObject{{QStringLiteral("nullValue"), QJsonValue::Null}};
    case Kind::boolean: return QJsonObject{{QStringLiteral("booleanValue"), *value.asBool()}};
    // Written as text because a JSON number read as a double is exact just up to 2^53.
    // decodeInteger() takes this form back.
    case Kind::integer: return QJsonObject{{QStringLiteral("integerValue"), QString::number(*value.asInteger())}};
    case Kind::double_: {
        QJsonValue number;
        const QString special = encodeDouble(*value.asDouble(), number);
        return QJsonObject{{QStringLiteral("doubleValue"), special.isEmpty() ? number : QJsonValue(special)}};
    }
    case Kind::timestamp: return QJsonObject{{QStringLiteral("timestampValue"), formatTimestamp(*value.asTimestamp())}};
    case Kind::string: return QJsonObject{{QStringLiteral("stringValue"), *value.asString()}};
    case Kind::bytes: return QJsonObject{{QStringLiteral("bytesValue"), QString::fromLatin1(value.asBytes()->toBase64())}};
    case Kind::reference: return QJsonObject{{QStringLiteral("referenceValue"), database.documentName(*value.asReference())}};
    case Kind::geoPoint:
        return QJsonObject{{QStringLiteral("geoPointValue"), QJsonObject{{QStringLiteral("latitude"), value.asGeoPoint()->latitude},
                                                                        {QStringLiteral("longitude"), value.asGeoPoint()->longitude}}}};
    case Kind::array: {
        QJsonArray values;
        for (const DocumentValue& element : *value.asArray())
            values.append(encodeValue(element, database));
        QJsonObject array;
        // An empty array is written as an empty object without "values", which decodeValueAt()
        // reads back as an empty array.
        if (!values.isEmpty())
            array.insert(QStringLiteral("values"), values);
        return QJsonObject{{QStringLiteral("arrayValue"), array}};
    }
    case Kind::map: {
        QJsonObject map;
        if (!value.asMap()->isEmpty())
            map.insert(QStringLiteral("fields"), encodeFields(*value.asMap(), database));
        return QJsonObject{{QStringLiteral("mapValue"), map}};
    }
    }
    return {};
}

// Decoding starts at depth 0 here and in decodeFields(), so the nesting limit counts from the
// value or field set handed in.
DocumentValue decodeValue(const QJsonValue& value, const DatabaseName& database) { return decodeValueAt(value, database, 0); }

QJsonObject encodeFields(const DocumentFields& fields, const DatabaseName& database)
{
    QJsonObject object;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(it.key(), encodeValue(it.value(), database));
    return object;
}

DocumentFields decodeFields(const QJsonValue& fields, const DatabaseName& database)
{
    return decodeFieldsAt(fields, database, 0);
}

DocumentSnapshot decodeDocument(const QJsonValue& json, const DatabaseName& database)
{
    const QJsonObject document = json.toObject();
    const auto path = database.documentPath(document.value(QStringLiteral("name")).toString());
    // A value that is not an object reads as an empty one, whose missing name cannot match the
    // database prefix.
    if (!json.isObject() || !path)
        throw corrupted(QStringLiteral("A document without a name of this database"));
    DocumentSnapshot snapshot(*path);
    try {
        snapshot.fields = decodeFields(document.value(QStringLiteral("fields")), database);
    } catch (DecodingError& error) {
        // Puts "fields" in front of the path collected below, so the error's path starts at the
        // document.
        throw error.prependKey(QStringLiteral("fields"));
    }
    for (const auto& [key, time] : {std::pair{QStringLiteral("createTime"), &snapshot.createTime},
                                    std::pair{QStringLiteral("updateTime"), &snapshot.updateTime}}) {
        const QJsonValue value = document.value(key);
        // An absent time is left as the snapshot was constructed. A time that is present but not a
        // string reads as empty text and fails to parse.
        if (value.isUndefined())
            continue;
        *time = parseTimestamp(value.toString());
        if (!*time)
            throw corrupted(QStringLiteral("Not a timestamp")).prependKey(key);
    }
    return snapshot;
}

QJsonObject encodeStructuredQuery(const Query& query, const DatabaseName& database)
{
    // The collection appears by its last name alone; its parent document is not part of this
    // object.
    QJsonObject structured{{QStringLiteral("from"), QJsonArray{QJsonObject{{QStringLiteral("collectionId"), query.collection().id()}}}}};

    const QList<Query::Filter>& filters = query.filters();
    // One filter stands by itself, several are joined by AND, and with none there is no "where" at
    // all.
    if (filters.size() == 1) {
        structured.insert(QStringLiteral("where"), encodeFilter(filters.first(), database));
    } else if (filters.size() > 1) {
        QJsonArray parts;
        for (const Query::Filter& filter : filters)
            parts.append(encodeFilter(filter, database));
        structured.insert(QStringLiteral("where"),
                          QJsonObject{{QStringLiteral("compositeFilter"),
                                       QJsonObject{{QStringLiteral("op"), QStringLiteral("AND")}, {QStringLiteral("filters"), parts}}}});
    }

    // The server applies the same implicit orders; they are spelled out when they matter, so a
    // cursor's values line up with them.
    const QList<Query::Order> orders = query.effectiveOrders();
    // A single ascending order is taken to be the implicit one and left out, unless a cursor needs
    // it written.
    const bool onlyDefaultOrder = orders.size() == 1 && orders.first().direction == Query::Direction::ascending;
    if (!onlyDefaultOrder || query.startAfterValues()) {
        QJsonArray orderBy;
        for (const Query::Order& order : orders) {
            orderBy.append(QJsonObject{{QStringLiteral("field"), fieldReference(order.field)},
                                       {QStringLiteral("direction"), order.direction == Query::Direction::ascending
                                                                         ? QStringLiteral("ASCENDING")
                                                                         : QStringLiteral("DESCENDING")}});
        }
        structured.insert(QStringLiteral("orderBy"), orderBy);
    }
    if (const auto& cursor = query.startAfterValues()) {
        QJsonArray values;
        for (const DocumentValue& value : *cursor)
            values.append(encodeValue(value, database));
        // With "before" false the results begin just behind the cursor's position, so a document
        // matching the values exactly is not returned again.
        structured.insert(QStringLiteral("startAt"), QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("before"), false}});
    }
    if (const auto limit = query.limitCount())
        structured.insert(QStringLiteral("limit"), *limit);
    return structured;
}

// A delete carries just the document's name; fields, mask and transforms of the write are not
// looked at for it.
QJsonObject encodeWrite(const DocumentWrite& write, const DatabaseName& database)
{
    QJsonObject object;
    const QString name = database.documentName(write.path);
    if (write.kind == DocumentWrite::Kind::delete_) {
        object.insert(QStringLiteral("delete"), name);
    } else {
        object.insert(QStringLiteral("update"),
                      QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("fields"), encodeFields(write.fields, database)}});
        // Without a mask the server replaces the whole document. With one it touches the listed
        // fields, and a listed field that has no value in "fields" is deleted.
        if (write.mask) {
            QJsonArray paths;
            for (const FieldPath& field : *write.mask)
                paths.append(field.canonicalString());
            object.insert(QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), paths}});
        }
        if (!write.transforms.isEmpty()) {
            QJsonArray transforms;
            // Transforms keep the order of the list.
            for (const FieldTransform& transform : write.transforms) {
                QJsonObject entry{{QStringLiteral("fieldPath"), transform.field.canonicalString()}};
                switch (transform.kind) {
                case FieldTransform::Kind::serverTimestamp:
                    entry.insert(QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME"));
                    break;
                case FieldTransform::Kind::arrayUnion:
                    // The protocol wants the bare array here and not a typed value, so the
                    // "arrayValue" wrapper is taken off. The operand must therefore be an array.
                    entry.insert(QStringLiteral("appendMissingElements"),
                                 encodeValue(transform.operand, database).value(QStringLiteral("arrayValue")));
                    break;
                case FieldTransform::Kind::increment:
                    // Unlike the array case, the operand keeps its type wrapper, which tells the
                    // server whether to add an integer or a double.
                    entry.insert(QStringLiteral("increment"), encodeValue(transform.operand, database));
                    break;
                }
                transforms.append(entry);
            }
            object.insert(QStringLiteral("updateTransforms"), transforms);
        }
    }
    // There are three cases: unset sends no condition, true requires an existing document, and
    // false requires that there is none. The condition applies to deletes as well as updates.
    if (write.mustExist)
        object.insert(QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), *write.mustExist}});
    return object;
}

} // namespace sorvel::firestore
