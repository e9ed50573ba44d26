/*
 * Turns markdown into a column of widgets: the text is parsed into blocks, renderBlock makes a
 * view for each, and the stack layout shows them in order. Lists and tables build their rows and
 * cells in their constructors, with small painting widgets around MarkdownInlineText, which wraps
 * the words and shows formulas. A new text or changed theme colours drop the views and build them
 * again from the members, so these must be set before rebuild runs. When formula images arrive
 * later, ListRow and MarkdownTableView turn the resulting LayoutRequest events into a new
 * measurement.
 */
#include "SorvelMarkdown/Views/MarkdownText.h"

#include "SorvelMarkdown/Views/MarkdownInlineText.h"
#include "SorvelMarkdown/Views/MathBlockView.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// A line one point high in a colour.
class Divider : public QWidget {
public:
    Divider(QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(std::move(color))
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// Fenced code, verbatim, on a rounded muted surface.
class CodeBlock : public QWidget {
public:
    CodeBlock(const QString& code, const QFont& font, const QColor& color, QColor background, QWidget* parent = nullptr)
        : QWidget(parent), background_(std::move(background))
    {
        auto* label = new QLabel(code, this);
        // Without this QLabel guesses the format, and code that looks like HTML would be shown as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(label);
        // The label is an inner detail, so the block itself carries the code for assistive tools.
        setAccessibleName(code);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background_);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor background_;
};

// A quote's text with a bar over its leading edge.
class QuoteBlock : public QWidget {
public:
    QuoteBlock(MarkdownInlineText* text, QColor bar, QWidget* parent = nullptr) : QWidget(parent), bar_(std::move(bar))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 0, 0, 0);
        // Adding the text to the layout makes this block its parent, and so its owner.
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The bar is 2 wide on the side where reading starts: in a row 300 wide it covers x 0 to
        // 1, or 298 to 299 when the layout runs right to left.
        const QRect bar = layoutDirection() == Qt::RightToLeft ? QRect(width() - 2, 0, 2, height()) : QRect(0, 0, 2, height());
        painter.fillRect(bar, bar_);
    }

private:
    QColor bar_;
};

// One list row: the marker on the text's first baseline, 8 points before the text column.
class ListRow : public QWidget {
public:
    ListRow(QString marker, QFont markerFont, QColor markerColor, int indent, MarkdownInlineText* text, QWidget* parent = nullptr)
        : QWidget(parent), marker_(std::move(marker)), markerFont_(std::move(markerFont)),
          markerColor_(std::move(markerColor)), indent_(indent), text_(text)
    {
        // Measured once: each measure shapes the marker again, and the layouts around the row ask
        // for its sizes many times as they settle.
        const QFontMetricsF metrics(markerFont_);
        // Rounded up so that the text column starts on a whole pixel and never cuts into the
        // marker: an advance of 6.2 reserves 7.
        markerWidth_ = int(std::ceil(metrics.horizontalAdvance(marker_)));
        markerDescent_ = metrics.descent();
        // The row owns the text from here on, though no layout holds it; resizeEvent gives it its
        // place.
        text_->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The text wraps in what the marker column leaves: at width 300 with textX() 31 it is
        // measured for 269. The clamp keeps that width positive in a very narrow row, and the
        // marker's height is the floor when the text is shorter.
        return std::max(text_->heightForWidth(std::max(1, width - textX())), markerHeight());
    }
    QSize sizeHint() const override
    {
        const int width = textX() + text_->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    // The smallest width leaves one pixel for text, but the height is taken at the present width.
    // Measured at that smallest width, the text would wrap into a very tall column and force the
    // row to that height.
    QSize minimumSizeHint() const override { return {textX() + 1, heightForWidth(std::max(width(), textX() + 1))}; }

protected:
    // The width must be worked out as in heightForWidth, or the text would wrap differently from
    // how it was measured.
    void resizeEvent(QResizeEvent*) override { text_->setGeometry(textX(), 0, std::max(1, width() - textX()), height()); }

    // The row places its text itself, without a layout, so Qt tells the row, not a layout, when the
    // text's size changed (its formulas' images arrived): the list around it measures it again.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            update(); // the marker follows the first baseline
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(markerFont_);
        painter.setPen(markerColor_);
        const qreal baseline = text_->firstBaseline();
        // drawText takes the baseline as its y, so marker and first line align even when a tall
        // formula pushes that line down.
        painter.drawText(QPointF(indent_, baseline), marker_);
    }

private:
    // The lowest point the marker reaches: a baseline at 14.6 and a descent of 4.1 give 18.7,
    // rounded up to 19.
    int markerHeight() const { return int(std::ceil(text_->firstBaseline() + markerDescent_)); }
    // Left edge of the text column: an indent of 16 and a marker 7 wide give 16 + 7 + 8 = 31.
    int textX() const { return indent_ + markerWidth_ + 8; }

    QString marker_;
    QFont markerFont_;
    QColor markerColor_;
    int indent_;
    MarkdownInlineText* text_;
    int markerWidth_ = 0;
    qreal markerDescent_ = 0;
};

// The outline drawn over the table's cells.
class TableOutline : public QWidget {
public:
    TableOutline(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color))
    {
        // The outline covers the whole table, so without this it would take the clicks meant for
        // links in the cells.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color_, 1));
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path. Moving the path in by half the pen's width keeps the
        // full line inside the widget: at width 100 the path runs from 0.5 to 99.5 and the stroke
        // from 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor color_;
};

// The table's grid on its surface, the header row on the muted surface, both clipped to the
// rounded outline.
class TableGrid : public QWidget {
public:
    TableGrid(QColor surface, QColor headerSurface, QColor border, QWidget* parent = nullptr)
        : QWidget(parent), surface_(std::move(surface)), headerSurface_(std::move(headerSurface)),
          outline_(new TableOutline(std::move(border), this))
    {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(0);
        grid_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    }

    QGridLayout* grid() const { return grid_; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The outline is a child outside the grid layout, so its geometry is set by hand. It is
        // created before the cells, which would stack above it, hence the raise.
        outline_->setGeometry(rect());
        outline_->raise();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.setClipPath(shape);
        painter.fillRect(rect(), surface_);
        if (grid_->rowCount() > 0) {
            // Cells of a row share its height, so the first cell's rectangle is enough to size the
            // band, which is then drawn across the full width.
            const QRect header = grid_->cellRect(0, 0);
            painter.fillRect(QRect(0, 0, width(), header.height()), headerSurface_);
        }
    }

private:
    QColor surface_;
    QColor headerSurface_;
    QGridLayout* grid_;
    TableOutline* outline_;
};

} // namespace

MarkdownText::MarkdownText(QString text, TextStyle style, Weight weight, QColor foregroundColor,
                           MarkdownTheme theme, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), style_(style), weight_(weight),
      foregroundColor_(std::move(foregroundColor)), theme_(std::move(theme)), stack_(new QVBoxLayout(this))
{
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(10);
    rebuild();
}

MarkdownText::MarkdownText(QString text, TextStyle style, Weight weight, ThemeColor foreground, MarkdownTheme theme,
                           QWidget* parent)
    : MarkdownText(std::move(text), style, weight, foreground.current(), std::move(theme), parent)
{
    // Must be stored before the handler is registered, since the handler dereferences it. With the
    // other constructor it stays empty and the colours stay as they were passed.
    foreground_ = std::move(foreground);
    onThemeChange(this, [this] {
        const QColor colour = foreground_->current();
        MarkdownTheme resolved = theme_;
        // Resolved on a copy, so the old colours remain for the comparison below; when nothing
        // differs, the existing views are kept.
        resolved.resolveColours();
        if (colour == foregroundColor_ && resolved.hasColoursOf(theme_))
            return;
        foregroundColor_ = colour;
        theme_ = std::move(resolved);
        rebuild();
    });
}

void MarkdownText::setText(QString text)
{
    // The same text keeps its views, and with them the formula images already shown.
    if (text == text_)
        return;
    text_ = std::move(text);
    rebuild();
}

void MarkdownText::rebuild()
{
    // takeAt only unlinks the item and leaves both it and its widget to the caller. The widget
    // goes first because it is reached through the item; a null result ends the loop. Pointers to
    // earlier block views are invalid afterwards.
    while (QLayoutItem* item = stack_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& block : MarkdownBlock::parse(text_))
        stack_->addWidget(renderBlock(block));
}

// Returns a new view without a parent, which the caller must take over; rebuild does so by adding
// it to the stack.
QWidget* MarkdownText::renderBlock(const MarkdownBlock& block)
{
    switch (block.kind) {
    case MarkdownBlock::Kind::paragraph:
        return new MarkdownInlineText(block.text, style_, weight_, foregroundColor_, theme_);
    case MarkdownBlock::Kind::heading: {
        // Headings take their size from the level and ignore style_ and weight_: level 1 is
        // title2, level 2 is title3, and level 3 or deeper is headline.
        const TextStyle style = block.level == 1 ? TextStyle::title2 : block.level == 2 ? TextStyle::title3 : TextStyle::headline;
        auto* heading = new MarkdownInlineText(block.text, style, Weight::semibold, foregroundColor_, theme_);
        // Levels 1 and 2 get 6 more above the text, which with the stack's spacing of 10 makes a
        // gap of 16 after the previous block.
        heading->setContentsMargins(0, block.level < 3 ? 6 : 0, 0, 0);
        // The accessible name already holds the heading's text, so its role goes in the
        // description.
        heading->setAccessibleDescription(QStringLiteral("heading"));
        return heading;
    }
    case MarkdownBlock::Kind::list:
        return new MarkdownListView(block.items(), style_, weight_, foregroundColor_, theme_);
    case MarkdownBlock::Kind::quote:
        return new QuoteBlock(new MarkdownInlineText(block.text, style_, weight_, theme_.textSecondary, theme_), theme_.border);
    case MarkdownBlock::Kind::code:
        // Code keeps the regular weight even when the surrounding text has another.
        return new CodeBlock(block.text.toString(), theme_.fontFor(style_, Design::monospaced, Weight::regular),
                             foregroundColor_, theme_.surfaceMuted);
    case MarkdownBlock::Kind::math:
        return new MathBlockView(block.text.toString(), style_, foregroundColor_, theme_);
    case MarkdownBlock::Kind::table:
        return new MarkdownTableView(block.table(), style_, weight_, theme_);
    case MarkdownBlock::Kind::rule:
        return new Divider(theme_.border);
    }
    // Reached only for a kind no case handles. The switch has no default, so compilers can warn
    // when a new kind lacks a case, and callers still get a widget rather than null.
    return new QWidget;
}

MarkdownListView::MarkdownListView(MarkdownBlock::Items items, TextStyle style, Weight weight,
                                   QColor foregroundColor, MarkdownTheme theme, QWidget* parent)
    : QWidget(parent), style_(style), weight_(weight), foregroundColor_(std::move(foregroundColor)), theme_(std::move(theme))
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // itemRow reads the style, weight and theme members, so rows can be made only once these are
    // initialised.
    for (const auto& item : items)
        rows->addWidget(itemRow(item));
}

QWidget* MarkdownListView::itemRow(const MarkdownListItem& item)
{
    auto* text = new MarkdownInlineText(item.text, style_, weight_, foregroundColor_, theme_);
    // The marker uses the same font as the item's text but the secondary colour. The row becomes
    // the parent of the text, which has none until then.
    return new ListRow(item.marker, theme_.fontFor(style_, Design::default_, weight_), theme_.textSecondary,
                       item.depth * 16, text);
}

MarkdownTableView::MarkdownTableView(MarkdownTable table, TextStyle style, Weight weight, MarkdownTheme theme,
                                     QWidget* parent)
    : QScrollArea(parent), table_(std::move(table)), style_(style), weight_(weight), theme_(std::move(theme))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is fixed to the size hint, so the table shows in full and leaves vertical
    // scrolling to whatever surrounds it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);

    auto* content = new TableGrid(theme_.surface, theme_.surfaceMuted, theme_.border);
    QGridLayout* grid = content->grid();
    const MarkdownTable::Cells header = table_.header();
    // A divider must span at least one column, even if the header is empty.
    const int columns = std::max<int>(1, int(header.size()));
    for (size_t c = 0; c < header.size(); ++c)
        grid->addWidget(cell(header[c], qsizetype(c), true), 0, int(c));
    grid->addWidget(new Divider(theme_.border), 1, 0, 1, columns);
    QColor faint = theme_.border;
    // Scales the border's own opacity, so a border already at 0.5 gives dividers at 0.2.
    faint.setAlphaF(faint.alphaF() * 0.4);
    // Grid row 0 is the header and row 1 its divider. Three body rows then take rows 2, 4 and 6,
    // with faint dividers in 3 and 5.
    int row = 2;
    for (qsizetype r = 0; r < table_.rowCount(); ++r) {
        // bodyRow: the row's cells, then a fainter divider unless it is the last row.
        const MarkdownTable::Cells cells = table_.row(r);
        // A row with fewer cells than the header leaves its remaining columns empty.
        for (size_t c = 0; c < cells.size(); ++c)
            grid->addWidget(cell(cells[c], qsizetype(c), false), row, int(c));
        ++row;
        if (r + 1 < table_.rowCount())
            grid->addWidget(new Divider(faint), row++, 0, 1, columns);
    }
    content->installEventFilter(this);
    // The scroll area takes ownership of the content. It is not set to resize its widget, so the
    // content keeps the size adjustSize gives it and can be wider than the viewport.
    setWidget(content);
    content->adjustSize();
}

MarkdownInlineText* MarkdownTableView::cell(const SourceText& text, qsizetype column, bool header)
{
    const MarkdownTable::Alignments alignments = table_.alignments();
    // A column past the end of the alignments falls back to leading: with two alignments, the
    // third cell is leading.
    const auto alignment = column < qsizetype(alignments.size()) ? alignments[size_t(column)] : MarkdownTable::Alignment::leading;
    auto* view = new MarkdownInlineText(text, style_, header ? Weight::semibold : weight_, theme_.textPrimary, theme_);
    view->setContentsMargins(12, 8, 12, 8);
    view->setAlignment(alignment == MarkdownTable::Alignment::center     ? Qt::AlignHCenter
                       : alignment == MarkdownTable::Alignment::trailing ? Qt::AlignTrailing
                                                                         : Qt::AlignLeading);
    return view;
}

bool MarkdownTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        // A cell changed size (a formula's image arrived): the table takes its new size.
        QMetaObject::invokeMethod(this, [this] {
            widget()->adjustSize();
            // The hints below come from the content, so the layout around the table has to ask for
            // them again.
            updateGeometry();
        }, Qt::QueuedConnection);
    }
    return QScrollArea::eventFilter(watched, event);
}

QSize MarkdownTableView::sizeHint() const
{
    return widget() ? widget()->sizeHint() : QSize();
}

QSize MarkdownTableView::minimumSizeHint() const
{
    // A width of 0 lets the table become narrower than its columns, which then scroll sideways.
    // The height is the content's full height, as no vertical scroll bar would reveal a hidden
    // part.
    return {0, widget() ? widget()->sizeHint().height() : 0};
}

} // namespace sorvel
