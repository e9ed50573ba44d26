#include "SorvelDesignSystem/Support/Painting.h"

#include <QBackingStore>
#include <QCache>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

namespace sorvel {

namespace {

// How far along each edge a continuous corner reaches; 0 for square corners.
qreal cornerReach(const QRectF& rect, qreal radius)
{
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const qreal r = std::clamp(radius, 0.0, limit);
    return r <= 0 ? 0 : std::min(r * 1.28, limit);
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    // Each corner starts a little further along the edge than a circular arc would and bends
    // later, so straight edge and curve meet without a jump in curvature.
    const qreal a = cornerReach(rect, radius);
    if (a <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal c = a * 0.36;
    const qreal l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
    path.moveTo(l + a, t);
    path.lineTo(rr - a, t);
    path.cubicTo(rr - c, t, rr, t + c, rr, t + a);
    path.lineTo(rr, b - a);
    path.cubicTo(rr, b - c, rr - c, b, rr - a, b);
    path.lineTo(l + a, b);
    path.cubicTo(l + c, b, l, b - c, l, b - a);
    path.lineTo(l, t + a);
    path.cubicTo(l, t + c, l + c, t, l + a, t);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPen outlinePen(const QColor& color, qreal width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

namespace {

// A continuous rounded rectangle laid on whole pixels: the pixel columns and rows its frame's
// edges run through and how many pixels from each end a corner's curve (and its antialiasing, a
// pixel beyond) reaches. Set only where the painter draws with antialiasing straight onto the
// pixels of a raster device, moved by whole pixels, with the frame on pixel centres: there Qt
// covers a straight edge's own pixels and no others, by half for the fill and in full for the
// one-pixel outline.
struct PixelFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
    int corner = 0;
    int across() const { return right - left + 1 - 2 * corner; }
    int down() const { return bottom - top + 1 - 2 * corner; }
};

std::optional<PixelFrame> pixelFrame(const QPainter& painter, const QRectF& frame, qreal radius)
{
    const QTransform& device = painter.deviceTransform();
    const auto onPixelCentre = [](qreal v) { return v - std::floor(v) == 0.5; };
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !(painter.renderHints() & QPainter::Antialiasing) ||
        device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) ||
        device.dy() != std::round(device.dy()) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || !onPixelCentre(frame.left()) ||
        !onPixelCentre(frame.top()) || !onPixelCentre(frame.right()) || !onPixelCentre(frame.bottom()))
        return std::nullopt;
    const PixelFrame pixels{int(std::floor(frame.left())), int(std::floor(frame.top())), int(std::floor(frame.right())),
                            int(std::floor(frame.bottom())), int(std::ceil(0.5 + cornerReach(frame, radius))) + 1};
    if (pixels.across() <= 0 || pixels.down() <= 0)
        return std::nullopt;
    return pixels;
}

// A translucent fill taller than about a hundred rows is split over Qt's thread pool, which the
// painting then waits for: tall stretches are filled a band at a time.
constexpr int rowsAtOnce = 64;

// A corner's curve gives a span for nearly every pixel it crosses; a corner piece taller than this
// is filled a band of rows at a time, so a large radius stays under the spans Qt splits too.
constexpr int cornerRowsAtOnce = 16;

// The same frame laid with its edges on whole pixels, as a widget's own rectangle lies: there a
// straight edge covers its pixels in full. `corner` is how far from each end its corner's curve
// reaches, in whole pixels.
struct WholePixelFrame {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom just past the last pixel
    int corner = 0;
};

std::optional<WholePixelFrame> wholePixelFrame(const QPainter& painter, const QRectF& frame, qreal radius)
{
    const QTransform& device = painter.deviceTransform();
    const auto whole = [](qreal v) { return v == std::round(v); };
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !(painter.renderHints() & QPainter::Antialiasing) ||
        device.type() > QTransform::TxTranslate || !whole(device.dx()) || !whole(device.dy()) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || !whole(frame.left()) || !whole(frame.top()) ||
        !whole(frame.right()) || !whole(frame.bottom()))
        return std::nullopt;
    const WholePixelFrame pixels{int(frame.left()), int(frame.top()), int(frame.right()), int(frame.bottom()),
                                 int(std::ceil(cornerReach(frame, radius)))};
    if (pixels.corner <= 0 || 2 * pixels.corner > pixels.right - pixels.left || 2 * pixels.corner > pixels.bottom - pixels.top)
        return std::nullopt;
    return pixels;
}

// One corner's piece: its curve from `from` to `to`, closed along its box's edges through
// `along`, `inside` and `back`.
QPainterPath cornerPiece(QPointF from, QPointF c1, QPointF c2, QPointF to, QPointF along, QPointF inside, QPointF back)
{
    QPainterPath piece(from);
    piece.cubicTo(c1, c2, to);
    piece.lineTo(along);
    piece.lineTo(inside);
    piece.lineTo(back);
    piece.closeSubpath();
    return piece;
}

// A fill of the shape on whole pixels: each corner's curve closed along its box's
// edges (inside the box the rasterizer gives the coverage the whole shape gives), the rest, covered
// in full, as rectangles.
void fillOnWholePixels(QPainter& painter, const QRectF& frame, qreal radius, const QColor& color, const WholePixelFrame& p)
{
    const qreal a = cornerReach(frame, radius);
    const qreal c = a * 0.36;
    const qreal l = p.left, t = p.top, r = p.right, b = p.bottom;
    const qreal inLeft = p.left + p.corner, inTop = p.top + p.corner;
    const qreal inRight = p.right - p.corner, inBottom = p.bottom - p.corner;
    const auto corner = [&](QPointF from, QPointF c1, QPointF c2, QPointF to, QPointF along, QPointF inside, QPointF back,
                            int boxTop) {
        const QPainterPath piece = cornerPiece(from, c1, c2, to, along, inside, back);
        if (p.corner <= cornerRowsAtOnce) {
            painter.fillPath(piece, color);
            return;
        }
        const QRect box = piece.boundingRect().toAlignedRect();
        for (int y = boxTop; y < boxTop + p.corner; y += cornerRowsAtOnce) {
            painter.save();
            painter.setClipRect(QRect(box.left(), y, box.width(), std::min(cornerRowsAtOnce, boxTop + p.corner - y)),
                                Qt::IntersectClip);
            painter.fillPath(piece, color);
            painter.restore();
        }
    };
    corner({l, t + a}, {l, t + c}, {l + c, t}, {l + a, t}, {inLeft, t}, {inLeft, inTop}, {l, inTop}, p.top);
    corner({r - a, t}, {r - c, t}, {r, t + c}, {r, t + a}, {r, inTop}, {inRight, inTop}, {inRight, t}, p.top);
    corner({r, b - a}, {r, b - c}, {r - c, b}, {r - a, b}, {inRight, b}, {inRight, inBottom}, {r, inBottom}, int(inBottom));
    corner({l + a, b}, {l + c, b}, {l, b - c}, {l, b - a}, {l, inBottom}, {inLeft, inBottom}, {inLeft, b}, int(inBottom));
    const int across = p.right - p.left - 2 * p.corner;
    if (across > 0) {
        painter.fillRect(QRect(p.left + p.corner, p.top, across, p.corner), color);
        painter.fillRect(QRect(p.left + p.corner, int(inBottom), across, p.corner), color);
    }
    for (int y = int(inTop); y < int(inBottom); y += rowsAtOnce)
        painter.fillRect(QRect(p.left, y, p.right - p.left, std::min<int>(rowsAtOnce, int(inBottom) - y)), color);
}

} // namespace

void fillContinuousRoundedRect(QPainter& painter, const QRectF& frame, qreal radius, const QColor& color)
{
    const std::optional<PixelFrame> pixels = color.alpha() < 255 ? pixelFrame(painter, frame, radius) : std::nullopt;
    if (!pixels) {
        // An opaque one too once it is tall enough for Qt to split it over its pool: the rasterizer
        // then works the corners only. A small one (an icon's tile) is cheaper as one path.
        const bool split = color.alpha() < 255 || frame.height() > 1.5 * rowsAtOnce;
        if (const std::optional<WholePixelFrame> whole = split ? wholePixelFrame(painter, frame, radius) : std::nullopt)
            fillOnWholePixels(painter, frame, radius, color, *whole);
        else
            painter.fillPath(continuousRoundedRect(frame, radius), color);
        return;
    }
    // Each corner's curve as the whole shape has it, closed along its box's whole-pixel edges: the
    // rasterizer gives the pixels inside the box the coverage the whole shape gives them. One corner
    // at a time, each well under the hundred rows of spans that Qt splits.
    const qreal a = cornerReach(frame, radius);
    const qreal c = a * 0.36;
    const qreal l = frame.left(), t = frame.top(), r = frame.right(), b = frame.bottom();
    const PixelFrame& p = *pixels;
    const qreal inLeft = p.left + p.corner, inTop = p.top + p.corner;
    const qreal inRight = p.right - p.corner + 1, inBottom = p.bottom - p.corner + 1;
    const auto corner = [&](QPointF from, QPointF c1, QPointF c2, QPointF to, QPointF along, QPointF inside, QPointF back) {
        painter.fillPath(cornerPiece(from, c1, c2, to, along, inside, back), color);
    };
    corner({l, t + a}, {l, t + c}, {l + c, t}, {l + a, t}, {inLeft, t}, {inLeft, inTop}, {l, inTop});
    corner({r - a, t}, {r - c, t}, {r, t + c}, {r, t + a}, {r, inTop}, {inRight, inTop}, {inRight, t});
    corner({r, b - a}, {r, b - c}, {r - c, b}, {r - a, b}, {inRight, b}, {inRight, inBottom}, {r, inBottom});
    corner({l + a, b}, {l + c, b}, {l, b - c}, {l, b - a}, {l, inBottom}, {inLeft, inBottom}, {inLeft, b});
    // The edges' half-covered pixels, through the rasterizer too, and the inside, covered in full,
    // as rectangles.
    const auto strip = [&](qreal x0, qreal y0, qreal x1, qreal y1) {
        QPainterPath edge;
        edge.moveTo(x0, y0);
        edge.lineTo(x1, y0);
        edge.lineTo(x1, y1);
        edge.lineTo(x0, y1);
        edge.closeSubpath();
        painter.fillPath(edge, color);
    };
    strip(inLeft, t, inRight, p.top + 1);
    strip(inLeft, p.bottom, inRight, b);
    for (int y = p.top + p.corner; y < inBottom; y += rowsAtOnce) {
        const int rows = std::min<int>(rowsAtOnce, int(inBottom) - y);
        strip(l, y, p.left + 1, y + rows);
        strip(p.right, y, r, y + rows);
        painter.fillRect(QRect(p.left + 1, y, p.right - p.left - 1, rows), color);
    }
    painter.fillRect(QRect(p.left + p.corner, p.top + 1, p.across(), p.corner - 1), color);
    painter.fillRect(QRect(p.left + p.corner, p.bottom - p.corner + 1, p.across(), p.corner - 1), color);
}

void strokeContinuousRoundedRect(QPainter& painter, const QRectF& frame, qreal radius, const QColor& color)
{
    const QPainterPath shape = continuousRoundedRect(frame, radius);
    painter.save();
    painter.setPen(outlinePen(color));
    painter.setBrush(Qt::NoBrush);
    const std::optional<PixelFrame> pixels = pixelFrame(painter, frame, radius);
    if (!pixels) {
        painter.drawPath(shape);
        painter.restore();
        return;
    }
    // The straight runs are filled as rectangles, and only the corners are stroked: the stroke walks
    // its path pixel by pixel, and Qt hands those pixels to its thread pool and waits, a few hundred
    // microseconds for a chat bubble.
    const PixelFrame& p = *pixels;
    const QRect corners[] = {QRect(p.left - 2, p.top - 2, p.corner + 2, p.corner + 2),
                             QRect(p.right - p.corner + 1, p.top - 2, p.corner + 2, p.corner + 2),
                             QRect(p.left - 2, p.bottom - p.corner + 1, p.corner + 2, p.corner + 2),
                             QRect(p.right - p.corner + 1, p.bottom - p.corner + 1, p.corner + 2, p.corner + 2)};
    for (const QRect& box : corners) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        painter.drawPath(shape);
        painter.restore();
    }
    painter.fillRect(QRect(p.left + p.corner, p.top, p.across(), 1), color);
    painter.fillRect(QRect(p.left + p.corner, p.bottom, p.across(), 1), color);
    for (int y = p.top + p.corner; y < p.bottom - p.corner + 1; y += rowsAtOnce) {
        const int rows = std::min(rowsAtOnce, p.bottom - p.corner + 1 - y);
        painter.fillRect(QRect(p.left, y, 1, rows), color);
        painter.fillRect(QRect(p.right, y, 1, rows), color);
    }
    painter.restore();
}

QPixmap effectPicture(QWidget& widget, qreal devicePixelRatio)
{
    // A widget with no area (a row folded to no height) has nothing to draw; rendering it into an
    // empty picture only warns.
    if (widget.size().isEmpty())
        return {};
    QPixmap picture(widget.size() * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    // While its effect draws, the widget renders without it, as the effect source's picture does.
    widget.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

bool paintsStraightIntoWindow(const QWidget& widget, const QPainter& painter)
{
    QBackingStore* store = widget.window()->backingStore();
    if (!store || painter.device() != store->paintDevice())
        return false;
    for (const QWidget* inside : widget.findChildren<QWidget*>())
        if (inside->graphicsEffect() && inside->graphicsEffect()->isEnabled())
            return false;
    return true;
}

void scaleAboutCentre(QPainter& painter, const QRectF& rect, qreal scale)
{
    if (scale == 1.0)
        return;
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
}

namespace {

QFont tracked(QFont font, qreal tracking)
{
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// The width the text layout itself gives a line (kerning included), so a box of the ideal width
// never wraps it.
qreal measureNaturalWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

struct Laid {
    QList<QString> lines;
    qreal lineHeight = 0;
    // Lines were left out or a line was elided.
    bool cut = false;
};

Laid measureLayout(const TextBlock& block, const QFont& drawn, qreal width)
{
    Laid laid;
    const QFontMetricsF metrics(drawn);
    laid.lineHeight = metrics.lineSpacing();
    const QStringList hardLines = block.text.split(QLatin1Char('\n'));
    for (const QString& hard : hardLines) {
        if (!block.wrap || width <= 0) {
            laid.lines << hard;
            continue;
        }
        QTextLayout layout(hard, drawn);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            laid.lines << hard.mid(line.textStart(), line.textLength());
            any = true;
        }
        layout.endLayout();
        if (!any)
            laid.lines << QString();
    }
    if (block.maximumLines > 0 && laid.lines.size() > block.maximumLines) {
        QString rest = laid.lines.mid(block.maximumLines - 1).join(QString());
        laid.lines.resize(block.maximumLines);
        laid.lines.back() = metrics.elidedText(rest.simplified(), Qt::ElideRight, width > 0 ? width : 1e9);
        laid.cut = true;
    } else if (!block.wrap && width > 0) {
        for (QString& line : laid.lines) {
            const QString whole = line;
            line = metrics.elidedText(line, Qt::ElideRight, width);
            laid.cut = laid.cut || line != whole;
        }
    }
    return laid;
}


// A font by what it asks of the font database, not the font itself: no font outlives the
// application this way, and no description is written out as text for every measure.
struct FontKey {
    QString family;
    QStringList families;
    QString styleName;
    qreal pointSize = 0;
    int pixelSize = 0;
    int weight = 0;
    int style = 0;
    int stretch = 0;
    qreal letterSpacing = 0;
    int letterSpacingType = 0;
    qreal wordSpacing = 0;
    int capitalization = 0;
    int strategy = 0;
    int hint = 0;
    int hinting = 0;
    int flags = 0;

    explicit FontKey(const QFont& font)
        : family(font.family()), families(font.families()), styleName(font.styleName()), pointSize(font.pointSizeF()),
          pixelSize(font.pixelSize()), weight(font.weight()), style(font.style()), stretch(font.stretch()),
          letterSpacing(font.letterSpacing()), letterSpacingType(font.letterSpacingType()), wordSpacing(font.wordSpacing()),
          capitalization(font.capitalization()), strategy(font.styleStrategy()), hint(font.styleHint()),
          hinting(font.hintingPreference()),
          flags(int(font.kerning()) | int(font.underline()) << 1 | int(font.overline()) << 2 | int(font.strikeOut()) << 3 |
                int(font.fixedPitch()) << 4)
    {
    }
    bool operator==(const FontKey&) const = default;
};

size_t qHash(const FontKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.family, key.pointSize, key.pixelSize, key.weight, key.style, key.letterSpacing, key.flags);
}

struct LaidKey {
    QString text;
    FontKey font;
    bool wrap = true;
    int maximumLines = 0;
    qreal width = 0;
    bool operator==(const LaidKey&) const = default;
};

size_t qHash(const LaidKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.wrap, key.maximumLines, key.width);
}

// Bumped whenever fonts are added or removed: a text may then be shaped with other faces.
std::atomic<quint64> fontGeneration{0};

// Shaping is the costliest step of drawing a text, and layout passes and paints ask for the same
// texts at the same widths again and again: the results are kept, per thread, until the fonts
// change.
struct ShapedTexts {
    quint64 generation = 0;
    QHash<LaidKey, Laid> laid;
    QHash<std::pair<QString, FontKey>, qreal> widths;
};

ShapedTexts& shapedTexts()
{
    static std::once_flag watching;
    if (qGuiApp)
        std::call_once(watching, [] {
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ++fontGeneration; });
        });
    thread_local ShapedTexts texts;
    // A few thousand texts: a screenful of rows many times over.
    constexpr qsizetype limit = 4096;
    const quint64 generation = fontGeneration.load();
    if (texts.generation != generation || texts.laid.size() > limit || texts.widths.size() > limit) {
        texts.laid.clear();
        texts.widths.clear();
        texts.generation = generation;
    }
    return texts;
}

qreal naturalWidth(const QString& text, const QFont& font)
{
    ShapedTexts& texts = shapedTexts();
    const std::pair key{text, FontKey(font)};
    if (const auto found = texts.widths.constFind(key); found != texts.widths.cend())
        return *found;
    const qreal width = measureNaturalWidth(text, font);
    texts.widths.insert(key, width);
    return width;
}

Laid layOut(const TextBlock& block, const QFont& font, qreal width)
{
    const QFont drawn = tracked(font, block.tracking);
    ShapedTexts& texts = shapedTexts();
    LaidKey key{block.text, FontKey(drawn), block.wrap, block.maximumLines, width};
    if (const auto found = texts.laid.constFind(key); found != texts.laid.cend())
        return *found;
    Laid laid = measureLayout(block, drawn, width);
    texts.laid.insert(std::move(key), laid);
    return laid;
}

// One line as the painter's drawText lays it out (no wrap, a line as wide as it needs), shaped
// once. Which font, device and direction it was shaped for are all in the key; the colour is the
// painter's pen when it is drawn.
struct LineKey {
    QString text;
    FontKey font;
    int direction = 0;
    int dpi = 0;
    qreal ratio = 1;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.direction, key.dpi, key.ratio);
}

struct ShapedLines {
    quint64 generation = 0;
    // A few screenfuls of labels; a line costs about a kilobyte.
    QCache<LineKey, QTextLayout> lines{2048};
};

// Laid-out text holds fonts, which must not outlive the application: the lines live on the GUI
// thread only and go with the application object.
ShapedLines* shapedLines()
{
    static ShapedLines* kept = nullptr;
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return nullptr;
    if (!kept) {
        kept = new ShapedLines;
        QObject::connect(qGuiApp, &QObject::destroyed, qGuiApp, [] { delete std::exchange(kept, nullptr); });
    }
    if (kept->generation != fontGeneration.load()) {
        kept->lines.clear();
        kept->generation = fontGeneration.load();
    }
    return kept;
}

// Left or right for leading and trailing in this direction, as drawText reads them.
Qt::Alignment visualHorizontal(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeading;
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight)) &&
        direction == Qt::RightToLeft)
        alignment ^= Qt::AlignLeft | Qt::AlignRight;
    return alignment & Qt::AlignHorizontal_Mask;
}

// The pixels of painter.drawText(box, alignment | AlignVCenter, line), with the shaping kept:
// shaping is most of what drawing a label costs, and the same labels are painted over and over.
void drawLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& line)
{
    const QFont font = painter.font();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const Qt::Alignment horizontal = visualHorizontal(direction, alignment);
    ShapedLines* kept = shapedLines();
    const QPaintDevice* device = painter.device();
    // drawText rewrites tabs, returns and length variants, breaks at line separators, draws
    // decorations after the glyphs, justifies, and right-aligns trailing spaces of right-to-left
    // lines its own way: those lines go to it.
    const auto rewritten = [](QChar c) {
        return c == u'\t' || c == u'\r' || c == QChar(0x9c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (!kept || !device || line.isEmpty() || std::any_of(line.cbegin(), line.cend(), rewritten) ||
        font.underline() || font.overline() || font.strikeOut() || (alignment & Qt::AlignJustify) ||
        ((horizontal & Qt::AlignRight) && line.back().isSpace())) {
        painter.drawText(box, int(alignment | Qt::AlignVCenter), line);
        return;
    }
    LineKey key{line, FontKey(font), int(direction), device->logicalDpiY(), device->devicePixelRatioF()};
    QTextLayout* layout = kept->lines.object(key);
    if (!layout) {
        layout = new QTextLayout(line, font);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine shaped = layout->createLine();
        if (shaped.isValid()) {
            shaped.setLineWidth(0x01000000);
            shaped.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        kept->lines.insert(std::move(key), layout);
    }
    const QTextLine shaped = layout->lineAt(0);
    if (!shaped.isValid())
        return;
    const qreal height = shaped.height();
    const qreal width = shaped.naturalTextWidth();
    // Offsets land on whole device pixels under a plain scale, as drawText places them.
    const QTransform& transform = painter.transform();
    const bool scaled = transform.type() <= QTransform::TxScale;
    qreal top = (box.height() - height) / 2;
    if (scaled && transform.m22() != 0)
        top = -qRound(-top * transform.m22()) / transform.m22();
    qreal left = 0;
    if (horizontal & Qt::AlignRight) {
        left = box.width() - width;
    } else if (horizontal & Qt::AlignHCenter) {
        left = (box.width() - width) / 2;
        if (scaled && transform.m11() != 0)
            left = qRound(left * transform.m11()) / transform.m11();
    }
    const bool clips = !box.contains(QRectF(box.x() + left, box.y() + top, width, height));
    if (clips) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    const qreal advance = shaped.horizontalAdvance();
    qreal x = 0;
    if (horizontal & Qt::AlignRight)
        x = box.width() - advance;
    else if (horizontal & Qt::AlignHCenter)
        x = (box.width() - advance) / 2;
    shaped.draw(&painter, QPointF(box.x() + x, box.y() + top));
    if (clips)
        painter.restore();
}

} // namespace

QSizeF TextBlock::idealSize() const
{
    const QFont drawn = tracked(font, tracking);
    const QFontMetricsF metrics(drawn);
    qreal width = 0;
    const QStringList hardLines = text.split(QLatin1Char('\n'));
    for (const QString& line : hardLines)
        width = std::max(width, naturalWidth(line, drawn));
    qsizetype lines = hardLines.size();
    if (maximumLines > 0)
        lines = std::min<qsizetype>(lines, maximumLines);
    return {std::ceil(width), std::ceil(metrics.lineSpacing() * qreal(lines))};
}

QFont TextBlock::fittedFont(qreal width) const
{
    if (minimumScale >= 1.0 || width <= 0)
        return font;
    const qreal ideal = naturalWidth(text, tracked(font, tracking));
    if (ideal <= width)
        return font;
    const qreal scale = std::max(minimumScale, width / ideal);
    QFont smaller = font;
    smaller.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    return smaller;
}

bool TextBlock::isCut(qreal width) const { return layOut(*this, fittedFont(width), width).cut; }

qreal TextBlock::heightForWidth(qreal width) const
{
    const Laid laid = layOut(*this, fittedFont(width), width);
    return std::ceil(laid.lineHeight * qreal(laid.lines.size()));
}

void TextBlock::paint(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    const QFont fitted = fittedFont(rect.width());
    const Laid laid = layOut(*this, fitted, rect.width());
    painter.save();
    painter.setFont(tracked(fitted, tracking));
    painter.setPen(color);
    const qreal total = laid.lineHeight * qreal(laid.lines.size());
    qreal y = rect.top();
    if (alignment & Qt::AlignVCenter)
        y += (rect.height() - total) / 2;
    else if (alignment & Qt::AlignBottom)
        y += rect.height() - total;
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : laid.lines) {
        drawLine(painter, QRectF(rect.left(), y, rect.width(), laid.lineHeight), horizontal, line);
        y += laid.lineHeight;
    }
    painter.restore();
}

} // namespace sorvel

#include "SorvelDesignSystem/Theme/Elevation.h"

namespace sorvel {

void paintShadow(QPainter& painter, const QPainterPath& shape, const Theme::Elevation::Shadow& shadow)
{
    // Layers growing outwards with falling opacity approximate the blur; together they add up to
    // the shadow colour's opacity under the shape.
    const QColor color = shadow.color.current();
    constexpr int layers = 6;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(shadow.x, shadow.y);
    painter.setBrush(Qt::NoBrush);
    for (int i = layers; i >= 1; --i) {
        QColor layer = color;
        layer.setAlphaF(color.alphaF() / layers);
        painter.setPen(QPen(layer, shadow.radius * qreal(i) / layers, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape);
    }
    painter.fillPath(shape, color);
    painter.restore();
}

} // namespace sorvel
