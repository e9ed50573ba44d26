#pragma once

#include "SorvelData/DocumentDatabase/DocumentDatabase.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <memory>

namespace sorvel {

// The document database in memory, with the hosted one's semantics: atomic batches and
// transactions (retried on contention), transforms applied at commit with the clock's time as the
// server time, listeners called after each commit in commit order, and a per-session local copy
// of what was read. For tests and the demo session.
class InMemoryDocumentDatabase final : public DocumentDatabase {
public:
    enum class Operation { get, query, count, commit };
    // Called before each operation reaches the documents, with the logged path it concerns (the
    // collection of a query, the first written document of a commit); it may throw a
    // DocumentDatabaseError to make the operation fail as the server or the network would (code 14
    // stands for an unreachable server). Reads inside transactions count as gets.
    using FaultHook = std::function<void(Operation operation, const QString& path)>;

    explicit InMemoryDocumentDatabase(std::shared_ptr<Clock> clock);
    ~InMemoryDocumentDatabase() override;

    void setFaultHook(FaultHook hook);

    DocumentSnapshot get(const DocumentPath& path, DocumentSource source = DocumentSource::default_) override;
    QuerySnapshot query(const Query& query) override;
    qint64 count(const Query& query) override;
    void commit(const WriteBatch& batch) override;
    void runTransaction(const std::function<void(Transaction&)>& body) override;
    ListenerRegistration listen(const DocumentPath& path, DocumentCallback onSnapshot, ErrorCallback onError) override;
    ListenerRegistration listen(const Query& query, QueryCallback onSnapshot, ErrorCallback onError) override;
    void clearCache() override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace sorvel
