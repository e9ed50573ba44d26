#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Flashcards/QuickStats.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"

#include <QCoreApplication>
#include <QStringMatcher>
#include <algorithm>

#include <optional>
#include <vector>

namespace sorvel {

// The cards of one load, and their previews once read. Only the GUI thread reads previews; the
// load that makes the items reads the cards alone.
struct FlashcardListItem::Cards {
    QList<Flashcard> list;
    mutable std::vector<std::optional<QString>> questions;
    mutable std::vector<std::optional<QString>> answers;

    const QString& preview(std::vector<std::optional<QString>>& previews, qsizetype index,
                           const std::optional<QString> Flashcard::*html) const
    {
        if (previews.empty())
            previews.resize(size_t(list.size()));
        std::optional<QString>& preview = previews[size_t(index)];
        if (!preview)
            preview = previewText((list[index].*html).value_or(QString()), html == &Flashcard::answerHTML);
        return *preview;
    }

    // The cards of one figure hold the same labels: each reads as the figure and the label it asks
    // for (the labels of a joined answer together), not as the figure's text, which every one of
    // them shares.
    static QString occlusionPreview(const OcclusionCardHTML::ReadFigure& figure, bool answer)
    {
        QStringList asked;
        for (const OcclusionCardHTML::ReadFigure::Mask& mask : figure.masks)
            if (mask.target)
                asked << mask.label;
        if (answer)
            return asked.join(QLatin1Char(' '));
        const QString name = figure.caption.trimmed().isEmpty() ? QCoreApplication::translate("Flashcards", "Image occlusion")
                                                                : figure.caption.trimmed();
        if (asked.isEmpty())
            return name;
        return QCoreApplication::translate("Flashcards", "%1 \u00b7 %2", "An image-occlusion card's row: the figure, the label it asks for")
            .arg(name, asked.join(QLatin1Char(' ')));
    }
};

QString FlashcardListItem::previewText(const QString& html, bool answer)
{
    if (isOcclusionFigure(html))
        if (const std::optional<OcclusionCardHTML::ReadFigure> figure = OcclusionCardHTML::read(html))
            return Cards::occlusionPreview(*figure, answer);
    return HtmlStripper::strip(html);
}

bool FlashcardListItem::isOcclusionFigure(const QString& html)
{
    // Asked of every side of every card as the search is prepared, which a search typed at once
    // waits for: the marker's skip table is made once, and a side is read in strides of its length.
    static const QStringMatcher marker(u"data-occlusion=\"1\"");
    return marker.indexIn(html) >= 0;
}

namespace {

FlashcardListItem judged(FlashcardListItem item, const Flashcard& card, const QDateTime& now)
{
    item.visibleTags = card.meta ? FlashcardTags::visibleTags(card.meta->tagList()) : QList<QString>();
    item.status = flashcardBucket(QuickStatsCardSnapshot::fromMeta(card.meta, now), now);
    return item;
}

} // namespace

FlashcardListItem FlashcardListItem::make(const Flashcard& card, const QDateTime& now)
{
    return make(QList<Flashcard>{card}, now).first();
}

QList<FlashcardListItem> FlashcardListItem::make(QList<Flashcard> cards, const QDateTime& now)
{
    auto shared = std::make_shared<Cards>();
    shared->list = std::move(cards);
    // Read as const: the list may still be shared with the repository's, and stays so.
    const QList<Flashcard>& list = shared->list;
    QList<FlashcardListItem> items;
    items.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        FlashcardListItem item;
        item.cards_ = shared;
        item.index_ = i;
        items.append(judged(std::move(item), list[i], now));
    }
    return items;
}

const Flashcard& FlashcardListItem::card() const
{
    static const Flashcard none;
    return cards_ ? cards_->list[index_] : none;
}

const QString& FlashcardListItem::questionPreview() const
{
    static const QString none;
    return cards_ ? cards_->preview(cards_->questions, index_, &Flashcard::questionHTML) : none;
}

const QString& FlashcardListItem::answerPreview() const
{
    static const QString none;
    return cards_ ? cards_->preview(cards_->answers, index_, &Flashcard::answerHTML) : none;
}

// The previews follow from the card.
bool FlashcardListItem::operator==(const FlashcardListItem& other) const
{
    return visibleTags == other.visibleTags && status == other.status
        && ((cards_ == other.cards_ && index_ == other.index_) || card() == other.card());
}

} // namespace sorvel
