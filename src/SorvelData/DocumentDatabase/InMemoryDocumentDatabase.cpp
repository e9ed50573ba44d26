/*
 * Runs reads, queries and commits against one mutex-guarded store and turns its changes into a
 * queue of snapshots for listeners. A commit applies its writes and queues the changed views under
 * the same lock, then drain delivers them with the lock released. Transactions record the version
 * of each document they read, and the commit compares these with the store before it applies
 * anything. The fault hook runs ahead of the store access in reads, queries, counts and commits,
 * while the local cache is filled by successful reads and queries and loses the paths that a
 * commit writes.
 */
#include "SorvelData/DocumentDatabase/InMemoryDocumentDatabase.h"

#include "SorvelData/DocumentDatabase/DocumentCache.h"
#include "SorvelData/DocumentDatabase/InMemoryDocumentStore.h"
#include "SorvelData/DocumentDatabase/ListenerGate.h"
#include "SorvelDomain/Foundation/BestEffort.h"

#include <QHash>
#include <deque>
#include <variant>

namespace sorvel {

namespace {

// Either document and onDocument or query and onQuery are set, never both pairs; queueIfChanged
// picks its branch by document and otherwise dereferences query unchecked.
struct Listener {
    std::optional<DocumentPath> document;
    std::optional<Query> query;
    DocumentDatabase::DocumentCallback onDocument;
    DocumentDatabase::QueryCallback onQuery;
    ListenerGate gate;
    // What it was last given; guarded by the database's mutex.
    std::optional<DocumentSnapshot> lastDocument;
    std::optional<QuerySnapshot> lastQuery;
};

// Holds the view as it was when queued, so later commits don't alter it. The shared pointer keeps
// the listener alive until its turn, even if it has been removed from the list meanwhile.
struct Delivery {
    std::shared_ptr<Listener> listener;
    std::variant<DocumentSnapshot, QuerySnapshot> snapshot;
};

} // namespace

struct InMemoryDocumentDatabase::State {
    explicit State(std::shared_ptr<Clock> clock) : clock(std::move(clock)) {}

    const std::shared_ptr<Clock> clock;
    // Used without holding the mutex below.
    DocumentCache cache;

    std::mutex mutex; // guards everything below
    InMemoryDocumentStore store;
    FaultHook faultHook;
    QList<std::shared_ptr<Listener>> listeners;
    std::deque<Delivery> deliveries;
    // True while one thread is inside the drain loop; it is what keeps deliveries one at a time
    // and in order.
    bool draining = false;

    void checkFault(Operation operation, const QString& path)
    {
        // The hook is copied under the mutex and called after its release, so it may itself call
        // the database or replace the hook. The mutex is not recursive, and calling the hook under
        // it would deadlock in those cases.
        FaultHook hook;
        {
            std::lock_guard lock(mutex);
            hook = faultHook;
        }
        if (hook)
            hook(operation, path);
    }

    // Queues the listener's view when it differs from what it was last given. Under the mutex.
    void queueIfChanged(const std::shared_ptr<Listener>& listener)
    {
        if (listener->document) {
            DocumentSnapshot current = store.snapshot(*listener->document);
            if (listener->lastDocument && listener->lastDocument->sameContents(current))
                return;
            // Compares against the last queued view, not the last delivered one. If a field goes
            // 1, 2, 1 in two commits before any delivery, both changes are queued and the listener
            // sees each step. The copy must be made before current is moved into the queue.
            listener->lastDocument = current;
            deliveries.push_back({listener, std::move(current)});
        } else {
            QuerySnapshot current{store.run(*listener->query)};
            if (listener->lastQuery && listener->lastQuery->sameContents(current))
                return;
            listener->lastQuery = current;
            deliveries.push_back({listener, std::move(current)});
        }
    }

    // Hands queued snapshots to their listeners in queue order, one thread at a time and without
    // the mutex, so a callback may call the database again.
    void drain()
    {
        {
            std::lock_guard lock(mutex);
            // Another thread, or an outer call on this one, is already delivering and will reach
            // the new entries. A commit made inside a callback therefore returns before its own
            // snapshots are delivered, and a commit on a second thread may do so too.
            if (draining)
                return;
            draining = true;
        }
        for (;;) {
            std::optional<Delivery> next;
            {
                std::lock_guard lock(mutex);
                // The empty check and the reset of draining share one lock. A thread that queues
                // later then finds draining false and delivers itself; with two separate locks its
                // entry could be left waiting.
                if (deliveries.empty()) {
                    draining = false;
                    return;
                }
                next.emplace(std::move(deliveries.front()));
                deliveries.pop_front();
            }
            Delivery& delivery = *next;
            Listener& listener = *delivery.listener;
            // A throwing callback, even a cancelled one, must not stop the deliveries to the others.
            try {
                bestEffort("documentDatabase.listener.deliver", [&] {
                    listener.gate.deliver([&] {
                        if (auto* document = std::get_if<DocumentSnapshot>(&delivery.snapshot))
                            listener.onDocument(*document);
                        else
                            listener.onQuery(std::get<QuerySnapshot>(delivery.snapshot));
                    });
                });
            } catch (const CancellationError&) {
            }
        }
    }

    // With null readVersions the writes are applied unconditionally and contended is not touched,
    // so it may be null as well. Otherwise a single differing version sets contended and returns
    // with nothing applied or queued. The check and the apply share one lock, so no other commit
    // can fall between them.
    void commitWrites(const QList<DocumentWrite>& writes, const QHash<DocumentPath, quint64>* readVersions, bool* contended)
    {
        QList<DocumentPath> written;
        {
            std::lock_guard lock(mutex);
            if (readVersions) {
                for (auto it = readVersions->begin(); it != readVersions->end(); ++it) {
                    if (store.version(it.key()) != it.value()) {
                        *contended = true;
                        return;
                    }
                }
            }
            written = store.apply(writes, DocumentTimestamp::fromDateTime(clock->now()));
            for (const std::shared_ptr<Listener>& listener : listeners)
                queueIfChanged(listener);
        }
        // Comes before drain so that callbacks run by this thread start after the cache has been
        // told to forget the written paths.
        for (const DocumentPath& path : written)
            cache.forget(path);
        drain();
    }

    // Adding the listener and queueing its first view under one lock means no commit can be missed
    // or slip in ahead of that view. The last view is still empty, so the first one is always
    // queued, and its callback may run before the registration is returned.
    ListenerRegistration attach(std::shared_ptr<Listener> listener)
    {
        {
            std::lock_guard lock(mutex);
            listeners.append(listener);
            queueIfChanged(listener);
        }
        drain();
        // Captures a weak pointer so that a registration doesn't keep the database's state alive.
        // Deliveries already queued still hold the listener, so removing it from the list is not
        // enough and the gate is closed too, after the mutex is released.
        return ListenerRegistration([weakSelf = weakSelf, listener] {
            if (auto self = weakSelf.lock()) {
                std::lock_guard lock(self->mutex);
                self->listeners.removeOne(listener);
            }
            listener->gate.close();
        });
    }

    std::weak_ptr<State> weakSelf;
};

namespace {

// Reads come straight from the store and don't reflect writes the transaction has gathered so far.
// Only documents that were read are checked at commit; one that is written without being read
// causes no retry.
class InMemoryTransaction final : public Transaction {
public:
    explicit InMemoryTransaction(InMemoryDocumentDatabase::State& state) : state_(state) {}

    // If a path is first read at version 3 and again at version 4, the map keeps 3, so the commit
    // finds a mismatch and the transaction is tried again.
    DocumentSnapshot get(const DocumentPath& path) override
    {
        checkReadAllowed();
        state_.checkFault(InMemoryDocumentDatabase::Operation::get, path.loggedPath());
        std::lock_guard lock(state_.mutex);
        // The first read of a document is the one the commit must still find unchanged.
        readVersions_.insert(path, readVersions_.value(path, state_.store.version(path)));
        return state_.store.snapshot(path);
    }

    const QHash<DocumentPath, quint64>& readVersions() const { return readVersions_; }

private:
    InMemoryDocumentDatabase::State& state_;
    QHash<DocumentPath, quint64> readVersions_;
};

// An empty batch gives the fault hook an empty path.
QString firstPath(const WriteBatch& batch) { return batch.isEmpty() ? QString() : batch.writes().first().path.loggedPath(); }

} // namespace

InMemoryDocumentDatabase::InMemoryDocumentDatabase(std::shared_ptr<Clock> clock)
    : state_(std::make_shared<State>(std::move(clock)))
{
    // Can't be done in State's own constructor, because the shared pointer that owns it doesn't
    // exist until make_shared returns.
    state_->weakSelf = state_;
}

InMemoryDocumentDatabase::~InMemoryDocumentDatabase() = default;

void InMemoryDocumentDatabase::setFaultHook(FaultHook hook)
{
    std::lock_guard lock(state_->mutex);
    state_->faultHook = std::move(hook);
}

DocumentSnapshot InMemoryDocumentDatabase::get(const DocumentPath& path, DocumentSource source)
{
    // A cache read bypasses both the fault hook and the store.
    if (source == DocumentSource::cache)
        return state_->cache.read(path);
    try {
        state_->checkFault(Operation::get, path.loggedPath());
    } catch (const DocumentDatabaseError& error) {
        // Only the default source falls back to the cached copy, and only for the unavailable
        // code. Other errors, other sources and a path with no cached copy rethrow the original
        // error.
        if (source == DocumentSource::default_ && error.code() == DocumentDatabaseError::Code::unavailable) {
            if (auto cached = state_->cache.find(path))
                return std::move(*cached);
        }
        throw;
    }
    DocumentSnapshot snapshot = [&] {
        std::lock_guard lock(state_->mutex);
        return state_->store.snapshot(path);
    }();
    state_->cache.remember(snapshot);
    return snapshot;
}

QuerySnapshot InMemoryDocumentDatabase::query(const Query& query)
{
    state_->checkFault(Operation::query, query.collection().loggedPath());
    QuerySnapshot snapshot = [&] {
        std::lock_guard lock(state_->mutex);
        return QuerySnapshot{state_->store.run(query)};
    }();
    state_->cache.remember(snapshot);
    return snapshot;
}

// Runs the full query and takes its size, leaving the cache alone.
qint64 InMemoryDocumentDatabase::count(const Query& query)
{
    state_->checkFault(Operation::count, query.collection().loggedPath());
    std::lock_guard lock(state_->mutex);
    return state_->store.run(query).size();
}

void InMemoryDocumentDatabase::commit(const WriteBatch& batch)
{
    state_->checkFault(Operation::commit, firstPath(batch));
    state_->commitWrites(batch.writes(), nullptr, nullptr);
}

// The body runs once per attempt, so any effect it has outside the transaction is repeated on a
// retry. Each attempt gets a new transaction, which drops the earlier reads and writes. An
// exception from the body or the fault hook ends the loop at once with nothing from that attempt
// committed.
void InMemoryDocumentDatabase::runTransaction(const std::function<void(Transaction&)>& body)
{
    for (int attempt = 1; attempt <= maximumTransactionAttempts; ++attempt) {
        InMemoryTransaction transaction(*state_);
        body(transaction);
        state_->checkFault(Operation::commit, firstPath(transaction.writes()));
        bool contended = false;
        state_->commitWrites(transaction.writes().writes(), &transaction.readVersions(), &contended);
        if (!contended)
            return;
    }
    throw DocumentDatabaseError(DocumentDatabaseError::Code::aborted,
                                QStringLiteral("The transaction kept meeting concurrent changes and was given up."));
}

// The error callback is ignored and the fault hook isn't consulted, so listening reports no errors
// through either.
ListenerRegistration InMemoryDocumentDatabase::listen(const DocumentPath& path, DocumentCallback onSnapshot, ErrorCallback)
{
    auto listener = std::make_shared<Listener>();
    listener->document = path;
    listener->onDocument = std::move(onSnapshot);
    return state_->attach(std::move(listener));
}

ListenerRegistration InMemoryDocumentDatabase::listen(const Query& query, QueryCallback onSnapshot, ErrorCallback)
{
    auto listener = std::make_shared<Listener>();
    listener->query = query;
    listener->onQuery = std::move(onSnapshot);
    return state_->attach(std::move(listener));
}

void InMemoryDocumentDatabase::clearCache() { state_->cache.clear(); }

} // namespace sorvel
