#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QPainterPath>
#include <QWidget>
#include <optional>

namespace sorvel {

class ThemedShadowEffect;

enum class SorvelGlassVariant { clear, regular };

// What a clear glass surface draws: this desktop has no system glass, so the drawn fallback is
// always what shows.
class SorvelGlassFallback {
public:
    enum class Kind { material, color, primaryGradient };
    static SorvelGlassFallback material() { return SorvelGlassFallback(Kind::material, {}); }
    static SorvelGlassFallback color(ThemeColor color) { return SorvelGlassFallback(Kind::color, std::move(color)); }
    // A flat fill of the tint colour (no gradient).
    static SorvelGlassFallback primaryGradient() { return SorvelGlassFallback(Kind::primaryGradient, {}); }

    Kind kind() const { return kind_; }
    const ThemeColor& fillColor() const { return color_; }

private:
    SorvelGlassFallback(Kind kind, ThemeColor color) : kind_(kind), color_(std::move(color)) {}
    Kind kind_;
    ThemeColor color_;
};

// The outline of a surface, sized to the content's frame.
struct SorvelShape {
    enum class Kind { roundedRect, capsule, circle };
    Kind kind = Kind::roundedRect;
    qreal radius = 0;

    static SorvelShape roundedRect(qreal radius) { return {Kind::roundedRect, radius}; }
    static SorvelShape capsuleShape() { return {Kind::capsule, 0}; }
    static SorvelShape circle() { return {Kind::circle, 0}; }
    QPainterPath path(const QRectF& rect) const;
};

// The five inputs of a glass surface and its drawing:
//  - clear: the fallback fill, no rim, no shadow;
//  - regular: the translucent material (solid surface colour when transparency is reduced) with
//    the medium shadow; tint and fallback are not used.
// `interactive` only concerns the system glass, which this desktop does not have.
struct SorvelGlassSurfaceStyle {
    SorvelShape shape;
    std::optional<ThemeColor> tint;
    bool interactive = false;
    SorvelGlassFallback fallback = SorvelGlassFallback::material();
    SorvelGlassVariant variant = SorvelGlassVariant::clear;

    QColor fillColor(bool reduceTransparency) const;
    bool castsShadow() const { return variant == SorvelGlassVariant::regular; }
    void paint(QPainter& painter, const QRectF& rect, bool reduceTransparency) const;
};

// Content on a glass backdrop.
class SorvelGlassSurfaceModifier : public QWidget {
    Q_OBJECT
public:
    SorvelGlassSurfaceModifier(QWidget* content, SorvelGlassSurfaceStyle style, QWidget* parent = nullptr);
    const SorvelGlassSurfaceStyle& style() const { return style_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SorvelGlassSurfaceStyle style_;
};

SorvelGlassSurfaceModifier* sorvelGlassSurface(QWidget* content, SorvelShape shape, std::optional<ThemeColor> tint,
                                               bool interactive, SorvelGlassFallback fallback,
                                               SorvelGlassVariant variant);

// Groups glass surfaces so the system glass can blend them; without system glass it lays its
// content out unchanged and draws nothing.
class SorvelGlassContainer : public QWidget {
    Q_OBJECT
public:
    explicit SorvelGlassContainer(QWidget* content, std::optional<qreal> spacing = std::nullopt, QWidget* parent = nullptr);
};

// Padded content on a rounded rectangle (radius 14) with a hairline outline and the low shadow:
// the panel fills with the soft surface gradient and the divider outline, the surface with the
// solid surface colour and the border outline.
class SorvelPanelModifier : public QWidget {
    Q_OBJECT
public:
    enum class Look { panel, surface };
    SorvelPanelModifier(QWidget* content, qreal padding, Look look = Look::panel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

using SorvelSurfaceModifier = SorvelPanelModifier;

SorvelPanelModifier* sorvelPanel(QWidget* content, qreal padding);
SorvelPanelModifier* sorvelSurface(QWidget* content, qreal padding);

} // namespace sorvel
