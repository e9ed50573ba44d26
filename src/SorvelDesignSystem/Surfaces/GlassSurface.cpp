/*
 * Puts content on painted backdrops: glass surfaces in a chosen shape, and outlined panels. Each
 * widget wraps its content in a layout and paints its own background, which shows behind the
 * content because Qt draws a parent before its children. For glass, the style object picks the
 * colour and draws the shape, while the widget supplies its rectangle and the transparency
 * setting. Colours are looked up during painting, so a repaint picks up the theme then in force.
 */
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {
// Adding the content to the layout makes the owner its parent, and so responsible for deleting it.
// Padding is rounded to whole pixels, so 7.5 becomes 8. Null content leaves an empty layout.
QVBoxLayout* wrap(QWidget* owner, QWidget* content, qreal padding)
{
    auto* layout = new QVBoxLayout(owner);
    const int p = int(std::lround(padding));
    layout->setContentsMargins(p, p, p, p);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    return layout;
}
} // namespace

QPainterPath SorvelShape::path(const QRectF& rect) const
{
    switch (kind) {
    case Kind::roundedRect: return continuousRoundedRect(rect, radius);
    case Kind::capsule: return capsule(rect);
    case Kind::circle: {
        QPainterPath circlePath;
        // The largest circle that fits, centred: in a rectangle 60 by 40 at the origin the side is
        // 40 and the circle spans x 10 to 50.
        const qreal side = std::min(rect.width(), rect.height());
        circlePath.addEllipse(QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        return circlePath;
    }
    }
    return {};
}

QColor SorvelGlassSurfaceStyle::fillColor(bool reduceTransparency) const
{
    // The variant decides first, and the fallback is consulted only for clear glass. The
    // transparency setting therefore changes regular glass alone.
    if (variant == SorvelGlassVariant::regular)
        return (reduceTransparency ? Theme::Colors::surface() : Theme::Colors::surfaceGlass()).current();
    switch (fallback.kind()) {
    case SorvelGlassFallback::Kind::material: return Theme::Colors::surfaceGlass().current();
    case SorvelGlassFallback::Kind::color: return fallback.fillColor().current();
    case SorvelGlassFallback::Kind::primaryGradient: return Theme::Colors::tint().current();
    }
    return {};
}

void SorvelGlassSurfaceStyle::paint(QPainter& painter, const QRectF& rect, bool reduceTransparency) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shape.kind == SorvelShape::Kind::roundedRect) {
        fillContinuousRoundedRect(painter, rect, shape.radius, fillColor(reduceTransparency));
    } else {
        // Without this the painter's current pen would also draw an outline round the capsule or
        // circle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColor(reduceTransparency));
        painter.drawPath(shape.path(rect));
    }
    painter.restore();
}

SorvelGlassSurfaceModifier::SorvelGlassSurfaceModifier(QWidget* content, SorvelGlassSurfaceStyle style, QWidget* parent)
    : QWidget(parent), style_(std::move(style))
{
    wrap(this, content, 0);
    // Reads the member because the parameter has been moved from. The shadow is settled here once,
    // which suits a style that has no setter.
    if (style_.castsShadow())
        sorvelShadow(this, Theme::Elevation::medium());
    onThemeChange(this, [] {});
}

void SorvelGlassSurfaceModifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style_.paint(painter, rect(), ThemeEnvironment::shared().reduceTransparency());
}

SorvelGlassSurfaceModifier* sorvelGlassSurface(QWidget* content, SorvelShape shape, std::optional<ThemeColor> tint,
                                               bool interactive, SorvelGlassFallback fallback, SorvelGlassVariant variant)
{
    // The braces fill the style by position, so this order must follow the order of its fields.
    return new SorvelGlassSurfaceModifier(content, {shape, std::move(tint), interactive, std::move(fallback), variant});
}

SorvelGlassContainer::SorvelGlassContainer(QWidget* content, std::optional<qreal>, QWidget* parent) : QWidget(parent)
{
    wrap(this, content, 0);
}

SorvelPanelModifier::SorvelPanelModifier(QWidget* content, qreal padding, Look look, QWidget* parent)
    : QWidget(parent), look_(look)
{
    wrap(this, content, padding);
    sorvelShadow(this, Theme::Elevation::low());
    onThemeChange(this, [] {});
}

void SorvelPanelModifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the shape's edge; the shape sits half a line inside the widget so
    // the whole line shows.
    const QRectF shapeRect = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = continuousRoundedRect(shapeRect, 14);
    // One scheme serves both fill and outline, so they match within a paint.
    const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
    // The gradient depends on the shape's rectangle and the layout direction as well as the
    // scheme, so it is resolved at each paint.
    if (look_ == Look::panel)
        painter.fillPath(path, Theme::Gradients::surfaceFade().resolve(shapeRect, scheme, layoutDirection()));
    else
        painter.fillPath(path, Theme::Colors::surface().resolve(scheme));
    painter.strokePath(path, outlinePen((look_ == Look::panel ? Theme::Colors::divider() : Theme::Colors::border()).resolve(scheme)));
}

SorvelPanelModifier* sorvelPanel(QWidget* content, qreal padding)
{
    return new SorvelPanelModifier(content, padding, SorvelPanelModifier::Look::panel);
}

SorvelPanelModifier* sorvelSurface(QWidget* content, qreal padding)
{
    return new SorvelPanelModifier(content, padding, SorvelPanelModifier::Look::surface);
}

} // namespace sorvel
