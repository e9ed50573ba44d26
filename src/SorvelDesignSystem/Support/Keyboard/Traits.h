#pragma once

#include <QMarginsF>
#include <QObject>

class QAbstractButton;
class QWidget;

// What a control tells the keyboard's rules about itself. The rules lie under the controls: they
// read these traits, never a control's class, so no rule includes a control.
namespace sorvel::KeyboardConventions {

// The outline the focus ring follows round a control drawn in a shape of its own.
struct RingShape {
    enum class Kind { roundedRect, capsule, circle };
    Kind kind = Kind::roundedRect;
    // The control's own corner radius; the ring's lies its gap further out.
    qreal radius = 8;
    // A row filled edge to edge, whose content reaches its corners: the ring keeps a small curve
    // close round it, clear of the room the row keeps at its sides (`padding`).
    bool edgeToEdge = false;
    QMarginsF padding;
    // The shape lies inside the control's contents margins (a button's), not over its whole rect.
    bool insideContentsMargins = false;
};

// A control drawn in a shape of its own (a button by its look, a field's chrome) tells the ring
// round it that shape, as it is now.
class RingShaped {
public:
    virtual ~RingShaped() = default;
    virtual RingShape ringShape() const = 0;
};

// The shape of `control` if it tells one, else a rounded rectangle round it.
RingShape ringShapeOf(const QWidget* control);

// `chrome` draws the field inside it (the control that takes the keyboard) as one control: the
// ring goes round the chrome.
void markRingedAsAWhole(QWidget* chrome);
bool ringedAsAWhole(const QWidget* widget);

// `button` is pressed by Return and Enter while it has the keyboard, also when it can be checked:
// it shows no check (the design system's buttons).
void markPressedByReturn(QAbstractButton* button);
bool pressedByReturn(const QAbstractButton* button);
// `button` is the default button of the part of the window around it: Return that the focused
// control leaves unused presses it.
void markDefault(QAbstractButton* button, bool isDefault);
bool isDefault(const QAbstractButton* button);

// `layer` is a sheet's layer over the window, `surface` the sheet it shows: a screen of its own,
// whose keyboard stays in it, the page under it none of its business.
void markLayerOverTheWindow(QWidget* layer, QWidget* surface = nullptr);
bool isLayerOverTheWindow(const QWidget* widget);
// The layer over the window that `widget` lies in (itself included), if any.
QWidget* layerAround(const QWidget* widget);
// The sheet `layer` shows, if it named one.
QWidget* surfaceOf(const QWidget* layer);

// What the other rules ask of the traits.
namespace detail {

// The area around `widget`, up to its window: the rules look no further out.
QWidget* around(const QWidget* widget);
// Whether `object` carries the mark `property`, set true. The marks are dynamic properties: read
// among the few its owner set, never sought through the class's own properties first (as
// QObject::property does), since the rules ask it of every widget polished and every one around.
bool isMarked(const QObject* object, const char* property);
// The nearest widget from `widget` (itself included) out to its window that carries the mark
// `property` (a rule's own mark: a run, a stop passed over, the controls that leave the screen).
QWidget* markedAround(const QWidget* widget, const char* property);

} // namespace detail

} // namespace sorvel::KeyboardConventions

Q_DECLARE_INTERFACE(sorvel::KeyboardConventions::RingShaped, "sorvel.KeyboardConventions.RingShaped")
