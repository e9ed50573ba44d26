#pragma once

#include <QWidget>
#include <functional>

// Successors: where the keyboard goes when the control holding it goes.
namespace sorvel::KeyboardConventions {

// Names what takes the keyboard when the control holding it inside `area` (or `area` itself) goes:
// a closed transient's opener, a list's next row. A successor that is not shown and enabled by
// then is passed over for the next rule out. The rule lives as long as `area`.
void setSuccessor(QWidget* area, std::function<QWidget*()> successor);
// What takes the keyboard from `gone` (hidden or turned off while it held it) by those rules;
// none when no area around it names one. A control turned off alone goes to the control beside it
// in its row that is on (after it, else before it) before the areas around it are asked, unless a
// rule on itself or on its row names its successor.
QWidget* successorOf(QWidget* gone);

} // namespace sorvel::KeyboardConventions
