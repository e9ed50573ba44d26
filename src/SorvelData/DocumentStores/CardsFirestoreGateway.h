#pragma once

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Flashcards/CardMeta.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

struct FlashcardStateChange;

// One document as read: its id and its fields.
struct RawDocument {
    QString id;
    DocumentFields fields;
    bool operator==(const RawDocument&) const = default;
};

// The typed access to one user's flashcard documents: the cards, card contents and review logs of
// a subject (userFlashcardSets/{uid}/flashcardSets/{setId}/cards, /cardContent, /reviewLogs, one
// document per card under the card's id) and the subject document's review fields. A plain value;
// every call blocks, passes the configured-flag gate first (SorvelError.notConfigured("Firebase"),
// nothing logged), and on a failing client call writes one failure log and throws the client's
// error unchanged. A missing document is no error: the single reads give nothing.
class CardsFirestoreGateway {
public:
    static constexpr int maximumDueLimit = 1000;
    static constexpr int maximumNewLimit = 500;
    // Card updates per write batch; the subject's update makes 451 writes.
    static constexpr int stateChangeChunkSize = 450;

    CardsFirestoreGateway(QString uid, const HostedServices& app, std::shared_ptr<Clock> clock);

    const QString& uid() const { return uid_; }

    // The cards made from one source file ("fileHash"), each with its decoded metadata.
    QList<std::pair<QString, CardMeta>> listCardMetaForFile(const QString& setId, const QString& fileHash) const;
    std::optional<DocumentFields> fetchCardMeta(const QString& setId, const QString& cardId) const;
    // The subject's "reviewSettings" when it is a map.
    std::optional<QVariantMap> fetchReviewSettings(const QString& setId) const;
    // The subject's "targetNewCardsPerDay" as a whole number.
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) const;
    // The same from the client's local copy only; its error is thrown without a log (callers fall
    // back to the server read).
    std::optional<qint64> fetchCachedTargetNewCardsPerDay(const QString& setId) const;
    // The subject's "cardsManifest.reviewSummaryV1" when both are maps.
    std::optional<QVariantMap> fetchReviewSummary(const QString& setId) const;

    QList<RawDocument> listAllCardMeta(const QString& setId) const;
    // Cards whose stored "reviewDetails.card.due" is at or before `now`, earliest first, at most
    // `limit` (held to 1 ... maximumDueLimit).
    QList<RawDocument> listDueCardMeta(const QString& setId, const QDateTime& now, qint64 limit) const;
    // Cards never reviewed ("reviewDetails.card.reps" 0), oldest "createdAt" first, at most `limit`
    // (held to 1 ... maximumNewLimit).
    QList<RawDocument> listNewCardMeta(const QString& setId, qint64 limit) const;
    QList<RawDocument> listCardContent(const QString& setId) const;
    // The content documents of the ids (duplicates read once), queried in chunks of ten ids side
    // by side. Documents come chunk by chunk; a failing chunk fails the whole read.
    QList<RawDocument> fetchCardContent(const QString& setId, const QStringList& cardIds) const;

    // The two writes of one graded review: the card's new scheduling state and its review log.
    struct ReviewWrite {
        DocumentFields cardState;
        DocumentFields logEntry;
    };
    // Works out a review from the card document as the transaction read it (nothing when it does
    // not exist). Runs again, on a fresh read, each time the transaction meets a concurrent change.
    using ReviewScheduler = std::function<ReviewWrite(const std::optional<DocumentFields>& card)>;

    // One transaction: reads the card, hands it to `schedule`, then merges the state into
    // "reviewDetails" (stored fields the state leaves out keep their values), appends the log to
    // reviewLogs/{cardId} "logs" (an equal entry is not added twice) and sets the subject's
    // "updatedAt". Two devices grading one card both land: the later one schedules from the
    // earlier one's result. The subject document must exist; a failure writes nothing. An error
    // of `schedule` is thrown as it is, without a failure log.
    void saveReview(const QString& setId, const QString& cardId, const ReviewScheduler& schedule) const;
    // Suspends, unsuspends, buries or unburies the cards, stateChangeChunkSize cards per batch with
    // the subject's review summary marked stale in each. Batches are committed one after another;
    // those before a failing one stay committed.
    void applyStateChanges(const QString& setId, const QStringList& cardIds, const FlashcardStateChange& change) const;
    // Deletes the card, its content and its review logs, and marks the summary stale with a new
    // manifest version; one batch.
    void deleteCard(const QString& setId, const QString& cardId) const;

    // The subject-document update that marks its review summary stale (dotted field paths), with
    // the time read once from the clock; with `bumpVersion`, also a new manifest version.
    WriteFields reviewSummaryDirtyFields(const QString& reason, bool bumpVersion) const;

private:
    QString subjectLoggedPath(const QString& setId) const;

    QString uid_;
    const HostedServices* app_;
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
