#include "SorvelDesignSystem/Theme/Elevation.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QWidget>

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
    : QGraphicsDropShadowEffect(parent), shadow_(shadow)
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

ThemedShadowEffect* sorvelShadow(QWidget* widget, const Theme::Elevation::Shadow& shadow)
{
    auto* effect = new ThemedShadowEffect(shadow, widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

} // namespace sorvel
