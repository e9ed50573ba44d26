#pragma once

// The one include for the keyboard's rules, for screens. Each concern has a file pair of its own
// under Keyboard/, whose header says what it offers the screens and, in its `detail` part, what
// the event filter and the other rules ask of it: the ring (FocusRing), Return and Enter
// (DefaultButton), bringing into view (IntoView), Tab order and one-stop runs of parts (TabOrder),
// arrow runs (ArrowRuns), landing (Landing), successors (Successors), windows (Windows), parking
// (Parking), timed notices held (Notices), Escape and Shift+F10 (EscapeAndShiftF10). What a
// control tells the rules about itself is a trait (Traits): the rules lie under the controls and
// include none of them. KeyboardConventions.cpp holds the one application event filter
// (EventFilter) that hands each event to them.
#include "SorvelDesignSystem/Support/Keyboard/ArrowRuns.h"
#include "SorvelDesignSystem/Support/Keyboard/EscapeAndShiftF10.h"
#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"
#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/Keyboard/IntoView.h"
#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Support/Keyboard/Notices.h"
#include "SorvelDesignSystem/Support/Keyboard/Parking.h"
#include "SorvelDesignSystem/Support/Keyboard/Successors.h"
#include "SorvelDesignSystem/Support/Keyboard/TabOrder.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

namespace sorvel::KeyboardConventions {

// What the keyboard does in every window, installed once on the application by the first control
// that relies on it (ensureInstalled: every SorvelButton and field chrome does):
//  - a focus ring around the widget that has the keyboard, however it came there (Tab, a shortcut,
//    a screen or sheet that handed it on, a menu that closed); a click gives the control clicked
//    into the keyboard without a ring, as the desktop's own controls do, until the learner's next
//    key that is no text typed and no chord. A sheet, dialog or menu that goes gives its opener
//    (or the control of its name drawn in its place) the keyboard back ringed when the learner
//    closed it by a key, unringed when by a click; so does whatever takes the keyboard from a
//    control a click took away (a panel hidden, a row deleted, the screen it was on replaced: the
//    keyboard goes on without a ring until the learner's next key). A field drawn in a chrome
//    (`markRingedAsAWhole`: SorvelFieldStyle) is ringed as the chrome, a control drawn in a shape of
//    its own (`RingShaped`) round that shape; a control that set a focus place (a list's current
//    row) round that place.
//  - Return and Enter that the focused widget leaves unused press the focused button (one that is
//    pressed, not checked, or marked `markPressedByReturn`: a SorvelButton, a list row's main
//    part), else the default button (`markDefault`: SorvelButton::setDefault) of the innermost
//    ancestor of the focus that holds one shown and enabled. A line edit that acts on Return (returnPressed is connected)
//    keeps it: nothing around it acts on the same key once more.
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

// ---- Where the keyboard goes: one set of rules for every screen ----
// A screen is built once and updated in place, so a control that holds the keyboard is never made
// again to show a new value, and nothing finds a control by its name to give the keyboard back.
//  - A screen lands the keyboard once, when it opens, on its main control (`markLanding`), and
//    only if the keyboard has not moved since it opened (a key, a click, any other focus change):
//    a load or a reply that ends later never takes it (`landIn`).
//  - When the control holding the keyboard goes (a pill or toast, a row, a closed sheet or menu, a
//    part or page replaced, hidden or deleted), the keyboard goes to that control's successor in
//    the same area as it goes: the one its area names (`setSuccessor`: the opener, the next row,
//    else the list), else the main control of the nearest area around it that stays, else the
//    control beside it; never the window's first control.
//  - News (another device's change, a reply) changes values where they stand and never moves it.

} // namespace sorvel::KeyboardConventions
