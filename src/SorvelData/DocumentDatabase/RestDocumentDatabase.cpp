/*
 * Talks to the document database over HTTP with JSON requests. Core holds the connection, the
 * token provider and the cache; the public methods add cache use, transaction retries and
 * listeners on top of it. All requests go through Core::post(), which adds the token and turns
 * transport failures into DocumentDatabaseError, the type whose code decides about cache fallback,
 * transaction retry and further polling. Listeners are poll threads that fetch repeatedly and
 * report changes. Core is shared with those threads, so it can outlive the database object.
 */
#include "SorvelData/DocumentDatabase/RestDocumentDatabase.h"

#include "SorvelData/DocumentDatabase/DocumentCache.h"
#include "SorvelData/DocumentDatabase/FirestoreWire.h"
#include "SorvelData/DocumentDatabase/ListenerGate.h"
#include "SorvelData/Rest/APIClient.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonArray>
#include <thread>

namespace sorvel {

namespace {

using Code = DocumentDatabaseError::Code;

// A slash inside a segment is encoded too, so an id cannot add a path level: "a/b:c" becomes
// "a%2Fb%3Ac".
QByteArray encodedSegment(const QString& segment)
{
    // Parentheses stay as they are ("(default)"); ":" is encoded so no id reads as a method suffix.
    return QUrl::toPercentEncoding(segment, QByteArrayLiteral("()"));
}

// Uses the code `internal`, which isTransient() accepts, so one garbled reply does not end a
// listener.
DocumentDatabaseError unreadableReply(std::exception_ptr underlying = {})
{
    return DocumentDatabaseError(Code::internal, QStringLiteral("The document database sent a reply that could not be read."),
                                 std::move(underlying));
}

DocumentDatabaseError fromHttpError(const HTTPError& error, std::exception_ptr underlying)
{
    // No status code means that no usable HTTP answer came. It maps to `unavailable`, the code
    // that lets get() fall back to the cache.
    const qint64 status = error.statusCode.value_or(0);
    if (status == 0)
        return DocumentDatabaseError(Code::unavailable, QStringLiteral("The document database sent no valid reply."),
                                     std::move(underlying));
    // {"error": {"code": 403, "message": "...", "status": "PERMISSION_DENIED"}}, alone or as the
    // first element of a streamed reply.
    QJsonObject details;
    // A body that is missing, is not JSON or has another shape leaves `details` empty; the code
    // then comes from the HTTP status and the message stays empty.
    if (error.body) {
        if (const auto parsed = json::parse(*error.body)) {
            const QJsonObject object = parsed->isArray() ? parsed->toArray().first().toObject() : parsed->toObject();
            details = object.value(QStringLiteral("error")).toObject();
        }
    }
    const QString statusName = details.value(QStringLiteral("status")).toString();
    Code code = DocumentDatabaseError::codeFromStatusName(statusName);
    // The status name in the body is more exact than the HTTP status, so it goes first. The HTTP
    // status is used when the name is absent or not recognized, but a literal "UNKNOWN" is kept as
    // the server's own answer.
    if (code == Code::unknown && statusName != QLatin1String("UNKNOWN"))
        code = DocumentDatabaseError::codeFromHttpStatus(status);
    return DocumentDatabaseError(code, details.value(QStringLiteral("message")).toString(), std::move(underlying));
}

// Decides whether a poll goes on after a failed fetch. Codes not listed, such as
// `unauthenticated`, end the listener after one onError call.
bool isTransient(Code code)
{
    switch (code) {
    case Code::unavailable:
    case Code::deadlineExceeded:
    case Code::resourceExhausted:
    case Code::internal:
    case Code::aborted:
    case Code::unknown: return true;
    default: return false;
    }
}

// One listener's poll thread and its stop signal.
struct PollListener {
    std::shared_ptr<CancellationToken> token = CancellationToken::make();
    ListenerGate gate;
    // Guards `thread`, which startPolling() sets and the removal moves out, possibly on another
    // thread.
    std::mutex threadMutex;
    std::thread thread;
};

// A callback's own exception must not end the poll or be taken for a database failure.
template <class Call>
bool deliverSafely(ListenerGate& gate, Call&& call)
{
    // Returns false only when the gate was closed; a callback that threw still counts as
    // delivered.
    return gate.deliver([&] {
        try {
            bestEffort("documentDatabase.listener.deliver", call);
        } catch (const CancellationError&) {
            // The callback's own cancellation; the poll goes on until its listener is removed.
        }
    });
}

} // namespace

struct RestDocumentDatabase::Core {
    Core(RestDocumentDatabaseSettings settings, std::shared_ptr<TokenProvider> tokenProvider,
         std::shared_ptr<HttpTransport> transport, std::shared_ptr<Clock> clock)
        : settings(std::move(settings)), database(this->settings.projectId, this->settings.databaseId),
          client(std::move(transport)), clock(std::move(clock)), tokenProvider(std::move(tokenProvider))
    {
        // Reads this->settings because the parameter of the same name has already been moved from.
        // Trailing slashes are cut so that the path appended below does not start with a double
        // slash.
        QByteArray host = this->settings.host.toEncoded();
        while (host.endsWith('/'))
            host.chop(1);
        documentsRoot = host + "/v1/projects/" + encodedSegment(this->settings.projectId) + "/databases/" +
                        encodedSegment(this->settings.databaseId) + "/documents";
    }

    // Must stay declared before `database`, which the constructor builds from it; members are
    // initialized in declaration order.
    const RestDocumentDatabaseSettings settings;
    const firestore::DatabaseName database;
    const APIClient client;
    const std::shared_ptr<Clock> clock;
    QByteArray documentsRoot;
    DocumentCache cache;

    std::mutex mutex;
    std::shared_ptr<TokenProvider> tokenProvider; // guarded by mutex

    std::optional<QString> idToken(bool forceRefresh)
    {
        // Copies the pointer under the lock and calls the provider outside it. A slow token
        // refresh then does not block setTokenProvider(), and the copy keeps the old provider
        // alive if it is replaced meanwhile.
        std::shared_ptr<TokenProvider> provider;
        {
            std::lock_guard lock(mutex);
            provider = tokenProvider;
        }
        return provider ? provider->idToken(forceRefresh) : std::nullopt;
    }

    // ".../documents" + the parent document's segments + ":" + the method.
    QUrl methodUrl(const std::optional<DocumentPath>& parent, const char* method) const
    {
        QByteArray url = documentsRoot;
        if (parent) {
            for (const QString& segment : parent->segments())
                url += '/' + encodedSegment(segment);
        }
        url += ':';
        url += method;
        return QUrl::fromEncoded(url, QUrl::StrictMode);
    }

    // Whether the server may receive a request twice without harm. libcurl sends a request again
    // on a new connection when a kept one drops it, so a write goes on a new connection of its own.
    enum class Repeat { harmless, harmful };

    // One POST with the ID token; after a 401 the token is refreshed and the request sent once more
    // (the server refused the first one, so it was not carried out).
    QJsonValue post(const QUrl& url, const QJsonObject& body, Repeat repeat = Repeat::harmless)
    {
        std::optional<QString> token = idToken(false);
        // A provider without a token at hand gets one chance to fetch a new one before the call
        // fails as unauthenticated.
        if (!token)
            token = idToken(true);
        if (!token)
            throw DocumentDatabaseError(Code::unauthenticated,
                                        QStringLiteral("No signed-in user: the document database needs an ID token."));
        HttpRequest request;
        request.url = url;
        request.method = QByteArrayLiteral("POST");
        request.freshConnection = repeat == Repeat::harmful;
        // The body is encoded once, before the loop, so a value that cannot be encoded fails
        // without anything being sent.
        try {
            request.body = json::toCompactJson(body);
        } catch (const EncodingError&) {
            throw DocumentDatabaseError(Code::invalidArgument, QStringLiteral("A value cannot be sent to the database."),
                                        std::current_exception());
        }
        for (int attempt = 0;; ++attempt) {
            // Cleared on each pass, so the second attempt carries the new token alone and not two
            // Authorization headers.
            request.headers.clear();
            request.headers.append(QByteArrayLiteral("Authorization"), QByteArray("Bearer " + token->toUtf8()));
            request.headers.append(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
            request.headers.append(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
            try {
                const APIClient::Reply reply = client.send(request, *clock);
                const std::optional<QJsonValue> parsed = json::parse(reply.reply.body);
                if (!parsed)
                    throw unreadableReply();
                return *parsed;
            } catch (const HTTPError& error) {
                // Only the first 401 leads to a refresh; a second one, or a refresh that yields no
                // token, is reported as the server's error.
                if (error.statusCode == 401 && attempt == 0) {
                    if ((token = idToken(true)))
                        continue;
                }
                throw fromHttpError(error, std::current_exception());
            } catch (const NetworkError&) {
                // `unavailable` is what makes get() try the cache and a poll keep going while the
                // network is down.
                throw DocumentDatabaseError(Code::unavailable, QStringLiteral("The document database could not be reached."),
                                            std::current_exception());
            }
        }
    }

    // Wraps the decoding of a reply, so that a malformed document surfaces as a
    // DocumentDatabaseError with the DecodingError kept as its cause.
    template <class Decode>
    static auto decoded(Decode&& decode)
    {
        try {
            return decode();
        } catch (const DecodingError&) {
            throw unreadableReply(std::current_exception());
        }
    }

    // Reads one document, inside `transaction` if one is given. A missing document is a normal
    // result, a snapshot with just its path, and not an error. A reply that mentions the document
    // neither as found nor as missing is treated as unreadable.
    DocumentSnapshot batchGet(const DocumentPath& path, const std::optional<QString>& transaction)
    {
        // A batch read names a missing document explicitly, where a plain read would answer 404
        // for a missing document and for a missing database alike.
        QJsonObject body{{QStringLiteral("documents"), QJsonArray{database.documentName(path)}}};
        if (transaction)
            body.insert(QStringLiteral("transaction"), *transaction);
        const QJsonArray results = post(methodUrl(std::nullopt, "batchGet"), body).toArray();
        for (const QJsonValue& result : results) {
            const QJsonObject object = result.toObject();
            if (object.contains(QStringLiteral("found"))) {
                DocumentSnapshot snapshot = decoded([&] { return firestore::decodeDocument(object.value(QStringLiteral("found")), database); });
                // An entry for any other path is passed over, so the caller never gets a document
                // it did not ask for.
                if (snapshot.path == path)
                    return snapshot;
            } else if (object.value(QStringLiteral("missing")).toString() == database.documentName(path)) {
                return DocumentSnapshot(path);
            }
        }
        throw unreadableReply();
    }

    // Documents keep the order of the reply. The request goes to the collection's parent document,
    // and the query itself names the collection.
    QuerySnapshot runQuery(const Query& query)
    {
        const QJsonObject body{{QStringLiteral("structuredQuery"), firestore::encodeStructuredQuery(query, database)}};
        const QJsonArray results = post(methodUrl(query.collection().parent(), "runQuery"), body).toArray();
        QuerySnapshot snapshot;
        for (const QJsonValue& result : results) {
            const QJsonValue document = result.toObject().value(QStringLiteral("document"));
            // Elements of the reply without a document are skipped, so a query that matches
            // nothing gives an empty snapshot.
            if (!document.isUndefined())
                snapshot.documents.append(decoded([&] { return firestore::decodeDocument(document, database); }));
        }
        return snapshot;
    }

    qint64 count(const Query& query)
    {
        // The alias chosen here is the key under which the result is looked up below; the two must
        // stay the same.
        const QJsonObject aggregation{
            {QStringLiteral("structuredQuery"), firestore::encodeStructuredQuery(query, database)},
            {QStringLiteral("aggregations"), QJsonArray{QJsonObject{{QStringLiteral("alias"), QStringLiteral("count")},
                                                                    {QStringLiteral("count"), QJsonObject()}}}}};
        const QJsonArray results =
            post(methodUrl(query.collection().parent(), "runAggregationQuery"),
                 QJsonObject{{QStringLiteral("structuredAggregationQuery"), aggregation}})
                .toArray();
        for (const QJsonValue& result : results) {
            const QJsonValue value = result.toObject()
                                         .value(QStringLiteral("result"))
                                         .toObject()
                                         .value(QStringLiteral("aggregateFields"))
                                         .toObject()
                                         .value(QStringLiteral("count"));
            // An element without the count is passed over. If none has it as an integer, the reply
            // counts as unreadable, so a failure is not mistaken for a count of 0.
            if (value.isUndefined())
                continue;
            const DocumentValue count = decoded([&] { return firestore::decodeValue(value, database); });
            if (const qint64* number = count.asInteger())
                return *number;
        }
        throw unreadableReply();
    }

    // Sends all writes in one request, as part of `transaction` if one is given.
    void commit(const QList<DocumentWrite>& writes, const std::optional<QString>& transaction)
    {
        QJsonArray encoded;
        for (const DocumentWrite& write : writes)
            encoded.append(firestore::encodeWrite(write, database));
        QJsonObject body{{QStringLiteral("writes"), encoded}};
        if (transaction)
            body.insert(QStringLiteral("transaction"), *transaction);
        // Marked harmful because a repeated commit could apply an increment twice.
        post(methodUrl(std::nullopt, "commit"), body, Repeat::harmful);
        // The cached copies predate this write, and values such as server timestamps are not in
        // the request, so the entries are dropped instead of being updated.
        for (const DocumentWrite& write : writes)
            cache.forget(write.path);
    }

    // `retrying` is the id of the attempt that was aborted before, or empty on the first one; it
    // tells the server that this transaction continues that one.
    QString beginTransaction(const std::optional<QString>& retrying)
    {
        QJsonObject readWrite;
        if (retrying)
            readWrite.insert(QStringLiteral("retryTransaction"), *retrying);
        const QJsonValue reply = post(methodUrl(std::nullopt, "beginTransaction"),
                                      QJsonObject{{QStringLiteral("options"), QJsonObject{{QStringLiteral("readWrite"), readWrite}}}});
        const QString id = reply.toObject().value(QStringLiteral("transaction")).toString();
        if (id.isEmpty())
            throw unreadableReply();
        return id;
    }

    // Runs while another exception is being handled, so it must not throw one of its own: an
    // exception leaving a noexcept function ends the program.
    void rollback(const QString& transaction) noexcept
    {
        // Best effort: the server also ends an abandoned transaction by itself.
        try {
            bestEffort("documentDatabase.rollback", [&] {
                post(methodUrl(std::nullopt, "rollback"), QJsonObject{{QStringLiteral("transaction"), transaction}});
            });
        } catch (const CancellationError&) {
            // Called while another failure unwinds: the transaction is left to the server.
        }
    }

    // The poll of one listener, on its own thread until the listener is removed or fails for good.
    template <class Snapshot>
    void poll(PollListener& listener, const std::function<Snapshot()>& fetch,
              const std::function<void(const Snapshot&)>& onSnapshot, const ErrorCallback& onError)
    {
        CancellationScope scope(listener.token);
        std::optional<Snapshot> last;
        std::chrono::milliseconds interval = settings.pollInterval;
        for (;;) {
            try {
                Snapshot current = fetch();
                // The first snapshot is always delivered, even for a missing document or an empty
                // result. `last` survives failed fetches, so an outage during which nothing
                // changed causes no extra callback.
                if (!last || !last->sameContents(current)) {
                    interval = settings.pollInterval;
                    // Set before the delivery, so a callback that throws is not given the same
                    // contents again.
                    last = current;
                    if (!deliverSafely(listener.gate, [&] { onSnapshot(current); }))
                        return;
                } else {
                    // Waits longer while nothing changes. With an interval of 2 s and an idle
                    // maximum of 30 s, for example, the sleeps are 2, 4, 8, 16, 30 and 30 s; the
                    // next change brings back 2 s.
                    interval = std::min(interval * 2, settings.maximumIdlePollInterval);
                }
            } catch (const CancellationError&) {
                return;
            } catch (const DocumentDatabaseError& error) {
                if (!isTransient(error.code())) {
                    deliverSafely(listener.gate, [&] { onError(error); });
                    return;
                }
                // Transient errors are not reported; they double the wait up to their own maximum.
                // Starting from at least pollInterval keeps the wait growing even if the interval
                // was smaller.
                interval = std::min(std::max(interval, settings.pollInterval) * 2, settings.maximumErrorPollInterval);
            } catch (...) {
                // Anything that is not a DocumentDatabaseError is unexpected, so it ends the poll.
                // The original exception travels along as the cause.
                deliverSafely(listener.gate, [&] { onError(DocumentDatabaseError(Code::unknown, {}, std::current_exception())); });
                return;
            }
            try {
                clock->sleep(interval);
            } catch (const CancellationError&) {
                return;
            }
        }
    }
};

namespace {

// Reads go to the server with the transaction's id and skip the cache in both directions. Writes
// are not sent from here; runTransaction() commits them together after the body returns. The
// reference to Core is enough because the object lives only inside runTransaction().
class RestTransaction final : public Transaction {
public:
    RestTransaction(RestDocumentDatabase::Core& core, QString id) : core_(core), id_(std::move(id)) {}

    DocumentSnapshot get(const DocumentPath& path) override
    {
        checkReadAllowed();
        return core_.batchGet(path, id_);
    }

private:
    RestDocumentDatabase::Core& core_;
    QString id_;
};

template <class Snapshot>
ListenerRegistration startPolling(const std::shared_ptr<RestDocumentDatabase::Core>& core, std::function<Snapshot()> fetch,
                                  std::function<void(const Snapshot&)> onSnapshot, DocumentDatabase::ErrorCallback onError)
{
    auto listener = std::make_shared<PollListener>();
    {
        std::lock_guard lock(listener->threadMutex);
        // The thread owns a share of both Core and the listener, so neither can vanish under it,
        // even if the database object is destroyed or the thread is detached.
        listener->thread = std::thread([core, listener, fetch = std::move(fetch), onSnapshot = std::move(onSnapshot),
                                        onError = std::move(onError)] { core->poll<Snapshot>(*listener, fetch, onSnapshot, onError); });
    }
    return ListenerRegistration([listener] {
        // The order matters. Closing the gate first means that no new callback can start and waits
        // for one running on another thread; cancelling then tells the fetch or sleep to stop, so
        // that the join below does not wait for a full interval.
        listener->gate.close();
        listener->token->cancel();
        std::thread thread;
        {
            std::lock_guard lock(listener->threadMutex);
            // Moving the thread out leaves an empty one behind, so a second removal finds nothing
            // joinable and returns.
            thread = std::move(listener->thread);
        }
        if (!thread.joinable())
            return;
        // Removed from its own callback: the thread ends by itself once the callback returns.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    });
}

} // namespace

RestDocumentDatabase::RestDocumentDatabase(RestDocumentDatabaseSettings settings, std::shared_ptr<TokenProvider> tokenProvider,
                                           std::shared_ptr<HttpTransport> transport, std::shared_ptr<Clock> clock)
    : core_(std::make_shared<Core>(std::move(settings), std::move(tokenProvider), std::move(transport), std::move(clock)))
{
}

// Does not stop listeners: each poll thread holds its own share of Core and runs until its
// listener is removed or fails.
RestDocumentDatabase::~RestDocumentDatabase() = default;

void RestDocumentDatabase::setTokenProvider(std::shared_ptr<TokenProvider> tokenProvider)
{
    {
        std::lock_guard lock(core_->mutex);
        core_->tokenProvider = std::move(tokenProvider);
    }
    // Without this, a cache read under the new provider could still answer with documents fetched
    // under the old one.
    core_->cache.clear();
}

// With the cache as source no request is made. Otherwise the server is asked first, and a
// successful read refreshes the cache.
DocumentSnapshot RestDocumentDatabase::get(const DocumentPath& path, DocumentSource source)
{
    if (source == DocumentSource::cache)
        return core_->cache.read(path);
    try {
        DocumentSnapshot snapshot = core_->batchGet(path, std::nullopt);
        core_->cache.remember(snapshot);
        return snapshot;
    } catch (const DocumentDatabaseError& error) {
        // Only the default source falls back, and only when the database could not be reached. A
        // refusal such as a denied permission is passed on, not hidden behind an older copy.
        // Without a cached copy the original error is rethrown.
        if (source == DocumentSource::default_ && error.code() == Code::unavailable) {
            if (auto cached = core_->cache.find(path))
                return std::move(*cached);
        }
        throw;
    }
}

// Results are remembered in the cache, but a failed query is not answered from it; the error goes
// to the caller.
QuerySnapshot RestDocumentDatabase::query(const Query& query)
{
    QuerySnapshot snapshot = core_->runQuery(query);
    core_->cache.remember(snapshot);
    return snapshot;
}

qint64 RestDocumentDatabase::count(const Query& query) { return core_->count(query); }

void RestDocumentDatabase::commit(const WriteBatch& batch) { core_->commit(batch.writes(), std::nullopt); }

// Runs `body` and commits its writes, starting over when the server aborts the transaction. The
// body may therefore run several times and should have no effects outside the transaction. A
// failure to begin is not retried.
void RestDocumentDatabase::runTransaction(const std::function<void(Transaction&)>& body)
{
    std::optional<QString> previous;
    for (int attempt = 1;; ++attempt) {
        // The count starts at 1, so with a maximum of 5, for example, attempts 1 to 4 may be
        // repeated and an abort in the fifth reaches the caller.
        const bool mayRetry = attempt < maximumTransactionAttempts;
        const QString id = core_->beginTransaction(previous);
        previous = id;
        // A new object for each attempt, so writes queued by an aborted one are not committed with
        // the next.
        RestTransaction transaction(*core_, id);
        try {
            body(transaction);
        } catch (const DocumentDatabaseError& error) {
            // The body failed before anything was committed, so the transaction is given up at
            // once. An abort can already show in a read, which is why it leads to a retry here as
            // well as after the commit.
            core_->rollback(id);
            if (error.code() == Code::aborted && mayRetry)
                continue;
            throw;
        } catch (...) {
            core_->rollback(id);
            throw;
        }
        try {
            core_->commit(transaction.writes().writes(), id);
            return;
        } catch (const DocumentDatabaseError& error) {
            if (error.code() == Code::aborted && mayRetry)
                continue;
            throw;
        }
    }
}

ListenerRegistration RestDocumentDatabase::listen(const DocumentPath& path, DocumentCallback onSnapshot, ErrorCallback onError)
{
    // A local name that the fetch lambda can capture by value. Capturing the member would capture
    // `this`, which may be gone while the poll still runs.
    const std::shared_ptr<Core>& core = core_;
    return startPolling<DocumentSnapshot>(
        core,
        [core, path] {
            DocumentSnapshot snapshot = core->batchGet(path, std::nullopt);
            // Every fetch refreshes the cache, also when the contents are unchanged and no
            // callback follows.
            core->cache.remember(snapshot);
            return snapshot;
        },
        std::move(onSnapshot), std::move(onError));
}

ListenerRegistration RestDocumentDatabase::listen(const Query& query, QueryCallback onSnapshot, ErrorCallback onError)
{
    const std::shared_ptr<Core>& core = core_;
    return startPolling<QuerySnapshot>(
        core,
        [core, query] {
            // The query is captured by copy and sent in full on each poll; sameContents() then
            // decides whether the listener hears of the result.
            QuerySnapshot snapshot = core->runQuery(query);
            core->cache.remember(snapshot);
            return snapshot;
        },
        std::move(onSnapshot), std::move(onError));
}

void RestDocumentDatabase::clearCache() { core_->cache.clear(); }

} // namespace sorvel
