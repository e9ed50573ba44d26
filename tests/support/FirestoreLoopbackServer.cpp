/*
 * Answers the document database's REST calls from memory. A single POST route passes requests to
 * State::handle, which checks the bearer token, splits the target into a parent path and a method
 * name, and calls the matching operation. The operations decode JSON into Query and DocumentWrite
 * values, let the in-memory store run them, and encode the outcome again. Problems on the way are
 * thrown, as a Refusal or as a store or decoding error, and handle turns them into error replies.
 * Transactions only remember the versions of the documents they read, and commit compares these
 * before it writes. The mutex in State is not recursive, so a caller must not hold it when calling
 * an operation that locks it.
 */
#include "support/FirestoreLoopbackServer.h"

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"
#include "SorvelData/DocumentDatabase/FirestoreWire.h"
#include "SorvelData/DocumentDatabase/InMemoryDocumentStore.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

namespace sorvel::testing {

namespace {

// A refusal in the protocol's error shape.
struct Refusal {
    // Sent twice: as the HTTP status line and as "code" in the error body.
    int status;
    QString statusName;
    QString message;
};

// Being noreturn, it can stand at the end of a function that must return a value, as in
// operatorNamed, and in a guard whose condition the following lines rely on.
[[noreturn]] void fail(int status, const QString& statusName, const QString& message)
{
    throw Refusal{status, statusName, message};
}

// "a.`b.c`.d" to its names.
FieldPath parseFieldPath(const QString& text)
{
    QStringList names;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Within backticks a backslash takes the next character literally, so `a\`b` is the
            // single name a`b. A backslash that ends the text has nothing to escape and is kept as
            // an ordinary character.
            if (c == u'\\' && i + 1 < text.size())
                current += text.at(++i);
            else if (c == u'`')
                quoted = false;
            else
                current += c;
        } else if (c == u'`') {
            // The backticks are dropped, and dots between them no longer separate: a.`b.c`.d gives
            // the three names a, b.c and d.
            quoted = true;
        } else if (c == u'.') {
            names.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last name has no dot after it, so it is added here. Empty text therefore gives one empty
    // name, not an empty list.
    names.append(current);
    return FieldPath(names);
}

// Maps the protocol's operator names to the store's. A name outside these four is answered with
// 400, so a query relying on another operator fails visibly instead of returning wrong documents.
Query::Operator operatorNamed(const QString& name)
{
    if (name == QLatin1String("EQUAL"))
        return Query::Operator::equal;
    if (name == QLatin1String("LESS_THAN_OR_EQUAL"))
        return Query::Operator::lessThanOrEqual;
    if (name == QLatin1String("GREATER_THAN_OR_EQUAL"))
        return Query::Operator::greaterThanOrEqual;
    if (name == QLatin1String("IN"))
        return Query::Operator::in;
    fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Unsupported operator ") + name);
}

// Serves filters and orderBy entries alike, since both carry {"field": {"fieldPath": "..."}}.
// Missing keys read as empty text instead of failing here.
FieldPath fieldOf(const QJsonObject& filter)
{
    return parseFieldPath(filter.value(QStringLiteral("field")).toObject().value(QStringLiteral("fieldPath")).toString());
}

} // namespace

// The server's whole state and protocol logic, kept apart from the HTTP object so that the request
// handler can share ownership of it.
struct FirestoreLoopbackServer::State {
    State(std::shared_ptr<Clock> clock, QString projectId)
        : clock(std::move(clock)), database(std::move(projectId), QStringLiteral("(default)"))
    {
    }

    // Both members are fixed at construction, which is why projectId() reads the database name
    // without the mutex.
    const std::shared_ptr<Clock> clock;
    const firestore::DatabaseName database;

    mutable std::mutex mutex; // guards everything below
    InMemoryDocumentStore store;
    // By transaction id, the documents read in that transaction with the version each had at its
    // first read. An entry lives from beginTransaction until commit or rollback.
    QHash<QString, QHash<DocumentPath, quint64>> transactions;
    int nextTransaction = 1;
    // While this is empty, any bearer token that is not empty is accepted.
    std::optional<QString> acceptedToken;
    // Kept in the order added, with one entry per prefix.
    QList<std::pair<QString, Refusal>> refusals;

    DocumentTimestamp now() const { return DocumentTimestamp::fromDateTime(clock->now()); }
    QString readTime() const { return firestore::formatTimestamp(now()); }

    // The first matching entry wins, not the longest prefix: with "/users" added before
    // "/users/u1", a path below u1 gets the refusal of "/users". The comparison is on text, not on
    // segments, so "/users/u1" also covers "/users/u10".
    void checkRefusal(const QString& loggedPath) const
    {
        for (const auto& [prefix, refusal] : refusals) {
            if (loggedPath.startsWith(prefix))
                throw refusal;
        }
    }

    // Turns a full resource name from the body into a path. Documents named in batchGet and in
    // writes come through here, so the refusal check covers both; queries name a collection
    // instead and are checked in decodeQuery.
    DocumentPath pathNamed(const QString& name) const
    {
        const auto path = database.documentPath(name);
        if (!path)
            fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Not a document name: ") + name);
        checkRefusal(path->loggedPath());
        return *path;
    }

    // The snapshot must be of an existing document, because its fields and both times are
    // dereferenced without a check; batchGet tests exists() first. A document without fields is
    // sent without the "fields" key.
    QJsonObject documentJson(const DocumentSnapshot& snapshot) const
    {
        QJsonObject document{{QStringLiteral("name"), database.documentName(snapshot.path)}};
        if (!snapshot.fields->isEmpty())
            document.insert(QStringLiteral("fields"), firestore::encodeFields(*snapshot.fields, database));
        document.insert(QStringLiteral("createTime"), firestore::formatTimestamp(*snapshot.createTime));
        document.insert(QStringLiteral("updateTime"), firestore::formatTimestamp(*snapshot.updateTime));
        return document;
    }

    // Adds one filter, of whichever shape, to the query and returns the result. Composite filters
    // recurse, so nested ANDs flatten: AND(a, AND(b, c)) becomes three conditions added in the
    // order a, b, c. OR cannot be expressed by chaining conditions and is refused.
    Query addFilter(Query query, const QJsonObject& filter) const
    {
        if (filter.contains(QStringLiteral("compositeFilter"))) {
            const QJsonObject composite = filter.value(QStringLiteral("compositeFilter")).toObject();
            if (composite.value(QStringLiteral("op")).toString() != QLatin1String("AND"))
                fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Only AND filters"));
            for (const QJsonValue& part : composite.value(QStringLiteral("filters")).toArray())
                query = addFilter(std::move(query), part.toObject());
            return query;
        }
        // Tests for null and NaN have a shape of their own in the protocol. They become equality
        // with that value, so the store needs no extra operators.
        if (filter.contains(QStringLiteral("unaryFilter"))) {
            const QJsonObject unary = filter.value(QStringLiteral("unaryFilter")).toObject();
            const QString op = unary.value(QStringLiteral("op")).toString();
            if (op == QLatin1String("IS_NULL"))
                return query.where(fieldOf(unary), Query::Operator::equal, DocumentValue::null());
            if (op == QLatin1String("IS_NAN"))
                return query.where(fieldOf(unary), Query::Operator::equal, DocumentValue::number(qQNaN()));
            fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Unsupported unary filter ") + op);
        }
        // The remaining shape. A filter of an unknown kind reads as an empty object here, and its
        // empty operator name is one that operatorNamed refuses.
        const QJsonObject field = filter.value(QStringLiteral("fieldFilter")).toObject();
        return query.where(fieldOf(field), operatorNamed(field.value(QStringLiteral("op")).toString()),
                           firestore::decodeValue(field.value(QStringLiteral("value")), database));
    }

    // Builds the store's query from a structuredQuery. Without a parent the collection is at the
    // root, otherwise it lies below the parent document.
    Query decodeQuery(const std::optional<DocumentPath>& parent, const QJsonObject& structured) const
    {
        const QJsonArray from = structured.value(QStringLiteral("from")).toArray();
        // The size is tested first, so first() is only used on a list of exactly one entry.
        // Collection group queries (allDescendants) are refused, since the query is built on a
        // single collection path.
        if (from.size() != 1 || from.first().toObject().value(QStringLiteral("allDescendants")).toBool())
            fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("One collection per query"));
        const QString collectionId = from.first().toObject().value(QStringLiteral("collectionId")).toString();
        Query query(parent ? parent->collection(collectionId) : CollectionPath(collectionId));
        checkRefusal(query.collection().loggedPath());
        if (structured.contains(QStringLiteral("where")))
            query = addFilter(std::move(query), structured.value(QStringLiteral("where")).toObject());
        for (const QJsonValue& order : structured.value(QStringLiteral("orderBy")).toArray()) {
            const QJsonObject object = order.toObject();
            // Anything but DESCENDING, a missing direction included, sorts ascending.
            const bool descending = object.value(QStringLiteral("direction")).toString() == QLatin1String("DESCENDING");
            query = query.orderBy(fieldOf(object), descending ? Query::Direction::descending : Query::Direction::ascending);
        }
        if (structured.contains(QStringLiteral("startAt"))) {
            const QJsonObject cursor = structured.value(QStringLiteral("startAt")).toObject();
            // A missing "before" counts as true and is refused, so a client has to send false
            // explicitly to start after the cursor.
            if (cursor.value(QStringLiteral("before")).toBool(true))
                fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Only start-after cursors"));
            DocumentValue::Array values;
            for (const QJsonValue& value : cursor.value(QStringLiteral("values")).toArray())
                values.append(firestore::decodeValue(value, database));
            query = query.startAfter(std::move(values));
        }
        // Without the key no limit is set at all. A value that is not a whole JSON number reads as
        // 0.
        if (structured.contains(QStringLiteral("limit")))
            query = query.limit(structured.value(QStringLiteral("limit")).toInt());
        return query;
    }

    // Decodes one entry of a commit, either a delete or an update with optional mask, transforms
    // and precondition. Nothing is written yet; commit applies the decoded list as a whole.
    DocumentWrite decodeWrite(const QJsonObject& json) const
    {
        if (json.contains(QStringLiteral("delete"))) {
            DocumentWrite write(DocumentWrite::Kind::delete_, pathNamed(json.value(QStringLiteral("delete")).toString()));
            // mustExist is assigned only when a precondition was sent, so "no condition" stays
            // distinct from "must not exist" (exists: false).
            if (json.contains(QStringLiteral("currentDocument")))
                write.mustExist = json.value(QStringLiteral("currentDocument")).toObject().value(QStringLiteral("exists")).toBool();
            return write;
        }
        const QJsonObject update = json.value(QStringLiteral("update")).toObject();
        DocumentWrite write(DocumentWrite::Kind::set, pathNamed(update.value(QStringLiteral("name")).toString()));
        write.fields = firestore::decodeFields(update.value(QStringLiteral("fields")), database);
        // The mask is created even when its list of paths is empty. Under the protocol, an update
        // without a mask replaces the whole document, while a mask confines the change to the
        // named fields.
        if (json.contains(QStringLiteral("updateMask"))) {
            write.mask.emplace();
            for (const QJsonValue& path : json.value(QStringLiteral("updateMask")).toObject().value(QStringLiteral("fieldPaths")).toArray())
                write.mask->append(parseFieldPath(path.toString()));
        }
        for (const QJsonValue& value : json.value(QStringLiteral("updateTransforms")).toArray()) {
            const QJsonObject transform = value.toObject();
            const FieldPath field = parseFieldPath(transform.value(QStringLiteral("fieldPath")).toString());
            if (transform.value(QStringLiteral("setToServerValue")).toString() == QLatin1String("REQUEST_TIME")) {
                write.transforms.append({field, FieldTransform::Kind::serverTimestamp, {}});
            } else if (transform.contains(QStringLiteral("appendMissingElements"))) {
                // appendMissingElements holds a bare array body, {"values": [...]}, not a complete
                // value. Wrapping it under "arrayValue" gives decodeValue the form it reads; an
                // increment operand is already a complete value and needs no wrapping.
                const QJsonObject array{{QStringLiteral("arrayValue"), transform.value(QStringLiteral("appendMissingElements"))}};
                write.transforms.append({field, FieldTransform::Kind::arrayUnion, firestore::decodeValue(array, database)});
            } else if (transform.contains(QStringLiteral("increment"))) {
                write.transforms.append({field, FieldTransform::Kind::increment,
                                         firestore::decodeValue(transform.value(QStringLiteral("increment")), database)});
            } else {
                // Refused instead of skipped, so a transform the server does not know cannot
                // vanish silently from a commit.
                fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Unsupported transform"));
            }
        }
        if (json.contains(QStringLiteral("currentDocument")))
            write.mustExist = json.value(QStringLiteral("currentDocument")).toObject().value(QStringLiteral("exists")).toBool();
        return write;
    }

    // Under the mutex.
    QHash<DocumentPath, quint64>* transaction(const QJsonObject& body)
    {
        // A null result means the request runs outside a transaction, which is not an error.
        if (!body.contains(QStringLiteral("transaction")))
            return nullptr;
        // The id is unknown once its transaction has been committed, aborted or rolled back, so
        // using it again ends here with 400.
        const auto found = transactions.find(body.value(QStringLiteral("transaction")).toString());
        if (found == transactions.end())
            fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("The transaction is no longer valid."));
        // Points into the hash: valid only while the mutex stays held and until the entry is
        // removed.
        return &found.value();
    }

    QJsonValue batchGet(const QJsonObject& body)
    {
        // Held for the whole list, so the documents returned all come from the same moment.
        std::lock_guard lock(mutex);
        QHash<DocumentPath, quint64>* reads = transaction(body);
        QJsonArray results;
        for (const QJsonValue& name : body.value(QStringLiteral("documents")).toArray()) {
            const DocumentPath path = pathNamed(name.toString());
            // Only the first read sets the version. If a document is read at version 3, changes to
            // 4 and is read again, 3 stays recorded, and commit finds 4 and aborts. This comes
            // before the exists() check, so missing documents are recorded too.
            if (reads && !reads->contains(path))
                reads->insert(path, store.version(path));
            const DocumentSnapshot snapshot = store.snapshot(path);
            QJsonObject result{{QStringLiteral("readTime"), readTime()}};
            if (snapshot.exists())
                result.insert(QStringLiteral("found"), documentJson(snapshot));
            else
                result.insert(QStringLiteral("missing"), name);
            // One result per requested name, in the order asked, whether the document was found or
            // missing.
            results.append(result);
        }
        return results;
    }

    QJsonValue runQuery(const std::optional<DocumentPath>& parent, const QJsonObject& body)
    {
        const Query query = decodeQuery(parent, body.value(QStringLiteral("structuredQuery")).toObject());
        std::lock_guard lock(mutex);
        QJsonArray results;
        for (const DocumentSnapshot& document : store.run(query))
            results.append(QJsonObject{{QStringLiteral("document"), documentJson(document)}, {QStringLiteral("readTime"), readTime()}});
        // No match is still answered with one element, holding just the read time, so a client has
        // to expect elements without "document".
        if (results.isEmpty())
            results.append(QJsonObject{{QStringLiteral("readTime"), readTime()}});
        return results;
    }

    QJsonValue count(const std::optional<DocumentPath>& parent, const QJsonObject& body)
    {
        const QJsonObject aggregation = body.value(QStringLiteral("structuredAggregationQuery")).toObject();
        const Query query = decodeQuery(parent, aggregation.value(QStringLiteral("structuredQuery")).toObject());
        // Only the first aggregation is looked at. An empty list yields an empty object, which
        // lacks "count" and is refused below.
        const QJsonObject first = aggregation.value(QStringLiteral("aggregations")).toArray().first().toObject();
        if (!first.contains(QStringLiteral("count")))
            fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Only count aggregations"));
        std::lock_guard lock(mutex);
        // The count is the number of documents the query returns, so a limit in the query caps it
        // too. It is stored under the alias the client chose: with alias "total" and three
        // matches, aggregateFields holds "total" with the encoded integer 3.
        const QJsonObject fields{{first.value(QStringLiteral("alias")).toString(),
                                  firestore::encodeValue(DocumentValue::integer(store.run(query).size()), database)}};
        return QJsonArray{QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("aggregateFields"), fields}}},
                                      {QStringLiteral("readTime"), readTime()}}};
    }

    // Applies a list of writes, in a transaction only if the version of each document it read is
    // unchanged. Comparing and applying happen under one lock, so no other commit can slip in
    // between.
    QJsonValue commit(const QJsonObject& body)
    {
        // All writes are decoded before the store is touched, so a malformed or refused entry late
        // in the list leaves the earlier ones unapplied.
        QList<DocumentWrite> writes;
        for (const QJsonValue& write : body.value(QStringLiteral("writes")).toArray())
            writes.append(decodeWrite(write.toObject()));
        std::lock_guard lock(mutex);
        if (const QHash<DocumentPath, quint64>* reads = transaction(body)) {
            const QString id = body.value(QStringLiteral("transaction")).toString();
            for (auto it = reads->begin(); it != reads->end(); ++it) {
                if (store.version(it.key()) != it.value()) {
                    // The aborted transaction is dropped before the refusal is thrown, so a client
                    // has to retry with a new one. Removing the entry also ends the life of what
                    // `reads` points to; the throw leaves the loop before it is used again.
                    transactions.remove(id);
                    fail(409, QStringLiteral("ABORTED"), QStringLiteral("Transaction lock timeout or contention."));
                }
            }
            // The id is used up before the writes are applied, so it is gone even when apply
            // throws. `reads` must not be used after this.
            transactions.remove(id);
        }
        // Taken once, so the writes, their results and the commit time all carry the same instant.
        const DocumentTimestamp time = now();
        store.apply(writes, time);
        QJsonArray results;
        // The protocol expects one result per write, in the same order, deletes included.
        for (qsizetype i = 0; i < writes.size(); ++i)
            results.append(QJsonObject{{QStringLiteral("updateTime"), firestore::formatTimestamp(time)}});
        return QJsonObject{{QStringLiteral("writeResults"), results}, {QStringLiteral("commitTime"), firestore::formatTimestamp(time)}};
    }

    QJsonValue beginTransaction()
    {
        std::lock_guard lock(mutex);
        // The counter grows under the mutex, so ids do not repeat within one server. Base64 is how
        // the protocol's JSON carries byte values such as this one; the server itself only
        // compares the text.
        const QString id = QString::fromLatin1(QByteArray("transaction-" + QByteArray::number(nextTransaction++)).toBase64());
        transactions.insert(id, {});
        return QJsonObject{{QStringLiteral("transaction"), id}};
    }

    QJsonValue rollback(const QJsonObject& body)
    {
        std::lock_guard lock(mutex);
        // An unknown or already finished id changes nothing and gets the same empty reply.
        transactions.remove(body.value(QStringLiteral("transaction")).toString());
        return QJsonObject();
    }

    // Entry point for requests. It authenticates, takes the target apart, runs the operation and
    // writes either its reply or an error; operations report failure only by throwing.
    void handle(const LoopbackRequest& request, LoopbackResponse& response)
    {
        try {
            const QString authorization = QString::fromStdString(request.header("Authorization"));
            {
                // The inner block releases the mutex before the operations below lock it again;
                // holding it on would deadlock.
                std::lock_guard lock(mutex);
                // "Bearer " is 7 characters long, so a header without a token after it is refused,
                // and mid(7) is the token itself.
                const bool accepted = authorization.startsWith(QLatin1String("Bearer ")) && authorization.size() > 7 &&
                                      (!acceptedToken || authorization.mid(7) == *acceptedToken);
                if (!accepted)
                    fail(401, QStringLiteral("UNAUTHENTICATED"), QStringLiteral("Request had invalid authentication credentials."));
            }
            // The raw target, so percent-encoded ids are read exactly as sent.
            QByteArray target = QByteArray::fromStdString(request.target);
            // Cuts off the query string, so that it cannot end up in the method name.
            target = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
            const QByteArray root = "/v1/" + database.text().toUtf8() + "/documents";
            if (!target.startsWith(root))
                fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such database."));
            QByteArray rest = target.mid(root.size());
            // The last colon separates the method: "/users/u1:runQuery" splits at index 9 into the
            // path "/users/u1" and "runQuery". A slash after that colon means it belongs to an id
            // and that no method was named.
            const qsizetype colon = rest.lastIndexOf(':');
            if (colon < 0 || rest.indexOf('/', colon) >= 0)
                fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such method."));
            const QByteArray method = rest.mid(colon + 1);
            rest.truncate(colon);
            std::optional<DocumentPath> parent;
            // With nothing before the colon, parent stays empty and a query addresses a root
            // collection.
            if (!rest.isEmpty()) {
                QStringList segments;
                // Split first, decode afterwards: an id containing %2F stays one segment instead
                // of breaking into two.
                for (const QByteArray& segment : rest.mid(1).split('/'))
                    segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(segment)));
                parent = DocumentPath::fromSegments(segments);
                if (!parent)
                    fail(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Not a document path."));
            }
            // A body that is not a JSON object becomes an empty one, so operations see missing
            // keys instead of a parse error.
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();

            QJsonValue reply;
            if (method == "batchGet")
                reply = batchGet(body);
            else if (method == "runQuery")
                reply = runQuery(parent, body);
            else if (method == "runAggregationQuery")
                reply = count(parent, body);
            else if (method == "commit")
                reply = commit(body);
            else if (method == "beginTransaction")
                reply = beginTransaction();
            else if (method == "rollback")
                reply = rollback(body);
            else
                fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such method."));
            // batchGet, runQuery and count reply with arrays, the other operations with objects,
            // and QJsonDocument has a separate constructor for each.
            const QByteArray text = reply.isArray() ? QJsonDocument(reply.toArray()).toJson(QJsonDocument::Compact)
                                                    : QJsonDocument(reply.toObject()).toJson(QJsonDocument::Compact);
            response.setContent(text.toStdString(), "application/json");
        } catch (const Refusal& refusal) {
            answer(response, refusal);
        } catch (const DocumentDatabaseError& error) {
            // Only the store's notFound keeps a status of its own; its other errors become 400
            // INVALID_ARGUMENT.
            const bool notFound = error.code() == DocumentDatabaseError::Code::notFound;
            answer(response, Refusal{notFound ? 404 : 400, notFound ? QStringLiteral("NOT_FOUND") : QStringLiteral("INVALID_ARGUMENT"),
                                     error.description()});
        } catch (const DecodingError& error) {
            answer(response, Refusal{400, QStringLiteral("INVALID_ARGUMENT"), error.description()});
        }
    }

    // Writes the protocol's error body. A conflict, for example, goes out as HTTP 409 with "code"
    // 409 and "status" "ABORTED", so a client can tell it from other failures by name.
    static void answer(LoopbackResponse& response, const Refusal& refusal)
    {
        const QJsonObject error{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), refusal.status},
                                                                      {QStringLiteral("message"), refusal.message},
                                                                      {QStringLiteral("status"), refusal.statusName}}}};
        response.status = refusal.status;
        response.setContent(QJsonDocument(error).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }
};

FirestoreLoopbackServer::FirestoreLoopbackServer(std::shared_ptr<Clock> clock, QString projectId)
    : state_(std::make_shared<State>(std::move(clock), std::move(projectId)))
{
    // The handler holds its own reference to State and does not capture `this`, so the state lives
    // as long as the handler does.
    http_.handleRegex("POST", "/v1/.*", [state = state_](const LoopbackRequest& request, LoopbackResponse& response) {
        state->handle(request, response);
    });
}

FirestoreLoopbackServer::~FirestoreLoopbackServer() { http_.stop(); }

const QString& FirestoreLoopbackServer::projectId() const { return state_->database.projectId(); }

// Replaces a token set earlier. Requests that have already passed the check carry on.
void FirestoreLoopbackServer::acceptOnlyToken(const QString& token)
{
    std::lock_guard lock(state_->mutex);
    state_->acceptedToken = token;
}

void FirestoreLoopbackServer::refuse(const QString& loggedPathPrefix, int httpStatus, const QString& statusName, const QString& message)
{
    std::lock_guard lock(state_->mutex);
    // Dropping the old entry keeps one per prefix. The new one goes to the end, which matters
    // where prefixes overlap, because the first match wins.
    state_->refusals.removeIf([&](const auto& entry) { return entry.first == loggedPathPrefix; });
    state_->refusals.append({loggedPathPrefix, Refusal{httpStatus, statusName, message}});
}

// Goes straight to the store, past the token and refusal checks. Done between a transaction's read
// and its commit, it lets a test provoke ABORTED.
void FirestoreLoopbackServer::commitDirectly(const WriteBatch& batch)
{
    std::lock_guard lock(state_->mutex);
    state_->store.apply(batch.writes(), state_->now());
}

// Reads without token or refusal checks, so a test can inspect a document that clients are being
// refused.
DocumentSnapshot FirestoreLoopbackServer::document(const DocumentPath& path) const
{
    std::lock_guard lock(state_->mutex);
    return state_->store.snapshot(path);
}

} // namespace sorvel::testing
