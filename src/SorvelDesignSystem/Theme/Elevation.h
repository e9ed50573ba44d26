#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <optional>

class QWidget;

namespace sorvel::Theme {

namespace Elevation {
// A drop shadow: its colour (opacity included), blur radius and offset (y grows downwards).
struct Shadow {
    ThemeColor color;
    qreal radius = 0;
    qreal x = 0;
    qreal y = 0;
};

const Shadow& low();
const Shadow& medium();
const Shadow& high();
const Shadow& accentGlow();

// Qt's drop shadow of what `shape` paints (a picture at its device pixel ratio), alone: its top-left
// corner lies at the shadow's offset less its blur radius from the shape's. Worked out here, pixel
// for pixel as Qt's effect blurs, without a graphics scene to paint it through.
QImage castShadow(const QImage& shape, const Shadow& shadow);
} // namespace Elevation

namespace Gradients {
// A linear gradient with its colours spread evenly along the axis. Leading and trailing follow
// the layout direction; the adaptive colours resolve when the gradient is drawn.
struct Gradient {
    enum class Axis { topLeadingToBottomTrailing, leadingToTrailing };
    QList<ThemeColor> colors;
    Axis axis = Axis::topLeadingToBottomTrailing;

    QLinearGradient resolve(const QRectF& rect, ColorScheme scheme, Qt::LayoutDirection direction) const;
};

const Gradient& surfaceSheen();
const Gradient& surfaceFade();
const Gradient& accent();
const Gradient& brand();
} // namespace Gradients

} // namespace sorvel::Theme

namespace sorvel {

// The drop shadow of a theme token on a widget and its children; its colour follows the appearance.
// Made for a widget (its parent), it casts the shadow of the widget's picture once per size, pixel
// ratio and look, and lets the widget and its children paint straight onto the window above it, as
// a button's shadow does: Qt's drop shadow renders everything under it into a fresh picture at
// every paint, where a web view draws nothing and the effects inside it are effects inside an
// effect.
class ThemedShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit ThemedShadowEffect(const Theme::Elevation::Shadow& shadow, QObject* parent = nullptr);
    void setShadow(const Theme::Elevation::Shadow& shadow);
    const Theme::Elevation::Shadow& shadow() const { return shadow_; }

protected:
    void draw(QPainter* painter) override;

private:
    void refresh();
    Theme::Elevation::Shadow shadow_;
    QWidget* widget_ = nullptr;
    QByteArray castKey_;
    QImage cast_;
};

// Applies a shadow token to a widget (no clipping, no padding); nothing removes the effect.
ThemedShadowEffect* sorvelShadow(QWidget* widget, const Theme::Elevation::Shadow& shadow);

} // namespace sorvel
