#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"

#include "SorvelDesignSystem/Support/PastedImage.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>
#include <cmath>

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
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        updateGeometry();
        setFixedHeight(sizeHint().height());
    });
    setFixedHeight(sizeHint().height());
}

int ChatComposerField::contentHeight() const
{
    const int lines = std::max(1, int(std::ceil(document()->documentLayout()->documentSize().height())));
    return lines * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom() + 2;
}

QSize ChatComposerField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), std::min(contentHeight(), maximumHeight)};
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
