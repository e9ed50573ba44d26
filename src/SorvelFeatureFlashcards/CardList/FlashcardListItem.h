#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace sorvel {

// One row of the card list: the card with what its row and the search read, judged once at the
// moment it was built. Every item of one load is built at that load's start, so two rows never
// disagree about time; an item is replaced whole, never recomputed.
struct FlashcardListItem {
    QString questionPreview;
    QString answerPreview;
    QList<QString> visibleTags;
    FlashcardBucketStyle status = FlashcardBucketStyle::new_;

    static FlashcardListItem make(const Flashcard& card, const QDateTime& now);
    // Of a card held elsewhere and never changed (a load's cards, one list for all its items).
    static FlashcardListItem make(std::shared_ptr<const Flashcard> card, const QDateTime& now);
    const Flashcard& card() const;
    const QString& id() const { return card().id; }
    std::optional<QString> fileHash() const { return card().meta ? card().meta->fileHash : std::nullopt; }
    std::optional<qint64> pageIndex() const { return card().meta ? card().meta->pageIndex : std::nullopt; }
    bool operator==(const FlashcardListItem& other) const;

private:
    // Shared, never changed: every filtered list holds copies of its items, and a card's own fields
    // are many.
    std::shared_ptr<const Flashcard> card_;
};

} // namespace sorvel
