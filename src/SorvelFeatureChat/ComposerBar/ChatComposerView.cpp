/*
 * Lays out the composer and keeps its widgets in step with a draft that lives in the owner's
 * binding. Typing goes from the field through textChanged into the binding, then refresh() reads
 * the binding back and updates quote, field, Send button and spinner. A draft with an excerpt is
 * held in two parts, the quote in quoteText_ and the instruction in the field, which are joined
 * again on each edit. The owner has to call refresh() when the draft or the sending flag changes
 * elsewhere, since this code subscribes to neither.
 */
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ReaderAnswer/ExcerptQuote.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerMessageRow.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

ChatComposerView::ChatComposerView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    quoteLine_ = new QWidget(this);
    auto* quoteRow = new QHBoxLayout(quoteLine_);
    quoteRow->setContentsMargins(4, 0, 0, 0);
    quoteRow->setSpacing(8);
    // The quote keyed by the excerpt it shows.
    quote_ = new SorvelKeyedSlot(quoteLine_);
    quoteRow->addWidget(quote_, 1);
    auto* removeQuote = chatRemoveButton(chatTr("Remove excerpt"), QStringLiteral("chat.composer.quote.remove"), quoteLine_);
    removeQuote->setMinimumSize(28, 28);
    quoteRow->addWidget(removeQuote, 0, Qt::AlignTop);
    connect(removeQuote, &QAbstractButton::clicked, this, [this] {
        // Only the instruction stays. refresh() then shows whatever the remaining text splits
        // into, and with no excerpt left the quote line hides.
        const auto draft = ReaderAnswerMessageRow::splitExcerptDraft(inputs_.text.get());
        inputs_.text.set(draft ? draft->instruction : QString());
        refresh();
        // The button just clicked can vanish with its line, so the keyboard needs a new place.
        field_->setFocus(Qt::OtherFocusReason);
    });
    // Has to start hidden: showQuote() returns early while the quote equals the initial empty
    // quoteText_, so a draft without an excerpt would otherwise show an empty line.
    quoteLine_->hide();
    column->addWidget(quoteLine_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    column->addLayout(row);
    plusMenu_ = new ChatComposerPlusMenu(inputs_.plusMenu.value_or(ChatComposerPlusMenu::Inputs{}), this);
    // Bottom alignment keeps the buttons level with the last line as the field grows.
    row->addWidget(plusMenu_, 0, Qt::AlignBottom);

    field_ = new ChatComposerField(this);
    field_->setObjectName(QStringLiteral("chat.composer"));
    field_->setPlaceholderText(chatTr("Ask anything…"));
    field_->setAccessibleName(chatTr("Ask anything…"));
    field_->setFont(Theme::Typography::font(TextStyle::subheadline));
    row->addWidget(field_, 1, Qt::AlignBottom);

    send_ = new SorvelButton(QString(), [this](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fixedSize = QSizeF(38, 38);
        look.shape = SorvelShape::circle();
        look.fill = Colors::tint();
        look.dims = true;
        return look;
    }, this);
    send_->setObjectName(QStringLiteral("chat.send"));
    // Send turns off as its question goes: the keyboard goes back to the field for the next one.
    KeyboardConventions::setSuccessor(send_, [this]() -> QWidget* { return field_; });
    send_->setAccessibleName(chatTr("Send message"));
    auto* glyphs = new QWidget;
    auto* glyphRow = new QHBoxLayout(glyphs);
    // 10 on either side of an 18 glyph fills the button's 38.
    glyphRow->setContentsMargins(10, 10, 10, 10);
    auto* arrow = new SymbolView(QStringLiteral("arrow.up"), [] {
        return Theme::Typography::font(TextStyle::subheadline, Theme::Typography::Design::default_, Weight::bold);
    }, Colors::onAccent(), glyphs);
    arrow->setFixedSize(18, 18);
    sendGlyph_ = arrow;
    glyphRow->addWidget(arrow, 0, Qt::AlignCenter);
    auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, Colors::onAccent(), glyphs);
    spinner->setFixedSize(18, 18);
    // A hidden widget takes no room in the layout, so arrow and spinner can share one place while
    // refresh() shows just one of them.
    spinner->hide();
    sendSpinner_ = spinner;
    glyphRow->addWidget(spinner, 0, Qt::AlignCenter);
    send_->setContent(glyphs);
    row->addWidget(send_, 0, Qt::AlignBottom);

    // The row publishes itself, so floating controls keep clear of it.
    sorvelFloatingOverlayAnchor(this);

    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText() in refresh() emits textChanged too. Without this check the text being put
        // in would be written back to the binding and refresh() entered again.
        if (writing_)
            return;
        const QString typed = field_->toPlainText();
        // The field shows only the instruction, so the quote is put back from quoteText_; leaving
        // it out would drop the excerpt at the first key typed.
        if (quoteText_.isEmpty())
            inputs_.text.set(typed);
        else
            inputs_.text.set(typed.isEmpty() ? quoteText_ : quoteText_ + QStringLiteral("\n\n") + typed);
        refresh();
    });
    connect(field_, &ChatComposerField::submitted, this, &ChatComposerView::submit);
    connect(field_, &ChatComposerField::imagePasted, this, [this](const PastedImage& image) {
        if (inputs_.onPasteImage)
            inputs_.onPasteImage(image);
    });
    // The draft or the sending flag may have changed since refresh() last enabled the button, so
    // both are asked again at the click.
    connect(send_, &QAbstractButton::clicked, this, [this] {
        if (canSend())
            inputs_.onSend();
    });
    // The menu already has these inputs; this call is what hides it when they list no items.
    setPlusMenu(inputs_.plusMenu);
    refresh();
}

void ChatComposerView::setPlusMenu(const std::optional<ChatComposerPlusMenu::Inputs>& plusMenu)
{
    inputs_.plusMenu = plusMenu;
    plusMenu_->setInputs(plusMenu.value_or(ChatComposerPlusMenu::Inputs{}));
    plusMenu_->setHidden(plusMenu_->items().isEmpty());
}

bool ChatComposerView::canSend() const
{
    // isSending is called without a check, as onSend is elsewhere, so the owner must supply both.
    // A quote with no instruction is text and can be sent.
    return !inputs_.isSending() && !inputs_.text.get().trimmed().isEmpty();
}

void ChatComposerView::submit()
{
    if (canSend())
        inputs_.onSend();
}

void ChatComposerView::refresh()
{
    const QString text = inputs_.text.get();
    const auto draft = ReaderAnswerMessageRow::splitExcerptDraft(text);
    showQuote(draft ? draft->quote : QString());
    const QString shown = draft ? draft->instruction : text;
    // Compared first because setPlainText() resets the undo history and the cursor. When the
    // binding returns just what was typed, the field is left alone.
    if (field_->toPlainText() != shown) {
        writing_ = true;
        field_->setPlainText(shown);
        // setPlainText() leaves the cursor at the start, but text put in from outside is continued
        // at its end.
        field_->moveCursor(QTextCursor::End);
        writing_ = false;
    }
    const bool sending = inputs_.isSending();
    sendGlyph_->setVisible(!sending);
    sendSpinner_->setVisible(sending);
    send_->setEnabled(canSend());
}

void ChatComposerView::showQuote(const QString& quote)
{
    // Each edit comes through here by way of refresh(), so an unchanged quote is not built again.
    if (quote == quoteText_)
        return;
    quoteText_ = quote;
    const auto draft = ReaderAnswerMessageRow::splitExcerptDraft(quote);
    ExcerptQuote::showIn(quote_, draft ? std::optional(draft->excerpt) : std::nullopt, QStringLiteral("chat.composer.quote"));
    quoteLine_->setVisible(draft.has_value());
}

void ChatComposerView::paintEvent(QPaintEvent*)
{
    // The glass of the row, drawn as its plain fallback colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), Colors::surface().current());
}

} // namespace sorvel

#include "moc_ChatComposerView.cpp"
