#pragma once

#include <QWidget>
#include <functional>

class QApplication;

// Successors: where the keyboard goes when the control holding it goes.
namespace sorvel::KeyboardConventions {

// Names what takes the keyboard when the control holding it inside `area` (or `area` itself) goes:
// a closed transient's opener, a list's next row. A successor that is not shown and enabled by
// then is passed over for the next rule out. The rule lives as long as `area`.
void setSuccessor(QWidget* area, std::function<QWidget*()> successor);
// The same, told what goes (the control turned off or hidden, or the part around it that went
// with it): a list names the row in the place of the row it lies in. The rule is the object
// returned, a child of `area`; deleting it ends it sooner.
QObject* setSuccessor(QWidget* area, std::function<QWidget*(QWidget* going)> successor);
// What takes the keyboard from `gone` (hidden or turned off while it held it) by those rules: the
// successor an area around it names, else the main control of the nearest area around it, else
// the Tab stop beside it as the learner reads them (after it, else before it); none when nothing
// can take it. A control turned off alone goes to the control beside it in its row that is on
// (after it, else before it) before the areas around it are asked, unless a rule on itself or on
// its row names its successor. The keyboard goes so, as it goes, from whatever goes with it:
// hidden, deleted (Qt tells of a part's deletion before its controls go), or turned off (once the
// turn that turned it off is done).
QWidget* successorOf(QWidget* gone);
// Marks `area` as a place of its own (a workspace's place, the main view's screen on show): a
// control that goes inside it with the keyboard hands it on inside it, never to a landing of the
// window around it; with none there yet, or its main control gone, the place holds the keyboard
// for the landing that comes.
void markPlace(QWidget* area);

// What the keyboard's event filter and parking ask of the successor rule.
namespace detail {

// A part deleted with the keyboard on it or inside it hands it to its successor as it goes.
void installSuccessors(QApplication* application);
// `going` hides with the keyboard on it or inside it: the keyboard goes to its successor.
void keyboardGoesWith(QWidget* going);
// `control`, turned off with the keyboard, hands it to its successor (successorOf), ringed.
void handOnFromTurnedOff(QWidget* control);
// The control of `area` that stands in the place of `control` as it goes, while the keyboard waits
// on `area` for it: of those off there that keep the keyboard while off (the same work turned them
// off), the one beside it as the learner reads them; none when no such one is left.
QWidget* waitingInPlaceOf(QWidget* control, QWidget* area);

} // namespace detail

} // namespace sorvel::KeyboardConventions
