#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"

#include "SorvelDesignSystem/Support/PastedImage.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QMimeData>
#include <algorithm>

namespace sorvel {

ChatComposerField::ChatComposerField(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // The padding is the scroll area's own: contents margins set on it are reset to its frame's as
    // it is first shown, after a draft given before then had sized the field with them.
    setViewportMargins(padding);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        updateGeometry();
        setFixedHeight(sizeHint().height());
    });
    setFixedHeight(sizeHint().height());
}

int ChatComposerField::contentHeight() const
{
    // Counted from each block laid out at the field's width now: the layout's own count lags behind
    // for blocks it has not drawn since the width changed (a draft given before the field had its
    // width).
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        (void)document()->documentLayout()->blockBoundingRect(block);
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    }
    lines = std::max(1, lines);
    const QMargins around = viewportMargins() + contentsMargins();
    return lines * fontMetrics().lineSpacing() + around.top() + around.bottom() + 2;
}

QSize ChatComposerField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), std::min(contentHeight(), maximumHeight)};
}

void ChatComposerField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Another width wraps the text into another count of lines.
    if (event->size().width() != event->oldSize().width())
        setFixedHeight(sizeHint().height());
}

QSize ChatComposerField::minimumSizeHint() const { return {40, std::min(contentHeight(), maximumHeight)}; }

void ChatComposerField::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        emit submitted();
        return;
    }
    if (returnKey) {
        // Shift+Return: a plain line break, not a paragraph separator.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool ChatComposerField::canInsertFromMimeData(const QMimeData* source) const
{
    return PastedImage::isOfferedBy(source) || QPlainTextEdit::canInsertFromMimeData(source);
}

void ChatComposerField::insertFromMimeData(const QMimeData* source)
{
    // Taken as it came, its decoding left to the photo's reading on the worker pool.
    if (const PastedImage pasted = PastedImage::from(source); !pasted.isEmpty()) {
        emit imagePasted(pasted);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace sorvel

#include "moc_ChatComposerField.cpp"
