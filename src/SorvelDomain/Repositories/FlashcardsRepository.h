#pragma once

#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"

#include <QString>
#include <chrono>
#include <optional>

namespace sorvel {

// The cards of one subject. Every operation may block and throws the implementation's error;
// never call it on the GUI thread.
class FlashcardsRepository {
public:
    virtual ~FlashcardsRepository() = default;

    // Grades one card with the scheduler at the current time, stores its new review state and a
    // review log, and records the time spent on the card when given.
    virtual void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                              std::optional<std::chrono::duration<double>> timeSpent) = 0;
};

} // namespace sorvel
