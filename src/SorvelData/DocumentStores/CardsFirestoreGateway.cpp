/*
 * Turns calls about one user's flashcards into queries, transactions and write batches on the
 * Firestore client, and returns raw documents, decoded metadata or single values. The public reads
 * and writes check the configuration first; then the client call runs as a lambda inside
 * callLoggingFailure, which receives an event name, the user id, a path and a few details. The
 * cached target read alone goes without that wrapper. The two batch writers, applyStateChanges and
 * deleteCard, share reviewSummaryDirtyFields, so the subject's summary turns stale in the same
 * commit as the cards change. saveReview runs a transaction instead and touches only "updatedAt"
 * on the subject.
 */
#include "SorvelData/DocumentStores/CardsFirestoreGateway.h"

#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <vector>

namespace sorvel {

namespace {

// Collection names below a subject document, used to address documents. The logged paths spell the
// same names out as literals, so a renamed collection has to change in both places.
const QString cards = QStringLiteral("cards");
const QString cardContent = QStringLiteral("cardContent");
const QString reviewLogs = QStringLiteral("reviewLogs");

// Takes the snapshot by value so that the field maps can be moved out instead of copied. A
// document without fields stays in the list with an empty map. The braces evaluate left to right,
// so the id is read before the fields are moved from.
QList<RawDocument> rawDocuments(QuerySnapshot snapshot)
{
    QList<RawDocument> documents;
    documents.reserve(snapshot.documents.size());
    for (DocumentSnapshot& document : snapshot.documents)
        documents.append({document.id(), std::move(document.fields).value_or(DocumentFields())});
    return documents;
}

// The way through JSON means callers get only value forms that JSON can hold, not DocumentValue
// ones.
QVariantMap variantMap(const DocumentFields& fields) { return documentFieldsToJson(fields).toVariantMap(); }

// Shared by the server read and the cached read, so both interpret the field alike. Empty when the
// subject holds no value readable as a whole number.
std::optional<qint64> targetNewCardsPerDay(const DocumentSnapshot& subject)
{
    return firestoreIntValue(subject.field(QStringLiteral("targetNewCardsPerDay")));
}

// Zero and negative limits become 1, so a caller that wants no documents must not query at all.
// With a maximum of 1000, a limit of 5000 gives 1000 and -3 gives 1. The result always fits the
// int that the queries cast it to.
qint64 boundedLimit(qint64 limit, int maximum) { return std::clamp<qint64>(limit, 1, maximum); }

// The word serves twice: as the "reason" detail of a failure log and as the "dirtyReason" stored
// in the subject's summary. The visitor has no catch-all, so a further kind of change does not
// compile until it is handled here and in stateChangeFields.
QString eventWord(const FlashcardStateChange& change)
{
    struct Word {
        QString operator()(const FlashcardStateChange::Suspend&) const { return QStringLiteral("card.suspend"); }
        QString operator()(const FlashcardStateChange::Unsuspend&) const { return QStringLiteral("card.unsuspend"); }
        QString operator()(const FlashcardStateChange::Bury&) const { return QStringLiteral("card.bury"); }
        QString operator()(const FlashcardStateChange::Unbury&) const { return QStringLiteral("card.unbury"); }
    };
    return std::visit(Word{}, change.value);
}

// The update applied to each card of a state change. It names only the fields that change, so
// suspension and burial are independent: unburying a card leaves its "suspendedUntil" alone.
WriteFields stateChangeFields(const FlashcardStateChange& change)
{
    struct Fields {
        WriteFields operator()(const FlashcardStateChange::Suspend& suspend) const
        {
            return {{QStringLiteral("suspendedUntil"), DocumentValue::timestamp(suspend.until)}};
        }
        WriteFields operator()(const FlashcardStateChange::Unsuspend&) const
        {
            // Ending a suspension removes the field; readers take a card without "suspendedUntil"
            // as not suspended.
            return {{QStringLiteral("suspendedUntil"), FieldValue::deleteField()}};
        }
        WriteFields operator()(const FlashcardStateChange::Bury&) const
        {
            return {{QStringLiteral("isBuried"), DocumentValue::boolean(true)}};
        }
        WriteFields operator()(const FlashcardStateChange::Unbury&) const
        {
            return {{QStringLiteral("isBuried"), DocumentValue::boolean(false)}};
        }
    };
    WriteFields fields = std::visit(Fields{}, change.value);
    // Added after the visit because all four changes need it. The server fills in the time, so the
    // device clock plays no part.
    fields.insert(QStringLiteral("updatedAt"), FieldValue::serverTimestamp());
    return fields;
}

} // namespace

// The services are kept as a plain pointer and not owned, so `app` must outlive the gateway and
// every copy of it.
CardsFirestoreGateway::CardsFirestoreGateway(QString uid, const HostedServices& app, std::shared_ptr<Clock> clock)
    : uid_(std::move(uid)), app_(&app), clock_(std::move(clock))
{
}

// Text for the failure logs only; the documents themselves are addressed through
// StorePaths::subject. Callers append the collection and card id, each with its own leading slash.
QString CardsFirestoreGateway::subjectLoggedPath(const QString& setId) const
{
    return QStringLiteral("/userFlashcardSets/") + uid_ + QStringLiteral("/flashcardSets/") + setId;
}

QList<std::pair<QString, CardMeta>> CardsFirestoreGateway::listCardMetaForFile(const QString& setId,
                                                                               const QString& fileHash) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // Only the query runs inside the logging wrapper; decoding follows outside it, since it is
    // lenient and never throws.
    const QList<RawDocument> documents =
        callLoggingFailure(*app_, QStringLiteral("firestore.cards.meta.fileList.failed"), uid_,
                           subjectLoggedPath(setId) + QStringLiteral("/cards"), {{QStringLiteral("setId"), setId}}, [&] {
                               const Query query = Query(StorePaths::subject(uid_, setId).collection(cards))
                                                       .where(QStringLiteral("fileHash"), Query::Operator::equal,
                                                              DocumentValue::string(fileHash));
                               return rawDocuments(storeDatabase(*app_)->query(query));
                           });
    QList<std::pair<QString, CardMeta>> metas;
    metas.reserve(documents.size());
    // The pair's first value is the document's id, while the metadata may carry another one:
    // document "a1" with an "id" text of "b2" gives "a1" paired with metadata whose id is "b2".
    for (const RawDocument& document : documents)
        metas.append({document.id, CardMetaDecoder::decode(document.fields, document.id)});
    return metas;
}

std::optional<DocumentFields> CardsFirestoreGateway::fetchCardMeta(const QString& setId, const QString& cardId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    return callLoggingFailure(*app_, QStringLiteral("firestore.cards.meta.get.failed"), uid_,
                              subjectLoggedPath(setId) + QStringLiteral("/cards/") + cardId,
                              {{QStringLiteral("setId"), setId}, {QStringLiteral("cardId"), cardId}}, [&] {
                                  // The optional is passed on undecoded, so the caller can tell a
                                  // missing card from one with unreadable fields.
                                  return storeDatabase(*app_)
                                      ->get(StorePaths::subject(uid_, setId).collection(cards).document(cardId))
                                      .fields;
                              });
}

std::optional<QVariantMap> CardsFirestoreGateway::fetchReviewSettings(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    const DocumentSnapshot subject =
        callLoggingFailure(*app_, QStringLiteral("firestore.flashcardSets.reviewSettings.get.failed"), uid_,
                           subjectLoggedPath(setId), {{QStringLiteral("setId"), setId}},
                           [&] { return storeDatabase(*app_)->get(StorePaths::subject(uid_, setId)); });
    // mapValue hands out a pointer, so the snapshot is held in a local that outlives its use and
    // the result is a separate map. A missing field and one of another type both end in the empty
    // result below.
    if (const DocumentFields* settings = mapValue(subject.field(QStringLiteral("reviewSettings"))))
        return variantMap(*settings);
    return std::nullopt;
}

std::optional<qint64> CardsFirestoreGateway::fetchTargetNewCardsPerDay(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // An empty result means the subject has no usable target, an exception that the read failed.
    // CardsStore relies on this difference when it chooses where to look next.
    return targetNewCardsPerDay(
        callLoggingFailure(*app_, QStringLiteral("firestore.flashcardSets.targetNewCardsPerDay.get.failed"), uid_,
                           subjectLoggedPath(setId), {{QStringLiteral("setId"), setId}},
                           [&] { return storeDatabase(*app_)->get(StorePaths::subject(uid_, setId)); }));
}

std::optional<qint64> CardsFirestoreGateway::fetchCachedTargetNewCardsPerDay(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // The cache source keeps this read off the network, so the value may be older than the
    // server's.
    return targetNewCardsPerDay(storeDatabase(*app_)->get(StorePaths::subject(uid_, setId), DocumentSource::cache));
}

std::optional<QVariantMap> CardsFirestoreGateway::fetchReviewSummary(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    const DocumentSnapshot subject =
        callLoggingFailure(*app_, QStringLiteral("firestore.flashcardSets.reviewSummary.get.failed"), uid_,
                           subjectLoggedPath(setId), {{QStringLiteral("setId"), setId}},
                           [&] { return storeDatabase(*app_)->get(StorePaths::subject(uid_, setId)); });
    // Two steps down, each of which may find no map. A null manifest ends the search before it is
    // dereferenced. The nested map is the one that reviewSummaryDirtyFields marks through dotted
    // paths.
    const DocumentFields* manifest = mapValue(subject.field(QStringLiteral("cardsManifest")));
    if (const DocumentFields* summary = manifest ? mapValue(documentField(*manifest, QStringLiteral("reviewSummaryV1"))) : nullptr)
        return variantMap(*summary);
    return std::nullopt;
}

// Reads the whole collection without a limit, so its cost grows with the number of cards in the
// subject.
QList<RawDocument> CardsFirestoreGateway::listAllCardMeta(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    return callLoggingFailure(*app_, QStringLiteral("firestore.cards.meta.list.failed"), uid_,
                              subjectLoggedPath(setId) + QStringLiteral("/cards"), {{QStringLiteral("setId"), setId}}, [&] {
                                  return rawDocuments(
                                      storeDatabase(*app_)->query(Query(StorePaths::subject(uid_, setId).collection(cards))));
                              });
}

QList<RawDocument> CardsFirestoreGateway::listDueCardMeta(const QString& setId, const QDateTime& now, qint64 limit) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // The log receives this bounded number, the one the query really uses, not the one the caller
    // asked for.
    const qint64 used = boundedLimit(limit, maximumDueLimit);
    return callLoggingFailure(
        *app_, QStringLiteral("firestore.cards.meta.dueList.failed"), uid_, subjectLoggedPath(setId) + QStringLiteral("/cards"),
        {{QStringLiteral("setId"), setId}, {QStringLiteral("limit"), QString::number(used)}}, [&] {
            // On the "due" timestamp that every saved review writes; "dueTs" is only a second record of it.
            const QString due = QStringLiteral("reviewDetails.card.due");
            // A Firestore range filter matches only documents that hold the field with a value of
            // the same type, so a card dated by "dueTs" alone is not listed. Because the order is
            // ascending, the limit cuts off the most recently due: with a limit of 2 and cards due
            // at 8:00, 9:00 and 10:00, the last is left out.
            const Query query = Query(StorePaths::subject(uid_, setId).collection(cards))
                                    .where(due, Query::Operator::lessThanOrEqual, DocumentValue::timestamp(now))
                                    .orderBy(due)
                                    .limit(int(used));
            return rawDocuments(storeDatabase(*app_)->query(query));
        });
}

QList<RawDocument> CardsFirestoreGateway::listNewCardMeta(const QString& setId, qint64 limit) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    const qint64 used = boundedLimit(limit, maximumNewLimit);
    return callLoggingFailure(
        *app_, QStringLiteral("firestore.cards.meta.newList.failed"), uid_, subjectLoggedPath(setId) + QStringLiteral("/cards"),
        {{QStringLiteral("setId"), setId}, {QStringLiteral("limit"), QString::number(used)}}, [&] {
            // The equality needs a stored 0: a card without review details does not match,
            // although CardMetaDecoder::reps would read it as 0. Ordering by "createdAt" likewise
            // leaves out cards without that field. Filtering on one field while ordering by
            // another needs a composite index in Firestore.
            const Query query = Query(StorePaths::subject(uid_, setId).collection(cards))
                                    .where(QStringLiteral("reviewDetails.card.reps"), Query::Operator::equal,
                                           DocumentValue::integer(0))
                                    .orderBy(QStringLiteral("createdAt"))
                                    .limit(int(used));
            return rawDocuments(storeDatabase(*app_)->query(query));
        });
}

// Lists contents whether or not a card document exists under the same id; loadFlashcards depends
// on that to show cards that have content only.
QList<RawDocument> CardsFirestoreGateway::listCardContent(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    return callLoggingFailure(*app_, QStringLiteral("firestore.cards.content.list.failed"), uid_,
                              subjectLoggedPath(setId) + QStringLiteral("/cardContent"), {{QStringLiteral("setId"), setId}}, [&] {
                                  return rawDocuments(storeDatabase(*app_)->query(
                                      Query(StorePaths::subject(uid_, setId).collection(cardContent))));
                              });
}

QList<RawDocument> CardsFirestoreGateway::fetchCardContent(const QString& setId, const QStringList& cardIds) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // Keeps the first occurrence of each id in its place: "b", "a", "b" becomes "b", "a". Without
    // this, an id repeated across two chunks would bring its document back twice, since each chunk
    // is a query of its own.
    QStringList ids;
    ids.reserve(cardIds.size());
    QSet<QString> seen;
    seen.reserve(cardIds.size());
    for (const QString& id : cardIds) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    if (ids.isEmpty())
        return {};
    return callLoggingFailure(
        *app_, QStringLiteral("firestore.cards.content.byIds.failed"), uid_, subjectLoggedPath(setId) + QStringLiteral("/cardContent"),
        {{QStringLiteral("setId"), setId}, {QStringLiteral("idCount"), QString::number(ids.size())}}, [&] {
            // Each task captures its own copies of the database handle, the collection and its
            // chunk, so it does not refer to the loop's variables.
            const auto database = storeDatabase(*app_);
            const CollectionPath collection = StorePaths::subject(uid_, setId).collection(cardContent);
            // One query per chunk, side by side; leaving on an error cancels and awaits the rest.
            std::vector<ChildTask<QList<RawDocument>>> chunks;
            // Division rounded up: 23 ids at ten per query give (23 + 9) / 10 = 3 chunks.
            chunks.reserve(std::size_t((ids.size() + Query::maximumInValues - 1) / Query::maximumInValues));
            for (qsizetype start = 0; start < ids.size(); start += Query::maximumInValues) {
                // mid() stops at the end of the list, so the last chunk may be shorter: the third
                // of 23 ids holds 3.
                const QStringList chunk = ids.mid(start, Query::maximumInValues);
                chunks.emplace_back([database, collection, chunk] {
                    return rawDocuments(database->query(Query(collection).whereDocumentId(Query::Operator::in, chunk)));
                });
            }
            // Chunks are joined in the order they were started, whichever finishes first. Within a
            // chunk the query decides the order, and ids without a document are absent, so callers
            // must match by id and not by position.
            QList<RawDocument> documents;
            documents.reserve(ids.size());
            for (auto& chunk : chunks)
                documents.append(chunk.get());
            return documents;
        });
}

// Errors take two routes out. A client error passes through callLoggingFailure and is logged
// there. An error of `schedule` is noted in schedulingError, aborts the transaction, is swallowed
// inside the wrapper and is thrown again after it.
void CardsFirestoreGateway::saveReview(const QString& setId, const QString& cardId, const ReviewScheduler& schedule) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // The scheduler's own error is not a database failure: it leaves the transaction unlogged.
    std::exception_ptr schedulingError;
    callLoggingFailure(*app_, QStringLiteral("firestore.cards.review.save.failed"), uid_,
                       subjectLoggedPath(setId) + QStringLiteral("/cards/") + cardId,
                       {{QStringLiteral("setId"), setId}, {QStringLiteral("cardId"), cardId}}, [&] {
                           const DocumentPath subject = StorePaths::subject(uid_, setId);
                           const DocumentPath card = subject.collection(cards).document(cardId);
                           const DocumentPath logs = subject.collection(reviewLogs).document(cardId);
                           try {
                               storeDatabase(*app_)->runTransaction([&](Transaction& transaction) {
                                   // Firestore transactions need their reads before their writes.
                                   // Reading the card here is also what makes a concurrent change
                                   // to it force a new run.
                                   const DocumentSnapshot stored = transaction.get(card);
                                   // Local to the lambda, so every run starts with a fresh value
                                   // and the moves below cannot leave a later run with emptied
                                   // maps.
                                   ReviewWrite write;
                                   try {
                                       write = schedule(stored.fields);
                                   } catch (...) {
                                       // Noted for the code outside, then rethrown so that the
                                       // transaction ends without writing.
                                       schedulingError = std::current_exception();
                                       throw;
                                   }
                                   // The type must be exactly "fsrs", or CardMetaDecoder ignores
                                   // the details.
                                   const DocumentValue details = DocumentValue::map(
                                       {{QStringLiteral("type"), DocumentValue::string(QStringLiteral("fsrs"))},
                                        {QStringLiteral("card"), DocumentValue::map(std::move(write.cardState))}});
                                   transaction.setMerge(card, {{QStringLiteral("reviewDetails"), details},
                                                               {QStringLiteral("updatedAt"), FieldValue::serverTimestamp()}});
                                   // A merging set creates the log document on a card's first
                                   // review, where an update would fail.
                                   transaction.setMerge(
                                       logs, {{QStringLiteral("logs"),
                                               FieldValue::arrayUnion({DocumentValue::map(std::move(write.logEntry))})}});
                                   // An update fails on a missing document, and this failure takes
                                   // the card and log writes down with it.
                                   transaction.update(subject, {{QStringLiteral("updatedAt"), FieldValue::serverTimestamp()}});
                               });
                           } catch (...) {
                               // With a scheduling error noted, the lambda returns normally and
                               // the wrapper sees no failure; anything else goes on to be logged.
                               if (!schedulingError)
                                   throw;
                           }
                       });
    // Outside the wrapper, so the caller gets the scheduler's own exception object with its type
    // intact.
    if (schedulingError)
        std::rethrow_exception(schedulingError);
}

void CardsFirestoreGateway::applyStateChanges(const QString& setId, const QStringList& cardIds,
                                              const FlashcardStateChange& change) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    if (cardIds.isEmpty())
        return;
    // The word and the card update are the same for every chunk, so they are worked out once
    // before the loop.
    const QString reason = eventWord(change);
    const WriteFields cardFields = stateChangeFields(change);
    // 1000 cards go out as chunks of 450, 450 and 100, that is 451, 451 and 101 writes. If the
    // second commit throws, the third is not tried.
    for (qsizetype start = 0; start < cardIds.size(); start += stateChangeChunkSize) {
        const QStringList chunk = cardIds.mid(start, stateChangeChunkSize);
        callLoggingFailure(*app_, QStringLiteral("firestore.cards.state.failed"), uid_, subjectLoggedPath(setId) + QStringLiteral("/cards"),
                           {{QStringLiteral("setId"), setId},
                            {QStringLiteral("reason"), reason},
                            {QStringLiteral("cardCount"), QString::number(chunk.size())}},
                           [&] {
                               const DocumentPath subject = StorePaths::subject(uid_, setId);
                               const CollectionPath collection = subject.collection(cards);
                               WriteBatch batch;
                               // An update needs an existing document and a batch is atomic, so
                               // one id without a card fails its whole chunk.
                               for (const QString& cardId : chunk)
                                   batch.update(collection.document(cardId), cardFields);
                               // Part of every batch, so that no committed chunk leaves the
                               // summary looking current. The manifest version stays, as no card
                               // is added or removed. The clock is read anew per chunk, so
                               // "dirtyAtMs" may differ between them.
                               batch.update(subject, reviewSummaryDirtyFields(reason, false));
                               storeDatabase(*app_)->commit(batch);
                           });
    }
}

void CardsFirestoreGateway::deleteCard(const QString& setId, const QString& cardId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    callLoggingFailure(*app_, QStringLiteral("firestore.cards.delete.failed"), uid_,
                       subjectLoggedPath(setId) + QStringLiteral("/cards/") + cardId,
                       {{QStringLiteral("setId"), setId}, {QStringLiteral("cardId"), cardId}}, [&] {
                           const DocumentPath subject = StorePaths::subject(uid_, setId);
                           // One atomic batch, so no content or log is left behind without its
                           // card. Firestore accepts deleting a document that does not exist, so a
                           // card without logs is no problem, but the subject must exist for its
                           // update.
                           WriteBatch batch;
                           batch.deleteDocument(subject.collection(cards).document(cardId));
                           batch.deleteDocument(subject.collection(cardContent).document(cardId));
                           batch.deleteDocument(subject.collection(reviewLogs).document(cardId));
                           batch.update(subject, reviewSummaryDirtyFields(QStringLiteral("card.delete"), true));
                           storeDatabase(*app_)->commit(batch);
                       });
}

// The dotted keys are for an update, which reads them as paths and changes just these entries,
// leaving the rest of the manifest and the summary's numbers in place.
WriteFields CardsFirestoreGateway::reviewSummaryDirtyFields(const QString& reason, bool bumpVersion) const
{
    // Device time in milliseconds, read once so that "dirtyAtMs" and "lastChangedAt" agree;
    // "updatedAt" is the server's time and may differ from both.
    const qint64 milliseconds = clock_->now().toMSecsSinceEpoch();
    WriteFields fields{
        {QStringLiteral("updatedAt"), FieldValue::serverTimestamp()},
        {QStringLiteral("cardsManifest.reviewSummaryV1.needsRecompute"), DocumentValue::boolean(true)},
        {QStringLiteral("cardsManifest.reviewSummaryV1.dirtyReason"), DocumentValue::string(reason)},
        {QStringLiteral("cardsManifest.reviewSummaryV1.dirtyAtMs"), DocumentValue::integer(milliseconds)},
    };
    if (bumpVersion) {
        // The server does the addition, so two devices deleting cards at once raise the version by
        // two. A missing version counts as 0.
        fields.insert(QStringLiteral("cardsManifest.version"), FieldValue::increment(qint64(1)));
        fields.insert(QStringLiteral("cardsManifest.lastChangedAt"), DocumentValue::integer(milliseconds));
    }
    return fields;
}

} // namespace sorvel
