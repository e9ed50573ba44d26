#pragma once

#include "SorvelFeatureDocuments/Reader/PdfSelectionExcerpt.h"

#include <QTextBrowser>
#include <functional>
#include <optional>

namespace sorvel {

// One text segment of a My copy page: its markdown as plain text (never interpreted), read-only and
// selectable with the mouse and the keys, as tall as its text. The search query's matches and the
// narrated words are painted; a selection is reported as an excerpt with up to 160 UTF-16 units of
// text on each side and the page number when the numbering is trusted, a cleared one once.
class OcrSelectableText : public QTextBrowser {
    Q_OBJECT
public:
    struct Content {
        QString markdown{};
        std::optional<qint64> trustedPageNumber{};
        QString searchQuery{};
        // Set only on the page narration reads.
        std::optional<QString> narrationHighlightText{};
        bool isNarrationPlaying = false;

        bool operator==(const Content&) const = default;
    };
    using SelectionChanged = std::function<void(const std::optional<PdfSelectionExcerpt>&)>;

    explicit OcrSelectableText(SelectionChanged onSelectionChanged, QWidget* parent = nullptr);

    // Re-renders only when the text, the appearance, the query or the narration changed, so a
    // selection survives every other update.
    void setContent(const Content& content);
    void setSelectionChanged(SelectionChanged onSelectionChanged) { onSelectionChanged_ = std::move(onSelectionChanged); }
    const QString& renderedText() const { return renderedText_; }
    // The stretches painted for the search and for narration.
    const QList<std::pair<qsizetype, qsizetype>>& searchRanges() const { return searchRanges_; }
    const std::optional<std::pair<qsizetype, qsizetype>>& narrationRange() const { return narrationRange_; }

    // The excerpt of a selection of `rendered`; none when it is empty once trimmed or out of range.
    static std::optional<PdfSelectionExcerpt> excerpt(const QString& rendered, qsizetype location, qsizetype length,
                                                      std::optional<qint64> pageNumber);
    static constexpr qsizetype contextLength = 160;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void render();
    void reportSelection();
    void fitHeight();

    SelectionChanged onSelectionChanged_;
    Content content_;
    QString renderKey_;
    QString renderedText_;
    QList<std::pair<qsizetype, qsizetype>> searchRanges_;
    std::optional<std::pair<qsizetype, qsizetype>> narrationRange_;
    bool hadSelection_ = false;
    // The last height asked for, by width, for the text rendered now.
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = 0;
};

} // namespace sorvel
