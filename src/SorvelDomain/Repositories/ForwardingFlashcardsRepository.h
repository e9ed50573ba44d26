#pragma once

#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
// The port's defaults are never reached here, so they get no clock.
class ForwardingFlashcardsRepository : public FlashcardsRepository {
public:
    explicit ForwardingFlashcardsRepository(std::shared_ptr<FlashcardsRepository> base)
        : FlashcardsRepository(nullptr), base(std::move(base))
    {
    }

    const std::shared_ptr<FlashcardsRepository> base;

    QList<Flashcard> fetchFlashcards(const QString& setId) override;
    QList<CardMeta> listCardMetas(const QString& setId) override;
    void dropCachedCardMetas(const QString& setId) override;
    QList<Flashcard> listFlashcards(const QString& setId, const std::optional<FlashcardFileScope>& scope) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 dailyNewCardLimit) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                             const std::optional<FlashcardFileScope>& scope) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay, bool readsStoredTarget,
                                             const std::optional<FlashcardFileScope>& scope) override;
    QuickStats fetchCachedQuickStats(const QString& setId) override;
    qint64 loadLearnedToday(const QString& setId) override;
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) override;
    void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override;
    void changeCardState(const QString& setId, const QList<QString>& cardIds,
                         const FlashcardStateChange& change) override;
    void deleteCard(const QString& setId, const QString& cardId) override;
    FlashcardSaveResult saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                 const QList<QString>& tags) override;
    FlashcardDeckShare createOrRefreshShare(const QString& setId, bool refresh) override;
    void revokeShare(const QString& setId) override;
    FlashcardApkgExport exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds) override;
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
    previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingFlashcardsRepository>,
              "ForwardingFlashcardsRepository forwards every operation of FlashcardsRepository");

} // namespace sorvel
