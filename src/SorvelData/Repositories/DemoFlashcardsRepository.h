#pragma once

#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <QUrl>

namespace sorvel {

// The flashcards of the demo session: two fixed cards for any subject, fixed statistics and a
// stored daily target of 25. Grades, edits and state changes succeed and are not kept; nothing
// reaches a server. With the launch argument "-ui-testing-card-moves" both cards come from the
// demo deck ("demo-deck-hash"). Only the Anki export fails.
class DemoFlashcardsRepository final : public FlashcardsRepository {
public:
    static constexpr qint64 storedTargetNewCardsPerDay = 25;
    static inline const QString demoDeckHash = QStringLiteral("demo-deck-hash");

    // The launch arguments are asked for each time the cards are built (the application's when no
    // function is given); share links point under `websiteURL`.
    DemoFlashcardsRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                                      QUrl websiteURL = QUrl(QStringLiteral("https://sorvel.app")),
                                      std::optional<QTimeZone> timeZone = std::nullopt,
                                      std::shared_ptr<SorvelDomainEventCenter> events = nullptr);

    using FlashcardsRepository::loadReviewSession;

    QList<Flashcard> fetchFlashcards(const QString& setId) override;
    // Both cards as due cards, whatever their metadata; the allowance is the limit, never below 0.
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 dailyNewCardLimit) override;
    QuickStats fetchCachedQuickStats(const QString& setId) override;
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) override;
    void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override;
    void changeCardState(const QString& setId, const QList<QString>& cardIds, const FlashcardStateChange& change) override;
    void deleteCard(const QString& setId, const QString& cardId) override;
    FlashcardSaveResult saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                 const QList<QString>& tags) override;
    FlashcardDeckShare createOrRefreshShare(const QString& setId, bool refresh) override;
    void revokeShare(const QString& setId) override;
    // Not configured ("Anki export in demo mode").
    FlashcardApkgExport exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds) override;
    // What grading a new card at `now` would give, with the default scheduler parameters.
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
    previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now) override;

private:
    DemoLaunchArguments launchArguments_;
    std::shared_ptr<Clock> clock_;
    QUrl websiteURL_;
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

} // namespace sorvel
