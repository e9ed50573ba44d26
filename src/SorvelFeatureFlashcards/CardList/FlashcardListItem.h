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
// disagree about time; an item is replaced whole, never recomputed. The previews are the card's
// HTML stripped when first read, on the GUI thread, and kept for every copy of the item: a load
// of thousands strips only the rows it shows (the search reads its own index).
struct FlashcardListItem {
    QList<QString> visibleTags;
    FlashcardBucketStyle status = FlashcardBucketStyle::new_;

    static FlashcardListItem make(const Flashcard& card, const QDateTime& now);
    // The items of a load's cards, in order, all judged at `now`; they share the list.
    static QList<FlashcardListItem> make(QList<Flashcard> cards, const QDateTime& now);
    const Flashcard& card() const;
    const QString& id() const { return card().id; }
    std::optional<QString> fileHash() const { return card().meta ? card().meta->fileHash : std::nullopt; }
    std::optional<qint64> pageIndex() const { return card().meta ? card().meta->pageIndex : std::nullopt; }
    // Plain text of the question and of the answer HTML (empty without one).
    const QString& questionPreview() const;
    const QString& answerPreview() const;
    // The plain text a side of a card reads as, in its row and to the search: an image-occlusion
    // figure reads as the figure and the label it asks for (the label the learner saved), any other
    // HTML as its text. Pure: any thread may call it.
    static QString previewText(const QString& html, bool answer);
    // Whether that HTML is an image-occlusion figure, which previewText reads apart.
    static bool isOcclusionFigure(const QString& html);
    bool operator==(const FlashcardListItem& other) const;

private:
    struct Cards;
    // Shared, never changed but for the previews as they are read: every filtered list holds
    // copies of its items, and a card's own fields are many.
    std::shared_ptr<const Cards> cards_;
    qsizetype index_ = 0;
};

} // namespace sorvel
