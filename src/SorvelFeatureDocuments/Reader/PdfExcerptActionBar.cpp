/*
 * Builds the card shown for a selected excerpt: a quoted preview with a dismiss button above a
 * sideways strip of action chips. chipTable drives the strip, and its order ties each chip's
 * intent to the button kept at the same index in chips_. Clicks only call the two callbacks given
 * at construction; the bar neither hides itself nor carries out an action. A new selection goes
 * through setSelection, which changes the stored excerpt and the preview without rebuilding any
 * widgets.
 */
#include "SorvelFeatureDocuments/Reader/PdfExcerptActionBar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace sorvel {

namespace {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// Looks the text up in the "Documents" translation context, so the table can hold plain source
// strings that are translated when a chip is made.
QString documentsText(const char* text) { return QCoreApplication::translate("Documents", text); }

// Returns a function rather than a font, so the theme is asked again each time the source is
// called.
ThemedText::FontSource themeFont(TextStyle style, Weight weight)
{
    return [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); };
}

// name ends up in the button's object name and stays untranslated; label is the source text for
// translation.
struct Chip {
    PdfExcerptIntent intent;
    const char* name;
    const char* label;
    const char* symbol;
};

// In the order they show; the first is the primary chip.
constexpr std::array<Chip, 5> chipTable{{
    {PdfExcerptIntent::askSorvel, "askSorvel", "Ask", "sparkles"},
    {PdfExcerptIntent::teach, "teach", "Teach", "graduationcap"},
    {PdfExcerptIntent::addToChat, "addToChat", "Add to Chat", "text.badge.plus"},
    {PdfExcerptIntent::flashcards, "flashcards", "Flashcards", "rectangle.stack.badge.plus"},
    {PdfExcerptIntent::quiz, "quiz", "Quiz", "list.clipboard"},
}};

// The look is a function that captures only `primary` and reads the theme's colours whenever it is
// called, so no colour is fixed when the chip is made.
SorvelButton* makeChip(const Chip& chip, bool primary)
{
    auto* button = new SorvelButton(documentsText(chip.label), [primary](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::caption;
        look.weight = Weight::semibold;
        look.labelColor = primary ? Theme::Colors::onAccent() : Theme::Colors::textPrimary();
        const qreal side = primary ? 12 : 10;
        look.padding = QMarginsF(side, 0, side, 0);
        look.minimumSize = QSizeF(0, 32);
        look.fill = primary ? Theme::Colors::accent() : Theme::Colors::surfaceMuted();
        look.shadow = primary ? Theme::Elevation::accentGlow() : Theme::Elevation::low();
        look.shape = SorvelShape::roundedRect(12);
        look.maximumLines = 1;
        return look;
    });
    button->setSymbol(QLatin1String(chip.symbol));
    button->setObjectName(QStringLiteral("reader.excerpt.") + QLatin1String(chip.name));
    // The Ask chip has a phrase of its own; the others put their translated label into a shared
    // one, such as "Teach selected excerpt".
    button->setAccessibleName(chip.intent == PdfExcerptIntent::askSorvel
                                  ? documentsText("Ask Sorvel about selected excerpt")
                                  : documentsText("%1 selected excerpt").arg(button->text()));
    return button;
}

} // namespace

PdfExcerptActionBar::PdfExcerptActionBar(PdfSelectionExcerpt selection, std::function<void()> onDismiss,
                                         std::function<void(PdfExcerptIntent)> onIntent, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reader.excerptBar"));
    auto* column = new QVBoxLayout();
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* quote = new SymbolView(QStringLiteral("text.quote"), themeFont(TextStyle::footnote, Weight::semibold),
                                 Theme::Colors::accentText());
    quote->setFixedSize(18, 18);
    header->addWidget(quote, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new ThemedText(documentsText("Selected excerpt"), themeFont(TextStyle::caption2, Weight::semibold),
                                    Theme::Colors::textSecondary()));
    preview_ = new ThemedText({}, themeFont(TextStyle::footnote, Weight::medium), Theme::Colors::textPrimary());
    preview_->setObjectName(QStringLiteral("reader.excerpt.preview"));
    // This limits the lines on screen, while previewText limits the length of the text; a narrow
    // card can reach this limit first.
    preview_->setMaximumLines(2);
    texts->addWidget(preview_);
    header->addLayout(texts, 1);
    dismiss_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.shape = SorvelShape::circle();
        look.fixedSize = QSizeF(26, 26);
        look.textStyle = TextStyle::caption2;
        look.weight = Weight::bold;
        look.labelColor = Theme::Colors::textSecondary();
        look.fill = Theme::Colors::surfaceMuted().opacity(0.86);
        return look;
    });
    dismiss_->setSymbol(QStringLiteral("xmark"));
    dismiss_->setObjectName(QStringLiteral("reader.excerpt.dismiss"));
    // The button shows only a symbol and has no text, so this name is what a screen reader can
    // announce.
    dismiss_->setAccessibleName(documentsText("Dismiss selected excerpt actions"));
    // An empty callback makes the click do nothing. Closing the bar is left to the callback.
    connect(dismiss_, &SorvelButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
    header->addWidget(dismiss_, 0, Qt::AlignTop);
    column->addLayout(header);

    // The chips scroll sideways when the card is narrow.
    auto* strip = new QWidget();
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(8);
    // The chips' click handlers share one callable through this pointer; moving onIntent into the
    // first handler would leave none for the others.
    auto intentAction = std::make_shared<std::function<void(PdfExcerptIntent)>>(std::move(onIntent));
    for (std::size_t i = 0; i < chipTable.size(); ++i) {
        SorvelButton* chip = makeChip(chipTable[i], i == 0);
        const PdfExcerptIntent intent = chipTable[i].intent;
        connect(chip, &SorvelButton::clicked, this, [intentAction, intent] {
            if (*intentAction)
                (*intentAction)(intent);
        });
        // The index must match chipTable, because chip() finds an intent in the table and returns
        // the button at the same place here.
        chips_[i] = chip;
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    // The stretch takes up spare width, keeping the chips together at the leading edge when the
    // card is wider than they are.
    row->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("reader.excerpt.actions"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The bar is hidden but still holds the scroll position, which eventFilter moves.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip grow to the width of the view; when the view is narrower than the strip's
    // minimum width, the strip keeps that minimum and scrolls.
    scroll->setWidgetResizable(true);
    scroll->setWidget(strip);
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    // The height is read only after all chips are in the row, since an earlier size hint would not
    // count them.
    scroll->setFixedHeight(strip->sizeHint().height());
    // A mouse wheel turns the strip sideways: it has no other way to scroll.
    scroll->viewport()->installEventFilter(this);
    // eventFilter reads this pointer without a null check, so it must be set before the viewport
    // receives its first event.
    chipScroll_ = scroll;
    column->addWidget(scroll);

    auto* inner = new QWidget();
    // The header and strip widgets were made without a parent; installing the layout makes `inner`
    // their parent, and with that their owner.
    inner->setLayout(column);
    auto* card = sorvelGlassSurface(inner, SorvelShape::roundedRect(14), Theme::Colors::surface(), false,
                                    SorvelGlassFallback::color(Theme::Colors::surface()), SorvelGlassVariant::clear);
    sorvelShadow(card, Theme::Elevation::medium());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    setSelection(selection);
}

// Counts graphemes rather than UTF-16 units, so an emoji or accented letter is not cut in half.
// Text of 80 graphemes is shown whole; with 81, the first 80 are kept and an ellipsis is added.
QString PdfExcerptActionBar::previewText(const QString& selectedText)
{
    constexpr qsizetype longest = 80;
    if (text::graphemeCount(selectedText) <= longest)
        return selectedText;
    return text::prefixGraphemes(selectedText, longest) + QChar(0x2026);
}

void PdfExcerptActionBar::setSelection(const PdfSelectionExcerpt& selection)
{
    // The full excerpt is kept here; only the label gets the shortened text.
    selection_ = selection;
    preview_->setText(previewText(selection.selectedText));
}

bool PdfExcerptActionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chipScroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = chipScroll_->horizontalScrollBar();
        // A wheel notch down usually reports a y of -120, which adds 60 to the value and moves the
        // strip towards its end. A sideways delta wins when there is one, and the scroll bar
        // clamps the result to its range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        // The event is consumed even when the strip is already at its end or fits whole, so the
        // wheel over the chips does not scroll anything behind the card.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Answers the text as shown, shortened if the selection was long.
QString PdfExcerptActionBar::preview() const { return preview_->text(); }

SorvelButton* PdfExcerptActionBar::chip(PdfExcerptIntent intent) const
{
    for (std::size_t i = 0; i < chipTable.size(); ++i)
        if (chipTable[i].intent == intent)
            return chips_[i];
    // Reached only for an intent that has no chip in the table, so callers must be ready for null.
    return nullptr;
}

} // namespace sorvel
