#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/Query.h"
#include "SorvelData/DocumentDatabase/WriteBatch.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

// The JSON form of the document database's REST protocol (v1): typed values, documents,
// structured queries and writes. Decoders throw DecodingError on anything malformed and never
// recurse deeper than maximumDepth.
namespace sorvel::firestore {

// Nested maps and arrays deeper than this are refused (the database itself allows 20 levels).
constexpr int maximumDepth = 64;

// "projects/<project>/databases/<database>": the names of documents begin with it and "/documents".
class DatabaseName {
public:
    DatabaseName(QString projectId, QString databaseId);

    const QString& projectId() const { return projectId_; }
    const QString& databaseId() const { return databaseId_; }
    // "projects/p/databases/(default)"
    const QString& text() const { return text_; }
    // "projects/p/databases/(default)/documents/users/u1"
    QString documentName(const DocumentPath& path) const;
    // "projects/p/databases/(default)/documents" or ".../documents/users/u1" (a query's parent).
    QString parentName(const std::optional<DocumentPath>& parent) const;
    // Nothing when the name is not a document of this database.
    std::optional<DocumentPath> documentPath(const QString& name) const;

private:
    QString projectId_;
    QString databaseId_;
    QString text_;
};

// Timestamps as RFC 3339 text in UTC: with 0, 3, 6 or 9 fractional digits, as few as keep the value.
QString formatTimestamp(const DocumentTimestamp& timestamp);
// Up to nine fractional digits, "Z" or an offset; nothing when malformed or out of range.
std::optional<DocumentTimestamp> parseTimestamp(QStringView text);

// {"integerValue": "42"}, {"doubleValue": "NaN"}, {"mapValue": {"fields": {...}}}, ...
QJsonObject encodeValue(const DocumentValue& value, const DatabaseName& database);
DocumentValue decodeValue(const QJsonValue& value, const DatabaseName& database);
QJsonObject encodeFields(const DocumentFields& fields, const DatabaseName& database);
DocumentFields decodeFields(const QJsonValue& fields, const DatabaseName& database);

// A Document resource ({"name", "fields", "createTime", "updateTime"}) as an existing document.
DocumentSnapshot decodeDocument(const QJsonValue& document, const DatabaseName& database);

// The "structuredQuery" of a runQuery request, whose parent is the collection's parent document.
QJsonObject encodeStructuredQuery(const Query& query, const DatabaseName& database);
// One element of a commit's "writes".
QJsonObject encodeWrite(const DocumentWrite& write, const DatabaseName& database);

} // namespace sorvel::firestore
