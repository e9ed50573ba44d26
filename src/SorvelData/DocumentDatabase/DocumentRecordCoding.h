#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <QJsonValue>

namespace sorvel {

// The client's record coding: a document (or one field value) is read into a record through the
// record's own JSON decoding, so the records keep one decoder. In the JSON form timestamps are
// internet date-time text with milliseconds, bytes base64 text, references their path, geo points
// {"latitude", "longitude"}, and numbers JSON cannot carry (NaN, infinities) null.
QJsonValue documentValueToJson(const DocumentValue& value);
QJsonObject documentFieldsToJson(const DocumentFields& fields);

// Whole numbers become integers, other numbers doubles, objects maps.
DocumentValue documentValueFromJson(const QJsonValue& value);

// Throws the record's DecodingError.
template <class T>
T decodeDocumentRecord(const DocumentValue& value)
{
    return json::decode<T>(documentValueToJson(value));
}

template <class T>
T decodeDocumentRecord(const DocumentFields& fields)
{
    return json::decode<T>(QJsonValue(documentFieldsToJson(fields)));
}

} // namespace sorvel
