/*
 * Keeps document snapshots in a hash keyed by path, guarded by one mutex, and hands out copies
 * marked as coming from the cache.
 */
#include "SorvelData/DocumentDatabase/DocumentCache.h"

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"

namespace sorvel {

void DocumentCache::remember(const DocumentSnapshot& snapshot)
{
    std::lock_guard lock(mutex_);
    documents_.insert(snapshot.path, snapshot);
}

void DocumentCache::remember(const QuerySnapshot& snapshot)
{
    // One lock covers the whole result, so a concurrent find sees all of these documents or none
    // of them. Documents cached earlier that the query did not match stay.
    std::lock_guard lock(mutex_);
    for (const DocumentSnapshot& document : snapshot.documents)
        documents_.insert(document.path, document);
}

void DocumentCache::forget(const DocumentPath& path)
{
    std::lock_guard lock(mutex_);
    documents_.remove(path);
}

void DocumentCache::clear()
{
    std::lock_guard lock(mutex_);
    documents_.clear();
}

std::optional<DocumentSnapshot> DocumentCache::find(const DocumentPath& path) const
{
    std::lock_guard lock(mutex_);
    const auto found = documents_.constFind(path);
    if (found == documents_.cend())
        return std::nullopt;
    DocumentSnapshot snapshot = found.value();
    // Only the copy is marked; the stored entry keeps the flag it was remembered with.
    snapshot.isFromCache = true;
    return snapshot;
}

DocumentSnapshot DocumentCache::read(const DocumentPath& path) const
{
    // No lock is taken here, because find locks the non-recursive mutex itself.
    if (auto snapshot = find(path))
        return std::move(*snapshot);
    throw DocumentDatabaseError(DocumentDatabaseError::Code::unavailable,
                                QStringLiteral("The document is not in the local cache."));
}

} // namespace sorvel
