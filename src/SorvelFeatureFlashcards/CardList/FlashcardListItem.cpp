#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Flashcards/QuickStats.h"

namespace sorvel {

FlashcardListItem FlashcardListItem::make(const Flashcard& card, const QDateTime& now)
{
    FlashcardListItem item;
    item.card = card;
    item.questionPreview = HtmlStripper::strip(card.questionHTML.value_or(QString()));
    item.answerPreview = HtmlStripper::strip(card.answerHTML.value_or(QString()));
    item.visibleTags = card.meta ? FlashcardTags::visibleTags(card.meta->tagList()) : QList<QString>();
    item.status = flashcardBucket(QuickStatsCardSnapshot::fromMeta(card.meta, now), now);
    return item;
}

} // namespace sorvel
