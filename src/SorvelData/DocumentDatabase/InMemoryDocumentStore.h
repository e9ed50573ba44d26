#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/Query.h"
#include "SorvelData/DocumentDatabase/WriteBatch.h"

#include <map>

namespace sorvel {

// The documents of one database held in memory, with the database's rules for queries, writes,
// preconditions and field transforms. Every commit gives the documents it writes a new version,
// which transactions compare to see contention. Not thread-safe: its owner guards it.
class InMemoryDocumentStore {
public:
    DocumentSnapshot snapshot(const DocumentPath& path) const;
    // Changes with every write of the document, its deletion included; 0 for one never written.
    quint64 version(const DocumentPath& path) const;
    QList<DocumentSnapshot> run(const Query& query) const;

    // Applies the writes in order, all or none, with `commitTime` as the server time. A failed
    // precondition throws code 5 (not found) or 6 (already exists) and changes nothing. Answers the
    // paths written.
    QList<DocumentPath> apply(const QList<DocumentWrite>& writes, DocumentTimestamp commitTime);

private:
    struct Stored {
        DocumentFields fields;
        DocumentTimestamp createTime;
        DocumentTimestamp updateTime;
        quint64 version = 0;
    };
    static DocumentSnapshot makeSnapshot(const DocumentPath& path, const Stored* stored);

    std::map<DocumentPath, Stored> documents_;
    // The version at which a deleted document went, so that deleting and re-creating it between a
    // transaction's read and its commit still counts as a change.
    std::map<DocumentPath, quint64> deletedVersions_;
    quint64 lastVersion_ = 0;
};

} // namespace sorvel
