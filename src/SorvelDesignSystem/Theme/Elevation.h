#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QGraphicsDropShadowEffect>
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
class ThemedShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit ThemedShadowEffect(const Theme::Elevation::Shadow& shadow, QObject* parent = nullptr);
    void setShadow(const Theme::Elevation::Shadow& shadow);
    const Theme::Elevation::Shadow& shadow() const { return shadow_; }

private:
    void refresh();
    Theme::Elevation::Shadow shadow_;
};

// Applies a shadow token to a widget (no clipping, no padding); nothing removes the effect.
ThemedShadowEffect* sorvelShadow(QWidget* widget, const Theme::Elevation::Shadow& shadow);

} // namespace sorvel
