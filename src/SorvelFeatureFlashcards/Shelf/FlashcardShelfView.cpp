/*
 * Shows the flashcard shelf as a grid of tiles, optionally under a row of totals, and updates it
 * in place when new data arrives. A new shelf goes through setShelf, which matches tiles to
 * existing widgets by key, refreshes or creates them, retires the rest and settles the order. The
 * grid is then laid out by arrange, which a resize also calls to adapt the number of columns.
 * Tiles share one set of callbacks and pass on the data they hold at the moment of the click.
 */
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <tuple>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

QString FlashcardStartReviewLabel::title() { return flashcardsText("Review"); }

// Sets wording and symbol together, so buttons that start a review look alike wherever this is
// used.
void FlashcardStartReviewLabel::apply(SorvelButton* button)
{
    button->setText(title());
    button->setSymbol(symbol());
}

FlashcardFileGlyph::FlashcardFileGlyph(FlashcardShelfTile::Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setFixedSize(44, 44);
}

// An unchanged kind returns early and saves a repaint, which matters because every tile refresh
// calls this.
void FlashcardFileGlyph::setKind(FlashcardShelfTile::Kind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    update();
}

// Inside this class the name hides the free symbolName for buckets, so calls here take a file
// kind.
QString FlashcardFileGlyph::symbolName(FlashcardShelfTile::Kind kind)
{
    switch (kind) {
    case FlashcardShelfTile::Kind::pdf:
        return QStringLiteral("doc.text");
    case FlashcardShelfTile::Kind::ankiDeck:
        return QStringLiteral("square.stack.3d.up");
    case FlashcardShelfTile::Kind::document:
        return QStringLiteral("doc");
    case FlashcardShelfTile::Kind::unsourced:
        return QStringLiteral("pencil");
    }
    return {};
}

void FlashcardFileGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), C::surfaceMuted().current());
    // The symbol grows with the title font: a pixel size of 20 gives a side of 22, placed 11 from
    // each edge. QFont reports -1 for a font set in points, so this needs one set in pixels.
    const qreal side = Theme::Typography::font(TextStyle::title3).pixelSize() * 1.1;
    const QRectF glyph((width() - side) / 2, (height() - side) / 2, side, side);
    IconProvider::paint(painter, glyph, symbolName(kind_), C::textSecondary().current());
}

// Builds two labels, each a symbol with words, and hides both through an empty setStats at the
// end. The members are named after the words on screen, not after the counters that feed them.
FlashcardSetAsideCounts::FlashcardSetAsideCounts(int symbolGap, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto font = flashcardsFont(TextStyle::footnote, Weight::semibold);
    // Returns the label, which is shown or hidden as a whole, and hands back its text widget
    // through `words`, so each call sets two members.
    const auto addLabel = [&](const QString& symbol, ThemedText*& words) {
        auto* label = new QWidget;
        auto* line = new QHBoxLayout(label);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(symbolGap);
        line->addWidget(new SymbolView(symbol, font, C::textSecondary()));
        words = new ThemedText(QString(), font, C::textSecondary());
        words->setWrap(false);
        line->addWidget(words);
        row->addWidget(label);
        return label;
    };
    buried_ = addLabel(QStringLiteral("archivebox"), buriedText_);
    suspended_ = addLabel(QStringLiteral("pause.circle"), suspendedText_);
    setStats({});
}

// Updates both labels and rebuilds the spoken list from the ones shown. The words must be set
// before they are added to that list, since it copies the text of the label.
void FlashcardSetAsideCounts::setStats(const QuickStats& stats)
{
    spoken_.clear();
    // The stored suspension reads "buried" and the stored buried flag "suspended".
    buried_->setVisible(stats.suspended >= 1);
    buriedText_->setText(QCoreApplication::translate("Flashcards", "%Ln buried", nullptr, pluralCount(stats.suspended)));
    if (stats.suspended >= 1)
        spoken_ << buriedText_->text();
    suspended_->setVisible(stats.buried >= 1);
    suspendedText_->setText(QCoreApplication::translate("Flashcards", "%Ln suspended", nullptr, pluralCount(stats.buried)));
    if (stats.buried >= 1)
        spoken_ << suspendedText_->text();
}

FlashcardShelfTotals::FlashcardShelfTotals(const QuickStats& stats, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.shelf.totals"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    setAside_ = new FlashcardSetAsideCounts(4);
    row->addWidget(setAside_);
    counts_ = new FlashcardBucketCounts(stats);
    row->addWidget(counts_);
    setStats(stats);
}

// The set-aside part goes first because its spoken list is read right after. Joining one combined
// list avoids a leading comma when nothing is set aside. With 2 suspended cards in the stats, the
// name may read "2 buried, New 3, Due 5, Done 7".
void FlashcardShelfTotals::setStats(const QuickStats& stats)
{
    setAside_->setStats(stats);
    // Hides the whole widget when both its labels are hidden, so that it takes no room or spacing
    // in the row.
    setAside_->setVisible(!setAside_->spoken().isEmpty());
    counts_->setStats(stats);
    setAccessibleName((setAside_->spoken() + QStringList{FlashcardBucketCounts::accessibilityLabel(stats)}).join(QStringLiteral(", ")));
}

// Due cards can be reviewed whatever the allowance, but new cards need some of it left: 12 new
// cards with an allowance of 0 and nothing due leave the button disabled.
bool FlashcardShelfTileView::reviewEnabled(const FlashcardShelfTile& tile)
{
    return tile.stats.due > 0 || (tile.stats.inQueue > 0 && tile.newCardAllowance > 0);
}

// The identity of a tile across updates, used to find its widget again. Scopes that are not a file
// share one fixed key.
QString FlashcardShelfTileView::key(const FlashcardShelfTile& tile)
{
    return tile.scope.kind() == FlashcardFileScope::Kind::file ? tile.scope.hash() : QStringLiteral("unsourced");
}

// Builds the parts once and leaves the data to setTile, which runs last because it touches them
// all. `actions` must not be null, as it is dereferenced unchecked, though the callbacks in it may
// be empty.
FlashcardShelfTileView::FlashcardShelfTileView(const FlashcardShelfTile& tile, std::shared_ptr<const FlashcardShelfActions> actions,
                                               QWidget* parent)
    : QWidget(parent), tile_(tile), actions_(std::move(actions))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The header: glyph, name over subtitle, chevron; the whole row browses the tile.
    auto* headerContent = new QWidget;
    auto* row = new QHBoxLayout(headerContent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    glyph_ = new FlashcardFileGlyph(tile.kind);
    row->addWidget(glyph_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ThemedText(QString(), flashcardsFont(TextStyle::subheadline, Weight::bold), C::textPrimary());
    name_->setWrap(false);
    name_->setMaximumLines(1);
    subtitle_ = new ThemedText(QString(), [] { return Theme::Typography::caption().font(); }, C::textSecondary());
    subtitle_->setWrap(false);
    subtitle_->setMaximumLines(1);
    subtitle_->setObjectName(QStringLiteral("flashcards.shelf.tile.subtitle"));
    // At the row's middle, as the glyph and the chevron beside them are.
    texts->addStretch(1);
    texts->addWidget(name_);
    texts->addWidget(subtitle_);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), flashcardsFont(TextStyle::footnote, Weight::semibold),
                                  C::textSecondary()));
    // Shared by the header and the "Browse cards" button. It reads tile_ when clicked, so it
    // passes on the latest data and not what the tile was built with.
    const auto browse = [this] {
        if (actions_->onBrowse)
            actions_->onBrowse(tile_);
    };
    header_ = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    header_->setObjectName(QStringLiteral("flashcards.shelf.tile.browseHeader"));
    header_->setContent(headerContent);
    header_->setAccessibleDescription(flashcardsText("Shows this file's cards"));
    connect(header_, &QAbstractButton::clicked, this, browse);
    column->addWidget(header_);

    // Holds the bar, counts and buttons in one container, so a tile without cards hides them in a
    // single call.
    cards_ = new QWidget;
    auto* cards = new QVBoxLayout(cards_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    bar_ = new FlashcardBucketBar(tile.stats);
    cards->addWidget(bar_);
    counts_ = new FlashcardBucketCounts(tile.stats);
    cards->addWidget(counts_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    review_ = new SorvelButton(QString(), SorvelPrimaryButtonStyle{});
    FlashcardStartReviewLabel::apply(review_);
    review_->setObjectName(QStringLiteral("flashcards.shelf.tile.review"));
    connect(review_, &QAbstractButton::clicked, this, [this] {
        if (actions_->onStartReview)
            actions_->onStartReview(tile_);
    });
    auto* browseCards = new SorvelButton(flashcardsText("Browse cards"), SorvelSecondaryButtonStyle{});
    browseCards->setObjectName(QStringLiteral("flashcards.shelf.tile.browse"));
    connect(browseCards, &QAbstractButton::clicked, this, browse);
    buttons->addWidget(review_, 1);
    buttons->addWidget(browseCards, 0);
    cards->addLayout(buttons);
    column->addWidget(cards_);

    generate_ = new SorvelButton(flashcardsText("Choose pages to generate"), SorvelSecondaryButtonStyle{});
    generate_->setSymbol(QStringLiteral("sparkles"));
    generate_->setObjectName(QStringLiteral("flashcards.shelf.tile.generate"));
    connect(generate_, &QAbstractButton::clicked, this, [this] {
        // The hash is handed over as the file's identity, so a tile whose scope is not a file does
        // nothing here.
        if (actions_->onGenerate && tile_.scope.kind() == FlashcardFileScope::Kind::file)
            actions_->onGenerate(tile_.scope.hash());
    });
    column->addWidget(generate_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(content, 16));
    // Tiles in one grid row share its height. The stretch takes what is left over, so a shorter
    // tile's surface is not pulled taller.
    layout->addStretch(1);
    // Set once, since setShelf reuses a tile widget only for data with the same key.
    setObjectName(QStringLiteral("flashcards.shelf.tile.") + key(tile));
    setTile(tile);
}

// Replaces the data and refreshes every part that depends on it. It neither moves the tile nor
// compares its order, so the caller must read the old data before calling this.
void FlashcardShelfTileView::setTile(const FlashcardShelfTile& tile)
{
    tile_ = tile;
    const QString subtitle = FlashcardShelfTile::cardsSummary(tile.stats.total, tile);
    glyph_->setKind(tile.kind);
    name_->setText(tile.name);
    subtitle_->setText(subtitle);
    header_->setAccessibleName(flashcardsText("%1, %2").arg(tile.name, subtitle));
    const bool hasCards = tile.stats.total >= 1;
    cards_->setVisible(hasCards);
    bar_->setStats(tile.stats);
    counts_->setStats(tile.stats);
    review_->setEnabled(reviewEnabled(tile));
    // Offered in place of the card area, for an empty PDF tile that has a file scope and a
    // callback to run.
    generate_->setVisible(!hasCards && tile.kind == FlashcardShelfTile::Kind::pdf && actions_->onGenerate
                          && tile.scope.kind() == FlashcardFileScope::Kind::file);
}

// Moves the callbacks into one shared constant object that the tiles hold jointly. The grid must
// exist before setShelf runs, because that call fills it.
FlashcardShelfView::FlashcardShelfView(const FlashcardShelf& shelf, Actions actions, bool showsTotals, QWidget* parent)
    : QWidget(parent), actions_(std::make_shared<const Actions>(std::move(actions)))
{
    setObjectName(QStringLiteral("flashcards.shelf"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    if (showsTotals) {
        totals_ = new FlashcardShelfTotals(shelf.totals);
        // Replaces the object name the totals widget gave itself, so look it up under this one.
        totals_->setObjectName(QStringLiteral("flashcards.shelf.header"));
        column->addWidget(totals_);
    }
    grid_ = new QGridLayout;
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(spacing);
    grid_->setVerticalSpacing(spacing);
    column->addLayout(grid_);
    setShelf(shelf);
}

// Reuses the widget of each deck that stays, so an update does not rebuild the tiles. Matched
// widgets are taken out of tiles_ one by one, and what remains there afterwards belongs to decks
// that left.
void FlashcardShelfView::setShelf(const FlashcardShelf& shelf)
{
    if (totals_)
        totals_->setStats(shelf.totals);
    // What the shelf orders its tiles by.
    const auto orderedBy = [](const FlashcardShelfTile& tile) {
        // Whether the tile has cards at all, then its due count, then its new count. A changed
        // name or total alone leaves the order as it was, unless the total moves to or from zero.
        return std::tuple(tile.stats.total > 0, tile.stats.due, tile.stats.inQueue);
    };
    const QList<FlashcardShelfTileView*> before = tiles_;
    QList<FlashcardShelfTileView*> kept;
    bool orderChanged = false;
    for (const FlashcardShelfTile& tile : shelf.tiles) {
        const QString key = FlashcardShelfTileView::key(tile);
        const auto same = std::find_if(tiles_.begin(), tiles_.end(),
                                       [&key](const FlashcardShelfTileView* view) { return FlashcardShelfTileView::key(view->tile()) == key; });
        if (same != tiles_.end()) {
            // Must run before setTile, which overwrites the old values compared here.
            orderChanged = orderChanged || orderedBy((*same)->tile()) != orderedBy(tile);
            (*same)->setTile(tile);
            kept << *same;
            // Taking the match out keeps it from being retired below.
            tiles_.erase(same);
        } else {
            kept << new FlashcardShelfTileView(tile, actions_, this);
        }
    }
    // A deck that left the shelf may hold the click being handled: it goes later.
    for (FlashcardShelfTileView* gone : std::as_const(tiles_)) {
        grid_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Tiles keep the places they were shown in unless what the shelf orders them by changed (a
    // rating, cards made or deleted): then they take the shelf's order, as a shelf shown afresh
    // does, so coming back to it moves none. A new one comes after them.
    if (!orderChanged) {
        const auto place = [&before](FlashcardShelfTileView* tile) {
            // A new tile isn't in `before` and gets the place after the last. Say A, B, C were
            // shown and the shelf now lists C, N, A, B: the places are 2, 3, 0, 1, so the result
            // is A, B, C, N. The stable sort keeps several new tiles in shelf order.
            const qsizetype at = before.indexOf(tile);
            return at < 0 ? before.size() : at;
        };
        std::stable_sort(kept.begin(), kept.end(),
                         [&](FlashcardShelfTileView* a, FlashcardShelfTileView* b) { return place(a) < place(b); });
    }
    // Compares the widgets themselves, so an added or removed tile counts as a change just as a
    // moved one does.
    const bool reordered = kept != before;
    tiles_ = std::move(kept);
    arrange(reordered);
}

// Runs on every size change, but arrange returns early while the number of columns stays the same.
void FlashcardShelfView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Places the tiles row by row in as many columns as fit. `again` forces this when the tiles
// changed but the column count did not.
void FlashcardShelfView::arrange(bool again)
{
    // A row of n columns has n - 1 gaps, so adding one gap to the width allows a plain division.
    // For illustration, a minimum of 300 with a spacing of 20 gives 960 / 320 = 3 columns at width
    // 940, but 2 at 939. Narrower views still get one.
    const int columns = std::max(1, (width() + spacing) / (minimumColumnWidth + spacing));
    if (columns == columns_ && !again)
        return;
    columns_ = columns;
    // Takes the tiles out of the grid before they are added at new cells. removeWidget neither
    // hides nor deletes them.
    for (QWidget* tile : std::as_const(tiles_))
        grid_->removeWidget(tile);
    // A QGridLayout doesn't drop columns once it has had them. Without this reset, going from 3
    // columns to 2 would leave the third still claiming a share of the width.
    for (int i = 0; i < grid_->columnCount(); ++i)
        grid_->setColumnStretch(i, 0);
    // With 3 columns, index 4 lands in row 1, column 1.
    for (int i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], i / columns, i % columns);
    // Equal stretch shares the width evenly, also when there are fewer tiles than columns.
    for (int i = 0; i < columns; ++i)
        grid_->setColumnStretch(i, 1);
}

} // namespace sorvel

#include "moc_FlashcardShelfView.cpp"
