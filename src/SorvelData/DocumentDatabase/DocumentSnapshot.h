#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"

#include <QList>
#include <optional>

namespace sorvel {

// One read of one document: its fields when it exists, with the database's create and update
// times, and whether the answer came from the local copy instead of the server.
struct DocumentSnapshot {
    explicit DocumentSnapshot(DocumentPath path) : path(std::move(path)) {}

    DocumentPath path;
    std::optional<DocumentFields> fields; // nothing: the document does not exist
    std::optional<DocumentTimestamp> createTime;
    std::optional<DocumentTimestamp> updateTime;
    bool isFromCache = false;

    bool exists() const { return fields.has_value(); }
    const QString& id() const { return path.id(); }
    // The field at a path of nested maps; null pointer when it or the document is missing.
    const DocumentValue* field(const FieldPath& field) const;
    const DocumentValue* field(const QString& name) const;

    // Same document, same contents and times (where it came from is not compared).
    bool sameContents(const DocumentSnapshot& other) const
    {
        return path == other.path && fields == other.fields && updateTime == other.updateTime;
    }
    bool operator==(const DocumentSnapshot&) const = default;
};

// The documents a query matched, in the query's order.
struct QuerySnapshot {
    QList<DocumentSnapshot> documents;
    bool isFromCache = false;

    bool sameContents(const QuerySnapshot& other) const;
    bool operator==(const QuerySnapshot&) const = default;
};

} // namespace sorvel
