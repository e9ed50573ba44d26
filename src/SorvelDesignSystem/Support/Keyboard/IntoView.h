#pragma once

#include <QWidget>

#include <functional>

class QKeyEvent;
class QScrollArea;

// Bringing into view: what the keyboard reaches in a scrolling page comes into view whole.
namespace sorvel::KeyboardConventions {

// `panel` lies over the lower part of the pages inside `area` (the reader's narration panel):
// while it shows, Tab brings what it reaches in them above it.
void markCoveredBy(QWidget* area, QWidget* panel);

// The learner moved what `control` stands on to another place in its page (a subject moved to
// another folder by the keyboard): while it keeps the keyboard with its ring, each move its page's
// layout then gives it brings it into view whole, until the learner's next key, click or wheel.
// Only the learner's own move is followed: a page that moves for news or for a notice going stays
// where the learner looks.
void keepInViewAsItMoves(QWidget* control);

// A screen opens in `area` at its top (its heading, what it is about) and stays there while the
// keyboard lands in it, also on a control further down: the learner's next key, click or wheel
// ends the hold, and a key brings the control holding the keyboard into view then, and runs
// `shownByAKey` (the screen showing the step around it).
void holdTopAsItOpens(QScrollArea* area, std::function<void()> shownByAKey = {});
// `area` moved to show what the learner must read now (a failure's sentence at the foot of a step)
// while the keyboard stays where they acted, above it and out of view (Choose PDFs, to choose
// again): the page is held there as a page held at its top is, until the learner's next key, click
// or wheel, and that key brings the control holding the keyboard into view (a Tab only that).
void holdWhereItShows(QScrollArea* area);
// Whether a page around `control` is held (at its top as it opened, or where it shows what the
// learner must read), the keyboard there unseen.
bool heldAtTopAround(const QWidget* control);

// What the keyboard's event filter and the ring ask of bringing into view.
namespace detail {

// `target` took the keyboard: it comes into view whole in every page it lies in, now and once more
// after Qt's scroll area has moved to its cursor line. Reached by Tab, with the room Qt leaves round
// it; given the keyboard otherwise (a screen's landing, a successor), only as far as shows its ring,
// so a page that opens with its control in view stays at its top.
void bringIntoView(QWidget* target, bool withTabsRoom = true);
// `moved` moved in its page: the control the learner's own move follows, it or inside it, comes
// into view again (keepInViewAsItMoves).
void movedInItsPage(QWidget* moved);
// The learner's next input ends the following.
void followEnds();
// The learner acted (a key, a click, the wheel): a page held at its top as it opened is free to
// move; a key brings the control holding the keyboard into view.
void endTopHolds(bool byAKey);
// Tab or Shift+Tab on `focus`, unseen below the fold of a page held at its top: it only lets the
// page go and shows the keyboard where it is, ringed.
bool keyShowsTheUnseenKeyboard(QWidget* focus, const QKeyEvent& key);
// Tab or Backtab pressed on `focus`: a page it takes the keyboard out of keeps its place (Qt's
// scroll area brings in the control that had the keyboard there as it goes).
void tabMayLeavePages(QWidget* focus, const QKeyEvent& key);

} // namespace detail

} // namespace sorvel::KeyboardConventions
