#pragma once

#include "SorvelDomain/Flashcards/CardMeta.h"
#include "SorvelDomain/Flashcards/FSRSRecords.h"
#include "SorvelDomain/Flashcards/Flashcard.h"
#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"
#include "SorvelDomain/Flashcards/FlashcardReviewSession.h"
#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Flashcards/QuickStats.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <chrono>
#include <optional>
#include <utility>
#include <variant>

namespace sorvel {

// The edit that changeCardState applies to cards.
struct FlashcardStateChange {
    // Out of review until that moment.
    struct Suspend {
        QDateTime until;
        bool operator==(const Suspend&) const = default;
    };
    struct Unsuspend {
        bool operator==(const Unsuspend&) const = default;
    };
    // Set aside so that review skips them.
    struct Bury {
        bool operator==(const Bury&) const = default;
    };
    struct Unbury {
        bool operator==(const Unbury&) const = default;
    };
    std::variant<Suspend, Unsuspend, Bury, Unbury> value;

    static FlashcardStateChange suspend(QDateTime until) { return {Suspend{std::move(until)}}; }
    static FlashcardStateChange unsuspend() { return {Unsuspend{}}; }
    static FlashcardStateChange bury() { return {Bury{}}; }
    static FlashcardStateChange unbury() { return {Unbury{}}; }
    bool operator==(const FlashcardStateChange&) const = default;
};

// The cards of one subject: cards and their metadata, quick statistics, review sessions, grading,
// state changes, deletion, editing, sharing, export and interval previews. Every operation may
// block and throws the implementation's error, except those marked as never failing; never call it
// on the GUI thread.
//
// The three loadReviewSession overloads are one operation: an implementation that overrides only
// some of them brings the others in with `using FlashcardsRepository::loadReviewSession;`.
class FlashcardsRepository {
public:
    // The defaults that count the study day take the time from `clock`, in `timeZone` (the device's
    // zone when none is given).
    explicit FlashcardsRepository(std::shared_ptr<Clock> clock,
                                  std::optional<QTimeZone> timeZone = std::nullopt);
    virtual ~FlashcardsRepository() = default;

    // Every card of the subject with its content and metadata.
    virtual QList<Flashcard> fetchFlashcards(const QString& setId) = 0;
    // Default: the metadata of fetchFlashcards; a card without metadata gives one carrying only its id.
    virtual QList<CardMeta> listCardMetas(const QString& setId);
    // Drops the card metadata and statistics cached for the subject. Never fails. Default: nothing.
    virtual void dropCachedCardMetas(const QString& setId);
    // Default: the cards of fetchFlashcards that the scope contains, in order; all without a scope.
    virtual QList<Flashcard> listFlashcards(const QString& setId, const std::optional<FlashcardFileScope>& scope);
    // The cards to review now in the whole subject: due cards, then new cards within the limit.
    virtual FlashcardReviewSession loadReviewSession(const QString& setId, qint64 dailyNewCardLimit) = 0;
    // Default: without a scope the whole-subject session; with one, the scope's due cards (at most
    // 500) and its new cards within what the limit leaves after today's learned cards.
    virtual FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                     const std::optional<FlashcardFileScope>& scope);
    // Default: as the scoped form, with the stored target (never below 0) as the limit when
    // `readsStoredTarget` and one is stored; the session reports that stored target. A failed
    // target read only drops the target.
    virtual FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                     bool readsStoredTarget,
                                                     const std::optional<FlashcardFileScope>& scope);
    // The subject's quick statistics, possibly from a short-lived cache.
    virtual QuickStats fetchCachedQuickStats(const QString& setId) = 0;
    // New cards first reviewed in the current study day. Never fails. Default: counted over
    // fetchFlashcards; 0 when that fails.
    virtual qint64 loadLearnedToday(const QString& setId);
    // The daily new-card target stored with the subject, or nothing.
    virtual std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) = 0;
    // Grades one card with the scheduler at the current time, stores its new review state and a
    // review log, and records the time spent on the card when given.
    virtual void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                              std::optional<std::chrono::duration<double>> timeSpent) = 0;
    virtual void changeCardState(const QString& setId, const QList<QString>& cardIds,
                                 const FlashcardStateChange& change) = 0;
    // Removes one card with its content and review logs.
    virtual void deleteCard(const QString& setId, const QString& cardId) = 0;
    // Creates or updates one card from its document JSON (an object) and tags. Default: not
    // configured ("Flashcard editing").
    virtual FlashcardSaveResult saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                         const QList<QString>& tags);
    // Default: not configured ("Flashcard sharing").
    virtual FlashcardDeckShare createOrRefreshShare(const QString& setId, bool refresh);
    // Default: not configured ("Flashcard sharing").
    virtual void revokeShare(const QString& setId);
    // Default: not configured ("Anki export").
    virtual FlashcardApkgExport exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds);
    // What grading the card with each rating at `now` would give. Never fails: an empty map when the
    // card or its settings cannot be read.
    virtual QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
    previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now) = 0;

private:
    QTimeZone studyTimeZone() const;

    std::shared_ptr<Clock> clock_;
    std::optional<QTimeZone> timeZone_;
};

} // namespace sorvel
