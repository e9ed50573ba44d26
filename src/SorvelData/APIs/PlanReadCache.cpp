/*
 * Keeps decoded plan replies in memory, looked up by token provider address and set id. A list in
 * order of use holds the entries and a hash points into it, so lookup, refresh and eviction avoid
 * scanning; store does walk the whole list to purge ended sessions. The public methods that touch
 * the state take its one mutex first, and the State helpers expect it to be held already.
 */
#include "SorvelData/APIs/PlanReadCache.h"

#include <QHash>
#include <list>
#include <mutex>

namespace sorvel {

namespace {

struct Key {
    // The session's token provider, by address; an entry keeps it weakly to tell a live
    // provider from a later one at the same address.
    quintptr session = 0;
    QString setId;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.session, key.setId);
}

Key keyOf(const std::shared_ptr<TokenProvider>& session, const QString& setId)
{
    return {quintptr(session.get()), setId};
}

} // namespace

// The list, the index and the total must agree: each entry has one index iterator, and total is
// the sum of the entries' costs. Removal therefore goes through erase.
struct PlanReadCache::State {
    struct Entry {
        Key key;
        std::weak_ptr<TokenProvider> session;
        ValidatedRead read;
        qsizetype cost = 0;
    };

    mutable std::mutex mutex;
    // Most recently used first.
    mutable std::list<Entry> entries;
    QHash<Key, std::list<Entry>::iterator> index;
    qsizetype total = 0;

    void erase(std::list<Entry>::iterator it)
    {
        // The list node goes last, because the cost and the key are still read from it.
        total -= it->cost;
        index.remove(it->key);
        entries.erase(it);
    }

    void eraseKey(const Key& key)
    {
        if (const auto found = index.constFind(key); found != index.cend())
            erase(*found);
    }
};

PlanReadCache::PlanReadCache() : state_(std::make_unique<State>()) {}

PlanReadCache::~PlanReadCache() = default;

PlanReadCache& PlanReadCache::shared()
{
    static PlanReadCache cache;
    return cache;
}

std::optional<ValidatedRead> PlanReadCache::lookup(const std::shared_ptr<TokenProvider>& session,
                                                   const QString& setId) const
{
    std::lock_guard lock(state_->mutex);
    const auto found = state_->index.constFind(keyOf(session, setId));
    if (found == state_->index.cend())
        return std::nullopt;
    const auto it = *found;
    // A new provider can be allocated at a freed provider's address, so a key match alone does not
    // prove the same session.
    if (it->session.expired()) {
        state_->erase(it);
        return std::nullopt;
    }
    // Splicing relinks the node without copying it and leaves iterators valid, so the index needs
    // no update.
    state_->entries.splice(state_->entries.begin(), state_->entries, it);
    return it->read;
}

void PlanReadCache::store(const std::shared_ptr<TokenProvider>& session, const QString& setId, ValidatedRead read,
                          qsizetype cost)
{
    std::lock_guard lock(state_->mutex);
    const Key key = keyOf(session, setId);
    state_->eraseKey(key);
    // Entries of ended sessions are never read again; they go at once, whatever their age.
    for (auto it = state_->entries.begin(); it != state_->entries.end();) {
        // Taken before the erase, which invalidates the current iterator.
        const auto next = std::next(it);
        if (it->session.expired())
            state_->erase(it);
        it = next;
    }
    // A null session would give an entry that already counts as expired, and an oversized one
    // would push out everything else before itself.
    if (!session || cost > totalCostLimit)
        return;
    state_->entries.push_front({key, session, std::move(read), cost});
    state_->index.insert(key, state_->entries.begin());
    state_->total += cost;
    // With 15 MiB held, storing 3 MiB makes 18, so entries leave from the back until at most 16
    // remain. The new entry sits in front and fits alone, so it survives.
    while (state_->total > totalCostLimit)
        state_->erase(std::prev(state_->entries.end()));
}

void PlanReadCache::remove(const std::shared_ptr<TokenProvider>& session, const QString& setId)
{
    std::lock_guard lock(state_->mutex);
    state_->eraseKey(keyOf(session, setId));
}

qsizetype PlanReadCache::totalCost() const
{
    std::lock_guard lock(state_->mutex);
    return state_->total;
}

} // namespace sorvel
