#pragma once

#include "SorvelDesignSystem/Theme/Elevation.h"

#include <QGraphicsEffect>

namespace sorvel {

class SorvelButton;
struct ButtonLook;

// A button's drop shadow. Qt's drop shadow renders the button into a fresh picture on every paint
// to blur it; this one draws a blurred picture of the button's shape, kept per look, size and
// pixel ratio, and lets the button paint itself straight onto the screen above it.
class SorvelButtonShadow final : public QGraphicsEffect {
    Q_OBJECT
public:
    SorvelButtonShadow(SorvelButton* button, const Theme::Elevation::Shadow& shadow);
    // The button's look changed; the area the shadow covers follows it.
    void setShadow(const Theme::Elevation::Shadow& shadow);

    QRectF boundingRectFor(const QRectF& rect) const override;
    // The shadow alone, as it falls from the button's top-left corner (its own offset is the
    // shadow's offset less its blur radius), for the button's current look.
    QImage shadowPicture(qreal devicePixelRatio) const;

protected:
    void draw(QPainter* painter) override;

private:
    QImage pictureFor(const ButtonLook& look, qreal devicePixelRatio) const;

    SorvelButton* button_;
    Theme::Elevation::Shadow shadow_;
};

} // namespace sorvel
