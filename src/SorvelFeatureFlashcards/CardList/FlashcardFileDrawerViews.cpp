/*
 * Builds the widgets that frame a drawer's card list: the toolbar that steps between tiles, the
 * summary at its head and the footer that offers generation. The widgets hold no card data beyond
 * what they are given. Texts, neighbours and set-aside buckets come from FlashcardFileDrawer, and
 * clicks leave through callbacks. The toolbar is lasting and takes each tile through `showTile`,
 * while the summary and footer are filled once in their constructors, so new stats or pages need a
 * new summary.
 */
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawerViews.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// One bucket's tile in the summary: symbol, count and title stacked and centred over a tinted
// rounded ground. The count is fixed at construction; only the style is kept, because painting
// needs it again.
class BucketChip : public QWidget {
public:
    BucketChip(FlashcardBucketStyle style, qint64 count) : style_(style)
    {
        setObjectName(QStringLiteral("flashcards.drawer.chip"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 12, 4, 12);
        column->setSpacing(4);
        const ThemeColor& tint = inkColor(style);
        column->addWidget(new SymbolView(symbolName(style), flashcardsFont(TextStyle::subheadline, Weight::semibold), tint), 0, Qt::AlignHCenter);
        column->addWidget(new ThemedText(LocaleText::count(count), flashcardsFont(TextStyle::title3, Weight::bold), tint), 0, Qt::AlignHCenter);
        column->addWidget(new ThemedText(flashcardBucketTitle(style), flashcardsFont(TextStyle::footnote, Weight::medium), C::textSecondary()),
                          0, Qt::AlignHCenter);
        // Symbol, number and title are separate children, so the chip itself carries them as one
        // phrase, such as a title followed by ", 12".
        setAccessibleName(flashcardsText("%1, %2").arg(flashcardBucketTitle(style)).arg(count));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved at each paint rather than stored, so a repaint is enough to
        // follow a theme change.
        QColor fill = fillColor(style_).current();
        // The ground is a faint wash of the bucket's colour, slightly stronger in the dark scheme
        // (16% against 12%). The alpha is set on a local copy, leaving the theme's colour as it
        // was.
        fill.setAlphaF(ThemeEnvironment::shared().colorScheme() == Theme::ColorScheme::dark ? 0.16 : 0.12);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 14), fill);
    }

private:
    FlashcardBucketStyle style_;
};

} // namespace

// Close is handed to the base bar, and the two step buttons are added here. No tile is shown yet:
// the owner must call `showTile` before the title, the subtitle and the enabled state of the steps
// mean anything.
FlashcardFileDrawerToolbar::FlashcardFileDrawerToolbar(FlashcardFileDrawer drawer, std::function<void(const FlashcardShelfTile&)> onSelect,
                                                       std::function<void()> onClose, QWidget* parent)
    : SorvelSheetBar({.doneText = flashcardsText("Close"),
                      .doneName = QStringLiteral("flashcards.drawer.close"),
                      .onDone =
                          [onClose = std::move(onClose)] {
                              // Calling an empty std::function throws, so a missing callback makes
                              // the button do nothing. The other callbacks here are guarded for
                              // the same reason.
                              if (onClose)
                                  onClose();
                          },
                      .titleFont = flashcardsFont(TextStyle::subheadline, Weight::semibold),
                      .centresTitle = true,
                      .subtitled = true,
                      .subtitleFont = flashcardsFont(TextStyle::caption, Weight::regular)},
                     parent),
      drawer_(std::move(drawer)), onSelect_(std::move(onSelect))
{
    setObjectName(QStringLiteral("flashcards.drawer.toolbar"));
    row()->setContentsMargins(12, 8, 12, 8);
    // The offset is both the step's direction and the key to its slot: -1 goes to `steps_[0]` and
    // 1 to `steps_[1]`. `showTile` uses the same mapping, so the two loops must change together.
    for (const int offset : {-1, 1}) {
        auto* step = new SorvelButton(QString(), SorvelGhostButtonStyle{}, this);
        step->setObjectName(offset < 0 ? QStringLiteral("flashcards.drawer.previous") : QStringLiteral("flashcards.drawer.next"));
        step->setSymbol(offset < 0 ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"));
        step->setFixedSize(44, 44);
        connect(step, &QAbstractButton::clicked, this, [this, offset] {
            // The neighbour is looked up at the click, from the tile shown then, so the connection
            // made once here stays right as tiles change. `target` is a local copy, which keeps
            // the reference passed on valid even if the callback calls `showTile` and overwrites
            // `tile_`.
            const std::optional<FlashcardShelfTile> target = drawer_.adjacentTile(tile_, offset);
            // A step only reports the wanted tile. The toolbar keeps showing the old one until the
            // owner answers with `showTile`.
            if (target && onSelect_)
                onSelect_(*target);
        });
        addLeadingAction(step);
        steps_[offset < 0 ? 0 : 1] = step;
    }
    title()->setObjectName(QStringLiteral("flashcards.drawer.title"));
    subtitle()->setObjectName(QStringLiteral("flashcards.drawer.subtitle"));
}

// Moves the whole bar to a tile: the steps' state, the title and the subtitle. Call it again when
// only the card count changes, since the subtitle is built from the count passed here.
void FlashcardFileDrawerToolbar::showTile(const FlashcardShelfTile& tile, qint64 cardCount)
{
    // Stored for the click handlers, which step from this tile.
    tile_ = tile;
    for (const int offset : {-1, 1}) {
        SorvelButton* step = steps_[offset < 0 ? 0 : 1];
        const std::optional<FlashcardShelfTile> target = drawer_.adjacentTile(tile, offset);
        // With no neighbour, as in a drawer of one tile, both steps are disabled but stay in
        // place.
        step->setEnabled(target.has_value());
        step->setAccessibleName(FlashcardFileDrawer::stepLabel(target, offset));
    }
    title()->setText(tile.name);
    subtitle()->setText(drawer_.subtitle(tile, cardCount));
}

// Stacks up to three rows, top to bottom: bucket chips, set-aside counts and page pills. The last
// two are left out when they have nothing to show, so they take no spacing either.
FlashcardFileDrawerSummary::FlashcardFileDrawerSummary(const QuickStats& stats, const QList<qint64>& pages,
                                                       std::function<void(qint64)> onJump, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.drawer.summary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(12);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    // These three chips appear even at a count of zero, and the equal stretch of 1 shares the
    // width among them. The chips get their parent when the row joins `column` below.
    for (const FlashcardBucketStyle style : {FlashcardBucketStyle::new_, FlashcardBucketStyle::due, FlashcardBucketStyle::done})
        chips->addWidget(new BucketChip(style, bucketCount(style, stats)), 1);
    column->addLayout(chips);
    const QList<FlashcardBucketStyle> setAside = FlashcardFileDrawer::setAsideStyles(stats);
    if (!setAside.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const FlashcardBucketStyle style : setAside) {
            auto* label = new ThemedText(FlashcardFileDrawer::setAsideLabel(style, bucketCount(style, stats)),
                                         flashcardsFont(TextStyle::caption, Weight::semibold), C::textSecondary());
            label->setObjectName(QStringLiteral("flashcards.drawer.setAside"));
            row->addWidget(label);
        }
        // Takes up the spare width so the labels stay together at the leading edge.
        row->addStretch();
        column->addLayout(row);
    }
    if (!pages.isEmpty()) {
        // The pills sit in a widget of their own because a scroll area scrolls a widget, not a
        // layout; many pages then scroll sideways instead of widening the drawer.
        auto* strip = new QWidget;
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new ThemedText(flashcardsText("Jump to"), flashcardsFont(TextStyle::caption, Weight::semibold), C::textSecondary()));
        for (const qint64 page : pages) {
            // Only the texts count from 1. For page index 4 the pill reads "p. 5", while its
            // object name ends in 4 and `onJump` receives 4.
            auto* pill = new SorvelButton(flashcardsText("p. %1").arg(page + 1), SorvelSecondaryButtonStyle{}, strip);
            pill->setObjectName(QStringLiteral("flashcards.drawer.page.%1").arg(page));
            pill->setAccessibleName(flashcardsText("Jump to page %1").arg(page + 1));
            // Each pill holds its own copy of the callback and page, since both the parameter and
            // the loop variable are gone by the time of a click.
            connect(pill, &QAbstractButton::clicked, this, [onJump, page] {
                if (onJump)
                    onJump(page);
            });
            row->addWidget(pill);
        }
        row->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(strip);
        // Measured after the pills are in, so the area is exactly as tall as the strip. With both
        // scroll bars off, no height has to be kept for one.
        scroll->setFixedHeight(strip->sizeHint().height());
        column->addWidget(scroll);
    }
}

// A single full-row button; the caller's callback already knows which file it is for, as no tile
// is passed here.
FlashcardFileDrawerGenerateFooter::FlashcardFileDrawerGenerateFooter(std::function<void()> onGenerate, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.drawer.generateFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    auto* button = new SorvelButton(flashcardsText("Choose pages to generate"), SorvelPrimaryButtonStyle{}, this);
    button->setObjectName(QStringLiteral("flashcards.drawer.generate"));
    button->setSymbol(QStringLiteral("sparkles"));
    connect(button, &QAbstractButton::clicked, this, [onGenerate] {
        if (onGenerate)
            onGenerate();
    });
    row->addWidget(button);
}

// Paints an opaque ground in the current theme's surface colour, with a hairline dividing it from
// what lies above.
void FlashcardFileDrawerGenerateFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), C::surface().current());
    // Drawn after the ground, which would otherwise cover this one-pixel line.
    painter.fillRect(QRect(0, 0, width(), 1), C::border().current());
}

} // namespace sorvel

#include "moc_FlashcardFileDrawerViews.cpp"
