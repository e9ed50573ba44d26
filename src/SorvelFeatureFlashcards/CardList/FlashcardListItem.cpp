#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Flashcards/QuickStats.h"

namespace sorvel {

FlashcardListItem FlashcardListItem::make(const Flashcard& card, const QDateTime& now)
{
    return make(std::make_shared<const Flashcard>(card), now);
}

FlashcardListItem FlashcardListItem::make(std::shared_ptr<const Flashcard> shared, const QDateTime& now)
{
    FlashcardListItem item;
    item.card_ = std::move(shared);
    const Flashcard& card = *item.card_;
    item.questionPreview = HtmlStripper::strip(card.questionHTML.value_or(QString()));
    item.answerPreview = HtmlStripper::strip(card.answerHTML.value_or(QString()));
    item.visibleTags = card.meta ? FlashcardTags::visibleTags(card.meta->tagList()) : QList<QString>();
    item.status = flashcardBucket(QuickStatsCardSnapshot::fromMeta(card.meta, now), now);
    return item;
}

const Flashcard& FlashcardListItem::card() const
{
    static const Flashcard none;
    return card_ ? *card_ : none;
}

bool FlashcardListItem::operator==(const FlashcardListItem& other) const
{
    return questionPreview == other.questionPreview && answerPreview == other.answerPreview && visibleTags == other.visibleTags
        && status == other.status && (card_ == other.card_ || card() == other.card());
}

} // namespace sorvel
