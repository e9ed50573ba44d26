#pragma once

class QKeyEvent;
class QWidget;

// Return and Enter that the focused widget leaves unused press the focused button, else the
// default button nearest the focus (markDefault).
namespace sorvel::KeyboardConventions::detail {

// Return or Enter on a focused line edit that acts on it: the field has it alone; whether it did.
bool fieldTakesReturn(QWidget* widget, QKeyEvent& key);
// Return or Enter that every widget up to `window` left unused; whether it pressed a button.
bool pressDefault(QWidget* window, const QKeyEvent& key);

} // namespace sorvel::KeyboardConventions::detail
