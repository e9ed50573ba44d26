#include "SorvelDesignSystem/Theme/Elevation.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QDataStream>
#include <QGraphicsEffect>
#include <QPixmap>
#include <QIODevice>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>
#include <vector>

namespace sorvel::Theme {

namespace Elevation {
namespace {
// Neutral black on the dark look, deep ink blue on the light one.
const ThemeColor& shadowInk()
{
    static const ThemeColor ink = ThemeColor::adaptive(0x1A1B2E, 0x000000);
    return ink;
}
} // namespace

const Shadow& low() { static const Shadow s{shadowInk().opacity(0.08), 6, 0, 2}; return s; }
const Shadow& medium() { static const Shadow s{shadowInk().opacity(0.12), 16, 0, 6}; return s; }
const Shadow& high() { static const Shadow s{shadowInk().opacity(0.18), 32, 0, 12}; return s; }
const Shadow& accentGlow() { static const Shadow s{Colors::tint().opacity(0.25), 18, 0, 8}; return s; }

namespace {

// The blur's values never fall below zero, and there truncating is flooring: a whole value is
// exact in a float. Without the general case std::floor is two instructions, not a dozen.
float floorOfNonNegative(float value) { return float(int(value)); }

// A symmetric exponential blur of one line: a decay towards each value going forwards, then,
// from where that left off, going backwards. Each pass keeps whole values, as a picture of 8-bit
// alpha does: the faint ends of the blur fall to nothing where Qt's do.
void blurLine(float* values, int count, float rate)
{
    float z = 0;
    for (int i = 0; i < count; ++i) {
        float& v = values[i];
        z += rate * (v - z);
        v = floorOfNonNegative(z);
    }
    for (int i = count - 2; i >= 0; --i) {
        float& v = values[i];
        z += rate * (v - z);
        v = floorOfNonNegative(z);
    }
}

// The same blur down every column at once, a row at a time: each column's steps are those of
// blurLine, in the same order, while the rows are read where they lie.
void blurColumns(std::vector<float>& plane, int width, int height, float rate)
{
    std::vector<float> z(std::size_t(width), 0.0f);
    const auto step = [&](int y) {
        float* row = plane.data() + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            z[x] += rate * (row[x] - z[x]);
            row[x] = floorOfNonNegative(z[x]);
        }
    };
    for (int y = 0; y < height; ++y)
        step(y);
    for (int y = height - 2; y >= 0; --y)
        step(y);
}

// The radius is the distance at which a full value's share falls to 2/255.
void blurPlane(std::vector<float>& plane, int width, int height, qreal radius)
{
    const float rate = radius <= 1e-5 ? 1.0f : float(1 - std::pow(2.0 / 255, 1 / radius));
    for (int y = 0; y < height; ++y)
        blurLine(plane.data() + std::ptrdiff_t(y) * width, width, rate);
    blurColumns(plane, width, height, rate);
}

// The device pixels [first, end) of a picture `limit` long that hold [start, start + length) and
// `margin` more on each side, `first` on the grid of `scale` pixels from the picture's start.
std::pair<int, int> spanAround(int start, int length, int margin, int limit, int scale)
{
    int first = std::max(0, start - margin);
    first -= first % scale;
    int end = std::min(limit, start + length + margin);
    end = first + (end - first) / scale * scale;
    return {first, end};
}

} // namespace

QImage castShadow(const QImage& shape, const Shadow& shadow)
{
    const qreal ratio = shape.devicePixelRatio();
    const QSizeF size = shape.deviceIndependentSize();
    const qreal radius = shadow.radius;
    // Where the shadow falls around the shape, and the picture Qt's drop shadow would blur it in
    // with the shape beside it: the blur stops at that picture's edges, so the cast is cut there.
    const QRectF falls = QRectF(QPointF(shadow.x - radius, shadow.y - radius), size + QSizeF(2 * radius, 2 * radius));
    const qreal aside = 2 * std::ceil((size.width() + 2 * radius + 2) / 2);
    const QRectF whole = QRectF(QPointF(), size).united(falls.translated(aside, 0));
    const QSize picture = (whole.size() * ratio).toSize();
    const QPoint from = ((falls.topLeft() + QPointF(aside, 0) - whole.topLeft()) * ratio).toPoint();
    const QSize castSize = (falls.size() * ratio).toSize();
    const QPoint shapeAt = ((QPointF(shadow.x + aside, shadow.y) - whole.topLeft()) * ratio).toPoint();

    // A wide blur runs at half the resolution with half the radius, on the picture's own grid.
    const int scale = radius >= 4 && picture.width() >= 2 && picture.height() >= 2 ? 2 : 1;
    const qreal blur = radius / scale;
    const int margin = scale * int(std::ceil(2 * blur)) + 2;
    const auto [x0, x1] = spanAround(from.x(), castSize.width(), margin, picture.width(), scale);
    const auto [y0, y1] = spanAround(from.y(), castSize.height(), margin, picture.height(), scale);
    const int width = (x1 - x0) / scale;
    const int height = (y1 - y0) / scale;
    QImage cast(castSize, QImage::Format_ARGB32_Premultiplied);
    cast.setDevicePixelRatio(ratio);
    if (width <= 0 || height <= 0) {
        cast.fill(Qt::transparent);
        return cast;
    }

    std::vector<float> plane(std::size_t(width) * height, 0.0f);
    const QImage source = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const float share = 1.0f / float(scale * scale);
    const int sxFirst = std::max(0, x0 - shapeAt.x()), sxEnd = std::min(source.width(), x0 + width * scale - shapeAt.x());
    const int syFirst = std::max(0, y0 - shapeAt.y()), syEnd = std::min(source.height(), y0 + height * scale - shapeAt.y());
    // The plane's column of each of the shape's columns, worked out once for all its rows.
    std::vector<int> columnOf(std::size_t(std::max(0, sxEnd - sxFirst)));
    for (int sx = sxFirst; sx < sxEnd; ++sx)
        columnOf[std::size_t(sx - sxFirst)] = (shapeAt.x() + sx - x0) / scale;
    for (int sy = syFirst; sy < syEnd; ++sy) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        float* row = plane.data() + std::size_t((shapeAt.y() + sy - y0) / scale) * width;
        for (int sx = sxFirst; sx < sxEnd; ++sx)
            row[columnOf[std::size_t(sx - sxFirst)]] += float(qAlpha(line[sx])) * share;
    }
    blurPlane(plane, width, height, blur);

    // Back at full resolution by linear steps between the plane's pixel centres, in the shadow's colour.
    QRgb inks[256];
    const QRgb ink = qPremultiply(shadow.color.current().rgba());
    for (int a = 0; a < 256; ++a)
        inks[a] = qRgba((qRed(ink) * a + 127) / 255, (qGreen(ink) * a + 127) / 255, (qBlue(ink) * a + 127) / 255, (qAlpha(ink) * a + 127) / 255);
    // Qt draws the blurred picture over a rectangle of whole device-independent pixels, which
    // stretches it a little when its size at the pixel ratio is not whole.
    const QSize blurred(picture.width() / scale, picture.height() / scale);
    const QSizeF drawn = QSizeF(QSizeF(QSizeF(blurred) / ratio).toSize()) * (scale * ratio);
    const qreal stepX = blurred.width() / drawn.width(), stepY = blurred.height() / drawn.height();
    const auto sample = [](int at, qreal step, int first, int count) {
        const qreal u = (at + 0.5) * step - 0.5 - first;
        const int low = int(std::floor(u));
        return std::tuple{std::clamp(low, 0, count - 1), std::clamp(low + 1, 0, count - 1), float(u - low)};
    };
    // Each picture row is the two plane rows about it mixed, each widened once; a column past
    // the drawn rectangle stays clear.
    struct Step {
        int left = 0;
        int right = 0;
        float t = 0;
    };
    const int columns = castSize.width();
    std::vector<Step> steps(columns);
    for (int cx = 0; cx < columns; ++cx) {
        const auto [left, right, t] = sample(from.x() + cx, stepX, x0 / scale, width);
        steps[cx] = from.x() + cx + 0.5 < drawn.width() ? Step{left, right, t} : Step{0, 0, -1};
    }
    std::vector<float> upper(columns), lower(columns);
    const auto widen = [&](int planeRow, std::vector<float>& into) {
        const float* row = plane.data() + std::size_t(planeRow) * width;
        for (int cx = 0; cx < columns; ++cx) {
            const Step& step = steps[cx];
            into[cx] = step.t < 0 ? 0.0f : row[step.left] + (row[step.right] - row[step.left]) * step.t;
        }
    };
    int upperRow = -1, lowerRow = -1;
    for (int cy = 0; cy < castSize.height(); ++cy) {
        auto* line = reinterpret_cast<QRgb*>(cast.scanLine(cy));
        if (from.y() + cy + 0.5 >= drawn.height()) {
            std::fill(line, line + columns, 0u);
            continue;
        }
        const auto [top, bottom, t] = sample(from.y() + cy, stepY, y0 / scale, height);
        if (top != upperRow) {
            if (top == lowerRow) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                widen(top, upper);
                upperRow = top;
            }
        }
        if (bottom != lowerRow) {
            widen(bottom, lower);
            lowerRow = bottom;
        }
        for (int cx = 0; cx < columns; ++cx)
            line[cx] = inks[std::clamp(int(upper[cx] + (lower[cx] - upper[cx]) * t + 0.5f), 0, 255)];
    }
    return cast;
}
} // namespace Elevation

namespace Gradients {
QLinearGradient Gradient::resolve(const QRectF& rect, ColorScheme scheme, Qt::LayoutDirection direction) const
{
    const bool rtl = direction == Qt::RightToLeft;
    QPointF start;
    QPointF end;
    if (axis == Axis::leadingToTrailing) {
        start = QPointF(rtl ? rect.right() : rect.left(), rect.center().y());
        end = QPointF(rtl ? rect.left() : rect.right(), rect.center().y());
    } else {
        start = rtl ? rect.topRight() : rect.topLeft();
        end = rtl ? rect.bottomLeft() : rect.bottomRight();
    }
    QLinearGradient gradient(start, end);
    const qsizetype count = colors.size();
    for (qsizetype i = 0; i < count; ++i)
        gradient.setColorAt(count == 1 ? 0.0 : qreal(i) / qreal(count - 1), colors[i].resolve(scheme));
    return gradient;
}

const Gradient& surfaceSheen()
{
    static const Gradient g{{Colors::surface(), Colors::backgroundSunken().opacity(0.5), Colors::accentTint().opacity(0.7)}};
    return g;
}
const Gradient& surfaceFade()
{
    static const Gradient g{{Colors::surface(), Colors::backgroundSunken().opacity(0.6)}};
    return g;
}
const Gradient& accent()
{
    static const Gradient g{{Colors::tint(), Colors::tintPressed()}, Gradient::Axis::leadingToTrailing};
    return g;
}
const Gradient& brand()
{
    static const Gradient g{{ThemeColor::fromHex(0xFF7A6B), ThemeColor::fromHex(0xD94F3F), ThemeColor::fromHex(0xB23E30)}};
    return g;
}
} // namespace Gradients

} // namespace sorvel::Theme

namespace sorvel {

namespace {

// The shadows cast lately, by look and by the silhouette's alpha, which is all a cast reads: the
// cards of a list, one size and all opaque, cast one shadow between them.
QImage sharedCast(const QImage& silhouette, const Theme::Elevation::Shadow& shadow, const QByteArray& look)
{
    struct Cast {
        QByteArray look;
        QImage alpha;
        QImage cast;
    };
    static std::deque<Cast> casts;
    const QImage alpha = silhouette.convertToFormat(QImage::Format_Alpha8);
    for (const Cast& each : casts) {
        if (each.look == look && each.alpha == alpha)
            return each.cast;
    }
    casts.push_front({look, alpha, Theme::Elevation::castShadow(silhouette, shadow)});
    if (casts.size() > 16)
        casts.pop_back();
    return casts.front().cast;
}

// The silhouette a widget's shadow is cast from (only its alpha is read). Its children paint over
// the widget's own paint, each within its place and its own effect's reach, and over pixels the
// widget paints opaque they leave the alpha as it is: there the widget's own paint is the whole
// silhouette, and a card's texts and buttons are not drawn for its shadow. Otherwise the widget
// is drawn with its children.
QImage silhouetteOf(QWidget& widget, qreal ratio)
{
    QPixmap own(widget.size() * ratio);
    own.setDevicePixelRatio(ratio);
    own.fill(Qt::transparent);
    widget.render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
    const QImage image = own.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRectF bounds(widget.rect());
    for (QObject* object : widget.children()) {
        if (!object->isWidgetType())
            continue;
        auto* child = static_cast<QWidget*>(object);
        if (child->isWindow() || !child->isVisibleTo(&widget))
            continue;
        QRectF reach(child->geometry());
        if (const QGraphicsEffect* effect = child->graphicsEffect(); effect && effect->isEnabled())
            reach |= effect->boundingRectFor(QRectF(child->rect())).translated(child->pos());
        reach &= bounds;
        const QRect pixels = QRectF(reach.topLeft() * ratio, reach.size() * ratio).toAlignedRect() & image.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (qAlpha(line[x]) != 255)
                    return effectPicture(widget, ratio).toImage();
            }
        }
    }
    return image;
}

} // namespace

ThemedShadowEffect::ThemedShadowEffect(const Theme::Elevation::Shadow& shadow, QObject* parent)
    : QGraphicsDropShadowEffect(parent), shadow_(shadow), widget_(qobject_cast<QWidget*>(parent))
{
    refresh();
    connect(&ThemeEnvironment::shared(), &ThemeEnvironment::changed, this, &ThemedShadowEffect::refresh);
}

void ThemedShadowEffect::setShadow(const Theme::Elevation::Shadow& shadow)
{
    shadow_ = shadow;
    refresh();
}

void ThemedShadowEffect::refresh()
{
    // The silhouette may follow the appearance beyond the colour scheme (a fill that turns opaque
    // where transparency is reduced): it is taken again.
    castKey_.clear();
    setBlurRadius(shadow_.radius);
    setOffset(shadow_.x, shadow_.y);
    setColor(shadow_.color.current());
}

void ThemedShadowEffect::draw(QPainter* painter)
{
    const QPaintDevice* device = painter->device();
    if (!widget_ || widget_->graphicsEffect() != this) {
        QGraphicsDropShadowEffect::draw(painter);
        return;
    }
    if (!device || widget_->size().isEmpty())
        return;
    const qreal ratio = device->devicePixelRatioF();
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << widget_->size() << ratio << shadow_.color.current().rgba() << shadow_.radius << shadow_.x << shadow_.y
            << int(ThemeEnvironment::shared().colorScheme());
    }
    // As the button's shadow does: straight into the window while Qt paints it, from a picture of
    // its own into any other (a grab, an enclosing effect's picture).
    const bool straight = paintsStraightIntoWindow(*widget_, *painter);
    // The widget with its children as it is now, once drawn for its silhouette or for itself.
    QPixmap drawn;
    if (key != castKey_) {
        // The silhouette is the widget's picture as it is now; a new size or look casts it again.
        // Where the widget is drawn from its picture anyway, that picture is the silhouette: its
        // children change no alpha where the widget alone is opaque, so it casts what the widget
        // alone would.
        QImage silhouette;
        if (straight) {
            silhouette = silhouetteOf(*widget_, ratio);
        } else {
            drawn = effectPicture(*widget_, ratio);
            silhouette = drawn.toImage();
        }
        cast_ = silhouette.isNull() ? QImage() : sharedCast(silhouette, shadow_, key);
        castKey_ = key;
    }
    if (!cast_.isNull())
        painter->drawImage(QPointF(shadow_.x - shadow_.radius, shadow_.y - shadow_.radius), cast_);
    if (straight) {
        drawSource(painter);
        return;
    }
    if (drawn.isNull())
        drawn = effectPicture(*widget_, ratio);
    if (!drawn.isNull())
        painter->drawPixmap(QPointF(), drawn);
}

ThemedShadowEffect* sorvelShadow(QWidget* widget, const Theme::Elevation::Shadow& shadow)
{
    auto* effect = new ThemedShadowEffect(shadow, widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

} // namespace sorvel
