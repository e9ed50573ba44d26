/*
 * Lays out one row of buttons and switches between a browsing set and a selecting set, according
 * to whether selectedCount holds a value. The click handlers look up their callbacks in inputs_
 * when they run, so setInputs can swap them without reconnecting anything. The constructor and
 * setInputs both finish in refresh, which derives titles, visibility and enabled states from
 * inputs_ alone. Popup menus are built anew for each click, so their entries follow the inputs of
 * that moment.
 */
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

// Zero and negative counts give the bare word; 3 gives "Filter (3)" before translation.
QString FlashcardBrowseBar::filterTitle(qint64 count)
{
    return count < 1 ? flashcardsText("Filter") : flashcardsText("Filter (%1)").arg(count);
}

QString FlashcardBrowseBar::reviewTitle(qint64 count)
{
    return count < 1 ? flashcardsText("Review") : flashcardsText("Review %1").arg(count);
}

// all_of is true for an empty list, and refresh relies on that to turn bury_ off when nothing is
// selected. A single card with another status makes the result false, so a mixed selection does
// not count as set aside.
bool FlashcardBrowseBar::isSetAside(const QList<FlashcardListItem>& selection)
{
    return std::all_of(selection.cbegin(), selection.cend(), [](const FlashcardListItem& item) {
        return item.status == FlashcardBucketStyle::buried || item.status == FlashcardBucketStyle::suspended;
    });
}

// The button shows no text, so the accessible name is what a screen reader has to go by. The bar
// owns it as its parent; the caller still has to place it in the row.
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
    // The click handler outlives the constructor, so it holds its own copies of fill and name.
    const auto popup = [this](SorvelButton* button, std::function<void(QMenu*)> fill, const QString& name) {
        connect(button, &QAbstractButton::clicked, this, [this, button, fill, name] {
            auto* menu = new QMenu(this);
            menu->setObjectName(name);
            // Each click makes a new menu; without this attribute the closed ones would pile up as
            // children of the bar until it is destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // Filling comes first because sizeHint has to measure the finished menu. With the
            // button's top at y 900 and a menu 120 high, the requested top is 780, so the menu's
            // lower edge meets the button.
            fill(menu);
            popupInsideWindow(menu, button, button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
        });
    };
    // Browsing: filter, review, options; selecting: review, bury, suspend, more.
    filter_ = new SorvelButton(QString(), SorvelSecondaryButtonStyle{}, this);
    filter_->setObjectName(QStringLiteral("flashcards.browse.filter"));
    filter_->setSymbol(QStringLiteral("line.3.horizontal.decrease.circle"));
    connect(filter_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onFilter)
            inputs_.onFilter();
    });
    row->addWidget(filter_);
    review_ = new SorvelButton(QString(), SorvelPrimaryButtonStyle{}, this);
    review_->setObjectName(QStringLiteral("flashcards.browse.review"));
    // It takes the width the other controls leave, so they keep their places as its count changes.
    review_->setSizePolicy(QSizePolicy::Expanding, review_->sizePolicy().verticalPolicy());
    connect(review_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onReview)
            inputs_.onReview();
    });
    row->addWidget(review_, 1);
    options_ = iconButton(QStringLiteral("flashcards.browse.options"), QStringLiteral("ellipsis"), flashcardsText("Options"));
    popup(options_, [this](QMenu* menu) {
        if (inputs_.options)
            inputs_.options(menu);
    }, QStringLiteral("flashcards.browse.optionsMenu"));
    row->addWidget(options_);
    bury_ = iconButton(QStringLiteral("flashcards.browse.bury"), QStringLiteral("archivebox"), flashcardsText("Bury"));
    popup(bury_, [this](QMenu* menu) { fillBury(menu); }, QStringLiteral("flashcards.browse.buryMenu"));
    row->addWidget(bury_);
    suspend_ = iconButton(QStringLiteral("flashcards.browse.suspend"), QStringLiteral("pause.circle"), flashcardsText("Suspend"));
    connect(suspend_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onChange)
            inputs_.onChange(FlashcardStateChange::bury());
    });
    row->addWidget(suspend_);
    more_ = iconButton(QStringLiteral("flashcards.browse.more"), QStringLiteral("ellipsis"), flashcardsText("More actions"));
    popup(more_, [this](QMenu* menu) { fillMoreActions(menu); }, QStringLiteral("flashcards.browse.moreMenu"));
    row->addWidget(more_);
    // Needs all six buttons to exist. It also gives filter_ and review_ their first titles, as
    // they are made without text.
    refresh();
}

void FlashcardBrowseBar::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    refresh();
}

void FlashcardBrowseBar::refresh()
{
    // A count of 0 still means selecting; only an absent value means browsing.
    const bool selecting = inputs_.selectedCount.has_value();
    const bool setAside = isSetAside(inputs_.selection);
    // The test of selecting has to come first, since reading an empty optional is undefined
    // behaviour.
    const bool none = selecting && *inputs_.selectedCount == 0;
    for (SorvelButton* button : {bury_, suspend_, more_})
        button->setVisible(selecting);
    // review_ is in neither list, so it stays visible in both modes.
    for (SorvelButton* button : {filter_, options_})
        button->setVisible(!selecting);
    filter_->setText(filterTitle(inputs_.filterCount));
    review_->setText(reviewTitle(inputs_.reviewCount));
    review_->setEnabled(inputs_.canReview);
    // An empty selection already makes setAside true, so none is not needed here. One due and one
    // buried card give false, which leaves the button on.
    bury_->setEnabled(!setAside);
    suspend_->setEnabled(!none && !setAside);
    more_->setEnabled(!none);
}

void FlashcardBrowseBar::fillBury(QMenu* menu) const
{
    FlashcardSuspendPresets::sending(inputs_.onChange, inputs_.onPickSuspendDate).addTo(menu, inputs_.now, inputs_.zone);
}

void FlashcardBrowseBar::fillMoreActions(QMenu* menu) const
{
    // One match is enough: a single buried card among ten makes has(buried) true.
    const auto has = [this](FlashcardBucketStyle status) {
        return std::any_of(inputs_.selection.cbegin(), inputs_.selection.cend(),
                           [status](const FlashcardListItem& item) { return item.status == status; });
    };
    // Returns a handler with its own copy of change, because it runs after this method has
    // returned. onChange is looked up when the entry is triggered, and an unset one makes the
    // entry do nothing.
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
    // Without the callback the entry is left out rather than disabled, and its separator goes with
    // it, so two separators never end up side by side.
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
    // Drawn after the fill, which would otherwise cover this one-pixel line along the top edge.
    painter.fillRect(QRect(0, 0, width(), 1), C::border().current());
}

} // namespace sorvel

#include "moc_FlashcardBrowseBar.cpp"
