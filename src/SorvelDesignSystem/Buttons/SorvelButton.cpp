/*
 * Draws a push button from a ButtonLook that is computed afresh on each call to look(), by the
 * named style or by the caller's own function, so role, theme and text size are read when needed
 * and not stored. Size hints, hit testing, the focus ring and painting each start from that look,
 * and refresh() passes on what Qt has to hold itself: the shadow effect, a fixed size and the size
 * policy. Whatever changes a look's inputs therefore has to end in refresh(). Painting at rest
 * goes through plate(), which keeps finished pictures of fill and outline in one cache shared by
 * the buttons, while pressed or transformed buttons are painted directly.
 */
#include "SorvelDesignSystem/Buttons/SorvelButton.h"

#include "SorvelDesignSystem/Buttons/SorvelButtonShadow.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Overloaded.h"

#include <QCache>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Starts a look from the struct's defaults with only the padding replaced, so a style below states
// just what differs: a rounded rectangle of radius 12, semibold subheadline text, no fill, no
// outline and no dimming.
ButtonLook filled(QMarginsF padding)
{
    ButtonLook look;
    look.padding = padding;
    return look;
}

// What a button's plate depends on: its size in device pixels, its shape and colours as they
// resolve now (so an appearance change finds another plate) and the opacity it is drawn at.
struct PlateKey {
    // Size in device pixels, not logical ones: 44 by 44 at ratio 2 is stored as 88 by 88. The
    // ratio is kept beside it, because 88 by 88 at ratio 1 has corners of half the device radius.
    QSize size;
    qreal ratio = 1;
    qreal opacity = 1;
    int shape = 0;
    qreal radius = 0;
    bool rectangular = false;
    QRgb fill = 0;
    QRgb outline = 0;
    qreal outlineWidth = 0;
    // Stays -1 for a look without glass, and the two glass fields after it then keep their zeros.
    int glassShape = -1;
    qreal glassRadius = 0;
    QRgb glassFill = 0;
    bool operator==(const PlateKey&) const = default;
};

// Equal keys must hash alike, which holds because only compared fields are mixed in. The fields
// left out, such as outlineWidth and rectangular, merely let two keys share a hash; operator==
// still tells them apart. A field that changes the picture must be in the struct, but need not be
// here.
size_t qHash(const PlateKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, key.opacity, key.shape, key.radius, key.fill,
                      key.outline, key.glassFill);
}

PlateKey plateKey(const ButtonLook& look, QSize size, qreal ratio, qreal opacity)
{
    const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
    // An absent colour becomes 0, the same value as fully transparent black. The two may share a
    // key, since neither leaves a mark on the plate.
    const auto rgba = [scheme](const std::optional<ThemeColor>& color) { return color ? color->resolve(scheme).rgba() : 0u; };
    // A fill shown only while pressed counts as none, because a plate is always painted in the
    // resting state.
    PlateKey key{size, ratio, opacity, int(look.shape.kind), look.shape.radius, look.rectangularFill,
                 look.fillsWhilePressedOnly ? 0u : rgba(look.fill), rgba(look.outline), look.outlineWidth};
    if (look.glass) {
        key.glassShape = int(look.glass->shape.kind);
        key.glassRadius = look.glass->shape.radius;
        // The glass colour is taken as it resolves under the current transparency setting, so
        // switching that setting leads to a different key whenever the colour differs.
        key.glassFill = look.glass->fillColor(ThemeEnvironment::shared().reduceTransparency()).rgba();
    }
    return key;
}

// Buttons of a few sizes and looks are on screen at once; a plate is a few kilobytes.
QCache<PlateKey, QImage>& keptPlates()
{
    // Costs are counted in kilobytes, so the limit is 4 MB. A 44 by 44 plate at ratio 2 takes 88 *
    // 88 * 4 = 30976 bytes and is charged 30, which leaves room for about 136 of them. Past the
    // limit QCache deletes the least recently used entries.
    static QCache<PlateKey, QImage> kept(4 * 1024); // in kilobytes
    return kept;
}

// The scale at which the painter maps the button onto whole device pixels: a picture drawn at
// that ratio lands on the pixels the shape drawn in place covers. None under any other mapping.
std::optional<qreal> wholePixelRatio(const QPainter& painter)
{
    const QTransform& device = painter.deviceTransform();
    const auto whole = [](qreal v) { return v == std::floor(v); };
    // Rotation, shear, uneven or mirrored scaling and fractional offsets are turned down, as a
    // picture would be resampled and blur. At ratio 1.5 a button at x = 4 starts on device pixel 6
    // and qualifies, while one at x = 3 starts at 4.5 and does not.
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0 ||
        !whole(device.dx()) || !whole(device.dy()))
        return std::nullopt;
    return device.m11();
}

} // namespace

// Picks the look by the variant's alternative, one lambda for each. An alternative added to
// SorvelButtonStyle needs its own lambda here, or the visit does not compile. The button is passed
// in for the state a style may depend on; of these styles only the action row reads it, for the
// role.
ButtonLook buttonLook(const SorvelButtonStyle& style, const SorvelButton& button)
{
    const QMarginsF standard(16, 12, 16, 12);
    return std::visit(
        Overloaded{
            [&](const SorvelPrimaryButtonStyle&) {
                ButtonLook look = filled(standard);
                look.labelColor = C::onAccent();
                look.fill = C::tint();
                look.clipsToShape = true;
                look.shadow = Theme::Elevation::medium();
                look.pressedScale = 0.98;
                look.dims = true;
                return look;
            },
            [&](const SorvelSecondaryButtonStyle& secondary) {
                ButtonLook look = filled(standard);
                look.labelColor = C::textPrimary();
                // Without a minimum height the floor is 0, which leaves the height to the label
                // and padding.
                look.minimumSize = QSizeF(0, secondary.minHeight.value_or(0));
                look.fill = C::surface();
                look.outline = C::border().opacity(0.82);
                look.shadow = Theme::Elevation::low();
                look.pressedScale = 0.98;
                look.dims = true;
                return look;
            },
            [&](const SorvelGhostButtonStyle&) {
                ButtonLook look = filled(QMarginsF(12, 8, 12, 8));
                look.labelColor = C::textSecondary();
                // Together with fillsWhilePressedOnly this leaves the button bare at rest, so
                // plate() returns null and nothing but the label is drawn until it is pressed.
                look.pressedFill = C::surfaceMuted();
                look.fillsWhilePressedOnly = true;
                look.clipsToShape = true;
                return look;
            },
            [&](const SorvelGlassButtonStyle&) {
                ButtonLook look = filled(QMarginsF(16, 10, 16, 10));
                look.labelColor = C::textPrimary();
                look.glass = SorvelGlassSurfaceStyle{SorvelShape::roundedRect(12), C::surfaceGlass(), true,
                                                     SorvelGlassFallback::color(C::surface()), SorvelGlassVariant::clear};
                look.pressedScale = 0.98;
                return look;
            },
            [&](const SorvelGlassProminentButtonStyle&) {
                ButtonLook look = filled(standard);
                look.labelColor = C::onAccent();
                // With both set, paintFill lays the glass first and this fill over it.
                look.fill = C::tint();
                look.glass = SorvelGlassSurfaceStyle{SorvelShape::roundedRect(12), C::tint(), true,
                                                     SorvelGlassFallback::color(C::tint()), SorvelGlassVariant::clear};
                look.pressedScale = 0.98;
                return look;
            },
            [&](const SorvelTextButtonStyle&) {
                ButtonLook look = filled(QMarginsF(12, 0, 12, 0));
                look.weight = Weight::bold;
                look.labelColor = C::accentText();
                // The vertical padding is zero, so this minimum is what gives a short title its
                // height, and hitsShapeOnly then cuts the corners of that area out of the click
                // target.
                look.minimumSize = QSizeF(44, 44);
                look.pressedFill = C::accentTint();
                look.fillsWhilePressedOnly = true;
                look.hitsShapeOnly = true;
                look.dims = true;
                return look;
            },
            [&](const SorvelActionRowButtonStyle&) {
                const bool destructive = button.role() == SorvelButton::Role::destructive;
                ButtonLook look = filled(QMarginsF(16, 8, 16, 8));
                look.textStyle = TextStyle::body;
                look.labelColor = destructive ? C::dangerText() : C::textPrimary();
                look.iconColor = destructive ? C::dangerText() : C::textSecondary();
                // At accessibility text sizes the icon is dropped and labelSize reserves neither
                // its slot nor its gap, so the title gets the full inner width.
                look.showsIcon = !ThemeEnvironment::shared().isAccessibilitySize();
                look.iconSlot = 24;
                look.iconSpacing = 12;
                look.minimumSize = QSizeF(0, 52);
                look.fullWidth = true;
                look.wraps = true;
                look.pressedFill = C::hoverOverlay();
                look.fillsWhilePressedOnly = true;
                // The pressed fill covers the row edge to edge with square corners, although the
                // shape itself is still the default rounded rectangle.
                look.rectangularFill = true;
                look.dims = true;
                return look;
            },
            [&](const SorvelGlassCircleButtonStyle&) {
                ButtonLook look = filled(QMarginsF());
                look.textStyle = TextStyle::body;
                // The circle is fixed at 44 by 44 while the icon's side follows the font's line
                // height, so the text scale is capped to limit how far the icon can grow inside
                // it.
                look.maximumTextScale = textScale(TextSize::xxxLarge);
                look.labelColor = C::textPrimary();
                look.fixedSize = QSizeF(44, 44);
                look.shape = SorvelShape::circle();
                look.glass = SorvelGlassSurfaceStyle{SorvelShape::circle(), C::surfaceGlass(), true,
                                                     SorvelGlassFallback::color(C::surface()), SorvelGlassVariant::regular};
                look.shadow = Theme::Elevation::medium(); // what the regular glass casts without system glass
                look.hitsShapeOnly = true;
                look.pressedScale = 0.92;
                look.dims = true;
                return look;
            },
            [&](const SorvelPressedRowButtonStyle&) {
                ButtonLook look = filled(QMarginsF());
                // The label then takes the widget's own font and its palette's button text colour,
                // so labelColor is not used by this style.
                look.setsFont = false;
                look.pressedFill = C::hoverOverlay();
                look.fillsWhilePressedOnly = true;
                look.rectangularFill = true;
                return look;
            },
            [&](const SorvelDestructiveButtonStyle&) {
                ButtonLook look = filled(standard);
                look.labelColor = C::dangerText();
                look.fill = C::destructive().opacity(0.12);
                look.outline = C::destructive().opacity(0.45);
                look.pressedScale = 0.98;
                look.dims = true;
                return look;
            },
            [&](const SorvelGradeButtonStyle& grade) {
                ButtonLook look = filled(QMarginsF(16, 10, 16, 10));
                look.labelColor = grade.fg;
                // The strength of the tint depends on light or dark, so the look has to be
                // computed again after a change of appearance.
                look.fill = grade.tint.opacity(C::tintOpacity(ThemeEnvironment::shared().colorScheme()));
                look.outline = grade.tint.opacity(0.45);
                look.pressedScale = 0.98;
                return look;
            },
        },
        style);
}

SorvelButton::SorvelButton(const QString& title, SorvelButtonStyle style, QWidget* parent)
    : SorvelButton(title, LookSource([style](const SorvelButton& button) { return buttonLook(style, button); }), parent)
{
    // Set in the body because a constructor that delegates cannot also initialise members. The
    // other constructor leaves the flag false.
    namedStyle_ = true;
}

// The look function must not be empty: look() calls it without a test, and calling an empty
// std::function throws.
SorvelButton::SorvelButton(const QString& title, LookSource look, QWidget* parent)
    : QAbstractButton(parent), lookSource_(std::move(look))
{
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    // Pressed by Return when focused, checkable or not: it shows no check.
    KeyboardConventions::markPressedByReturn(this);
    KeyboardConventions::ensureInstalled();
    onThemeChange(this, [this] { refresh(); });
}

void SorvelButton::setButtonStyle(SorvelButtonStyle style)
{
    lookSource_ = [style = std::move(style)](const SorvelButton& button) { return buttonLook(style, button); };
    namedStyle_ = true;
    // Needed after the new source is in place, since shadow, fixed size and size policy still
    // belong to the previous look.
    refresh();
}

void SorvelButton::setSymbol(const QString& name)
{
    symbol_ = name;
    // The symbol changes the label's width but not a named style's look, so measuring and painting
    // again is enough here.
    updateGeometry();
    update();
}

void SorvelButton::setRole(Role role)
{
    role_ = role;
    // The action row takes its colours from the role, so the look is applied again.
    refresh();
}

void SorvelButton::setContent(QWidget* content)
{
    // A widget refuses a second layout while it still has one, so the old one goes before the new
    // one is made.
    delete layout();
    content_ = content;
    if (!content)
        return;
    const ButtonLook current = look();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(current.padding.toMargins());
    layout->setSpacing(0);
    // Presses on the content and its children fall through to the button, so the whole row acts as
    // one target.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Adding the widget to the layout makes it a child of the button, which from then on owns it.
    layout->addWidget(content);
    // Runs once the layout exists, because hasHeightForWidth(), and with it the size policy, now
    // asks the layout rather than the look.
    refresh();
}

ButtonLook SorvelButton::look() const { return lookSource_(*this); }

KeyboardConventions::RingShape SorvelButton::ringShape() const
{
    using Ring = KeyboardConventions::RingShape;
    const ButtonLook current = look();
    // Shapes other than capsule and circle get a rounded rectangle ring with the look's radius.
    const auto kind = current.shape.kind == SorvelShape::Kind::capsule ? Ring::Kind::capsule
                      : current.shape.kind == SorvelShape::Kind::circle ? Ring::Kind::circle
                                                                         : Ring::Kind::roundedRect;
    return {kind, current.shape.radius, current.rectangularFill, current.padding, true};
}

void SorvelButton::refresh()
{
    const ButtonLook current = look();
    if (current.shadow) {
        // An effect a screen set on the button (a fade) takes the place of the shadow.
        if (shadow_)
            shadow_->setShadow(*current.shadow);
        else if (!graphicsEffect())
            setGraphicsEffect(shadow_ = new SorvelButtonShadow(this, *current.shadow));
    } else if (shadow_) {
        // Removing the effect deletes it, and shadow_, being a QPointer, turns null by itself. The
        // same happens when a screen puts its own effect in place of the shadow, so the branch
        // above then finds a foreign effect and leaves it alone.
        setGraphicsEffect(nullptr);
    }
    // The fixed size is that of the visible shape; contents margins are added outside it. A 44 by
    // 44 circle with margins of 4 all round becomes a widget of 52 by 52.
    if (current.fixedSize)
        setFixedSize(current.fixedSize->toSize().grownBy(contentsMargins()));
    // A full-width row may also change in height, as its title can wrap; a look that merely
    // expands grows sideways only.
    QSizePolicy wanted(current.fullWidth || current.expands ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                       current.fullWidth ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    wanted.setHeightForWidth(hasHeightForWidth());
    // A policy the caller set (a card's action across the card) outlasts a change of appearance.
    if (!lookPolicy_ || sizePolicy() == *lookPolicy_)
        setSizePolicy(wanted);
    // Remembers what the look asked for even when the caller's policy was kept. It must come after
    // the comparison above, which needs the previous value to tell whether the current policy came
    // from the look.
    lookPolicy_ = wanted;
    updateGeometry();
    update();
}

void SorvelButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    if (event->type() == QEvent::ContentsRectChange) {
        // Only the size: a size policy the caller set stays.
        if (const ButtonLook current = look(); current.fixedSize)
            setFixedSize(current.fixedSize->toSize().grownBy(contentsMargins()));
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

QFont SorvelButton::labelFont(const ButtonLook& current) const
{
    if (!current.setsFont)
        return font();
    return Theme::Typography::faceFont(Theme::Typography::faceName(Theme::Typography::Design::default_, current.weight),
                                       Theme::Typography::sizeFor(current.textStyle), current.textStyle,
                                       current.maximumTextScale);
}

// Measures symbol, gap and title as one block. A width of zero or less means no limit, and the
// title keeps its ideal size. With a 24 slot, spacing 12, a line height of 20 and 200 to fill, the
// symbol takes 24 and the gap 12, so the title wraps within 164.
QSizeF SorvelButton::labelSize(const ButtonLook& current, qreal width) const
{
    const QFont labelFontValue = labelFont(current);
    const qreal iconSide = QFontMetricsF(labelFontValue).height();
    const bool hasIcon = !symbol_.isEmpty() && current.showsIcon;
    const qreal iconWidth = hasIcon ? std::max(current.iconSlot, iconSide) : 0;
    // The gap exists only between two things, so a symbol without a title is centred without spare
    // room beside it.
    const qreal gap = hasIcon && !text().isEmpty() ? current.iconSpacing : 0;
    TextBlock block{text(), labelFontValue};
    block.wrap = current.wraps;
    block.maximumLines = current.maximumLines;
    QSizeF textSize = text().isEmpty() ? QSizeF() : block.idealSize();
    if (current.wraps && width > 0)
        textSize = QSizeF(std::min(textSize.width(), width - iconWidth - gap), block.heightForWidth(width - iconWidth - gap));
    return {iconWidth + gap + textSize.width(), std::max(hasIcon ? iconSide : 0.0, textSize.height())};
}

QSize SorvelButton::sizeHint() const
{
    const ButtonLook current = look();
    if (current.fixedSize)
        return current.fixedSize->toSize().grownBy(contentsMargins());
    // The content's layout already carries the padding as its margins, so padding is added only
    // for a plain label.
    QSizeF size = content_ && layout() ? QSizeF(layout()->sizeHint())
                                       : labelSize(current, -1).grownBy(current.padding);
    size = size.expandedTo(current.minimumSize);
    // Rounded up, so a fractional label width never loses its last part of a pixel. Contents
    // margins come last because the minimum size applies to the shape alone.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))).grownBy(contentsMargins());
}

QSize SorvelButton::minimumSizeHint() const
{
    const ButtonLook current = look();
    if (current.fixedSize)
        return sizeHint();
    // A row's content narrows as far as its own parts do (a title that wraps), so a long title
    // wraps in its pane rather than widening the pane past its window.
    if (content_ && layout()) {
        const QSizeF size = QSizeF(layout()->minimumSize()).expandedTo(current.minimumSize);
        return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))).grownBy(contentsMargins());
    }
    if (!current.wraps)
        return sizeHint();
    // A wrapping label may shrink to 48 beyond its side padding. For an action row that is 16 + 16
    // + 48 = 80 wide and 52 high, before contents margins.
    return QSize(int(current.padding.left() + current.padding.right() + 48), int(current.minimumSize.height()))
        .grownBy(contentsMargins());
}

bool SorvelButton::hasHeightForWidth() const
{
    if (content_ && layout())
        return layout()->hasHeightForWidth();
    return look().wraps;
}

int SorvelButton::heightForWidth(int width) const
{
    const ButtonLook current = look();
    const QMargins margins = contentsMargins();
    if (content_ && layout()) // the layout's total counts the margins
        return std::max(layout()->totalHeightForWidth(width),
                        int(std::ceil(current.minimumSize.height())) + margins.top() + margins.bottom());
    if (!current.wraps)
        return sizeHint().height();
    // Works inwards from the widget's width to the room for the label, then adds the same parts
    // back vertically. In an action row a 20 high label gives 20 + 16 = 36 and is raised to the
    // minimum of 52; a 40 high one gives 56.
    const qreal inner = width - margins.left() - margins.right() - current.padding.left() - current.padding.right();
    const qreal height = labelSize(current, inner).height() + current.padding.top() + current.padding.bottom();
    return int(std::ceil(std::max(height, current.minimumSize.height()))) + margins.top() + margins.bottom();
}

QRectF SorvelButton::labelRect() const { return labelRect(look()); }

QRectF SorvelButton::labelRect(const ButtonLook& current) const
{
    const QRectF inner = QRectF(contentsRect()).marginsRemoved(current.padding);
    const QSizeF label = labelSize(current, current.wraps ? inner.width() : -1);
    // When the label is wider than the inner area the difference is negative and it sticks out
    // equally on both sides: 120 in a room of 100 starts 10 before the left edge.
    const qreal start = current.fullWidth ? inner.left() : inner.left() + (inner.width() - label.width()) / 2;
    return {start, inner.top() + (inner.height() - label.height()) / 2, label.width(), label.height()};
}

bool SorvelButton::cutsTitleShort() const
{
    const ButtonLook current = look();
    if (content_ || text().isEmpty())
        return false;
    const QRectF inner = QRectF(contentsRect()).marginsRemoved(current.padding);
    const QSizeF label = labelSize(current, current.wraps ? inner.width() : -1);
    // Only a full-width title is confined to the inner area when painted. Other one-line labels
    // are painted at their natural width and overflow instead. The half pixel absorbs rounding in
    // the text measurements.
    if (!current.wraps)
        return current.fullWidth && label.width() > inner.width() + 0.5;
    if (current.maximumLines <= 0)
        return false;
    // Measures again with 0 lines, which means no limit here. If two lines allowed give a height
    // of 40 and the whole title needs 60, text is being left out.
    ButtonLook unlimited = current;
    unlimited.maximumLines = 0;
    return labelSize(unlimited, inner.width()).height() > label.height() + 0.5;
}

bool SorvelButton::hitButton(const QPoint& pos) const
{
    const ButtonLook current = look();
    if (!current.hitsShapeOnly)
        return rect().contains(pos);
    // Tests the centre of the pixel, not its corner. In a 44 wide circle pixel (0, 0) lies about
    // 30 from the centre and misses, while (22, 0) lies about 21.5 away, inside the radius of 22,
    // and hits.
    return current.shape.path(QRectF(contentsRect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void SorvelButton::paintEvent(QPaintEvent*)
{
    const ButtonLook current = look();
    const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (current.dims && !isEnabled())
        painter.setOpacity(Theme::Controls::disabledOpacity);
    // Contents margins are room around the button, outside its shape.
    const QRectF bounds = contentsRect();
    const bool pressed = isDown();
    if (pressed)
        scaleAboutCentre(painter, bounds, current.pressedScale);

    // At rest, fill and outline come from the kept plate: drawing the curved outline is most of
    // what painting a button costs. Under a transform or a pressed scale they are drawn in place,
    // and under an opacity too, but for a fill alone: one picture at half opacity is not a fill
    // and an outline each at half opacity, while a fill at half opacity on a clear plate, laid on
    // the page, gives the very pixels the fill gives in place (and a dimmed circle the size of a
    // send button, filled in place, waits for Qt's thread pool).
    QImage plated;
    const qreal opacity = painter.opacity();
    const bool fillAlone = !current.outline && !current.glass;
    if (const std::optional<qreal> ratio = wholePixelRatio(painter); ratio && !pressed && (opacity == 1.0 || fillAlone))
        plated = plate(current, *ratio, opacity);
    if (!plated.isNull()) {
        // The plate was painted with the opacity already in it; applying it again would turn 0.5
        // into 0.25. It is restored afterwards for the label.
        painter.setOpacity(1.0);
        painter.drawImage(bounds.topLeft(), plated);
        painter.setOpacity(opacity);
    } else {
        paintFill(painter, current, bounds, pressed);
    }
    // Confines the clip to the label, so the outline below is not cut by it.
    painter.save();
    if (current.clipsToShape)
        painter.setClipPath(current.shape.path(bounds));
    if (!content_) {
        const QFont labelFontValue = labelFont(current);
        const QRectF inner = bounds.marginsRemoved(current.padding);
        const QRectF label = labelRect(current);
        const QColor labelColor = current.setsFont ? current.labelColor.resolve(scheme) : palette().color(QPalette::ButtonText);
        const QColor iconColor = current.iconColor ? current.iconColor->resolve(scheme) : labelColor;
        const qreal start = label.left();
        qreal x = start;
        const qreal y = label.top();
        const qreal iconSide = QFontMetricsF(labelFontValue).height();
        if (!symbol_.isEmpty() && current.showsIcon) {
            const qreal slot = std::max(current.iconSlot, iconSide);
            // The icon is centred in its slot: a 20 wide icon in a slot of 24 starts 2 in, which
            // keeps titles aligned in a list of rows.
            IconProvider::paint(painter, QRectF(x + (slot - iconSide) / 2, inner.top() + (inner.height() - iconSide) / 2, iconSide, iconSide),
                                symbol_, iconColor);
            x += slot + (text().isEmpty() ? 0 : current.iconSpacing);
        }
        TextBlock block{text(), labelFontValue};
        block.wrap = current.wraps;
        block.maximumLines = current.maximumLines;
        block.alignment = current.fullWidth ? (Qt::AlignLeading | Qt::AlignTop) : (Qt::AlignHCenter | Qt::AlignTop);
        // A full-width title may run to the trailing padding: in a 200 wide action row with an
        // icon slot of 24 it starts at 16 + 24 + 12 = 52 and has 184 - 52 = 132. The clamp below
        // covers a row too narrow for even its icon.
        const qreal textWidth = current.fullWidth ? inner.right() - x : label.right() - x;
        block.paint(painter, QRectF(x, y, std::max<qreal>(textWidth, 0), label.height()), labelColor);
    }
    painter.restore();
    // A plate already holds the outline, and stroking it twice would darken its soft edges.
    if (plated.isNull())
        paintOutline(painter, current, bounds);
}

// Returns a null image when there is nothing to draw or no area to draw on, and the caller then
// paints directly. The picture is made with the same two paint methods as the direct path, so both
// give the same shapes.
QImage SorvelButton::plate(const ButtonLook& current, qreal devicePixelRatio, qreal opacity) const
{
    const bool fills = current.fill && !current.fillsWhilePressedOnly;
    if (!fills && !current.outline && !current.glass)
        return {};
    const QSizeF side = contentsRect().size();
    const QSize device = (side * devicePixelRatio).toSize();
    if (device.isEmpty())
        return {};
    const PlateKey key = plateKey(current, device, devicePixelRatio, opacity);
    if (const QImage* kept = keptPlates().object(key))
        return *kept;
    auto* picture = new QImage(device, QImage::Format_ARGB32_Premultiplied);
    picture->setDevicePixelRatio(devicePixelRatio);
    picture->fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is shared and handed over.
        QPainter painter(picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity);
        const QRectF bounds{QPointF(), side};
        paintFill(painter, current, bounds, false);
        paintOutline(painter, current, bounds);
    }
    // Taken before the insert, because the cache owns the picture from then on and deletes it at
    // once if its cost exceeds the whole limit. The copy shares the pixels, so it costs little.
    const QImage copy = *picture;
    // Integer division gives 0 for a plate under a kilobyte, so it is charged at least 1 and still
    // counts towards the limit.
    keptPlates().insert(key, picture, std::max<qsizetype>(1, picture->sizeInBytes() / 1024));
    return copy;
}

void SorvelButton::paintFill(QPainter& painter, const ButtonLook& current, const QRectF& bounds, bool pressed) const
{
    if (current.glass)
        current.glass->paint(painter, bounds, ThemeEnvironment::shared().reduceTransparency());
    // A pressed fill wins while the button is down; otherwise the normal fill is used, unless the
    // look fills only while pressed. The choice may yield a temporary, which the const reference
    // keeps alive to the end of the method.
    const std::optional<ThemeColor>& fill =
        pressed && current.pressedFill ? current.pressedFill : (current.fillsWhilePressedOnly ? std::nullopt : current.fill);
    if (!fill)
        return;
    const QColor color = fill->resolve(ThemeEnvironment::shared().colorScheme());
    if (current.rectangularFill)
        painter.fillRect(bounds, color);
    else
        painter.fillPath(current.shape.path(bounds), color);
}

void SorvelButton::paintOutline(QPainter& painter, const ButtonLook& current, const QRectF& bounds) const
{
    if (!current.outline)
        return;
    // Moved in by half a pixel so that a line of width 1, centred on the path, covers exactly the
    // outermost pixel and is not cut off at the edge of the plate.
    const QPainterPath outlineShape = current.shape.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.strokePath(outlineShape,
                       outlinePen(current.outline->resolve(ThemeEnvironment::shared().colorScheme()), current.outlineWidth));
}

} // namespace sorvel
