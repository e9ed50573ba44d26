#pragma once

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QWidget>
#include <functional>

namespace sorvel {

// Text drawn verbatim (never interpreted as markup) in a theme font and colour; both follow the
// appearance and the text size. Wraps unless told otherwise, with height for width. A text cut to
// fit (elided, or past its last line) shows its whole text as a tooltip, unless one is set.
class ThemedText : public QWidget {
    Q_OBJECT
public:
    using FontSource = std::function<QFont()>;

    ThemedText(const QString& text, FontSource font, ThemeColor color, QWidget* parent = nullptr);

    QString text() const { return block_.text; }
    void setText(const QString& text);
    void setColor(ThemeColor color);
    const ThemeColor& color() const { return color_; }
    void setFontSource(FontSource font);
    void setAlignment(Qt::Alignment alignment);
    void setWrap(bool wrap);
    void setMaximumLines(int lines); // 0: no limit
    void setMinimumScale(qreal scale);
    void setTracking(qreal tracking);
    // A text of the learner's or the server's on one line (a subject's name in the sidebar) gives
    // way to its row: it asks no width of its own as its least and is cut at its end, so a long one
    // never widens its column. Off by default: a one-line text asks its whole width.
    void setGivesWay(bool givesWay);
    const TextBlock& block() const { return block_; }
    // Where the lines are drawn, inside the padding. A text given more height than its lines in a
    // row stands at the row's middle, as the row's other parts do, unless its alignment names a
    // vertical place.
    QRect linesRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return block_.wrap; }
    int heightForWidth(int width) const override;

    // Whether the text as laid out now leaves part of itself out.
    bool isCut() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    bool standsInRow() const;

    TextBlock block_;
    bool verticalChosen_ = false;
    bool givesWay_ = false;
    FontSource fontSource_;
    ThemeColor color_;
};

// A bundled symbol sized to a font (the way a glyph of that font would be), in a theme colour.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, std::function<QFont()> font, ThemeColor color, QWidget* parent = nullptr);
    void setSymbol(const QString& name);
    QString symbol() const { return name_; }
    void setColor(ThemeColor color);
    const ThemeColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    std::function<QFont()> font_;
    ThemeColor color_;
    int followedSide_ = 0; // the side last taken from the font
};

// A small square tile (36 by 36) filled in a rounded rectangle, with one view centred on it: the
// icon tiles of list rows and of the action bar.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(QWidget* content, ThemeColor fill, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor fill_;
    qreal radius_;
};

// The indeterminate spinner: a ring of fading spokes, turned by the theme clock.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Size { small, regular };
    explicit ActivityIndicator(Size size, ThemeColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Size size_;
    ThemeColor color_;
    int timer_ = 0;
    void timerEvent(QTimerEvent* event) override;
};

} // namespace sorvel
