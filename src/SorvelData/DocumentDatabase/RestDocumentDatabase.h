#pragma once

#include "SorvelData/DocumentDatabase/DocumentDatabase.h"
#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QUrl>
#include <chrono>
#include <memory>

namespace sorvel {

struct RestDocumentDatabaseSettings {
    QUrl host = QUrl(QStringLiteral("https://firestore.googleapis.com"));
    QString projectId;
    QString databaseId = QStringLiteral("(default)");
    // Listeners poll: every `pollInterval` after a change; each poll that finds nothing new doubles
    // the wait up to `maximumIdlePollInterval`, each transient failure up to
    // `maximumErrorPollInterval`.
    std::chrono::milliseconds pollInterval = std::chrono::seconds(5);
    std::chrono::milliseconds maximumIdlePollInterval = std::chrono::seconds(20);
    std::chrono::milliseconds maximumErrorPollInterval = std::chrono::seconds(60);
};

// The hosted document database over its public REST protocol (v1), with the signed-in user's ID
// token. Reads fill a per-session local copy of documents for cache-source reads and for standard
// reads while the server is unreachable. The protocol has no streaming listen over plain HTTP,
// so a listener is a paced poll on the injected clock, one thread per listener.
class RestDocumentDatabase final : public DocumentDatabase {
public:
    RestDocumentDatabase(RestDocumentDatabaseSettings settings, std::shared_ptr<TokenProvider> tokenProvider,
                         std::shared_ptr<HttpTransport> transport, std::shared_ptr<Clock> clock);
    ~RestDocumentDatabase() override;

    // Another user (or none, at sign-out): the local copy of the previous one's documents is dropped.
    void setTokenProvider(std::shared_ptr<TokenProvider> tokenProvider);

    DocumentSnapshot get(const DocumentPath& path, DocumentSource source = DocumentSource::default_) override;
    QuerySnapshot query(const Query& query) override;
    qint64 count(const Query& query) override;
    void commit(const WriteBatch& batch) override;
    void runTransaction(const std::function<void(Transaction&)>& body) override;
    ListenerRegistration listen(const DocumentPath& path, DocumentCallback onSnapshot, ErrorCallback onError) override;
    ListenerRegistration listen(const Query& query, QueryCallback onSnapshot, ErrorCallback onError) override;
    void clearCache() override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace sorvel
