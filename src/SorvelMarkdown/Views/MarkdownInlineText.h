#pragma once

#include "SorvelMarkdown/Inline/InlineMarkdown.h"
#include "SorvelMarkdown/Views/InlineTextView.h"
#include "SorvelMarkdown/Views/MarkdownTheme.h"

#include <QStringList>
#include <optional>

namespace sorvel {

// One run of inline markdown with inline formulas, as a single wrapping text in which every
// formula is an image on the line's baseline. Paragraphs, headings, quotes, list items and table
// cells are drawn with it.
class MarkdownInlineText : public InlineTextView {
    Q_OBJECT

public:
    MarkdownInlineText(SourceText text, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                       QColor foregroundColor, MarkdownTheme theme, QWidget* parent = nullptr);

    // The text cut into formulas and markdown runs. Each formula becomes one stand-in character
    // before the markdown pass, so markdown characters inside a formula never act as markup; a
    // stand-in run's `object` is its formula's index. The label, present only when there is a
    // formula, reads the visible text with each formula's source in the place of its image. Runs
    // share the text's storage where they can. Texts with a run or two and a formula or two, most
    // of what a view reads, are held without an allocation for their lists.
    struct AttributedText {
        InlineRuns runs;
        QVarLengthArray<SourceText, 2> formulas; // stretches of the text
        std::optional<QString> label;
    };
    static AttributedText attributedText(const SourceText& text);
    static AttributedText attributedText(const QString& text) { return attributedText(SourceText(text)); }
    // Copied once, so that the runs can share it.
    static AttributedText attributedText(QStringView text) { return attributedText(SourceText(text.toString())); }
    // How a run is drawn: in `font` (code in `codeFont`) and `foreground`, links in the theme's
    // accent, underlined.
    static QTextCharFormat runFormat(const InlineRun& run, const QFont& font, const QFont& codeFont, const QColor& foreground,
                                     const MarkdownTheme& theme);

    QString text() const { return text_.toString(); }

private:
    void compose();

    SourceText text_;
    Theme::Typography::TextStyle style_;
    Theme::Typography::Weight weight_;
    QColor foregroundColor_;
    MarkdownTheme theme_;
};

} // namespace sorvel
