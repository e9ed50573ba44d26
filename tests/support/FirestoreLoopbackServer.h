#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/WriteBatch.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/LoopbackServer.h"

#include <QString>
#include <QUrl>
#include <memory>

namespace sorvel::testing {

// A loopback server speaking the document database's REST protocol (v1) for one project's
// database "(default)": batchGet (also inside transactions), runQuery (filters, orders, cursor,
// limit), runAggregationQuery (count), commit (masks, transforms, preconditions, transactions),
// beginTransaction and rollback. Documents live in memory under the database's rules; the request
// time of server timestamps comes from the clock given. Every request needs a bearer token.
// Transactions are optimistic: a commit whose read documents changed since they were read is
// answered ABORTED, as contention is on the real service.
class FirestoreLoopbackServer {
public:
    explicit FirestoreLoopbackServer(std::shared_ptr<Clock> clock, QString projectId = QStringLiteral("demo-project"));
    ~FirestoreLoopbackServer();
    FirestoreLoopbackServer(const FirestoreLoopbackServer&) = delete;
    FirestoreLoopbackServer& operator=(const FirestoreLoopbackServer&) = delete;

    // Where a client points its host.
    QUrl host() const { return http_.baseUrl(); }
    const QString& projectId() const;
    // The HTTP side: the request log, stopping (the server becomes unreachable).
    LoopbackServer& http() { return http_; }

    // Only this token is accepted from now on; others get 401 UNAUTHENTICATED.
    void acceptOnlyToken(const QString& token);
    // Requests that read or write a document or query a collection whose path starts with
    // `loggedPathPrefix` ("/users/u1") are refused with this status (replacing an earlier refusal
    // of the same prefix).
    void refuse(const QString& loggedPathPrefix, int httpStatus, const QString& statusName, const QString& message);

    // Changes made on the server side, as another client would.
    void commitDirectly(const WriteBatch& batch);
    DocumentSnapshot document(const DocumentPath& path) const;

    struct State;

private:
    std::shared_ptr<State> state_;
    LoopbackServer http_;
};

} // namespace sorvel::testing
