/*
 * Keeps a control's traits on the widget itself: marks are written as dynamic properties, and a
 * shape is asked through the RingShaped interface. The setters write a property, the matching
 * queries read it back through isMarked, and markedAround repeats that test outward through the
 * parents. No table is kept here, so a mark goes with its widget.
 */
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace sorvel::KeyboardConventions {

namespace {

// None of these may match a declared Q_PROPERTY of a marked class: setProperty would then write
// that one, and isMarked, which looks through dynamic names only, would not find it.
constexpr char ringedAsAWholeProperty[] = "sorvel.ringedAsAWhole";
constexpr char pressedByReturnProperty[] = "sorvel.pressedByReturn";
constexpr char defaultProperty[] = "sorvel.defaultButton";
constexpr char layerProperty[] = "sorvel.layerOverTheWindow";
constexpr char surfaceProperty[] = "sorvel.layerSurface";

} // namespace

RingShape ringShapeOf(const QWidget* control)
{
    // Asked of the object itself (its meta object, no type information of the compiler's).
    const auto* shaped = qobject_cast<const RingShaped*>(control);
    // A null control also fails the cast and gets the default shape, a rounded rectangle of radius
    // 8.
    return shaped ? shaped->ringShape() : RingShape{};
}

void markRingedAsAWhole(QWidget* chrome) { chrome->setProperty(ringedAsAWholeProperty, true); }

bool ringedAsAWhole(const QWidget* widget) { return widget && detail::isMarked(widget, ringedAsAWholeProperty); }

void markPressedByReturn(QAbstractButton* button) { button->setProperty(pressedByReturnProperty, true); }

bool pressedByReturn(const QAbstractButton* button) { return detail::isMarked(button, pressedByReturnProperty); }

// Passing false leaves the property in place holding false, which isMarked reads as unmarked.
void markDefault(QAbstractButton* button, bool isDefault) { button->setProperty(defaultProperty, isDefault); }

bool isDefault(const QAbstractButton* button) { return detail::isMarked(button, defaultProperty); }

void markLayerOverTheWindow(QWidget* layer, QWidget* surface)
{
    layer->setProperty(layerProperty, true);
    // Without a surface, one named by an earlier call stays.
    if (surface)
        layer->setProperty(surfaceProperty, QVariant::fromValue(QPointer<QWidget>(surface)));
}

bool isLayerOverTheWindow(const QWidget* widget) { return widget && detail::isMarked(widget, layerProperty); }

QWidget* layerAround(const QWidget* widget) { return detail::markedAround(widget, layerProperty); }

QWidget* surfaceOf(const QWidget* layer)
{
    // The QPointer makes this null once the surface is deleted, as it is when none was named.
    return layer ? layer->property(surfaceProperty).value<QPointer<QWidget>>().data() : nullptr;
}

namespace detail {

QWidget* around(const QWidget* widget) { return widget->isWindow() ? nullptr : widget->parentWidget(); }

bool isMarked(const QObject* object, const char* property)
{
    const QList<QByteArray> names = object->dynamicPropertyNames();
    return std::any_of(names.cbegin(), names.cend(), [property](const QByteArray& name) { return name == property; })
           && object->property(property).toBool();
}

QWidget* markedAround(const QWidget* widget, const char* property)
{
    // The window itself is still tested before around() ends the walk.
    for (const QWidget* at = widget; at; at = around(at))
        if (isMarked(at, property))
            return const_cast<QWidget*>(at);
    return nullptr;
}

} // namespace detail

} // namespace sorvel::KeyboardConventions
