/*
 * Shows one page's markdown as selectable plain text, paints the search and narration highlights
 * on it and reports selections with their context. New content and theme changes both end in
 * render, which rebuilds the document only when its key has changed and then fits the widget's
 * height to the text. The rendered string is kept beside the document because highlights and
 * selections are both offsets into it, so the two must be replaced together. The widget has no
 * scrolling of its own: its height follows the text, and wheel events are left to its parent.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrSelectableText.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDocuments/OcrReader/OcrHighlights.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

namespace sorvel {

OcrSelectableText::OcrSelectableText(SelectionChanged onSelectionChanged, QWidget* parent)
    : QTextBrowser(parent), onSelectionChanged_(std::move(onSelectionChanged))
{
    setObjectName(QStringLiteral("reader.myCopy.text"));
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
    document()->setDocumentMargin(0);
    connect(this, &QTextEdit::selectionChanged, this, &OcrSelectableText::reportSelection);
    onThemeChange(this, [this] {
        // The key records only dark or light, so without clearing it a theme change within the
        // same scheme would stop at the comparison in render and keep the old fonts and colours.
        renderKey_.clear();
        render();
    });
}

void OcrSelectableText::setContent(const Content& content)
{
    // The page around it is updated often (tracking, bookmarks): the same content renders nothing.
    if (content == content_ && !renderKey_.isEmpty())
        return;
    // Stored even when render then finds its key unchanged: the trusted page number is not part of
    // the key, yet reportSelection reads it from here.
    content_ = content;
    render();
}

void OcrSelectableText::render()
{
    const QString plain = ocrPlainText(content_.markdown);
    const bool dark = ThemeEnvironment::shared().colorScheme() == Theme::ColorScheme::dark;
    const QString key = QStringList{plain, dark ? QStringLiteral("dark") : QStringLiteral("light"), content_.searchQuery,
                                    content_.narrationHighlightText.value_or(QStringLiteral("\u0001")),
                                    content_.isNarrationPlaying ? QStringLiteral("playing") : QStringLiteral("paused")}
                            .join(QChar(0));
    if (key == renderKey_)
        return;
    renderKey_ = key;
    renderedText_ = plain;
    // heightForWidth caches by width alone, so new text has to void the cache even when the width
    // stays the same.
    measuredWidth_ = -1;
    hadSelection_ = false;
    // Replacing the text drops the selection. With signals blocked and hadSelection_ already
    // false, reportSelection does not run for it and the callback is not called.
    const QSignalBlocker quiet(this);
    setPlainText(plain);

    QTextCursor whole(document());
    whole.select(QTextCursor::Document);
    QTextCharFormat text;
    text.setFont(Theme::Typography::body().font());
    text.setForeground(Theme::Colors::textPrimary().current());
    // The base format covers the whole document before any highlight is painted. The later merges
    // set only background and underline, so font and text colour stay as set here.
    whole.mergeCharFormat(text);
    QTextBlockFormat paragraph;
    paragraph.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
    paragraph.setBottomMargin(8);
    whole.mergeBlockFormat(paragraph);

    const auto paint = [&](qsizetype from, qsizetype to, const QTextCharFormat& format) {
        QTextCursor cursor(document());
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    };
    searchRanges_ = OcrHighlights::searchMatches(plain, content_.searchQuery);
    QTextCharFormat match;
    match.setBackground(Theme::Colors::highlight().opacity(0.35).current());
    for (const auto& [from, to] : searchRanges_)
        paint(from, to, match);
    // Cleared first, so a range from the previous text does not outlive it when there is no
    // narration or its text is not found.
    narrationRange_.reset();
    if (content_.narrationHighlightText) {
        // After the search, so where both meet narration shows.
        narrationRange_ = OcrHighlights::narrationRange(plain, *content_.narrationHighlightText);
        if (narrationRange_) {
            QTextCharFormat spoken;
            spoken.setBackground(Theme::Colors::tint().opacity(content_.isNarrationPlaying ? 0.3 : 0.2).current());
            spoken.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            spoken.setUnderlineColor(Theme::Colors::tint().opacity(0.75).current());
            paint(narrationRange_->first, narrationRange_->second, spoken);
        }
    }
    // Comes after the formats, since font, line distance and paragraph margin all change the
    // height.
    fitHeight();
}

std::optional<PdfSelectionExcerpt> OcrSelectableText::excerpt(const QString& rendered, qsizetype location,
                                                              qsizetype length, std::optional<qint64> pageNumber)
{
    if (location < 0 || length < 1 || location + length > rendered.size())
        return std::nullopt;
    const QString selected = text::trimmed(QStringView(rendered).sliced(location, length));
    if (selected.isEmpty())
        return std::nullopt;
    // The contexts start at the edges of the untrimmed selection. If " cell " is selected,
    // selectedText is "cell" and the two outer spaces appear in neither context. Near the start of
    // the text the context is simply shorter.
    const qsizetype before = std::max<qsizetype>(0, location - contextLength);
    const qsizetype afterStart = location + length;
    return PdfSelectionExcerpt{
        .selectedText = selected,
        .pageNumber = pageNumber,
        .contextBefore = rendered.mid(before, location - before),
        .contextAfter = rendered.mid(afterStart, std::min(contextLength, rendered.size() - afterStart)),
    };
}

void OcrSelectableText::reportSelection()
{
    const QTextCursor cursor = textCursor();
    // Document positions count the text's units, a line break as one: the plain text's own offsets.
    const auto made = cursor.hasSelection()
                          ? excerpt(renderedText_, cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
                                    content_.trustedPageNumber)
                          : std::nullopt;
    // A selection of white space alone yields no excerpt and counts as none. The end of a
    // selection is reported once, and only after an excerpt was reported, so moving the cursor
    // without selecting stays silent.
    if (made) {
        hadSelection_ = true;
        if (onSelectionChanged_)
            onSelectionChanged_(made);
    } else if (hadSelection_) {
        hadSelection_ = false;
        if (onSelectionChanged_)
            onSelectionChanged_(std::nullopt);
    }
}

int OcrSelectableText::heightForWidth(int width) const
{
    // Layouts ask several times for one width; laying out a long text once is enough.
    if (width != measuredWidth_) {
        // Measured on a copy, because setting the width on the live document would lay out the
        // shown text again at a width that is only being asked about.
        QTextDocument* measure = document()->clone();
        measure->setTextWidth(width);
        measuredHeight_ = int(std::ceil(measure->size().height()));
        measuredWidth_ = width;
        delete measure;
    }
    return measuredHeight_;
}

QSize OcrSelectableText::sizeHint() const
{
    return QSize(QTextBrowser::sizeHint().width(), int(std::ceil(document()->size().height())));
}

void OcrSelectableText::fitHeight()
{
    // Before the viewport has a width, the widget's own stands in. The height is rounded up so
    // that a fraction of a pixel does not cut the last line.
    document()->setTextWidth(viewport()->width() > 0 ? viewport()->width() : width());
    const int height = int(std::ceil(document()->size().height()));
    // Setting the height can cause a resize, which calls this method again. The second pass finds
    // the same height and stops here; the width does not depend on the height because both scroll
    // bars are off.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

void OcrSelectableText::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // A new width wraps the lines differently, so the height has to be worked out again.
    fitHeight();
}

void OcrSelectableText::wheelEvent(QWheelEvent* event)
{
    // The text never scrolls by itself: the reader around it does.
    event->ignore();
}

} // namespace sorvel
