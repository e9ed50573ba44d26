#pragma once

#include "SorvelDomain/Foundation/Enum.h"

namespace sorvel {

// The learner's answer to a reviewed card: the FSRS grades 1 to 4, in this order.
enum class FlashcardReviewRating { again, hard, good, easy };
SORVEL_ENUM_STRINGS(FlashcardReviewRating, {FlashcardReviewRating::again, "again"},
                    {FlashcardReviewRating::hard, "hard"}, {FlashcardReviewRating::good, "good"},
                    {FlashcardReviewRating::easy, "easy"})

} // namespace sorvel
