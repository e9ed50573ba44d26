#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"

#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QVBoxLayout>

namespace sorvel {

FlashcardListView::FlashcardListView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(inputs_.drawer ? QStringLiteral("flashcards.drawer") : QStringLiteral("flashcards.list"));
    const QString title = inputs_.drawer ? inputs_.drawer->initialTile.name : flashcardsText("All cards");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SorvelEmptyState(title, std::nullopt, QStringLiteral("list.bullet"), {}));
}

void FlashcardListView::startReview(const FlashcardShelfTile& tile) const
{
    if (inputs_.onStartReview)
        inputs_.onStartReview(tile);
    else if (inputs_.drawer && inputs_.drawer->onStartReview)
        inputs_.drawer->onStartReview(tile);
}

} // namespace sorvel

#include "moc_FlashcardListView.cpp"
