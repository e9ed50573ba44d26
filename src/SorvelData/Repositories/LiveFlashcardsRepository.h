#pragma once

#include "SorvelData/DocumentStores/CardsStore.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Repositories/QuickStatsCache.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <QTimeZone>
#include <memory>
#include <optional>

namespace sorvel {

// The signed-in learner's flashcards: reads, review sessions and grading over the document
// database (through the cards store and its gateway), saving, sharing and export over REST. Holds
// no state of its own besides the session's quick-statistics cache, which every successful write
// of a subject's cards invalidates. Errors of the database and of the REST pipeline pass through
// unchanged, except a refused share or export (403 with a message), which becomes
// ServerRejectionError.
class LiveFlashcardsRepository final : public FlashcardsRepository {
public:
    // A review session holds at most this many due cards.
    static constexpr qint64 dueCardLimit = 500;

    // The study day is counted in `timeZone` (the device's zone when none is given).
    LiveFlashcardsRepository(CardsStore store, std::shared_ptr<QuickStatsCache> quickStatsCache, RestService rest,
                             std::shared_ptr<Clock> clock, std::optional<QTimeZone> timeZone = std::nullopt);

    QList<Flashcard> fetchFlashcards(const QString& setId) override;
    // From the cache while fresh; a read that overlapped an invalidation is returned, not kept.
    QList<CardMeta> listCardMetas(const QString& setId) override;
    void dropCachedCardMetas(const QString& setId) override;
    // With a scope: the scope's cards, in due order (cards never reviewed last, ties by id).
    QList<Flashcard> listFlashcards(const QString& setId, const std::optional<FlashcardFileScope>& scope) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 dailyNewCardLimit) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                             const std::optional<FlashcardFileScope>& scope) override;
    // The day's allowance and learned count are always the subject's, also for a scope. The whole
    // subject is read through its due and new queries and counted from its stored summary; a
    // scope is selected from its cards' metadata. Buried and suspended cards stay out either way.
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay, bool readsStoredTarget,
                                             const std::optional<FlashcardFileScope>& scope) override;
    QuickStats fetchCachedQuickStats(const QString& setId) override;
    // From the stored review summary only; 0 when it is missing, unusable or unreadable.
    qint64 loadLearnedToday(const QString& setId) override;
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) override;
    // Reads the card and schedules it inside the write transaction, so that a grade given at the
    // same time on another device is built upon, not overwritten.
    void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override;
    void changeCardState(const QString& setId, const QList<QString>& cardIds, const FlashcardStateChange& change) override;
    void deleteCard(const QString& setId, const QString& cardId) override;
    FlashcardSaveResult saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                 const QList<QString>& tags) override;
    FlashcardDeckShare createOrRefreshShare(const QString& setId, bool refresh) override;
    void revokeShare(const QString& setId) override;
    FlashcardApkgExport exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds) override;
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
    previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now) override;

private:
    // The scope's cards without content: by file hash from the database, otherwise from the
    // subject's (cached) metadata.
    QList<Flashcard> scopedCards(const QString& setId, const FlashcardFileScope& scope);

    CardsStore store_;
    std::shared_ptr<QuickStatsCache> quickStatsCache_;
    RestService rest_;
    std::shared_ptr<Clock> clock_;
    QTimeZone timeZone_;
};

// The outcome of grading a card with each rating at one review time, as it would be stored:
// the scheduler's next state (with the previous first review kept, a new card's first review set
// to the review time, and `dueTs` equal to `due`) and the review log. Without a previous state a
// new card due at the review time is scheduled. Dates outside the database's years 1 to 9999 are
// held at its bounds, before and after scheduling. Throws when the state cannot be converted.
QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
scheduleReview(const std::optional<FSRSCard>& previous, const QVariantMap& reviewSettings, const QDateTime& reviewTime);

} // namespace sorvel
