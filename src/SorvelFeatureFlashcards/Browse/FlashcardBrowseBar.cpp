#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseBar.h"

#include "SorvelDesignSystem/Support/MenuPlacement.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendPresets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace sorvel {

namespace C = Theme::Colors;

QString FlashcardBrowseBar::filterTitle(qint64 count)
{
    return count < 1 ? flashcardsText("Filter") : flashcardsText("Filter (%1)").arg(count);
}

QString FlashcardBrowseBar::reviewTitle(qint64 count)
{
    return count < 1 ? flashcardsText("Review") : flashcardsText("Review %1").arg(count);
}

bool FlashcardBrowseBar::isSetAside(const QList<FlashcardListItem>& selection)
{
    return std::all_of(selection.cbegin(), selection.cend(), [](const FlashcardListItem& item) {
        return item.status == FlashcardBucketStyle::buried || item.status == FlashcardBucketStyle::suspended;
    });
}

SorvelButton* FlashcardBrowseBar::iconButton(const QString& name, const QString& symbol, const QString& label)
{
    auto* button = new SorvelButton(QString(), SorvelGhostButtonStyle{}, this);
    button->setObjectName(name);
    button->setSymbol(symbol);
    button->setAccessibleName(label);
    button->setFixedSize(44, 44);
    return button;
}

FlashcardBrowseBar::FlashcardBrowseBar(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("flashcards.browse.bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 9, 16, 8);
    row->setSpacing(8);
    const auto popup = [this](SorvelButton* button, std::function<void(QMenu*)> fill, const QString& name) {
        connect(button, &QAbstractButton::clicked, this, [this, button, fill, name] {
            auto* menu = new QMenu(this);
            menu->setObjectName(name);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            fill(menu);
            popupInsideWindow(menu, button, button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
        });
    };
    auto* review = new SorvelButton(reviewTitle(inputs_.reviewCount), SorvelPrimaryButtonStyle{}, this);
    review->setObjectName(QStringLiteral("flashcards.browse.review"));
    review->setEnabled(inputs_.canReview);
    // It takes the width the other controls leave, so they keep their places as its count changes.
    review->setSizePolicy(QSizePolicy::Expanding, review->sizePolicy().verticalPolicy());
    connect(review, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onReview)
            inputs_.onReview();
    });
    if (!inputs_.selectedCount) {
        auto* filter = new SorvelButton(filterTitle(inputs_.filterCount), SorvelSecondaryButtonStyle{}, this);
        filter->setObjectName(QStringLiteral("flashcards.browse.filter"));
        filter->setSymbol(QStringLiteral("line.3.horizontal.decrease.circle"));
        connect(filter, &QAbstractButton::clicked, this, [this] {
            if (inputs_.onFilter)
                inputs_.onFilter();
        });
        row->addWidget(filter);
        row->addWidget(review, 1);
        SorvelButton* options = iconButton(QStringLiteral("flashcards.browse.options"), QStringLiteral("ellipsis"), flashcardsText("Options"));
        popup(options, [this](QMenu* menu) {
            if (inputs_.options)
                inputs_.options(menu);
        }, QStringLiteral("flashcards.browse.optionsMenu"));
        row->addWidget(options);
        return;
    }
    const bool setAside = isSetAside(inputs_.selection);
    const bool none = *inputs_.selectedCount == 0;
    row->addWidget(review, 1);
    SorvelButton* bury = iconButton(QStringLiteral("flashcards.browse.bury"), QStringLiteral("archivebox"), flashcardsText("Bury"));
    bury->setEnabled(!setAside);
    popup(bury, [this](QMenu* menu) { fillBury(menu); }, QStringLiteral("flashcards.browse.buryMenu"));
    row->addWidget(bury);
    SorvelButton* suspend = iconButton(QStringLiteral("flashcards.browse.suspend"), QStringLiteral("pause.circle"), flashcardsText("Suspend"));
    suspend->setEnabled(!none && !setAside);
    connect(suspend, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onChange)
            inputs_.onChange(FlashcardStateChange::bury());
    });
    row->addWidget(suspend);
    SorvelButton* more = iconButton(QStringLiteral("flashcards.browse.more"), QStringLiteral("ellipsis"), flashcardsText("More actions"));
    more->setEnabled(!none);
    popup(more, [this](QMenu* menu) { fillMoreActions(menu); }, QStringLiteral("flashcards.browse.moreMenu"));
    row->addWidget(more);
}

bool FlashcardBrowseBar::refresh(const Inputs& next)
{
    if (next.selectedCount != inputs_.selectedCount || next.reviewCount != inputs_.reviewCount
        || next.canReview != inputs_.canReview || next.filterCount != inputs_.filterCount)
        return false;
    if (next.selectedCount && isSetAside(next.selection) != isSetAside(inputs_.selection))
        return false;
    inputs_ = next;
    return true;
}

void FlashcardBrowseBar::fillBury(QMenu* menu) const
{
    FlashcardSuspendPresets::sending(inputs_.onChange, inputs_.onPickSuspendDate).addTo(menu, inputs_.now, inputs_.zone);
}

void FlashcardBrowseBar::fillMoreActions(QMenu* menu) const
{
    const auto has = [this](FlashcardBucketStyle status) {
        return std::any_of(inputs_.selection.cbegin(), inputs_.selection.cend(),
                           [status](const FlashcardListItem& item) { return item.status == status; });
    };
    const auto send = [this](FlashcardStateChange change) {
        return [this, change] {
            if (inputs_.onChange)
                inputs_.onChange(change);
        };
    };
    QAction* unbury = menu->addAction(flashcardsText("Unbury"));
    unbury->setObjectName(QStringLiteral("flashcards.browse.unbury"));
    unbury->setIcon(IconProvider::icon(QStringLiteral("tray.and.arrow.up")));
    unbury->setEnabled(has(FlashcardBucketStyle::suspended));
    connect(unbury, &QAction::triggered, this, send(FlashcardStateChange::unsuspend()));
    QAction* unsuspend = menu->addAction(flashcardsText("Unsuspend"));
    unsuspend->setObjectName(QStringLiteral("flashcards.browse.unsuspend"));
    unsuspend->setIcon(IconProvider::icon(QStringLiteral("play.circle")));
    unsuspend->setEnabled(has(FlashcardBucketStyle::buried));
    connect(unsuspend, &QAction::triggered, this, send(FlashcardStateChange::unbury()));
    if (inputs_.onMoveSelection) {
        menu->addSeparator();
        QAction* move = menu->addAction(flashcardsText("Move to subject…"));
        move->setObjectName(QStringLiteral("flashcards.browse.move"));
        move->setIcon(IconProvider::icon(QStringLiteral("folder")));
        connect(move, &QAction::triggered, this, [this] { inputs_.onMoveSelection(); });
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(flashcardsText("Delete…"));
    remove->setObjectName(QStringLiteral("flashcards.browse.delete"));
    remove->setIcon(IconProvider::icon(QStringLiteral("trash")));
    connect(remove, &QAction::triggered, this, [this] {
        if (inputs_.onDelete)
            inputs_.onDelete();
    });
}

void FlashcardBrowseBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), C::surface().current());
    painter.fillRect(QRect(0, 0, width(), 1), C::border().current());
}

} // namespace sorvel

#include "moc_FlashcardBrowseBar.cpp"
