#include "SorvelMarkdown/Views/InlineTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace sorvel {

namespace {

constexpr int mathObjectType = QTextFormat::UserObject + 1;
constexpr int imageProperty = QTextFormat::UserProperty + 1;
constexpr int descentProperty = QTextFormat::UserProperty + 2;
// The width a text's natural width is measured at.
constexpr qreal unbounded = 1e6;

// The document only holds one block; the view lays that block out itself with its QTextLayout.
// What this layout adds is the size of a formula image, with its depth below the baseline, and
// its drawing.
class FormulaLayout : public QAbstractTextDocumentLayout {
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;

    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}

    // A line holding only a formula still has the height of its text: the object reaches at
    // least as high and as low as the font does.
    static std::pair<qreal, qreal> extent(const QTextFormat& format)
    {
        const QSizeF size = format.property(imageProperty).value<QImage>().deviceIndependentSize();
        const qreal descent = std::clamp(format.doubleProperty(descentProperty), 0.0, size.height());
        const QFontMetricsF metrics(format.toCharFormat().font());
        return {std::max(size.height() - descent, metrics.ascent()), std::max(descent, metrics.descent())};
    }

    void resizeInlineObject(QTextInlineObject item, int, const QTextFormat& format) override
    {
        const auto [ascent, descent] = extent(format);
        item.setWidth(format.property(imageProperty).value<QImage>().deviceIndependentSize().width());
        item.setAscent(ascent);
        item.setDescent(descent);
    }

    void drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject, int, const QTextFormat& format) override
    {
        const QImage image = format.property(imageProperty).value<QImage>();
        const QSizeF size = image.deviceIndependentSize();
        const qreal baseline = rect.top() + extent(format).first;
        const qreal descent = std::clamp(format.doubleProperty(descentProperty), 0.0, size.height());
        painter->drawImage(QRectF(QPointF(rect.left(), baseline - (size.height() - descent)), size), image);
    }
};

} // namespace

InlineTextView::InlineTextView(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    connect(&MathTypesetEngine::shared(), &MathTypesetEngine::rendered, this, [this](const QString& key) {
        if (waiting_.contains(key))
            scheduleRebuild();
    });
}

InlineTextView::~InlineTextView() = default;

void InlineTextView::setPieces(QList<InlinePiece> pieces, const QFont& font)
{
    pieces_ = std::move(pieces);
    font_ = font;
    rebuild();
}

void InlineTextView::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    laidOutWidth_ = -1;
    measures_.clear();
    update();
}

void InlineTextView::scheduleRebuild()
{
    if (rebuildScheduled_)
        return;
    rebuildScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void InlineTextView::rebuild()
{
    rebuildScheduled_ = false;
    document_ = std::make_unique<QTextDocument>();
    document_->setUndoRedoEnabled(false);
    document_->setDocumentLayout(new FormulaLayout(document_.get()));
    document_->setDefaultFont(font_);
    links_.clear();
    waiting_.clear();
    shownFormulas_ = 0;

    auto& engine = MathTypesetEngine::shared();
    QList<MathTypesetter::Request> missing;
    QTextCursor cursor(document_.get());
    for (const auto& piece : std::as_const(pieces_)) {
        const int start = cursor.position();
        if (piece.formula) {
            if (auto rendered = engine.cached(*piece.formula)) {
                QTextCharFormat format = piece.format;
                format.setObjectType(mathObjectType);
                format.setProperty(imageProperty, rendered->image);
                format.setProperty(descentProperty, rendered->descent);
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
                ++shownFormulas_;
            } else {
                cursor.insertText(piece.text, piece.format);
                missing.append(*piece.formula);
                waiting_.insert(MathTypesetter::cacheKey(*piece.formula));
            }
        } else {
            // A line feed would start a new block; a line separator breaks the line inside this one.
            QString text = piece.text;
            text.replace(u'\n', QChar::LineSeparator);
            cursor.insertText(text, piece.format);
        }
        if (piece.link.isValid())
            links_.append({{start, cursor.position()}, piece.link});
    }
    if (!missing.isEmpty())
        engine.request(missing);
    // The layout keeps its shaped glyphs after laying out, so the paint that follows draws them
    // instead of shaping every line again.
    if (QTextLayout* textLayout = layout())
        textLayout->setCacheEnabled(true);
    laidOutWidth_ = -1;
    measures_.clear();
    natural_.reset();
    updateGeometry();
    // Qt tells a parent without a layout only while the parent is shown; one that places this text
    // itself must learn of a change made while it was hidden too, or it shows the old height.
    QWidget* parent = parentWidget();
    if (parent && !isWindow() && !isHidden() && !parent->layout() && !parent->isVisible())
        QCoreApplication::postEvent(parent, new QEvent(QEvent::LayoutRequest));
    update();
}

QTextLayout* InlineTextView::layout() const
{
    return document_ ? document_->firstBlock().layout() : nullptr;
}

qreal InlineTextView::layOut(qreal width) const
{
    if (width == laidOutWidth_ || (laidOutWidth_ == unbounded && fitsNaturally(width)))
        return laidOutHeight_;
    QTextLayout* textLayout = layout();
    if (!textLayout)
        return 0;
    QTextOption option;
    option.setAlignment(alignment_);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textLayout->setTextOption(option);
    textLayout->beginLayout();
    qreal y = 0;
    for (QTextLine line = textLayout->createLine(); line.isValid(); line = textLayout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    textLayout->endLayout();
    laidOutWidth_ = width;
    laidOutHeight_ = std::ceil(y);
    if (width == unbounded) {
        qreal natural = 0;
        bool atStart = true;
        for (int k = 0; k < textLayout->lineCount(); ++k) {
            natural = std::max(natural, textLayout->lineAt(k).naturalTextWidth());
            atStart = atStart && textLayout->lineAt(k).x() == 0;
        }
        natural_ = Natural{laidOut(), natural, atStart};
    } else {
        if (measures_.size() == 8)
            measures_.removeFirst();
        measures_.append(laidOut());
    }
    return laidOutHeight_;
}

// Lines that start at the left edge at the unbounded width (leading alignment, left to right)
// are the same lines at any width the natural width fits in, so that layout is drawn as it is:
// shaping the text again costs more than the rest of a first paint.
bool InlineTextView::fitsNaturally(qreal width) const
{
    return natural_ && natural_->linesAtStart && width >= natural_->width;
}

InlineTextView::Measure InlineTextView::laidOut() const
{
    const QTextLayout* textLayout = layout();
    if (!textLayout || textLayout->lineCount() == 0)
        return {laidOutWidth_, laidOutHeight_, std::nullopt};
    const QTextLine first = textLayout->lineAt(0);
    return {laidOutWidth_, laidOutHeight_, first.y() + first.ascent()};
}

// What a layout at that width gives, laying out only for a width not measured lately: the layouts
// around a view ask its height and first baseline at several widths, over and over, as they
// settle, and each layout shapes the text anew. At any width its natural width fits in, the lines
// break where the unbounded layout breaks them (at its line separators only), so that layout's
// measure holds.
InlineTextView::Measure InlineTextView::measured(qreal width) const
{
    if (natural_ && width >= natural_->width)
        return natural_->measure;
    if (width == laidOutWidth_)
        return laidOut();
    for (const Measure& measure : measures_) {
        if (measure.width == width)
            return measure;
    }
    if (!layout())
        return {width, 0, std::nullopt};
    layOut(width);
    return laidOut();
}

int InlineTextView::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(measured(std::max(1, width - m.left() - m.right())).height) + m.top() + m.bottom();
}

QSize InlineTextView::sizeHint() const
{
    const QMargins m = contentsMargins();
    if (!natural_ && layout())
        layOut(unbounded);
    const int width = int(std::ceil(natural_ ? natural_->width : 0)) + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize InlineTextView::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 1, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

qreal InlineTextView::firstBaseline() const
{
    const Measure measure = measured(contentsRect().width() > 0 ? contentsRect().width() : sizeHint().width());
    if (!measure.baseline)
        return contentsMargins().top() + QFontMetricsF(font_).ascent();
    return contentsMargins().top() + *measure.baseline;
}

QString InlineTextView::visibleText() const
{
    return document_ ? document_->firstBlock().text() : QString();
}

int InlineTextView::shownFormulaCount() const
{
    return shownFormulas_;
}

QList<InlineTextView::FormulaPlacement> InlineTextView::formulaPlacements() const
{
    QList<FormulaPlacement> out;
    QTextLayout* textLayout = layout();
    if (!textLayout)
        return out;
    layOut(contentsRect().width());
    const QPointF origin = contentsRect().topLeft();
    for (auto it = document_->firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.objectType() != mathObjectType)
            continue;
        const int position = fragment.position() - document_->firstBlock().position();
        for (int k = 0; k < fragment.length(); ++k) {
            const QTextLine line = textLayout->lineForTextPosition(position + k);
            if (!line.isValid())
                continue;
            const QSizeF size = format.property(imageProperty).value<QImage>().deviceIndependentSize();
            const qreal descent = format.doubleProperty(descentProperty);
            const qreal baseline = line.y() + line.ascent();
            const qreal x = line.cursorToX(position + k);
            out.append({QRectF(origin + QPointF(x, baseline - (size.height() - descent)), size), origin.y() + baseline, descent});
        }
    }
    return out;
}

void InlineTextView::paintEvent(QPaintEvent*)
{
    QTextLayout* textLayout = layout();
    if (!textLayout)
        return;
    layOut(contentsRect().width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    textLayout->draw(&painter, contentsRect().topLeft());
}

QUrl InlineTextView::linkAt(const QPointF& position) const
{
    QTextLayout* textLayout = layout();
    if (!textLayout || links_.isEmpty())
        return {};
    const QPointF point = position - contentsRect().topLeft();
    for (int k = 0; k < textLayout->lineCount(); ++k) {
        const QTextLine line = textLayout->lineAt(k);
        if (point.y() < line.y() || point.y() >= line.y() + line.height())
            continue;
        if (point.x() < line.x() || point.x() > line.x() + line.naturalTextWidth())
            return {};
        const int cursor = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (const auto& [range, url] : links_)
            if (cursor >= range.first && cursor < range.second)
                return url;
        return {};
    }
    return {};
}

void InlineTextView::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(linkAt(event->position()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void InlineTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const QUrl url = linkAt(event->position()); url.isValid()) {
            emit linkActivated(url);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace sorvel
