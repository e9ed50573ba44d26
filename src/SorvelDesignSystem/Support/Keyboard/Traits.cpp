#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace sorvel::KeyboardConventions {

namespace {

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
    return shaped ? shaped->ringShape() : RingShape{};
}

void markRingedAsAWhole(QWidget* chrome) { chrome->setProperty(ringedAsAWholeProperty, true); }

bool ringedAsAWhole(const QWidget* widget) { return widget && widget->property(ringedAsAWholeProperty).toBool(); }

void markPressedByReturn(QAbstractButton* button) { button->setProperty(pressedByReturnProperty, true); }

bool pressedByReturn(const QAbstractButton* button) { return button->property(pressedByReturnProperty).toBool(); }

void markDefault(QAbstractButton* button, bool isDefault) { button->setProperty(defaultProperty, isDefault); }

bool isDefault(const QAbstractButton* button) { return button->property(defaultProperty).toBool(); }

void markLayerOverTheWindow(QWidget* layer, QWidget* surface)
{
    layer->setProperty(layerProperty, true);
    if (surface)
        layer->setProperty(surfaceProperty, QVariant::fromValue(QPointer<QWidget>(surface)));
}

bool isLayerOverTheWindow(const QWidget* widget) { return widget && widget->property(layerProperty).toBool(); }

QWidget* layerAround(const QWidget* widget) { return detail::markedAround(widget, layerProperty); }

QWidget* surfaceOf(const QWidget* layer)
{
    return layer ? layer->property(surfaceProperty).value<QPointer<QWidget>>().data() : nullptr;
}

namespace detail {

QWidget* around(const QWidget* widget) { return widget->isWindow() ? nullptr : widget->parentWidget(); }

QWidget* markedAround(const QWidget* widget, const char* property)
{
    for (const QWidget* at = widget; at; at = around(at))
        if (at->property(property).toBool())
            return const_cast<QWidget*>(at);
    return nullptr;
}

} // namespace detail

} // namespace sorvel::KeyboardConventions
