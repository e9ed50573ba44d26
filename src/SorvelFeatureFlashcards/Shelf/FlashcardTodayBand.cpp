/*
 * Shows the head of a subject's flashcards and, as a separate widget, three count cells. The band
 * builds its widgets once; setShelf then writes texts, visibility and enabled state onto them, so
 * a new shelf rebuilds nothing. The main button changes its role with the shelf: mainButton picks
 * the role from the counts, and both the label in setShelf and the click handler ask it, the
 * latter with the shelf kept in shelf_. Clicks leave through the function members of Actions, and
 * an unset one does nothing. The count cells read their shelf at construction and later change
 * just their direction.
 */
#include "SorvelFeatureFlashcards/Shelf/FlashcardTodayBand.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfView.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLocale>
#include <QPainter>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Builds one cell from a snapshot of the count; nothing updates the number afterwards. `name` must
// be unique among the cells, since the number's object name is derived from it:
// "flashcards.today.due" gives "flashcards.today.due.count".
QWidget* countCell(qint64 count, const QString& label, const QString& name)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* number = new ThemedText(QLocale().toString(count), flashcardsFont(TextStyle::title3, Weight::bold), C::textPrimary());
    number->setWrap(false);
    number->setObjectName(name + QStringLiteral(".count"));
    column->addWidget(number);
    column->addWidget(new ThemedText(label, [] { return Theme::Typography::caption().font(); }, C::textSecondary()));
    // Takes up spare height below the label, so number and label stay together at the top when a
    // neighbouring cell is taller.
    column->addStretch(1);
    auto* cell = sorvelSurface(content, 10);
    cell->setObjectName(name);
    // Number and label are separate texts; the cell's own name joins them into one phrase, such as
    // "12 Due".
    cell->setAccessibleName(QLocale().toString(count) + QLatin1Char(' ') + label);
    return cell;
}

// The button keeps its own copy of `action`, so the caller's function object may go away after the
// call.
SorvelButton* ghost(const QString& title, const QString& symbol, const std::function<void()>& action)
{
    auto* button = new SorvelButton(title, SorvelGhostButtonStyle{});
    button->setSymbol(symbol);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        // Calling an empty std::function throws, hence the test.
        if (action)
            action();
    });
    return button;
}

// The divider between the top row and the actions.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    // The border colour is fetched at each paint instead of being stored, so a repaint after a
    // theme change uses the new one.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), C::border().current()); }
};

} // namespace

FlashcardTodayCounts::FlashcardTodayCounts(const FlashcardShelf& shelf, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.today.counts"));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // Each cell gets the same stretch of 1, so none is favoured when the row hands out spare
    // width.
    layout_->addWidget(countCell(shelf.totals.due, flashcardsText("Due"), QStringLiteral("flashcards.today.due")), 1);
    layout_->addWidget(countCell(shelf.newCardsToday(),
                                 QCoreApplication::translate("Flashcards", "New (to do today)",
                                                             "Flashcards count: new cards today's review introduces"),
                                 QStringLiteral("flashcards.today.newToday")),
                       1);
    layout_->addWidget(countCell(shelf.newCardsLater(),
                                 QCoreApplication::translate("Flashcards", "In Queue",
                                                             "Flashcards count: new cards left for later days"),
                                 QStringLiteral("flashcards.today.queuedNew")),
                       1);
    // The fixed vertical policy holds the widget to its hinted height, so spare height in a parent
    // layout goes elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The text size can change while the widget lives, so the direction is worked out again on
    // each theme change. The direct call below sets the first direction without waiting for such a
    // change.
    onThemeChange(this, [this] { relayout(); });
    relayout();
}

// Read from the layout itself, so there is no separate flag to keep in step with relayout.
bool FlashcardTodayCounts::isStacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

// Changing the direction of a QBoxLayout keeps its items and their order, and setting the
// direction it already has does nothing, so this can run at any theme change.
void FlashcardTodayCounts::relayout()
{
    const bool stacked = ThemeEnvironment::shared().isAccessibilitySize();
    layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The order of the tests matters: an empty subject gets makeFlashcards whatever its other numbers
// say. With 40 cards, 7 of them for today, the result is review; with 0 for today and
// extraNewBatch 10 it is extraReview; with 0 for today and extraNewBatch 0 it falls back to
// review, which mainButtonEnabled then turns off.
FlashcardTodayBand::MainButton FlashcardTodayBand::mainButton(const FlashcardShelf& shelf)
{
    if (shelf.totals.total == 0)
        return MainButton::makeFlashcards;
    if (shelf.cardsToStudyToday() != 0 || shelf.extraNewBatch <= 0)
        return MainButton::review;
    return MainButton::extraReview;
}

// False in a single case: the subject has cards, none is left for today and there is no extra
// batch. The other two roles stay enabled.
bool FlashcardTodayBand::mainButtonEnabled(const FlashcardShelf& shelf)
{
    return mainButton(shelf) != MainButton::review || shelf.cardsToStudyToday() != 0;
}

FlashcardTodayBand::FlashcardTodayBand(const FlashcardShelf& shelf, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("flashcards.today"));
    setAccessibleName(flashcardsText("Today"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(16);
    // Turns a member of Actions into a click handler. The member is looked up in actions_ at the
    // click, not copied here, and an unset one leaves the button clickable without effect.
    const auto call = [this](std::function<void()> Actions::*member) {
        return [this, member] {
            if (actions_.*member)
                (actions_.*member)();
        };
    };

    // Left column: headline and main button.
    auto* top = new QHBoxLayout;
    top->setSpacing(32);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    auto* headline = new QVBoxLayout;
    headline->setSpacing(4);
    auto* today = new ThemedText(flashcardsText("TODAY"), flashcardsFont(TextStyle::caption, Weight::bold), C::accentText());
    today->setTracking(1);
    headline->addWidget(today);
    // One of three headlines shows: no cards, the cards to review, or all caught up.
    noCards_ = new QWidget;
    auto* none = new QVBoxLayout(noCards_);
    none->setContentsMargins(0, 0, 0, 0);
    none->setSpacing(4);
    auto* noneTitle = new ThemedText(flashcardsText("No cards yet"), flashcardsFont(TextStyle::title2, Weight::bold), C::textPrimary());
    // All three headlines carry this object name while one is visible at a time, so a search by
    // name alone may return a hidden one.
    noneTitle->setObjectName(QStringLiteral("flashcards.today.headline"));
    none->addWidget(noneTitle);
    none->addWidget(new ThemedText(flashcardsText("Make them from a PDF, write one, or import an Anki deck."),
                                   flashcardsFont(TextStyle::subheadline, Weight::regular), C::textSecondary()));
    headline->addWidget(noCards_);
    toReview_ = new QWidget;
    auto* line = new QHBoxLayout(toReview_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    toReviewCount_ = new ThemedText(QString(), [] { return Theme::Typography::hero().font(); }, C::textPrimary());
    toReviewCount_->setWrap(false);
    toReviewCount_->setObjectName(QStringLiteral("flashcards.today.headline"));
    line->addWidget(toReviewCount_, 0, Qt::AlignBaseline);
    toReviewLabel_ = new ThemedText(QString(), flashcardsFont(TextStyle::headline, Weight::semibold), C::textSecondary());
    toReviewLabel_->setWrap(false);
    line->addWidget(toReviewLabel_, 0, Qt::AlignBottom);
    line->addStretch(1);
    headline->addWidget(toReview_);
    auto* done = new ThemedText(flashcardsText("All caught up"), flashcardsFont(TextStyle::title2, Weight::bold), C::textPrimary());
    done->setObjectName(QStringLiteral("flashcards.today.headline"));
    caughtUp_ = done;
    headline->addWidget(caughtUp_);
    left->addLayout(headline);

    main_ = new SorvelButton(QString(), SorvelPrimaryButtonStyle{});
    // Connected once for every role. The role is worked out at the click from shelf_, which
    // setShelf replaces, so the action matches the label set from the same shelf. A new MainButton
    // value needs a case here and in setShelf.
    connect(main_, &QAbstractButton::clicked, this, [this, generate = call(&Actions::onGenerate), review = call(&Actions::onReview),
                                                     extra = call(&Actions::onExtraReview)] {
        switch (mainButton(shelf_)) {
        case MainButton::makeFlashcards:
            generate();
            break;
        case MainButton::review:
            review();
            break;
        case MainButton::extraReview:
            extra();
            break;
        }
    });
    main_->setObjectName(QStringLiteral("flashcards.today.review"));
    // The flashcards' main control: where the keyboard comes back to when a screen over them goes.
    KeyboardConventions::markLanding(main_);
    // The width is fixed because the text changes with the role; otherwise the left column would
    // shift with each label.
    main_->setFixedWidth(240);
    main_->setMinimumHeight(32);
    left->addWidget(main_);
    top->addLayout(left);

    totals_ = new QWidget;
    auto* right = new QVBoxLayout(totals_);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    total_ = new ThemedText(QString(), flashcardsFont(TextStyle::footnote, Weight::semibold), C::textSecondary());
    total_->setObjectName(QStringLiteral("flashcards.today.total"));
    right->addWidget(total_);
    // The bar and the counts need stats to be constructed; setShelf passes the same totals again
    // below.
    bar_ = new FlashcardBucketBar(shelf.totals);
    right->addWidget(bar_);
    counts_ = new FlashcardBucketCounts(shelf.totals);
    right->addWidget(counts_);
    // As wide as what it shows, at the start of the column.
    setAside_ = new FlashcardSetAsideCounts(10);
    setAside_->setObjectName(QStringLiteral("flashcards.today.setAside"));
    right->addWidget(setAside_, 0, Qt::AlignLeft);
    top->addWidget(totals_, 1);
    // Without cards the headline's column keeps its width, as with the totals beside it.
    filler_ = new QWidget;
    top->addWidget(filler_, 1);
    // The widgets in the nested layouts get `content` as their parent here, since `column` is
    // installed on it.
    column->addLayout(top);
    column->addWidget(new Hairline);

    auto* actionsRow = new QHBoxLayout;
    actionsRow->setSpacing(6);
    actionsRow->addStretch(1);
    make_ = ghost(flashcardsText("Make Flashcards"), QStringLiteral("sparkles"), call(&Actions::onGenerate));
    make_->setObjectName(QStringLiteral("flashcards.today.makeFlashcards"));
    actionsRow->addWidget(make_);
    // Import is offered with and without cards, so setShelf has nothing to change on it and no
    // member keeps it.
    auto* import = ghost(flashcardsText("Import Anki"), QStringLiteral("square.and.arrow.down"), call(&Actions::onImport));
    import->setObjectName(QStringLiteral("flashcards.today.importAnki"));
    actionsRow->addWidget(import);
    create_ = ghost(flashcardsText("Create Card"), QStringLiteral("plus"), call(&Actions::onCreate));
    create_->setObjectName(QStringLiteral("flashcards.createCard"));
    actionsRow->addWidget(create_);
    browse_ = ghost(QString(), QStringLiteral("list.bullet"), call(&Actions::onBrowseAll));
    browse_->setObjectName(QStringLiteral("flashcards.shelf.browseAll"));
    actionsRow->addWidget(browse_);
    column->addLayout(actionsRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(content, 0));
    // Must stay last: setShelf uses the child pointers set above, and making a widget visible
    // before it has a parent would open it as a window of its own. It also fills shelf_ for the
    // click handler.
    setShelf(shelf);
}

// Can be called any number of times. Hidden parts get their values too, so each part is current
// whenever it becomes visible.
void FlashcardTodayBand::setShelf(const FlashcardShelf& shelf)
{
    shelf_ = shelf;
    const QuickStats& totals = shelf.totals;
    const qint64 toReview = shelf.cardsToStudyToday();
    const bool hasCards = totals.total != 0;
    // The three conditions exclude one another, so one headline shows. With 40 cards and 7 for
    // today it is the count; with 40 and 0 it is "All caught up", which can stand above an enabled
    // "Extra Review"; with no cards the other two stay hidden.
    noCards_->setVisible(!hasCards);
    toReview_->setVisible(hasCards && toReview != 0);
    caughtUp_->setVisible(hasCards && toReview == 0);
    toReviewCount_->setText(LocaleText::count(toReview));
    toReviewLabel_->setText(flashcardsCounted("%Ln card to review", "%Ln cards to review", toReview));

    // Each case sets both text and symbol, because the button still wears those of the previous
    // role. Review takes its label from the helper shared by the buttons that start a review.
    switch (mainButton(shelf)) {
    case MainButton::makeFlashcards:
        main_->setText(flashcardsText("Make Flashcards"));
        main_->setSymbol(QStringLiteral("sparkles"));
        break;
    case MainButton::review:
        FlashcardStartReviewLabel::apply(main_);
        break;
    case MainButton::extraReview:
        main_->setText(flashcardsText("Extra Review"));
        main_->setSymbol(QStringLiteral("play.fill"));
        break;
    }
    main_->setEnabled(mainButtonEnabled(shelf));

    // One of the two shows, both with stretch 1, so the left column is laid out against a
    // neighbour either way.
    totals_->setVisible(hasCards);
    filler_->setVisible(!hasCards);
    total_->setText(flashcardsCounted("%Ln card in this subject", "%Ln cards in this subject", totals.total));
    bar_->setStats(totals);
    counts_->setStats(totals);
    setAside_->setStats(totals);
    // Relies on setStats above having refreshed spoken(). An empty list hides the row, so it
    // leaves no gap under the counts; two entries are read out with a comma between them.
    setAside_->setVisible(!setAside_->spoken().isEmpty());
    setAside_->setAccessibleName(setAside_->spoken().join(QStringLiteral(", ")));

    // Without cards the main button already offers "Make Flashcards", so the secondary one would
    // repeat it; "Create Card" takes its place in the row, and browsing needs at least one card.
    make_->setVisible(hasCards);
    create_->setVisible(!hasCards);
    browse_->setVisible(hasCards);
    browse_->setText(flashcardsCounted("Browse the %Ln card", "Browse all %Ln cards", totals.total));
}

} // namespace sorvel

#include "moc_FlashcardTodayBand.cpp"
