#pragma once

#include "SorvelMarkdown/Blocks/MarkdownBlock.h"
#include "SorvelMarkdown/Views/MarkdownTheme.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QScrollArea>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class MarkdownInlineText;

// Markdown that may carry LaTeX math: the text cut into blocks, one view per block, stacked with
// 10 points between them.
class MarkdownText : public QWidget {
    Q_OBJECT

public:
    MarkdownText(QString text, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                 QColor foregroundColor, MarkdownTheme theme, QWidget* parent = nullptr);
    // The text in a colour of the theme: it and the theme's own colours follow a change of appearance.
    MarkdownText(QString text, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                 ThemeColor foreground, MarkdownTheme theme, QWidget* parent = nullptr);

    void setText(QString text);
    const QString& text() const { return text_; }

    QWidget* renderBlock(const MarkdownBlock& block);

private:
    void rebuild();

    QString text_;
    Theme::Typography::TextStyle style_;
    Theme::Typography::Weight weight_;
    QColor foregroundColor_;
    MarkdownTheme theme_;
    QVBoxLayout* stack_;
    std::optional<ThemeColor> foreground_;
};

// List items, one row each, 4 points apart: the marker in the secondary colour, then the item's
// text, indented 16 points per depth.
class MarkdownListView : public QWidget {
    Q_OBJECT

public:
    MarkdownListView(MarkdownBlock::Items items, Theme::Typography::TextStyle style,
                     Theme::Typography::Weight weight, QColor foregroundColor, MarkdownTheme theme,
                     QWidget* parent = nullptr);

    QWidget* itemRow(const MarkdownListItem& item);

private:
    Theme::Typography::TextStyle style_;
    Theme::Typography::Weight weight_;
    QColor foregroundColor_;
    MarkdownTheme theme_;
};

// A table on the surface colour inside a rounded outline, scrolling sideways when wider than the
// space it has. Its text is always the primary colour.
class MarkdownTableView : public QScrollArea {
    Q_OBJECT

public:
    MarkdownTableView(MarkdownTable table, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                      MarkdownTheme theme, QWidget* parent = nullptr);

    MarkdownInlineText* cell(const SourceText& text, qsizetype column, bool header);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MarkdownTable table_;
    Theme::Typography::TextStyle style_;
    Theme::Typography::Weight weight_;
    MarkdownTheme theme_;
};

} // namespace sorvel
