#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"

#include <QList>
#include <algorithm>
#include <optional>

namespace sorvel {

// What the flashcard reviewer works through: the cards in review order (due cards, then new
// cards) with the counts shown around them.
struct FlashcardReviewSession {
    QList<Flashcard> cards;
    qint64 totalCardCount = 0;
    qint64 dueCardCount = 0;
    qint64 newCardCount = 0;
    // New cards waiting beyond those selected, plus reviewed cards not yet due.
    qint64 futureCardCount = 0;
    qint64 buriedCount = 0;
    qint64 suspendedCount = 0;
    qint64 learnedTodayCount = 0;
    qint64 dailyNewCardsRemaining = 0;
    // Present only when the caller asked the repository for the subject's stored target.
    std::optional<qint64> storedTargetNewCardsPerDay;

    // New cards still allowed today: the target less the cards learned today, never below 0;
    // negative inputs count as 0.
    static qint64 newCardAllowance(qint64 targetNewCardsPerDay, qint64 learnedToday)
    {
        return std::max<qint64>(0, std::max<qint64>(targetNewCardsPerDay, 0) - std::max<qint64>(learnedToday, 0));
    }
};

} // namespace sorvel
