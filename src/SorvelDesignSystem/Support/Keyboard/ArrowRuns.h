#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

// Arrow runs: the buttons of a long run of rows are one Tab stop that the arrows walk.
namespace sorvel::KeyboardConventions {

// The buttons inside `area` (a long run of rows of one list) are one Tab stop, so that what comes
// after them stays a few Tabs away: Tab comes in on the one the keyboard last had there (else the
// first) and goes on past the rest; the arrows move through them (Down and Up by rows, Right and
// Left one by one, Home and End to the ends), their ring with them. Rows made again later join.
void makeRowsOneTabStop(QWidget* area);
// The buttons inside `area` are the choices of one question, one of which is chosen at a time:
// one Tab stop as above, which Tab comes in on at the chosen one (`isChosen`), and, as in Qt's
// radio groups, an arrow from the chosen one chooses (clicks) the one it reaches; from one not
// chosen it only moves, and Space chooses.
void makeChoicesOneTabStop(QWidget* area, std::function<bool(const QWidget*)> isChosen);
// The buttons inside `part`, a part of such an area, are each a Tab stop of their own besides the
// run's one stop, and the arrows still walk them with the rest: a question standing in a row's
// place, whose answers ("Keep", and the one that acts) Tab reaches one by one, so that Tab and
// Return from Keep press the answer the learner went to, never what comes after the run.
void makeOwnTabStops(QWidget* part);
// The same for the rows of a tree, as Qt's tree views walk theirs: Down and Up by rows, Home and
// End to the ends; Left and Right are the rows' own (to fold and unfold).
void makeTreeRowsOneTabStop(QWidget* area);
// A list inside a run (or the run itself) that makes its rows only as they come into view: the
// arrows still walk to rows it has not made. Before an arrow or Home or End moves the keyboard,
// the run asks `rowBeside(from, forward)` for the row after (forward) or before the one holding
// `from`, made now when it is not yet, or, with no `from`, for the first (forward) or the last
// row; none past the ends or for a widget in none of its rows. The list says so once, of itself.
void walksRowsNotYetMade(QWidget* list, std::function<QWidget*(const QWidget* from, bool forward)> rowBeside);
// The buttons inside `area` lie where they belong over a picture (the marks over a figure), in no
// rows: one Tab stop as above, an arrow going to the nearest one that way (`nearestThatWay`), Home
// and End to the first and last in reading order.
void makePlacesOneTabStop(QWidget* area);
// Of `places`, the one an arrow (Qt::Key_Right, Left, Down or Up) reaches from `places[from]`: of
// those whose centre lies past its edge that way, one in line with it (overlapping it across the
// arrow) before one off to the side, the nearest first; none when nothing lies that way.
std::optional<qsizetype> nearestThatWay(const QList<QRectF>& places, qsizetype from, int key);
// The runs under `root` whose shown buttons lie in no rows (two side by side, one higher than the
// other) but whose arrows still walk them in reading order, which jumps across the picture.
QList<QWidget*> runsWalkedOutOfPlace(QWidget* root);
// Whether the arrows on `control` move a choice (it is one of a question's choices, above).
bool arrowsMoveTheChoice(const QWidget* control);
// The area made one Tab stop that `control` is a button of; none when it is in none.
QWidget* rowsOneTabStopOf(const QWidget* control);
// Makes `member` the button its run's Tab comes in on, as if the keyboard had last been there (the
// conversation the learner just left, listed first), wherever the keyboard is now; nothing when it
// is no member of a run, or one turned off or hidden.
void setRunStop(QWidget* member);

// What the keyboard's event filter tells the arrow runs.
namespace detail {

// A button polished inside a run takes Tab from it only as its current one.
void runPolished(QWidget* widget);
// `widget` was turned on or off, shown or hidden: a run it is a member of takes Tab on a member
// that is on and shown.
void runMemberTurned(QWidget* widget);
// A row holding its run's stop hidden or turned off whole: the run takes another stop.
void runRowTurned(QWidget* widget);
// The keyboard came to `focused`: a member of a run becomes the run's current one.
void runFocusIn(QWidget* focused);
// An arrow key on a member of a run moves the keyboard through the run; on a plain button (in no
// group) outside a run, or past a run's ends, it does nothing; whether it took the key.
bool stepInRun(QWidget* focus, const QKeyEvent& key);

} // namespace detail

} // namespace sorvel::KeyboardConventions
