#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"

#include <QHash>
#include <mutex>

namespace sorvel {

// The session's local copy of the documents it read from the server, found or missing, for
// cache-source reads and for standard reads while the server cannot be reached. Written
// documents are dropped, since their new contents are only known to the server.
class DocumentCache {
public:
    void remember(const DocumentSnapshot& snapshot);
    void remember(const QuerySnapshot& snapshot);
    void forget(const DocumentPath& path);
    void clear();

    // The copy, marked as from the cache; code 14 (unavailable) when there is none.
    DocumentSnapshot read(const DocumentPath& path) const;
    // The copy, or nothing.
    std::optional<DocumentSnapshot> find(const DocumentPath& path) const;

private:
    mutable std::mutex mutex_;
    QHash<DocumentPath, DocumentSnapshot> documents_;
};

} // namespace sorvel
