#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLayout;
class QLineEdit;
class QStackedWidget;

namespace sorvel::KeyboardConventions {

// What the keyboard does in every window, installed once on the application by the first control
// that relies on it (every SorvelButton and field chrome does):
//  - a focus ring around the widget that has the keyboard, however it came there (Tab, a shortcut,
//    a screen or sheet that handed it on, a menu that closed); a click gives the control clicked
//    into the keyboard without a ring, as the desktop's own controls do, until the learner's next
//    key that is no text typed and no chord. A sheet, dialog or menu that goes gives its opener
//    (or the control of its name drawn in its place) the keyboard back ringed when the learner
//    closed it by a key, unringed when by a click. A field drawn with SorvelFieldStyle is ringed as a
//    whole; a control that set a focus place (a list's current row) round that place.
//  - Return and Enter that the focused widget leaves unused press the focused button (one that is
//    pressed, not checked: a SorvelButton, a list row's main part), else
//    the default button (SorvelButton::setDefault) of the innermost ancestor of the focus that
//    holds one shown and enabled.
//  - a scrolling page (a QScrollArea) is no Tab stop of its own; the control Tab (or the program,
//    a key, a sheet that went) gives the keyboard in one comes into view whole, as far as it fits,
//    above any panel marked by `markCoveredBy`; a click or a window given back leaves the page be.
//  - a widget that is no Tab stop but takes the keyboard as a whole while holding controls (a page
//    shown again, a screen giving it to itself) hands it to its landing or first control, unless
//    it is marked by `markHoldsKeyboard`; a sheet opens on its first field or control.
//  - a dialog in a window of its own that closes hands the keyboard back to the window it was
//    shown over when no window is active then; a window that comes to the front under a modal
//    dialog that blocks it hands the keyboard to the dialog; a window whose native window Qt makes
//    again (the first web page in it) takes the keyboard back.
void ensureInstalled();

// ---- Where the keyboard goes: one set of rules for every screen ----
// A screen is built once and updated in place, so a control that holds the keyboard is never made
// again to show a new value, and nothing finds a control by its name to give the keyboard back.
//  - A screen lands the keyboard once, when it opens, on its main control (`markLanding`), and
//    only if the keyboard has not moved since it opened (a key, a click, any other focus change):
//    a load or a reply that ends later never takes it (`landIn`).
//  - When the control holding the keyboard goes (a pill or toast, a row, a closed sheet or menu, a
//    part or page replaced), the keyboard goes to that control's successor in the same area: the
//    one its area names (`setSuccessor`: the opener, the next row, else the list), else the main
//    control of the nearest area around it that stays; never the window's first control.
//  - News (another device's change, a reply) changes values where they stand and never moves it.

// Marks `control` as the main control of the area around it: where the keyboard lands as that
// area opens, and where it goes when the control holding it there goes and no nearer successor is
// named. Only a shown, enabled one counts, so each page of a screen with phases marks its own.
void markLanding(QWidget* control);
bool isLanding(const QWidget* control);
// The first shown, enabled control marked inside `area` (in Tab's order), if any.
QWidget* landingIn(QWidget* area);
// The area opens: the keyboard goes to its main control now, else waits on `stand` (the area's
// first Tab stop when none, the area itself while it holds none: Tab goes on into its controls,
// and an area holding the keyboard so shows no ring) and goes to its main control the moment one
// shows or is enabled, unless the keyboard moved meanwhile.
void landIn(QWidget* area, QWidget* stand = nullptr);
// The read `area` opened with has answered: a landing still waiting in or around it ends once the
// main control that read showed has taken the keyboard, so a later read or news never takes it.
void endLandingIn(QWidget* area);
// Names what takes the keyboard when the control holding it inside `area` (or `area` itself) goes:
// a closed transient's opener, a list's next row. A successor that is not shown and enabled by
// then is passed over for the next rule out. The rule lives as long as `area`.
void setSuccessor(QWidget* area, std::function<QWidget*()> successor);
// What takes the keyboard from `gone` (hidden or turned off while it held it) by those rules;
// none when no area around it names one.
QWidget* successorOf(QWidget* gone);
// Shows `page` of `pages` (the pages of a screen with phases, each built once). The keyboard on
// the page that goes goes to the new page's main control (else its first control), ringed as it
// was; anywhere else it stays, but a landing still waiting takes the new page's main control.
void showPage(QStackedWidget* pages, QWidget* page);
// The first shown, enabled control inside `area` that Tab stops on, in Tab's order (a scrolling
// page itself is passed over for what it holds); none when it holds no such control.
QWidget* firstTabStop(QWidget* area);
// Where the keyboard lands in `area` that marks no main control: its first Tab stop that neither
// leaves the screen nor changes its place (`markNavigation`), else its first Tab stop.
QWidget* firstLandingStop(QWidget* area);
// Where the keyboard lands as `area` opens: its main control (`landingIn`), else `firstLandingStop`.
QWidget* landingStopIn(QWidget* area);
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
// The buttons inside `area` (a long run of rows of one list) are one Tab stop, so that what comes
// after them stays a few Tabs away: Tab comes in on the one the keyboard last had there (else the
// first) and goes on past the rest; the arrows move through them (Down and Up by rows, Right and
// Left one by one, Home and End to the ends), their ring with them. Rows made again later join.
void makeRowsOneTabStop(QWidget* area);
// The area made one Tab stop that `control` is a button of; none when it is in none.
QWidget* rowsOneTabStopOf(const QWidget* control);
// `area` holds the keyboard itself on purpose when given it (a screen that moves it onto none of its
// controls when it opens): it is not handed on to the area's first control.
void markHoldsKeyboard(QWidget* area);
bool holdsKeyboard(const QWidget* area);
// The controls inside `bar` leave the screen or change its place (Back, a workspace's place tabs):
// a screen that opens, or a control that goes, hands the keyboard to them only when the screen
// offers nothing else, so that a Return or Space meant for the screen does not leave it.
void markNavigation(QWidget* bar);
bool inNavigation(const QWidget* control);
// `control` has the keyboard on a part of itself (the row of a list it draws that arrows move
// through): its ring goes round `place` (in the control's coordinates) and follows each new one.
// An empty place rings the control whole again.
void setFocusPlace(QWidget* control, const QRect& place);
// What the ring round `control` goes round, in its coordinates: its focus place, else the control
// (a button's shape, inside its contents margins).
QRect focusPlace(const QWidget* control);
// The control the focus ring shows round now; none while no ring shows.
QWidget* ringedControl();

// Gives `control` the keyboard with its ring round it, as a key the learner pressed would: where a
// key, a menu entry or a sheet the learner worked by the keyboard leaves it.
void giveKeyboardWithRing(QWidget* control);
// Whether the ring is round `control` (or round the chrome it sits in) now.
bool hasRing(const QWidget* control);
// Whether the learner's last input was a click: no key of theirs came since (typing into a text and
// the program's chords aside).
bool lastInputWasAClick();
// Hands the keyboard back to `control` (its opener) as a sheet, dialog or menu goes: with its ring
// round it when the learner closed that by a key (Escape, Return or Space on one of its buttons) or
// the program did, without one when they closed it by a click (`byAClick`), as the desktop's own
// do. Menus and dialogs in windows of their own go by this rule by themselves.
void returnKeyboardToOpener(QWidget* control, bool byAClick);
// A long run of similar parts (a reader's pages) is one Tab stop: `stop` takes the keyboard by Tab
// (its keys move through the parts, as a list's arrows do) and keeps it when given it, and the
// controls inside `inside` take it by a click only, so Tab goes on past them to what follows.
void makeOneTabStop(QWidget* stop, QWidget* inside);
// A control turned off while the learner works on it (Choose PDFs during an upload) keeps the
// keyboard: the area around it holds it meanwhile (Tab goes on from there), and the control takes
// it back, its ring with it, once it is on again, unless the learner moved the keyboard meanwhile.
void keepKeyboardWhileOff(QWidget* control);
// A sheet's layer over the window: a control waiting for the keyboard leaves it there.
void markLayerOverTheWindow(QWidget* layer);
// Whether `control` was marked so: a sheet it opened gives the keyboard back to it, off or on.
bool keepsKeyboardWhileOff(const QWidget* control);
// The control turned off while it had the keyboard, which takes it back once on, if any.
QWidget* controlWaitingForTheKeyboard();
// The keyboard waits beside `control`, off for now (the write its sheet started), and goes to it,
// ringed when `ringed`, once it is on again, unless the learner moved it meanwhile.
void waitForControl(QWidget* control, bool ringed);
// Escape in a search field clears what was typed, as the learner's own edit (textEdited comes); in
// an empty field it goes on to what is around it (a sheet that closes).
void clearsOnEscape(QLineEdit* field);

} // namespace sorvel::KeyboardConventions
