#pragma once

#include "SorvelDesignSystem/Support/Keyboard/Traits.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QAbstractButton>
#include <QMarginsF>
#include <QPointer>
#include <QSizePolicy>
#include <functional>
#include <optional>
#include <variant>

class QImage;

namespace sorvel {

class SorvelButtonShadow;

// The button styles. A screen builds a SorvelButton with its own title (and symbol) and names the
// style; the style draws it. None keeps state beyond the button's own pressed and enabled flags.
struct SorvelPrimaryButtonStyle {};
struct SorvelSecondaryButtonStyle {
    std::optional<qreal> minHeight;
};
struct SorvelGhostButtonStyle {};
struct SorvelGlassButtonStyle {};
struct SorvelGlassProminentButtonStyle {};
struct SorvelTextButtonStyle {};
// A full-width row in a list of actions; reads the text size at every paint.
struct SorvelActionRowButtonStyle {};
struct SorvelGlassCircleButtonStyle {};
struct SorvelPressedRowButtonStyle {};
struct SorvelDestructiveButtonStyle {};
// The flashcard grade chips: the review screen picks both colours per grade.
struct SorvelGradeButtonStyle {
    ThemeColor tint;
    ThemeColor fg;
};

using SorvelButtonStyle =
    std::variant<SorvelPrimaryButtonStyle, SorvelSecondaryButtonStyle, SorvelGhostButtonStyle, SorvelGlassButtonStyle,
                 SorvelGlassProminentButtonStyle, SorvelTextButtonStyle, SorvelActionRowButtonStyle,
                 SorvelGlassCircleButtonStyle, SorvelPressedRowButtonStyle, SorvelDestructiveButtonStyle,
                 SorvelGradeButtonStyle>;

// Everything a style decides about one button, for its current state.
struct ButtonLook {
    bool setsFont = true; // false: the label keeps the surrounding font and colour
    Theme::Typography::TextStyle textStyle = Theme::Typography::TextStyle::subheadline;
    Theme::Typography::Weight weight = Theme::Typography::Weight::semibold;
    double maximumTextScale = 1e9;
    ThemeColor labelColor;
    std::optional<ThemeColor> iconColor;      // the label colour when absent
    QMarginsF padding;                        // left, top, right, bottom
    QSizeF minimumSize;
    std::optional<QSizeF> fixedSize;
    bool fullWidth = false;                   // takes the width offered, label at the leading edge
    bool expands = false;                     // takes the width offered, label centred
    bool wraps = false;
    int maximumLines = 0;
    qreal iconSlot = 0;                       // minimum width of the icon's slot
    qreal iconSpacing = 6;
    bool showsIcon = true;
    SorvelShape shape = SorvelShape::roundedRect(12);
    std::optional<SorvelGlassSurfaceStyle> glass;
    std::optional<ThemeColor> fill;           // at rest and pressed unless pressedFill is given
    std::optional<ThemeColor> pressedFill;
    bool fillsWhilePressedOnly = false;
    bool rectangularFill = false;             // the fill is a plain rectangle edge to edge
    bool clipsToShape = false;
    std::optional<ThemeColor> outline;
    qreal outlineWidth = 1;
    std::optional<Theme::Elevation::Shadow> shadow;
    qreal pressedScale = 1;
    bool dims = false;                        // drawn at half opacity when disabled
    bool hitsShapeOnly = false;               // clicks outside the shape miss
};

class SorvelButton : public QAbstractButton, public KeyboardConventions::RingShaped {
    Q_OBJECT
    Q_INTERFACES(sorvel::KeyboardConventions::RingShaped)
public:
    enum class Role { none, destructive, cancel };
    using LookSource = std::function<ButtonLook(const SorvelButton& button)>;

    SorvelButton(const QString& title, SorvelButtonStyle style, QWidget* parent = nullptr);
    // A button drawn by a style of the caller's (the private styles of a control). Turned off, it
    // must not look as it does on: the look sets `dims`, or draws its own off state.
    SorvelButton(const QString& title, LookSource look, QWidget* parent = nullptr);

    // A symbol before the title (or alone, for an icon button).
    void setSymbol(const QString& name);
    QString symbol() const { return symbol_; }
    void setRole(Role role);
    Role role() const { return role_; }
    // A whole view as the label (a pressed row); it receives no clicks of its own.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    void setButtonStyle(SorvelButtonStyle style);
    // Whether one of the named styles draws it (some of which draw an off button as an on one).
    bool hasNamedStyle() const { return namedStyle_; }
    // The button Return presses while the focus is inside the button's part of the window and
    // leaves the key unused (KeyboardConventions). It is drawn as it would be without.
    void setDefault(bool isDefault) { KeyboardConventions::markDefault(this, isDefault); }
    bool isDefault() const { return KeyboardConventions::isDefault(this); }

    ButtonLook look() const;
    // Where the label (symbol and title) lies at its natural size, centred in the padding or at
    // its leading edge: past the button's edges when the button is given less room than it needs.
    // A full-width row draws its title cut short with an ellipsis past its trailing padding.
    QRectF labelRect() const;
    // Whether the title is drawn cut short with an ellipsis: a one-line or line-limited label
    // given less room than its title needs.
    bool cutsTitleShort() const;

    // The ring goes round the button's shape, inside its contents margins.
    KeyboardConventions::RingShape ringShape() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

private:
    friend class SorvelButtonShadow;
    void refresh();
    // The shape under the label (glass and fill), then its outline; the shadow is cast from both.
    void paintFill(QPainter& painter, const ButtonLook& look, const QRectF& bounds, bool pressed) const;
    void paintOutline(QPainter& painter, const ButtonLook& look, const QRectF& bounds) const;
    // Fill and outline at rest, drawn once per look, size, pixel ratio and opacity and kept; null
    // when the look draws neither.
    QImage plate(const ButtonLook& look, qreal devicePixelRatio, qreal opacity = 1.0) const;
    QFont labelFont(const ButtonLook& look) const;
    QSizeF labelSize(const ButtonLook& look, qreal width) const;
    QRectF labelRect(const ButtonLook& look) const;

    LookSource lookSource_;
    QString symbol_;
    Role role_ = Role::none;
    QWidget* content_ = nullptr;
    QPointer<SorvelButtonShadow> shadow_;
    bool namedStyle_ = false;
    std::optional<QSizePolicy> lookPolicy_; // the size policy the look last gave
};

// The look of each named style (what SorvelButton draws for it).
ButtonLook buttonLook(const SorvelButtonStyle& style, const SorvelButton& button);

} // namespace sorvel
