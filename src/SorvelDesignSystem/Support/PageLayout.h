#pragma once

class QBoxLayout;
class QEvent;
class QLayout;
class QScrollArea;
class QScrollBar;
class QString;
class QWidget;

namespace sorvel {

// Carries a size change of `changed` up through the layouts around it, to the scroll area whose
// page holds it, at once. Qt carries it one layout per turn of the event loop and may paint
// between: a page six layouts deep shows its rows squeezed or spaced out for a few frames on a
// busy machine, and what lies below them jumps when the page catches up.
void settleLayoutsAbove(QWidget* changed);

// The same for every widget of the application, installed once: the layouts above every layout
// laid out in a turn of the event loop are laid out together at the next, each once, so a change
// deep in a page reaches the window in two turns whatever its depth. Themed widgets install it as
// they are made.
void ensureLayoutsSettleTogether();

// Takes a part that goes out of its parent at once (so lookups no longer find it, and its layout
// no longer places it) and deletes it once control is back in the event loop: it may be the
// sender of the signal being handled. The one way a view lets a widget go.
void discardWidget(QWidget* widget);
// Empties `layout` (and the box layouts inside it), each widget in it going as `discardWidget`.
void clearLayout(QBoxLayout* layout);

// The layout, at any depth under the parent's own, that holds `widget` as an item; null when none.
QLayout* layoutHolding(const QWidget* widget);

// A line that comes and goes under or over controls (a save's outcome, a refusal, an error) keeps
// its room, one line of its font at least, while it is hidden: shown, it would push the controls
// after it down, or raise a sheet resting on the window's bottom edge, from under the pointer.
void keepRoomWhileHidden(QWidget* line);

// Adds `column` to `row` as wide as the row up to `maximumWidth`, centred. (Added with a centring
// alignment, Qt gives a widget only its size hint's width, so the column would narrow and widen,
// and move sideways, with what it shows.)
void addCentredColumn(QBoxLayout* row, QWidget* column, int maximumWidth);

// Draws `bar` as the application's style does, a band of rows at a time when it is taller than
// one: drawn in one go, a tall bar's gradient and translucent fills go to Qt's thread pool, and
// the paint waits for it. Pixels, metrics and behaviour stay the style's own.
void drawScrollBarInBands(QScrollBar* bar);

// A scroll bar of the area's, named `name`, that lies over the trailing edge of what the area shows
// instead of taking width from it: the page keeps its width, and a centred column its place,
// when the page grows past the area and starts to scroll. Its track is the window's background,
// over a margin that holds nothing. Area and bar keep one value; the area's own bar stays hidden.
// It is drawn in bands.
QScrollBar* overlayScrollBar(QScrollArea* area, const QString& name);

// The scrolling page `widget` lies in: the nearest scroll area around it whose page holds it, if
// any. A part finds the page it scrolls in so, not by a search of its own.
QScrollArea* pageAround(const QWidget* widget);
// The wheel over `widget`, a part that keeps none for itself (a card's web page, a calendar's days),
// scrolls the page it lies in as the wheel does over the rest of it: whether a page took it.
bool passWheelToPage(const QWidget* widget, QEvent* wheel);
// `widget` is composed onto the window by the GPU (a web page): a shadow above it, which draws its
// widget from a picture where such a part is blank, is turned off.
void turnShadowsOffAbove(QWidget* widget);

} // namespace sorvel
