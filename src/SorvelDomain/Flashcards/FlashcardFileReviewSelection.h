#pragma once

#include "SorvelDomain/Flashcards/FlashcardReviewSession.h"
#include "SorvelDomain/Flashcards/QuickStats.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace sorvel {

// Which cards of a list go into one review, in which order: reviewed cards that are due,
// earliest first, then never-reviewed cards, oldest first, each cut to its limit. Carries the
// counters of the whole list beside them.
class FlashcardFileReviewSelection {
public:
    // A limit of 0 or less gives an empty group. The zone is the device's, for the counters'
    // study day.
    FlashcardFileReviewSelection(const QList<Flashcard>& cards, const QDateTime& now, qint64 newCardLimit,
                                 qint64 dueCardLimit, const QTimeZone& timeZone);

    const QList<Flashcard>& due() const { return due_; }
    const QList<Flashcard>& new_() const { return newCards_; }
    const QuickStats& stats() const { return stats_; }

    // Session order: all due cards, then all new cards.
    QList<Flashcard> cards() const { return due_ + newCards_; }

    // The session over `cards` (the selected cards, possibly reloaded with their contents).
    FlashcardReviewSession reviewSession(const QList<Flashcard>& cards, qint64 learnedToday,
                                         qint64 dailyNewCardsRemaining) const;

    // New-card order: earlier creation first, cards with a creation instant before those without,
    // then ids in code-point order.
    static bool newCardOrder(const Flashcard& a, const Flashcard& b);

private:
    QList<Flashcard> due_;
    QList<Flashcard> newCards_;
    QuickStats stats_;
};

// Plain text order by Unicode code points (not UTF-16 code units).
bool codePointLess(const QString& a, const QString& b);

} // namespace sorvel
