#pragma once

#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelData/Repositories/DemoMadeSubjects.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <functional>
#include <mutex>

namespace sorvel {

// The flashcards of the demo session: two fixed cards for any subject but one the learner made in the
// session, which starts with none, and a stored daily target of
// 25. Within one session it is one world: a card the learner writes or edits is kept (the
// document's sides become the card's HTML), cards made from a figure join them, a deleted one goes,
// and a card suspended or buried stays so until it is taken back, in every list, review and count
// read afterwards; a card moved to another subject is that subject's; a graded card keeps its
// schedule and leaves the review until it is due again;
// the statistics are the cards' own. Nothing reaches a server and nothing outlives the object. With the launch argument
// "-ui-testing-card-moves" the fixed cards come from the demo deck ("demo-deck-hash"). Only the
// Anki export fails. Safe to call from any thread.
class DemoFlashcardsRepository final : public FlashcardsRepository {
public:
    static constexpr qint64 storedTargetNewCardsPerDay = 25;
    static inline const QString demoDeckHash = QStringLiteral("demo-deck-hash");

    // The launch arguments are asked for each time the cards are built (the application's when no
    // function is given); share links point under `websiteURL`; the daily new-card target is the
    // one `newCardsPerDay` tells for the subject (the stored 25 without it), so it is the plan
    // settings' own; `made` names the subjects the learner made (none when not given).
    DemoFlashcardsRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                                      QUrl websiteURL = QUrl(QStringLiteral("https://sorvel.app")),
                                      std::optional<QTimeZone> timeZone = std::nullopt,
                                      std::function<qint64(const QString& setId)> newCardsPerDay = {},
                                      std::shared_ptr<const DemoMadeSubjects> made = nullptr);

    using FlashcardsRepository::loadReviewSession;

    QList<Flashcard> fetchFlashcards(const QString& setId) override;
    // Every card not suspended, buried or graded and not yet due again, as a due card; the
    // allowance is the limit, never below 0.
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 dailyNewCardLimit) override;
    // The subject's cards counted as the review session counts them: each one due unless held or
    // graded and not due again yet.
    QuickStats fetchCachedQuickStats(const QString& setId) override;
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) override;
    void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override;
    // Kept on the cards' metadata; an unknown id changes nothing.
    void changeCardState(const QString& setId, const QList<QString>& cardIds, const FlashcardStateChange& change) override;
    void deleteCard(const QString& setId, const QString& cardId) override;
    // Kept for the session: a new id is created, a known one replaced. A document that is not a JSON
    // object is refused as the live repository refuses it.
    FlashcardSaveResult saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                 const QList<QString>& tags) override;
    FlashcardDeckShare createOrRefreshShare(const QString& setId, bool refresh) override;
    void revokeShare(const QString& setId) override;
    // Not configured ("Anki export in demo mode").
    FlashcardApkgExport exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds) override;
    // What grading the card at `now` would give, from its kept schedule, with the default
    // scheduler parameters.
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
    previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now) override;

    // Cards made elsewhere in the session (from a figure), kept after the subject's cards as they
    // are given; what reads them hears of them from the maker.
    void addCards(const QString& setId, const QList<Flashcard>& cards);
    // The cards of `from` that `which` picks go to `to` as they are (schedule, grades and holds
    // with them); gives their ids. What reads them hears of it from the mover.
    QList<QString> moveCards(const QString& from, const QString& to, const std::function<bool(const Flashcard&)>& which);

private:
    // The edits of one subject: the cards saved (fixed ones rewritten, new ones in the order made)
    // and the ids deleted.
    struct SubjectEdits {
        QList<Flashcard> saved;
        QSet<QString> deleted;
    };
    QList<Flashcard> fixedCards(const QString& setId) const;
    std::optional<Flashcard> cardOf(const QString& setId, const QString& cardId);
    static std::optional<FSRSCard> previousState(const Flashcard& card);
    // The card as the session keeps it from now on, in place of a kept one of its id.
    static void keep(SubjectEdits& edits, Flashcard card);

    DemoLaunchArguments launchArguments_;
    std::shared_ptr<Clock> clock_;
    QUrl websiteURL_;
    std::function<qint64(const QString&)> newCardsPerDay_;
    std::shared_ptr<const DemoMadeSubjects> made_;
    mutable std::mutex mutex_;
    QHash<QString, SubjectEdits> edits_;
};

} // namespace sorvel
