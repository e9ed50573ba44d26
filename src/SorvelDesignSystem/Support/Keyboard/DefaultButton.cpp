#include "SorvelDesignSystem/Support/Keyboard/DefaultButton.h"

#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>

namespace sorvel::KeyboardConventions::detail {

namespace {

bool usable(const QAbstractButton* button) { return button->isVisible() && button->isEnabled(); }

bool plainReturn(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Whether anything acts on the field's Return (the check is protected on QObject).
struct ReturnListeners : QLineEdit {
    static bool any(const QLineEdit* field)
    {
        return (field->*(&ReturnListeners::isSignalConnected))(QMetaMethod::fromSignal(&QLineEdit::returnPressed));
    }
};

} // namespace

bool fieldTakesReturn(QWidget* widget, QKeyEvent& key)
{
    auto* field = qobject_cast<QLineEdit*>(widget);
    if (!field || field != QApplication::focusWidget() || !plainReturn(key) || !ReturnListeners::any(field))
        return false;
    // A line edit leaves Return unused even after acting on it, so its ancestors and the default
    // button would act once more, on what the field's own action has just put in place.
    field->event(&key);
    key.accept();
    return true;
}

bool pressDefault(QWidget* window, const QKeyEvent& key)
{
    if (!plainReturn(key))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        focus = window;
    // The design system's buttons, and any other focused control that is pressed, not switched
    // (a list row's main part, a tool button): a box or a switch keeps Return for the default
    // button, as the desktop's own do.
    if (auto* button = qobject_cast<QAbstractButton*>(focus);
        button && (pressedByReturn(button) || !button->isCheckable()) && usable(button)) {
        button->click();
        return true;
    }
    for (QWidget* scope = focus; scope; scope = around(scope)) {
        for (QAbstractButton* button : scope->findChildren<QAbstractButton*>()) {
            if (isDefault(button) && usable(button)) {
                button->click();
                return true;
            }
        }
    }
    return false;
}

} // namespace sorvel::KeyboardConventions::detail
