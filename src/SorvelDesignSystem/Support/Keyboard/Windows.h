#pragma once

#include <QObject>

class QWidget;

// Windows: a dialog in a window of its own that goes gives the keyboard back to the window it was
// shown over; a window blocked by a modal dialog hands the keyboard to the dialog; a window whose
// native window Qt makes again takes the keyboard back.
namespace sorvel::KeyboardConventions::detail {

// What the keyboard's event filter tells of windows.
void dialogShown(QWidget* dialog);
void windowClosed(QWidget* closed);
void windowActivated(QWidget* window);
// Whether the keyboard comes back to `target` because a menu or a dialog over its window went.
bool closedOver(const QWidget* target, Qt::FocusReason reason);

} // namespace sorvel::KeyboardConventions::detail
