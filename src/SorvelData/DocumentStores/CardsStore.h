#pragma once

#include "SorvelData/DocumentStores/CardsFirestoreGateway.h"
#include "SorvelDomain/Flashcards/FlashcardReviewSession.h"
#include "SorvelDomain/Flashcards/QuickStats.h"

#include <QTimeZone>

namespace sorvel {

// The read side of a subject's flashcards: joins the card documents read through the gateway with
// their content, orders them, counts them and assembles review sessions. A plain value without
// state; every read goes through the gateway, and what a call throws is a gateway read's error,
// passed on unchanged. Reads that a call makes side by side run as child tasks of the caller.
class CardsStore {
public:
    // The summary statistics and the stored daily new-card target, each when known.
    struct SummaryStatsAndTarget {
        std::optional<QuickStats> stats;
        std::optional<qint64> storedTarget;
    };

    // The study day is counted in `timeZone` (the device's zone when none is given).
    CardsStore(QString uid, const HostedServices& app, std::shared_ptr<Clock> clock,
               std::optional<QTimeZone> timeZone = std::nullopt);

    const QString& uid() const { return uid_; }
    const CardsFirestoreGateway& gateway() const { return gateway_; }

    // From the stored review summary when it is usable (one read); otherwise counted over every card.
    QuickStats loadQuickStats(const QString& setId) const;
    // Every card of the subject, card documents joined with content documents by id, in due order.
    QList<Flashcard> loadFlashcards(const QString& setId) const;
    // The given cards with their content read again by id: same length and order, each keeping only
    // its id and metadata. No read for no cards.
    QList<Flashcard> loadFlashcardsByIds(const QString& setId, const QList<Flashcard>& cards) const;
    QList<Flashcard> loadFlashcardsByIdsSorted(const QString& setId, const QList<Flashcard>& cards) const;
    // Every card document's metadata, its id always the document id.
    QList<CardMeta> listCardMeta(const QString& setId) const;
    // The cards to review at `now`: at most `dueLimit` due cards, earliest first, then the new cards
    // today's allowance leaves, oldest first, each card once. With `includeStoredTarget` the
    // subject's stored daily target is read and preferred to `targetNewCardsPerDay`. Buried cards
    // and cards suspended beyond `now` are left out, and out of the due and new counts.
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay, bool includeStoredTarget,
                                             const QDateTime& now, qint64 dueLimit) const;
    // Never fails: a failing read only leaves its part unknown (a cancelled task still ends).
    SummaryStatsAndTarget loadSummaryStatsAndTarget(const QString& setId, const QDateTime& now,
                                                    bool includeStoredTarget) const;

    // Earliest due first (CardMetaDecoder::effectiveDueDate); cards without a due time last; equal
    // times by id. Stable.
    static void sortInDueOrder(QList<Flashcard>& cards);

private:
    QString uid_;
    CardsFirestoreGateway gateway_;
    std::shared_ptr<Clock> clock_;
    QTimeZone timeZone_;
};

} // namespace sorvel
