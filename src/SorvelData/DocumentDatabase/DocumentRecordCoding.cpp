/*
 * Converts document values to JSON and back by walking them recursively, with maps and arrays
 * calling the value functions for each entry. The two directions are not inverses: JSON has fewer
 * types, so timestamps, bytes and references come back as plain strings and a geo point as a map.
 * Values without a JSON form turn into null instead of raising an error.
 */
#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"

#include "SorvelDomain/Foundation/DateTime.h"

#include <QJsonArray>
#include <cmath>

namespace sorvel {

QJsonValue documentValueToJson(const DocumentValue& value)
{
    // The kind selects the accessor, so the pointer each case dereferences is the one that matches
    // the stored type.
    switch (value.kind()) {
    case DocumentValue::Kind::null: return QJsonValue(QJsonValue::Null);
    case DocumentValue::Kind::boolean: return *value.asBool();
    case DocumentValue::Kind::integer: return *value.asInteger();
    case DocumentValue::Kind::double_:
        return std::isfinite(*value.asDouble()) ? QJsonValue(*value.asDouble()) : QJsonValue(QJsonValue::Null);
    case DocumentValue::Kind::timestamp:
        // A timestamp outside the valid range becomes null, so a record that requires a date sees
        // null there and not an out-of-range text.
        return value.asTimestamp()->isValid()
            ? QJsonValue(formatInternetDateTime(value.asTimestamp()->toDateTime(), DateTimePrecision::milliseconds))
            : QJsonValue(QJsonValue::Null);
    case DocumentValue::Kind::string: return *value.asString();
    case DocumentValue::Kind::bytes: return QString::fromLatin1(value.asBytes()->toBase64());
    // Joined without a leading slash, "users/u1", unlike loggedPath(), which gives "/users/u1".
    case DocumentValue::Kind::reference: return value.asReference()->segments().join(QLatin1Char('/'));
    case DocumentValue::Kind::geoPoint:
        return QJsonObject{{QStringLiteral("latitude"), value.asGeoPoint()->latitude},
                           {QStringLiteral("longitude"), value.asGeoPoint()->longitude}};
    case DocumentValue::Kind::array: {
        QJsonArray array;
        for (const DocumentValue& element : *value.asArray())
            array.append(documentValueToJson(element));
        return array;
    }
    case DocumentValue::Kind::map: return documentFieldsToJson(*value.asMap());
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonObject documentFieldsToJson(const DocumentFields& fields)
{
    QJsonObject object;
    // Keys are taken whole; a key containing a dot stays one key and is not split into nested
    // objects.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        object.insert(it.key(), documentValueToJson(it.value()));
    return object;
}

DocumentValue documentValueFromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return DocumentValue::boolean(value.toBool());
    case QJsonValue::Double:
        // Tested before the double case, because JSON has a single number type: 3 becomes an
        // integer, 2.5 a double.
        if (json::isInteger(value))
            return DocumentValue::integer(value.toInteger());
        return DocumentValue::number(value.toDouble());
    case QJsonValue::String: return DocumentValue::string(value.toString());
    case QJsonValue::Array: {
        DocumentValue::Array array;
        for (const QJsonValue& element : value.toArray())
            array.append(documentValueFromJson(element));
        return DocumentValue::array(std::move(array));
    }
    case QJsonValue::Object: {
        DocumentFields map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), documentValueFromJson(it.value()));
        return DocumentValue::map(std::move(map));
    }
    // An undefined value, which is what QJsonObject returns for a missing key, is treated like an
    // explicit null.
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return DocumentValue::null();
}

} // namespace sorvel
