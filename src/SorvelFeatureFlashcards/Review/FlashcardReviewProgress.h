#pragma once

#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"

#include <QDateTime>
#include <QtGlobal>
#include <optional>

namespace sorvel {

enum class FlashcardReviewPhase { idle, preparation, reviewing, completed, sessionEnded };

struct FlashcardReviewStats {
    qint64 againCount = 0;
    qint64 hardCount = 0;
    qint64 goodCount = 0;
    qint64 easyCount = 0;

    qint64 total() const { return againCount + hardCount + goodCount + easyCount; }
    void record(FlashcardReviewRating rating)
    {
        switch (rating) {
        case FlashcardReviewRating::again: ++againCount; break;
        case FlashcardReviewRating::hard: ++hardCount; break;
        case FlashcardReviewRating::good: ++goodCount; break;
        case FlashcardReviewRating::easy: ++easyCount; break;
        }
    }
    bool operator==(const FlashcardReviewStats&) const = default;
};

// Where a review stood just before a rating: undoing the rating, or a write of it that failed,
// takes the review back here.
struct FlashcardReviewPosition {
    qsizetype currentIndex = 0;
    bool showingAnswer = false;
    std::optional<QDateTime> cardStartedAt;
    FlashcardReviewStats stats;
    FlashcardReviewPhase phase = FlashcardReviewPhase::idle;
};

} // namespace sorvel
