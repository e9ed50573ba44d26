#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <QList>
#include <QString>

namespace sorvel {

// What undoes a state change applied to cards: the change and the cards it was applied to.
struct FlashcardBrowseUndo {
    FlashcardStateChange change;
    QList<QString> cardIds;

    bool operator==(const FlashcardBrowseUndo&) const = default;
};

// A card set aside during a review, with what undoes it.
struct FlashcardReviewerSetAside {
    FlashcardBrowseUndo undo;
    Flashcard card;

    bool operator==(const FlashcardReviewerSetAside&) const = default;
};

// The change that takes `change` back: a dated set-aside and an unsuspension both end in
// unsuspend; bury and unbury swap.
FlashcardStateChange inverseStateChange(const FlashcardStateChange& change);

} // namespace sorvel
