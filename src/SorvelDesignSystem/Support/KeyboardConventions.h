#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;

namespace sorvel::KeyboardConventions {

// What the keyboard does in every window, installed once on the application by the first control
// that relies on it (every SorvelButton and field chrome does):
//  - a focus ring around the widget that took the keyboard focus by Tab, Backtab or a shortcut; a
//    click gives focus without a ring, as the desktop's own controls do. A field drawn with
//    SorvelFieldStyle is ringed as a whole.
//  - Return and Enter that the focused widget leaves unused press the focused button (one that is
//    pressed, not checked: a SorvelButton, a list row's main part), else
//    the default button (SorvelButton::setDefault) of the innermost ancestor of the focus that
//    holds one shown and enabled.
//  - a scrolling page (a QScrollArea) is no Tab stop of its own; the control Tab reaches in one
//    comes into view whole, as far as it fits, above any panel marked by `markCoveredBy`.
//  - a dialog in a window of its own that closes hands the keyboard back to the window it was
//    shown over when no window is active then; a window that comes to the front under a modal
//    dialog that blocks it hands the keyboard to the dialog; a window whose native window Qt makes
//    again (the first web page in it) takes the keyboard back.
void ensureInstalled();

// Marks `control` as where the keyboard starts in the area around it when that area takes the
// keyboard as a whole (a place that came in place of the control that had it).
void markLanding(QWidget* control);
bool isLanding(const QWidget* control);
// Gives the keyboard to the first shown and enabled control marked inside `area`, else to `stand`
// (the area itself when none: Tab goes on into its controls), which hands it to a marked control of
// the area that shows or is enabled later, unless the keyboard moved on meanwhile.
void landIn(QWidget* area, QWidget* stand = nullptr);
// The first shown, enabled control inside `area` that Tab stops on, in Tab's order (a scrolling
// page itself is passed over for what it holds); none when it holds no such control.
QWidget* firstTabStop(QWidget* area);
// A redraw that replaces an area's controls hides the one the keyboard is on, and Qt hands the
// keyboard on to whatever comes next in the window. Read the focused control's name before
// (empty when the keyboard is not inside `area`), and give it back to the shown, enabled control
// of that name in the new content after; true when one took it.
QString focusedNameIn(const QWidget* area);
bool giveKeyboardBack(QWidget* area, const QString& name);
// `controls` (all inside `root`) in the order the learner reads them: as their layouts place them
// (a column top to bottom, a row from its start), controls that float over a layout (a bar, a
// toast) after it, top to bottom. Tab follows this order, not the order the widgets were made in:
// rows made again when data comes would otherwise stand after everything made before them.
// Controls inside an area marked by `keepTabOrder` (one that sets its own with setTabOrder) keep
// the order they are given in, the area itself standing in reading order.
QList<QWidget*> inReadingOrder(QList<QWidget*> controls, const QWidget* root);
void keepTabOrder(QWidget* area);
// `panel` lies over the lower part of the pages inside `area` (the reader's narration panel):
// while it shows, Tab brings what it reaches in them above it.
void markCoveredBy(QWidget* area, QWidget* panel);
// Whether `control` stands in such an area.
bool keepsTabOrder(const QWidget* control);

// What the keyboard is on inside an area before a redraw replaces the area's controls: the control,
// the names from the area down to it (a list's rows name the row, their controls share names), and
// whether its ring showed. Empty when the keyboard is not inside the area.
struct HeldKeyboard {
    QPointer<QWidget> control;
    QStringList names;
    bool ringed = false;
};
HeldKeyboard holdKeyboard(const QWidget* area);
// After the redraw the control itself, while it is still shown in `area`, else the shown, enabled
// control of the same names in the new content takes the keyboard back, its ring round it again
// when it had one (Qt hands the keyboard on meanwhile as the old control hides); true when one took it.
bool giveKeyboardBack(QWidget* area, const HeldKeyboard& held);
// Gives `control` the keyboard with its ring round it, as a key the learner pressed would: where a
// key, a menu entry or a sheet the learner worked by the keyboard leaves it.
void giveKeyboardWithRing(QWidget* control);
// Whether the ring is round `control` (or round the chrome it sits in) now.
bool hasRing(const QWidget* control);
// A long run of similar parts (a reader's pages) is one Tab stop: `stop` takes the keyboard by Tab
// (its keys move through the parts, as a list's arrows do), and the controls inside `inside` take
// it by a click only, so Tab goes on past them to what follows.
void makeOneTabStop(QWidget* stop, QWidget* inside);
// A control turned off while the learner works on it (Choose PDFs during an upload) keeps the
// keyboard: the area around it holds it meanwhile (Tab goes on from there), and the control takes
// it back, its ring with it, once it is on again, unless the learner moved the keyboard meanwhile.
void keepKeyboardWhileOff(QWidget* control);
// Escape in a search field clears what was typed, as the learner's own edit (textEdited comes); in
// an empty field it goes on to what is around it (a sheet that closes).
void clearsOnEscape(QLineEdit* field);

} // namespace sorvel::KeyboardConventions
