/*
 * Lays out a card's markdown for a list row and draws it, keeping the result in one process-wide
 * cache so that a row made again skips the work. laidOut() looks in the cache first, then parses
 * the text and picks one of two forms: a bare QTextLayout for a single paragraph without formulas,
 * or an offscreen markdown view for the rest. height() and paint() branch on plain_ and otherwise
 * use rich_, so one of them must be filled before a preview is handed out. Dropping a preview from
 * the cache leaves rows that still hold it untouched, as ownership is shared.
 */
#include "SorvelFeatureFlashcards/Browse/FlashcardRowPreview.h"

#include "SorvelMarkdown/Blocks/MarkdownBlock.h"
#include "SorvelMarkdown/Views/MarkdownInlineText.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QCoreApplication>
#include <QHash>
#include <QLayout>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

namespace sorvel {

using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// About ten screenfuls of rows, questions and answers.
constexpr qsizetype cacheLimit = 600;

// previews and order hold the same keys, so whatever adds to or empties one must do the same to
// the other. Age counts from insertion: a hit does not move its key back.
struct Cache {
    QHash<QString, std::shared_ptr<const FlashcardRowPreview>> previews;
    std::deque<QString> order; // oldest first
};

Cache& cache()
{
    // The initialiser runs once, on the first call, so dropAll is registered a single time.
    static Cache shared = [] {
        // Rich previews hold widgets, which must go while the application is still there.
        qAddPostRoutine(&FlashcardRowPreview::dropAll);
        return Cache();
    }();
    return shared;
}

// Width, colour and font are part of the key, so a change in one of them misses instead of finding
// a layout made for the old value.
QString cacheKey(const QString& cardId, const QString& text, const FlashcardRowPreview::Look& look, int width, const QFont& font)
{
    return cardId + QChar(0x1F) + text + QChar(0x1F) + QString::number(int(look.style)) + u',' + QString::number(int(look.weight))
        + u',' + QString::number(look.color.rgba()) + u',' + QString::number(look.lines) + u',' + QString::number(width) + u','
        + font.key();
}

} // namespace

// One paragraph without formulas, the usual preview: laid out straight with QTextLayout in the
// formats the markdown views give it, the last line ending in an ellipsis when text is left over.
struct FlashcardRowPreview::Plain {
    QTextLayout layout;
    QColor color;
    QFont font;
    std::optional<QPointF> ellipsis; // the baseline point it starts at
    int height = 0;
};

// Anything else (lists, code, tables, formulas): the markdown views themselves, kept offscreen and
// drawn into the row, cut to the lines the row shows.
struct FlashcardRowPreview::Rich {
    std::unique_ptr<MarkdownText> view;
    int clampHeight = 0;
};

// Defaulted here, where Plain and Rich are complete, as unique_ptr needs to delete them.
FlashcardRowPreview::~FlashcardRowPreview() = default;

std::shared_ptr<const FlashcardRowPreview> FlashcardRowPreview::laidOut(const QString& cardId, const QString& text, const Look& look,
                                                                        int width)
{
    width = std::max(1, width);
    const MarkdownTheme theme = MarkdownTheme::fromTokens();
    const QFont font = theme.fontFor(look.style, Design::default_, look.weight);
    Cache& shared = cache();
    const QString key = cacheKey(cardId, text, look, width, font);
    if (const auto found = shared.previews.constFind(key); found != shared.previews.cend())
        return found.value();

    // The constructor is private, which rules out make_shared.
    std::shared_ptr<FlashcardRowPreview> made(new FlashcardRowPreview);
    made->width_ = width;
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(text);
    const bool oneParagraph = blocks.size() <= 1 && (blocks.isEmpty() || blocks.first().kind == MarkdownBlock::Kind::paragraph);
    const MarkdownInlineText::AttributedText attributed =
        MarkdownInlineText::attributedText(blocks.isEmpty() ? SourceText() : blocks.first().text);
    if (oneParagraph && attributed.formulas.isEmpty()) {
        auto plain = std::make_unique<Plain>();
        plain->color = look.color;
        plain->font = font;
        const QFont codeFont = theme.fontFor(look.style, Design::monospaced, Weight::regular);
        QString joined;
        QList<QTextLayout::FormatRange> formats;
        for (const InlineRun& run : attributed.runs) {
            // Each range starts where the text gathered so far ends: runs of 3 and 4 characters
            // give (0, 3) and (3, 4). The line feed replacement below swaps one character for one,
            // so the ranges stay right.
            formats.append({int(joined.size()), int(run.text.size()), MarkdownInlineText::runFormat(run, font, codeFont, look.color, theme)});
            joined += run.text.view();
        }
        // A line feed breaks the line, as in the markdown views.
        joined.replace(u'\n', QChar::LineSeparator);
        QTextLayout& layout = plain->layout;
        layout.setText(joined);
        layout.setFont(font);
        layout.setFormats(formats);
        layout.setCacheEnabled(true);
        QTextOption option(Qt::AlignLeading);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        // Lays out at most look.lines lines and returns their total height. Only the last
        // permitted line gets lastWidth: with 2 lines, a width of 200 and a lastWidth of 190, the
        // first line keeps 200.
        const auto layOut = [&](qreal lastWidth) {
            layout.beginLayout();
            qreal y = 0;
            for (int k = 0; k < look.lines; ++k) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(k == look.lines - 1 ? lastWidth : width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            return y;
        };
        qreal height = layOut(width);
        const auto leftOver = [&] {
            if (layout.lineCount() == 0)
                return false;
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            return last.textStart() + last.textLength() < joined.size();
        };
        // Text can be left over only when the permitted lines are used up, so the second pass
        // narrows the very line that the ellipsis follows.
        if (leftOver()) {
            const qreal ellipsisWidth = QFontMetricsF(font).horizontalAdvance(QString(QChar(0x2026)));
            height = layOut(std::max<qreal>(1, width - ellipsisWidth));
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            plain->ellipsis = QPointF(last.x() + last.naturalTextWidth(), last.y() + last.ascent());
        }
        plain->height = int(std::ceil(height));
        made->plain_ = std::move(plain);
    } else {
        auto rich = std::make_unique<Rich>();
        rich->view = std::make_unique<MarkdownText>(text, look.style, look.weight, look.color, theme);
        rich->view->setAttribute(Qt::WA_DontShowOnScreen);
        // With a line spacing of 20 and 2 lines this caps the height at 44.
        rich->clampHeight = QFontMetrics(Theme::Typography::font(look.style)).lineSpacing() * look.lines + 4;
        // Any formula syntax counts: a wrong guess costs one extra layout when an image arrives.
        made->hasFormulas_ = text.contains(u'$') || text.contains(QLatin1String("\\(")) || text.contains(QLatin1String("\\["));
        made->rich_ = std::move(rich);
    }

    shared.previews.insert(key, made);
    shared.order.push_back(key);
    // Only a miss gets this far, so a key is queued once. The 601st preview pushes out the oldest.
    while (qsizetype(shared.order.size()) > cacheLimit) {
        shared.previews.remove(shared.order.front());
        shared.order.pop_front();
    }
    return made;
}

void FlashcardRowPreview::dropAll()
{
    cache().previews.clear();
    cache().order.clear();
}

int FlashcardRowPreview::height() const
{
    if (plain_)
        return plain_->height;
    // A formula's image may arrive and make the text taller, so it is measured each time.
    MarkdownText& view = *rich_->view;
    const int wanted = view.hasHeightForWidth() ? view.heightForWidth(width_) : view.sizeHint().height();
    return std::clamp(wanted, 1, rich_->clampHeight);
}

void FlashcardRowPreview::paint(QPainter& painter, const QPointF& topLeft) const
{
    if (plain_) {
        painter.setPen(plain_->color);
        plain_->layout.draw(&painter, topLeft);
        if (plain_->ellipsis) {
            painter.setFont(plain_->font);
            painter.drawText(topLeft + *plain_->ellipsis, QString(QChar(0x2026)));
        }
        return;
    }
    MarkdownText& view = *rich_->view;
    // The view is sized to its full height, not the clamped one, so its layout is not squeezed;
    // the region passed to render does the cutting.
    const int full = std::max(1, view.hasHeightForWidth() ? view.heightForWidth(width_) : view.sizeHint().height());
    if (view.size() != QSize(width_, full))
        view.resize(width_, full);
    // The view is never shown, so a pending layout is applied here, before it is drawn.
    if (QLayout* layout = view.layout())
        layout->activate();
    painter.save();
    // DrawChildren alone leaves out the view's own background, so the row's shows through.
    view.render(&painter, topLeft.toPoint(), QRegion(0, 0, width_, height()), QWidget::DrawChildren);
    painter.restore();
}

} // namespace sorvel
