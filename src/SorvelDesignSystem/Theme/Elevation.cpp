#include "SorvelDesignSystem/Theme/Elevation.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QDataStream>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QIODevice>
#include <QPainter>
#include <QWidget>
#include <cmath>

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

// Cast far enough to the side that it can be read without the shape over it: the blur does not
// depend on where the picture falls.
QImage castShadow(const QImage& shape, const Shadow& shadow)
{
    const qreal ratio = shape.devicePixelRatio();
    const QSizeF size = shape.deviceIndependentSize();
    const qreal radius = shadow.radius;
    const qreal aside = 2 * std::ceil((size.width() + 2 * radius + 2) / 2); // whole, even device pixels at 1x and 2x
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(shape));
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(radius);
    effect->setOffset(shadow.x + aside, shadow.y);
    effect->setColor(shadow.color.current());
    item->setGraphicsEffect(effect);
    // The shape must be on the picture too: Qt blurs only what falls on the device.
    const QRectF falls = QRectF(QPointF(shadow.x - radius, shadow.y - radius), size + QSizeF(2 * radius, 2 * radius));
    const QRectF whole = QRectF(QPointF(), size).united(falls.translated(aside, 0));
    QImage picture((whole.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        scene.render(&painter, QRectF(QPointF(), whole.size()), whole, Qt::IgnoreAspectRatio);
    }
    const QPointF from = (falls.topLeft() + QPointF(aside, 0) - whole.topLeft()) * ratio;
    QImage cast = picture.copy(QRect(from.toPoint(), (falls.size() * ratio).toSize()));
    cast.setDevicePixelRatio(ratio);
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
    if (key != castKey_) {
        // The silhouette is the widget's picture as it is now; a new size or look casts it again.
        const QPixmap silhouette = effectPicture(*widget_, ratio);
        cast_ = silhouette.isNull() ? QImage() : Theme::Elevation::castShadow(silhouette.toImage(), shadow_);
        castKey_ = key;
    }
    if (!cast_.isNull())
        painter->drawImage(QPointF(shadow_.x - shadow_.radius, shadow_.y - shadow_.radius), cast_);
    // As the button's shadow does: straight into the window while Qt paints it, from a picture of
    // its own into any other (a grab, an enclosing effect's picture).
    if (paintsStraightIntoWindow(*widget_, *painter)) {
        drawSource(painter);
        return;
    }
    if (const QPixmap own = effectPicture(*widget_, ratio); !own.isNull())
        painter->drawPixmap(QPointF(), own);
}

ThemedShadowEffect* sorvelShadow(QWidget* widget, const Theme::Elevation::Shadow& shadow)
{
    auto* effect = new ThemedShadowEffect(shadow, widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

} // namespace sorvel
