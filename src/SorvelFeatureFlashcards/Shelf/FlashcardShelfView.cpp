#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

QString FlashcardStartReviewLabel::title() { return flashcardsText("Review"); }

void FlashcardStartReviewLabel::apply(SorvelButton* button)
{
    button->setText(title());
    button->setSymbol(symbol());
}

FlashcardFileGlyph::FlashcardFileGlyph(FlashcardShelfTile::Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setFixedSize(44, 44);
}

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
    const qreal side = Theme::Typography::font(TextStyle::title3).pixelSize() * 1.1;
    const QRectF glyph((width() - side) / 2, (height() - side) / 2, side, side);
    IconProvider::paint(painter, glyph, symbolName(kind_), C::textSecondary().current());
}

FlashcardShelfTotals::FlashcardShelfTotals(const QuickStats& stats, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.shelf.totals"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    const auto font = flashcardsFont(TextStyle::footnote, Weight::semibold);
    QStringList spoken;
    const auto addLabel = [&](const QString& text, const QString& symbol) {
        auto* label = new QHBoxLayout;
        label->setSpacing(4);
        label->addWidget(new SymbolView(symbol, font, C::textSecondary()));
        auto* words = new ThemedText(text, font, C::textSecondary());
        words->setWrap(false);
        label->addWidget(words);
        row->addLayout(label);
        spoken << text;
    };
    // The stored suspension reads "buried" and the stored buried flag "suspended".
    if (stats.suspended >= 1)
        addLabel(flashcardsText("%Ln buried", int(stats.suspended)), QStringLiteral("archivebox"));
    if (stats.buried >= 1)
        addLabel(flashcardsText("%Ln suspended", int(stats.buried)), QStringLiteral("pause.circle"));
    row->addWidget(new FlashcardBucketCounts(stats));
    spoken << FlashcardBucketCounts::accessibilityLabel(stats);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

bool FlashcardShelfTileView::reviewEnabled(const FlashcardShelfTile& tile)
{
    return tile.stats.due > 0 || (tile.stats.inQueue > 0 && tile.newCardAllowance > 0);
}

namespace {

// The tile's header: glyph, name over subtitle, chevron; the whole row browses the tile.
QWidget* headerRow(const FlashcardShelfTile& tile, const QString& subtitle)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new FlashcardFileGlyph(tile.kind));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ThemedText(tile.name, flashcardsFont(TextStyle::subheadline, Weight::bold), C::textPrimary());
    name->setWrap(false);
    name->setMaximumLines(1);
    auto* sub = new ThemedText(subtitle, [] { return Theme::Typography::caption().font(); }, C::textSecondary());
    sub->setWrap(false);
    sub->setMaximumLines(1);
    sub->setObjectName(QStringLiteral("flashcards.shelf.tile.subtitle"));
    // At the row's middle, as the glyph and the chevron beside them are.
    texts->addStretch(1);
    texts->addWidget(name);
    texts->addWidget(sub);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), flashcardsFont(TextStyle::footnote, Weight::semibold),
                                  C::textSecondary()));
    return header;
}

} // namespace

FlashcardShelfTileView::FlashcardShelfTileView(const FlashcardShelfTile& tile, std::function<void()> onStartReview,
                                               std::function<void()> onBrowse, std::function<void()> onGenerate,
                                               QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString subtitle = FlashcardShelfTile::cardsSummary(tile.stats.total, tile);

    auto* header = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    header->setObjectName(QStringLiteral("flashcards.shelf.tile.browseHeader"));
    header->setContent(headerRow(tile, subtitle));
    header->setAccessibleName(flashcardsText("%1, %2").arg(tile.name, subtitle));
    header->setAccessibleDescription(flashcardsText("Shows this file's cards"));
    connect(header, &QAbstractButton::clicked, this, [onBrowse] {
        if (onBrowse)
            onBrowse();
    });
    column->addWidget(header);

    if (tile.stats.total >= 1) {
        column->addWidget(new FlashcardBucketBar(tile.stats));
        column->addWidget(new FlashcardBucketCounts(tile.stats));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* review = new SorvelButton(QString(), SorvelPrimaryButtonStyle{});
        FlashcardStartReviewLabel::apply(review);
        review->setObjectName(QStringLiteral("flashcards.shelf.tile.review"));
        review->setEnabled(reviewEnabled(tile));
        connect(review, &QAbstractButton::clicked, this, [onStartReview] {
            if (onStartReview)
                onStartReview();
        });
        auto* browse = new SorvelButton(flashcardsText("Browse cards"), SorvelSecondaryButtonStyle{});
        browse->setObjectName(QStringLiteral("flashcards.shelf.tile.browse"));
        connect(browse, &QAbstractButton::clicked, this, [onBrowse] {
            if (onBrowse)
                onBrowse();
        });
        buttons->addWidget(review, 1);
        buttons->addWidget(browse, 0);
        column->addLayout(buttons);
    } else if (tile.kind == FlashcardShelfTile::Kind::pdf && onGenerate) {
        auto* generate = new SorvelButton(flashcardsText("Choose pages to generate"), SorvelSecondaryButtonStyle{});
        generate->setSymbol(QStringLiteral("sparkles"));
        generate->setObjectName(QStringLiteral("flashcards.shelf.tile.generate"));
        connect(generate, &QAbstractButton::clicked, this, [onGenerate] { onGenerate(); });
        column->addWidget(generate);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(content, 16));
    layout->addStretch(1);
}

FlashcardShelfView::FlashcardShelfView(const FlashcardShelf& shelf, Actions actions, bool showsTotals, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.shelf"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    if (showsTotals) {
        auto* totals = new FlashcardShelfTotals(shelf.totals);
        totals->setObjectName(QStringLiteral("flashcards.shelf.header"));
        column->addWidget(totals);
    }
    grid_ = new QGridLayout;
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(spacing);
    grid_->setVerticalSpacing(spacing);
    column->addLayout(grid_);
    const auto shared = std::make_shared<Actions>(std::move(actions));
    for (const FlashcardShelfTile& tile : shelf.tiles) {
        std::function<void()> generate;
        if (tile.scope.kind() == FlashcardFileScope::Kind::file)
            generate = [shared, hash = tile.scope.hash()] {
                if (shared->onGenerate)
                    shared->onGenerate(hash);
            };
        auto* view = new FlashcardShelfTileView(
            tile,
            [shared, tile] {
                if (shared->onStartReview)
                    shared->onStartReview(tile);
            },
            [shared, tile] {
                if (shared->onBrowse)
                    shared->onBrowse(tile);
            },
            std::move(generate));
        const QString id = tile.scope.kind() == FlashcardFileScope::Kind::file ? tile.scope.hash()
                                                                               : QStringLiteral("unsourced");
        view->setObjectName(QStringLiteral("flashcards.shelf.tile.") + id);
        tiles_ << view;
    }
    arrange();
}

void FlashcardShelfView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void FlashcardShelfView::arrange()
{
    const int columns = std::max(1, (width() + spacing) / (minimumColumnWidth + spacing));
    if (columns == columns_)
        return;
    columns_ = columns;
    for (QWidget* tile : std::as_const(tiles_))
        grid_->removeWidget(tile);
    for (int i = 0; i < grid_->columnCount(); ++i)
        grid_->setColumnStretch(i, 0);
    for (int i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], i / columns, i % columns);
    for (int i = 0; i < columns; ++i)
        grid_->setColumnStretch(i, 1);
}

} // namespace sorvel

#include "moc_FlashcardShelfView.cpp"
