#pragma once

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"
#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/Query.h"
#include "SorvelData/DocumentDatabase/WriteBatch.h"

#include <functional>
#include <memory>

namespace sorvel {

// Where a single-document read is answered from.
enum class DocumentSource {
    // The server; when it cannot be reached (code 14), the local copy of an earlier read.
    default_,
    server,
    // Only the local copy of documents read in this session; code 14 when it holds none.
    cache,
};

// The reads and buffered writes of one transaction attempt. Every read comes before the first write.
class Transaction {
public:
    virtual ~Transaction();

    // Reads from the server as part of the transaction; a read after a write is refused.
    virtual DocumentSnapshot get(const DocumentPath& path) = 0;

    void set(const DocumentPath& path, const WriteFields& fields) { writes_.set(path, fields); }
    void setMerge(const DocumentPath& path, const WriteFields& fields) { writes_.setMerge(path, fields); }
    void update(const DocumentPath& path, const WriteFields& dottedFields) { writes_.update(path, dottedFields); }
    void deleteDocument(const DocumentPath& path) { writes_.deleteDocument(path); }

    const WriteBatch& writes() const { return writes_; }

protected:
    // Refuses a read once the transaction has written.
    void checkReadAllowed() const;

private:
    WriteBatch writes_;
};

// Keeps a listener attached; removing it (or destroying the registration) detaches it. After
// remove() returns no callback of the listener starts, and none is still running unless remove()
// was called from within that callback.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    explicit ListenerRegistration(std::function<void()> remove) : remove_(std::move(remove)) {}
    ListenerRegistration(ListenerRegistration&& other) noexcept : remove_(std::exchange(other.remove_, {})) {}
    ListenerRegistration& operator=(ListenerRegistration&& other) noexcept;
    ListenerRegistration(const ListenerRegistration&) = delete;
    ListenerRegistration& operator=(const ListenerRegistration&) = delete;
    ~ListenerRegistration() { remove(); }

    // Detaches the listener; later calls do nothing.
    void remove();
    bool isActive() const { return bool(remove_); }

private:
    std::function<void()> remove_;
};

// The hosted document database as the stores use it. Every call blocks (call it on a worker
// thread) and throws DocumentDatabaseError, or CancellationError when its task is cancelled.
// Safe to use from many threads at once.
class DocumentDatabase {
public:
    using DocumentCallback = std::function<void(const DocumentSnapshot&)>;
    using QueryCallback = std::function<void(const QuerySnapshot&)>;
    using ErrorCallback = std::function<void(const DocumentDatabaseError&)>;

    // How many times a transaction body runs before contention fails it with code 10 (aborted).
    static constexpr int maximumTransactionAttempts = 5;

    virtual ~DocumentDatabase();

    // A missing document is no error: its snapshot does not exist.
    virtual DocumentSnapshot get(const DocumentPath& path, DocumentSource source = DocumentSource::default_) = 0;
    // From the server.
    virtual QuerySnapshot query(const Query& query) = 0;
    // The number of documents the query matches, counted by the server.
    virtual qint64 count(const Query& query) = 0;
    // All writes or none.
    virtual void commit(const WriteBatch& batch) = 0;
    // Runs the body and commits its writes atomically; the body runs again (up to
    // maximumTransactionAttempts times in all) when a document it read changed before the commit.
    // An exception from the body ends the transaction without writing and is rethrown.
    virtual void runTransaction(const std::function<void(Transaction&)>& body) = 0;

    // Calls `onSnapshot` with the current state, then after every change, in order. A failure the
    // listener cannot recover from calls `onError` once and ends the listener.
    virtual ListenerRegistration listen(const DocumentPath& path, DocumentCallback onSnapshot, ErrorCallback onError) = 0;
    virtual ListenerRegistration listen(const Query& query, QueryCallback onSnapshot, ErrorCallback onError) = 0;

    // Forgets the local copies of documents (at sign-out).
    virtual void clearCache() = 0;
};

} // namespace sorvel
