#include "SorvelDesignSystem/Buttons/SorvelButtonShadow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPainter>
#include <cmath>

namespace sorvel {

namespace {

// Everything the picture depends on: the shape's size in device pixels, its colours as they
// resolve now (so an appearance change finds another picture) and the shadow's values.
QByteArray pictureKey(const ButtonLook& look, QSize size, qreal ratio)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    const auto rgba = [](const std::optional<ThemeColor>& color) { return color ? color->current().rgba() : 0u; };
    const bool reduce = ThemeEnvironment::shared().reduceTransparency();
    out << size << ratio << int(look.shape.kind) << look.shape.radius << look.rectangularFill << rgba(look.fill)
        << rgba(look.outline) << look.outlineWidth << (look.glass ? look.glass->fillColor(reduce).rgba() : 0u)
        << (look.glass ? int(look.glass->shape.kind) : -1) << (look.glass ? look.glass->shape.radius : 0.0)
        << look.shadow->color.current().rgba() << look.shadow->radius << look.shadow->x << look.shadow->y;
    return key;
}

// Shown buttons of a few sizes and looks; a picture is a few kilobytes.
QCache<QByteArray, QImage>& keptPictures()
{
    static QCache<QByteArray, QImage> kept(4 * 1024); // in kilobytes
    return kept;
}

} // namespace

SorvelButtonShadow::SorvelButtonShadow(SorvelButton* button, const Theme::Elevation::Shadow& shadow)
    : QGraphicsEffect(button), button_(button), shadow_(shadow)
{
}

void SorvelButtonShadow::setShadow(const Theme::Elevation::Shadow& shadow)
{
    shadow_ = shadow;
    updateBoundingRect();
}

// Read while the button is being destroyed too, so from the kept values, not the look.
QRectF SorvelButtonShadow::boundingRectFor(const QRectF& rect) const
{
    const qreal r = shadow_.radius;
    return rect.united(rect.translated(shadow_.x, shadow_.y).adjusted(-r, -r, r, r));
}

QImage SorvelButtonShadow::shadowPicture(qreal devicePixelRatio) const
{
    return pictureFor(button_->look(), devicePixelRatio);
}

QImage SorvelButtonShadow::pictureFor(const ButtonLook& look, qreal devicePixelRatio) const
{
    if (!look.shadow || button_->contentsRect().isEmpty())
        return {};
    const QSize device = (QSizeF(button_->contentsRect().size()) * devicePixelRatio).toSize();
    const QByteArray key = pictureKey(look, device, devicePixelRatio);
    if (const QImage* kept = keptPictures().object(key))
        return *kept;
    // The button's own plate: the shape it draws at rest.
    const QImage shape = button_->plate(look, devicePixelRatio);
    if (shape.isNull())
        return {};
    auto* picture = new QImage(Theme::Elevation::castShadow(shape, *look.shadow));
    const QImage copy = *picture;
    keptPictures().insert(key, picture, std::max<qsizetype>(1, picture->sizeInBytes() / 1024));
    return copy;
}

void SorvelButtonShadow::draw(QPainter* painter)
{
    const ButtonLook look = button_->look();
    const QPaintDevice* device = painter->device();
    const QImage picture = pictureFor(look, device ? device->devicePixelRatioF() : 1.0);
    if (!picture.isNull()) {
        painter->save();
        // As the button draws itself: dimmed when disabled, shrunk about its centre while pressed.
        if (look.dims && !button_->isEnabled())
            painter->setOpacity(painter->opacity() * Theme::Controls::disabledOpacity);
        const QRectF shape(button_->contentsRect());
        if (button_->isDown())
            scaleAboutCentre(*painter, shape, look.pressedScale);
        painter->drawImage(shape.topLeft() + QPointF(look.shadow->x - look.shadow->radius, look.shadow->y - look.shadow->radius),
                           picture);
        painter->restore();
    }
    // Qt draws a widget straight into the painter only while it paints the window. Into any other
    // picture (a grab, the picture of an enclosing effect) the button is drawn on a picture of its
    // own first, made here: the effect source's picture would be kept, and drawn in place of the
    // button, where it lay in that other picture, the next time the window paints it.
    if (paintsStraightIntoWindow(*button_, *painter)) {
        drawSource(painter);
        return;
    }
    if (const QPixmap own = device ? effectPicture(*button_, device->devicePixelRatioF()) : QPixmap(); !own.isNull())
        painter->drawPixmap(QPointF(), own);
}

} // namespace sorvel
