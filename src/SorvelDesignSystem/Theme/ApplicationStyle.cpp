/*
 * Draws the application's standard widgets in the design system's look by overriding a proxy
 * style, and hands what it does not handle to the base style. Polishing prepares a widget once
 * with attributes, fonts and properties, and the draw calls later read those marks, such as the
 * one for a destructive button. Sizes and rectangles come from the same class, so the scroll bar's
 * thumb is painted where its own geometry puts it. Theme colours are resolved at paint time, so a
 * repaint is enough to follow a change of appearance. The calendar's mark for today stores plain
 * colours instead and is set again on a theme change. The icon engines at the top serve the
 * standard icons, which may be painted long after they were asked for.
 */
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace sorvel {

namespace {

// Stands in for an icon made on first use; until then it answers only what needs no image.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    // The sizes depend on the real icon, so asking for them makes it, as painting does.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return icon().availableSizes(mode, state); }
    // Answers without making the icon, so a check for null does not cost the deferred work. It
    // stays false even when the icon made later turns out to be null.
    bool isNull() override { return false; }
    // A copy taken before first use carries the maker along and makes an icon of its own; one
    // taken after shares the finished icon.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    // Every request that needs an image goes through here. The maker is cleared once it has run,
    // which frees what it captured and marks the icon as made, so a null result is kept and not
    // tried again.
    const QIcon& icon()
    {
        if (make_) {
            icon_ = make_();
            make_ = nullptr;
        }
        return icon_;
    }

    std::function<QIcon()> make_;
    QIcon icon_;
};

// A bundled symbol in a theme colour, read at every paint, so it follows the appearance.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, ThemeColor color) : name_(std::move(name)), color_(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The symbol is a square of three quarters of the shorter side: in a 20 by 16 rectangle it
        // is 12 by 12, placed about the rectangle's centre.
        const qreal side = std::min(rect.width(), rect.height()) * 0.75;
        // Off, it is drawn faded, as every control that is off (a calendar's arrow at its last month).
        painter->save();
        // Multiplied into the opacity the painter already has, so an icon inside something already
        // faded does not come out stronger than its surroundings.
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * Theme::Controls::disabledOpacity);
        IconProvider::paint(*painter, QRectF(QPointF(rect.center()) - QPointF(side / 2, side / 2), QSizeF(side, side)),
                            name_, color_.current());
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap is made in device pixels while painting stays in logical ones: a size of 16
        // at scale 2 gives 32 by 32 pixels, and the device pixel ratio lets paint() work in a 16
        // by 16 rectangle.
        QPixmap picture(size * scale);
        picture.setDevicePixelRatio(scale);
        // A new pixmap's content is undefined, so it has to be cleared before a symbol that covers
        // only part of it is drawn.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return picture;
    }
    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }

private:
    QString name_;
    ThemeColor color_;
};

} // namespace

ApplicationStyle::ApplicationStyle() = default;

QIcon ApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // A calendar's month arrows: the design system's chevrons on its accent bar.
    if (qobject_cast<const QCalendarWidget*>(widget) && (standardIcon == SP_ArrowLeft || standardIcon == SP_ArrowRight))
        return QIcon(new SymbolIconEngine(standardIcon == SP_ArrowLeft ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"),
                                          Theme::Colors::onAccent()));
    // Only the two tool bar extension icons are deferred; every other icon comes from the base
    // style at once.
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The option and widget may be gone by the first paint; the chevron's direction is read now.
    const Qt::LayoutDirection direction = option ? option->direction : widget ? widget->layoutDirection()
                                                                             : QGuiApplication::layoutDirection();
    // The icon can outlive this style, so the closure holds a guarded pointer and gives an empty
    // icon once the style is gone. It captures plain values only, never the option or the widget.
    return QIcon(new DeferredIconEngine([style = QPointer<const ApplicationStyle>(this), standardIcon, direction] {
        if (!style)
            return QIcon();
        // A fresh option carries just the saved direction, and no widget is passed on. The base
        // style is asked directly, since a call to this class's own standardIcon() would only make
        // another deferred icon.
        QStyleOption given;
        given.direction = direction;
        return style->baseStyle()->standardIcon(standardIcon, &given);
    }));
}

namespace {

namespace C = Theme::Colors;

// The token's own alpha is scaled, not replaced: a colour at alpha 0.5 faded by 0.5 ends at 0.25.
// The result is a plain colour, so callers must ask again at each paint to follow the theme.
QColor faded(const ThemeColor& token, qreal opacity)
{
    QColor color = token.current();
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// A dialog embedded in another widget is no window and gets neither the styled background nor the
// edge. A null widget answers false, which matters because draw calls may come without one.
bool isDialogWindow(const QWidget* widget) { return widget && widget->isWindow() && qobject_cast<const QDialog*>(widget); }

// A message box's button that destroys something is drawn as the design system's destructive one.
constexpr const char* destructiveProperty = "sorvel.destructive";

// A widget without the property answers false, as an invalid variant converts to false, so only
// buttons marked by polishMessageBox() are affected.
bool isDestructive(const QWidget* widget) { return widget && widget->property(destructiveProperty).toBool(); }

// The message box in the design system's type: its question as a headline, its detail as body text,
// with room around them, and its destructive answer marked.
void polishMessageBox(QMessageBox* box)
{
    // These are the object names Qt gives the box's labels. The detail label exists only when the
    // box has informative text, so each lookup may find nothing and is checked.
    if (auto* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        title->setFont(Theme::Typography::font(Theme::Typography::TextStyle::headline, Theme::Typography::Design::default_,
                                               Theme::Typography::Weight::semibold));
    if (auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        detail->setFont(Theme::Typography::font(Theme::Typography::TextStyle::subheadline));
    if (box->layout())
        box->layout()->setContentsMargins(24, 20, 24, 20);
    // The role is known only to the box, while drawing sees just the button, so the answer is
    // stored on the button as a property. Both outcomes are written, so polishing again corrects
    // an older mark. Buttons added after this runs carry no mark until the box is polished again.
    for (QAbstractButton* button : box->buttons())
        button->setProperty(destructiveProperty, box->buttonRole(button) == QMessageBox::DestructiveRole);
}

// Set on a calendar once its theme callback is registered, so polishing it again does not register
// a second one.
constexpr const char* marksTodayProperty = "sorvel.marksToday";

// The day the calendar opens on as today's date: bold, in the accent text colour; greyed as the
// other days out of its range when it cannot be picked.
void markToday(QCalendarWidget* calendar)
{
    const QDate day = QDate::currentDate();
    // Both ends of the range count as pickable: a calendar whose maximum date is today still shows
    // today in the accent.
    const bool picks = day >= calendar->minimumDate() && day <= calendar->maximumDate();
    QTextCharFormat today;
    today.setFontWeight(QFont::Bold);
    // The text format keeps resolved colours, unlike the painted parts, so this function has to
    // run again whenever the theme changes.
    today.setForeground(picks ? C::accentText().current() : C::textTertiary().current());
    calendar->setDateTextFormat(day, today);
}

// A line edit that is part of another control (a spin box, a combo box) is drawn by that control.
bool isInnerLineEdit(const QWidget* widget)
{
    // Only the direct parent counts. Without a widget or a parent both casts get null and the
    // answer is false.
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    return qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent);
}

// The design system's field: a filled rounded rectangle, ringed in the accent while it has the focus.
void paintField(QPainter* painter, const QRectF& rect, const QStyle::State& state)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(state & QStyle::State_Enabled))
        painter->setOpacity(Theme::Controls::disabledOpacity);
    // The fill sits half a pixel inside the rectangle. The focus ring is inset by another half, so
    // its line, 1.5 wide and centred one pixel in, runs from 0.25 to 1.75 and is not clipped at
    // the widget's edge.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter->fillPath(continuousRoundedRect(inner, Theme::Radius::r10), C::surfaceMuted().current());
    if (state & QStyle::State_HasFocus)
        painter->strokePath(continuousRoundedRect(inner.adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::r10),
                            outlinePen(C::tint().current(), 1.5));
    painter->restore();
}

// A hairline just inside `rect`.
void paintEdge(QPainter* painter, const QRect& rect, const ThemeColor& color)
{
    painter->save();
    painter->setPen(outlinePen(color.current()));
    // The painter may arrive with a brush set, and drawRect() would then fill over the content as
    // well as outline it.
    painter->setBrush(Qt::NoBrush);
    // The half pixel puts the line's centre in the middle of the outermost row and column: a
    // rectangle 100 wide gets its sides at 0.5 and 99.5.
    painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

// A chevron pointing up or down, centred in `rect`.
void paintChevron(QPainter* painter, const QRectF& rect, bool up, const QColor& color)
{
    // Half the chevron's width; its height equals this value too. In a 20 by 20 rectangle the arms
    // reach 4.4 to each side and the tip lies 4.4 above or below their ends. An empty rectangle,
    // as for a part that is not there, gives zero and nothing is drawn.
    const qreal half = std::min(rect.width(), rect.height()) * 0.22;
    if (half <= 0)
        return;
    const QPointF centre = rect.center();
    // Painter coordinates grow downwards, so a negative rise puts the tip above the ends of the
    // arms and the chevron points up.
    const qreal rise = up ? -half / 2 : half / 2;
    QPainterPath path;
    path.moveTo(centre.x() - half, centre.y() - rise);
    path.lineTo(centre.x(), centre.y() + rise);
    path.lineTo(centre.x() + half, centre.y() - rise);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->strokePath(path, pen);
    painter->restore();
}

// A check box's or radio button's mark: filled in the accent when on, outlined when off.
void paintIndicator(QPainter* painter, const QStyleOption* option, bool round)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & QStyle::State_Enabled))
        painter->setOpacity(Theme::Controls::disabledOpacity);
    // The mark stays square and centred when the option's rectangle is not: in 20 by 18 it is 18
    // wide and starts one pixel in.
    const qreal side = std::min(option->rect.width(), option->rect.height());
    const QRectF box(QPointF(option->rect.x() + (option->rect.width() - side) / 2.0,
                             option->rect.y() + (option->rect.height() - side) / 2.0),
                     QSizeF(side, side));
    // Inset by half the outline's width of 1.5, so the stroke of an unchecked mark stays within
    // the box.
    const QRectF inner = box.adjusted(0.75, 0.75, -0.75, -0.75);
    const QPainterPath shape = round ? [&] { QPainterPath p; p.addEllipse(inner); return p; }()
                                     : continuousRoundedRect(inner, side * 0.28);
    // A partly checked box counts as on for its fill; only the mark drawn on top, a dash instead
    // of a tick, tells it apart from a checked one.
    const bool on = option->state & (QStyle::State_On | QStyle::State_NoChange);
    const bool pressed = option->state & QStyle::State_Sunken;
    if (on) {
        painter->fillPath(shape, (pressed ? C::tintPressed() : C::tint()).current());
        const QColor mark = C::onTint().current();
        if (round) {
            // The dot's diameter; drawEllipse() takes radii, hence the halves below. At a side of
            // 18 the dot is 6.48 across.
            const qreal dot = side * 0.36;
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            painter->drawEllipse(box.center(), dot / 2, dot / 2);
        } else if (option->state & QStyle::State_NoChange) {
            painter->strokePath([&] { QPainterPath p; p.moveTo(box.left() + side * 0.28, box.center().y());
                                      p.lineTo(box.right() - side * 0.28, box.center().y()); return p; }(),
                                QPen(mark, side * 0.12, Qt::SolidLine, Qt::RoundCap));
        } else {
            QPainterPath tick;
            // The points are fractions of the side, so the tick scales with the box: at 18 it runs
            // from (4.68, 9.36) down to (7.74, 12.24) and up to (13.5, 6.12).
            tick.moveTo(box.left() + side * 0.26, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.68);
            tick.lineTo(box.left() + side * 0.75, box.top() + side * 0.34);
            painter->strokePath(tick, QPen(mark, side * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    } else {
        painter->fillPath(shape, (pressed ? C::surfaceMuted() : C::surface()).current());
        painter->strokePath(shape, outlinePen(C::borderStrong().current(), 1.5));
    }
    painter->restore();
}

} // namespace

void ApplicationStyle::polish(QWidget* widget)
{
    // The base style goes first, so that what is set below has the last word over its defaults.
    QProxyStyle::polish(widget);
    // A dialog in a window of its own draws its edge (PE_Widget), so without a window frame it
    // still stands apart from the page beneath.
    if (isDialogWindow(widget))
        widget->setAttribute(Qt::WA_StyledBackground);
    // Without hover tracking a scroll bar would not be repainted as the pointer enters or leaves,
    // and the stronger thumb for the mouse-over state in drawComplexControl() would not show
    // reliably.
    if (qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        polishMessageBox(box);
    if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
        // Weekends in the text colour: Qt's own is a fixed red.
        for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            calendar->setWeekdayTextFormat(day, QTextCharFormat());
        // Today stands out of the other days: bold, in the accent, in either appearance.
        if (!calendar->property(marksTodayProperty).toBool()) {
            calendar->setProperty(marksTodayProperty, true);
            onThemeChange(calendar, [calendar] { markToday(calendar); });
        }
    }
}

// Takes back the background attribute before the base style cleans up, so a dialog does not go on
// asking for a styled background under the next style.
void ApplicationStyle::unpolish(QWidget* widget)
{
    if (isDialogWindow(widget))
        widget->setAttribute(Qt::WA_StyledBackground, false);
    QProxyStyle::unpolish(widget);
}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    // A case that returns has drawn the element completely. One that breaks falls through to the
    // base style at the end, as a PE_Widget that is no dialog window does.
    switch (element) {
    case PE_Widget:
        if (isDialogWindow(widget)) {
            paintEdge(painter, option->rect, C::borderStrong());
            return;
        }
        break;
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        paintIndicator(painter, option, false);
        return;
    case PE_IndicatorRadioButton:
        paintIndicator(painter, option, true);
        return;
    case PE_PanelLineEdit:
        // Nothing is drawn here because the spin box or combo box has already painted the field
        // around the edit; a second fill would cover it.
        if (isInnerLineEdit(widget))
            return;
        // A line edit without a frame reports a line width of zero and is left to the base style.
        // A framed one gets its width from PM_DefaultFrameWidth, so that metric must stay above
        // zero for the field to appear.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0) {
            paintField(painter, option->rect, option->state);
            return;
        }
        break;
    case PE_FrameLineEdit:
        return; // the field's shape is its frame
    case PE_PanelButtonCommand: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool primary = button && (button->features & QStyleOptionButton::DefaultButton);
        const bool pressed = option->state & (State_Sunken | State_On);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!(option->state & State_Enabled))
            painter->setOpacity(Theme::Controls::disabledOpacity);
        const QRectF inner = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(inner, Theme::Radius::r10);
        // The destructive look is tested before the default one, so a default button that destroys
        // something is not painted as the primary action. The label's colour in drawControl()
        // follows the same order and has to change along with it.
        if (isDestructive(widget)) {
            painter->fillPath(shape, C::destructive().opacity(pressed ? 0.2 : 0.12).current());
            painter->strokePath(shape, outlinePen(C::destructive().opacity(0.45).current()));
        } else if (primary) {
            painter->fillPath(shape, (pressed ? C::tintPressed() : C::tint()).current());
        } else {
            painter->fillPath(shape, (pressed ? C::surfaceMuted() : C::surface()).current());
            painter->strokePath(shape, outlinePen(C::border().current()));
        }
        painter->restore();
        return;
    }
    case PE_FrameDefaultButton:
        // The default button is told by its fill in PE_PanelButtonCommand, so no extra frame is
        // drawn around it.
        return;
    case PE_PanelMenu:
    case PE_PanelTipLabel:
        painter->fillRect(option->rect, C::surface().current());
        // A menu opened over a sheet lies on the same surface: its edge tells it apart.
        paintEdge(painter, option->rect, element == PE_PanelMenu ? C::borderStrong() : C::border());
        return;
    case PE_FrameMenu:
        paintEdge(painter, option->rect, C::border());
        return;
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowDown:
    case PE_IndicatorSpinUp:
    case PE_IndicatorSpinDown:
    case PE_IndicatorSpinPlus:
    case PE_IndicatorSpinMinus: {
        // Plus and minus are drawn as up and down chevrons too, so the three pairs look alike.
        const bool up = element == PE_IndicatorArrowUp || element == PE_IndicatorSpinUp || element == PE_IndicatorSpinPlus;
        paintChevron(painter, option->rect, up,
                     faded(C::textSecondary(), option->state & State_Enabled ? 1.0 : Theme::Controls::disabledOpacity));
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ApplicationStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if (element == CE_PushButtonLabel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button && (isDestructive(widget) || (button->features & QStyleOptionButton::DefaultButton))) {
            // The option is const and belongs to the caller, so a copy takes the new text colour.
            // The base style still lays out and draws the label, and only the palette entry
            // differs.
            QStyleOptionButton label = *button;
            label.palette.setColor(QPalette::ButtonText, (isDestructive(widget) ? C::dangerText() : C::onAccent()).current());
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
    }
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // The lit entry on the selection fill of the lists, its text unchanged.
            QStyleOptionMenuItem lit = *item;
            lit.palette.setColor(QPalette::Highlight, C::surfaceSelected().current());
            lit.palette.setColor(QPalette::HighlightedText, C::textPrimary().current());
            QProxyStyle::drawControl(element, &lit, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // A faint track and a thumb that stands out of it in light and dark.
            const bool vertical = bar->orientation == Qt::Vertical;
            // The track is inset by two pixels on each side across the bar, and runs its full
            // length: a bar 12 wide shows a track 8 wide.
            const QRectF groove = QRectF(subControlRect(control, bar, SC_ScrollBarGroove, widget))
                                      .adjusted(vertical ? 2 : 0, vertical ? 0 : 2, vertical ? -2 : 0, vertical ? 0 : -2);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(capsule(groove), faded(C::textSecondary(), 0.08));
            // With nothing to scroll only the track is painted, although subControlRect() would
            // give a thumb as long as the bar.
            if (bar->maximum > bar->minimum) {
                const bool onThumb = bar->activeSubControls & SC_ScrollBarSlider;
                // Pressing outranks hovering, and both count only when the thumb itself is the
                // active part, so a press on the track does not darken it.
                const qreal strength = (bar->state & State_Sunken) && onThumb ? 0.75
                                       : (bar->state & State_MouseOver) && onThumb ? 0.6
                                                                                   : 0.45;
                const QRectF thumb = QRectF(subControlRect(control, bar, SC_ScrollBarSlider, widget))
                                         .adjusted(vertical ? 2 : 1, vertical ? 1 : 2, vertical ? -2 : -1, vertical ? -1 : -2);
                painter->fillPath(capsule(thumb), faded(C::textSecondary(), strength));
            }
            painter->restore();
            return;
        }
    }
    if (control == CC_SpinBox) {
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            // The field and the arrows are independent: a frameless spin box still gets its
            // arrows, and one without buttons still gets its field.
            if (spin->frame)
                paintField(painter, spin->rect, spin->state);
            if (spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
                const auto arrow = [&](SubControl part, QAbstractSpinBox::StepEnabledFlag enabled, bool up) {
                    // An arrow is at full strength only when the control is enabled and can step
                    // that way, so at the maximum of a range that does not wrap the upper arrow is
                    // faded while the lower one is not.
                    const bool on = (spin->state & State_Enabled) && (spin->stepEnabled & enabled);
                    const bool pressed = (spin->activeSubControls & part) && (spin->state & State_Sunken);
                    paintChevron(painter, subControlRect(control, spin, part, widget), up,
                                 faded(pressed ? C::textPrimary() : C::textSecondary(), on ? 1.0 : Theme::Controls::disabledOpacity));
                };
                arrow(SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, true);
                arrow(SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, false);
            }
            return;
        }
    }
    if (control == CC_ComboBox) {
        // A pop-up field (a combo box, a date field with its calendar) as the design system's
        // field, its chevron inside the fill: Qt's own draws the arrow's box as a frame of its own.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            // Only the field and the chevron are drawn here; the current text is a separate
            // element that the control asks for afterwards.
            if (combo->frame)
                paintField(painter, combo->rect, combo->state);
            const bool on = combo->state & State_Enabled;
            const bool pressed = (combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_Sunken);
            paintChevron(painter, subControlRect(control, combo, SC_ComboBoxArrow, widget), false,
                         faded(pressed ? C::textPrimary() : C::textSecondary(), on ? 1.0 : Theme::Controls::disabledOpacity));
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ApplicationStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                       const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // No step buttons: the whole bar is the groove the thumb runs in.
            const QRect whole = bar->rect;
            const bool vertical = bar->orientation == Qt::Vertical;
            const int length = vertical ? whole.height() : whole.width();
            int thumb = length;
            if (bar->maximum != bar->minimum) {
                const qint64 range = qint64(bar->maximum) - bar->minimum;
                // The thumb takes the page's share of the whole content: a bar 200 long with a
                // range of 0 to 300 and a page of 100 gives 100 * 200 / 400 = 50. The arithmetic
                // is in 64 bits because the page times the length can exceed an int in a long
                // document.
                thumb = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
                // A range of 0 to 9900 with the same page would give a thumb of 2, which is raised
                // to the minimum of 36. The inner min() keeps the lower bound from passing the
                // upper one on a bar shorter than that, since std::clamp requires them in order;
                // there the thumb fills the bar.
                thumb = std::clamp(thumb, std::min(length, pixelMetric(PM_ScrollBarSliderMin, bar, widget)), length);
            }
            // The thumb's start moves over the length it leaves free. With a length of 200 and a
            // thumb of 50, position 150 of 300 gives 75; the page areas are then 0 to 75 and 125
            // to 200, so the three parts meet without a gap.
            const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                                      bar->upsideDown);
            const auto along = [&](int from, int size) {
                return vertical ? QRect(whole.left(), whole.top() + from, whole.width(), size)
                                : QRect(whole.left() + from, whole.top(), size, whole.height());
            };
            switch (subControl) {
            case SC_ScrollBarGroove: return whole;
            case SC_ScrollBarSlider: return along(start, thumb);
            case SC_ScrollBarSubPage: return along(0, start);
            case SC_ScrollBarAddPage: return along(start + thumb, length - start - thumb);
            // Empty rectangles leave these parts no area to be hit or painted, which is what lets
            // the groove take the entire bar.
            case SC_ScrollBarSubLine:
            case SC_ScrollBarAddLine:
            case SC_ScrollBarFirst:
            case SC_ScrollBarLast: return {};
            default: break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

// The scroll bar's minimum thumb is used by subControlRect() and the indicator sizes set the
// square given to paintIndicator(), so a change here moves both layout and drawing.
int ApplicationStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return 12;
    case PM_ScrollBarSliderMin: return 36;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return 18;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing: return 8;
    case PM_ButtonMargin: return 12;
    case PM_MenuVMargin:
    case PM_MenuHMargin: return 6;
    case PM_DefaultFrameWidth:
        // Room inside a plain line edit's field for its rounded corners.
        if (const auto* field = qobject_cast<const QLineEdit*>(widget); field && field->hasFrame() && !isInnerLineEdit(field))
            return 6;
        break;
    default: break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ApplicationStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const
{
    // The base style measures first, and the entry only grows from there: 100 by 22 becomes 116 by
    // 32, while one already 40 high keeps its height. Separators keep the base size, or they would
    // take up a full row.
    QSize grown = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        // Menu entries at the design system's row metrics, apart from separators.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
            grown = QSize(grown.width() + 16, std::max(grown.height(), 32));
    }
    return grown;
}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_DialogButtonBox_ButtonsHaveIcons: return 0;
    case SH_Widget_Animation_Duration:
        // Read at each query, so the current setting applies to the next animation that asks for
        // its duration. A duration of zero turns it off; otherwise the base style's value stands.
        if (ThemeEnvironment::shared().reduceMotion())
            return 0;
        break;
    default: break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace sorvel
