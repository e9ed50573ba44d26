#pragma once

#include <QWidget>

class QStackedWidget;

// Landing: where the keyboard goes as a screen, a page or an area opens.
namespace sorvel::KeyboardConventions {

// Marks `control` as the main control of the area around it: where the keyboard lands as that
// area opens, and where it goes when the control holding it there goes and no nearer successor is
// named. Only a shown, enabled one counts, so each page of a screen with phases marks its own.
// `landing` false takes the mark back (a run whose one stop moves along marks the stop alone).
void markLanding(QWidget* control, bool landing = true);
bool isLanding(const QWidget* control);
// The first shown, enabled control marked inside `area` (in Tab's order), if any; with `outside`,
// one that does not lie in it (a part going).
QWidget* landingIn(QWidget* area, const QWidget* outside = nullptr);
// The area opens: the keyboard goes to its main control now, else waits on `stand` (the area's
// first Tab stop when none, the area itself while it holds none: Tab goes on into its controls,
// and an area holding the keyboard so shows no ring) and goes to its main control the moment one
// shows or is enabled, unless the keyboard moved meanwhile.
void landIn(QWidget* area, QWidget* stand = nullptr);
// The read `area` opened with has answered: a landing still waiting in or around it ends once the
// main control that read showed has taken the keyboard, so a later read or news never takes it.
void endLandingIn(QWidget* area);
// Shows `page` of `pages` (the pages of a screen with phases, each built once). The keyboard on
// the page that goes goes to the new page's main control (else its first control), ringed as it
// was; anywhere else it stays, but a landing still waiting takes the new page's main control.
void showPage(QStackedWidget* pages, QWidget* page);
// Where the keyboard lands as `area` opens: its main control (`landingIn`), else its first Tab stop
// that neither leaves the screen nor changes its place (`markNavigation`), else its first Tab stop.
QWidget* landingStopIn(QWidget* area);
// `screen`, kept while another lay over it, shows again and opens as it first did, not where the
// learner left it: its scrolling pages at their tops and the keyboard, when the screen has it
// back, on its main control (`landingStopIn`), ringed as it was.
void openAgain(QWidget* screen);
// `area` holds the keyboard itself on purpose when given it (a screen that moves it onto none of its
// controls when it opens): it is not handed on to the area's first control. `holds` false takes
// the mark back (an area that held it for a control turned off, once the control is on).
void markHoldsKeyboard(QWidget* area, bool holds = true);
bool holdsKeyboard(const QWidget* area);
// The controls inside `bar` leave the screen or change its place (Back, a workspace's place tabs):
// a screen that opens, or a control that goes, hands the keyboard to them only when the screen
// offers nothing else, so that a Return or Space meant for the screen does not leave it.
void markNavigation(QWidget* bar);
bool inNavigation(const QWidget* control);

// What the keyboard's event filter and the other rules ask of landing.
namespace detail {

// The learner acted (a key, a click): a landing waiting no longer takes the keyboard.
void endLandingWait();
// The keyboard moved to `now`: a landing waiting elsewhere ends.
void landingFocusChanged(QWidget* now);
// `widget` shows or is enabled: a landing waiting for it, or an area parked for its first control,
// hands the keyboard on.
void landingControlShown(QWidget* widget);
// Whether `widget` is an area holding the keyboard for the control it waits for.
bool isParkedArea(const QWidget* widget);
// `focused` took the keyboard as a whole while holding controls (a page shown again, a screen that
// gave it to itself): it hands it on to its landing or first control; whether it does.
bool handsOnAsAWhole(QWidget* focused, bool tabbed);
// The keyboard, given to `stand` next, waits there for `area`'s main control to show (landIn).
void waitForLanding(QWidget* area, QWidget* stand);

} // namespace detail

} // namespace sorvel::KeyboardConventions
