#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace sorvel::testing {

// A widget as a failure names it: its class, object name, a button's text and the nearest named
// ancestor.
QString describedWidget(const QWidget* widget);

// What a window shows, read from what was last painted to its screen (the offscreen platform
// answers from the window's backing store), not painted again for the occasion.
QImage paintedWindow(QWidget* window);

// The design-system buttons of `window` that a learner sees whole (not scrolled away, not under
// another widget or a sheet's scrim) whose label area is flat in `shown`: a blank pill.
QStringList blankButtons(QWidget* window, const QImage& shown);

// The texts of the design system a learner sees whose first line does not stand out of what is
// behind it in `shown`: light text on a light panel, dark on dark.
QStringList unreadableTexts(QWidget* window, const QImage& shown);

// The texts of the design system a learner sees given more height than their lines in a row and
// drawn off the line its other parts keep: above the middle where they are centred (a title above
// the chevron beside it), or below the top where they stand at the top.
QStringList textsOffTheirRowsLine(QWidget* window);

// The rows a learner sees whole that paint no text over their background: the lines of item
// views that have text, the rows of the design system's lists, and, for a menu's window, its
// entries.
QStringList blankRows(QWidget* window, const QImage& shown);

// The texts of the design system and Qt's labels a learner sees that do not show whole: a line
// cut through by the edge of a part they lie in that does not scroll (a row, a card, the window),
// or by a widget lying over it, a box lower than its lines or its font, a title wider than its
// button; and a text cut short with an ellipsis where nothing (a tooltip) tells the rest.
QStringList cutTexts(QWidget* window);

// What lies partly outside the window it belongs to: the menus, pop-ups and dialogs in windows of
// their own (a sheet's menu also past its sheet, where it fits in it), the sheets, and the controls a
// learner sees where scrolling does not take them (a bar's button cut by the window's foot, a menu
// running past its right edge).
QStringList partsPastTheirWindow();

// The rows of item views and of the design system's lists that a learner sees whole with an empty
// band in them (a line measured at another width, a gap between a note and the rows after it), and
// the lists as tall as their lines that end in one below their last row.
QStringList emptyBandsInLists(QWidget* window, const QImage& shown);

// The sheets (what a sheet host shows) and the overlays (a widget its parent does not lay out,
// raised over a sibling it covers) of `window` whose background lets the page under them through.
// Each is checked where nothing else covers it: a marker colour is put under it, the window is
// painted again, and what changed inside it is what it let through.
QStringList seeThroughOverlays(QWidget* window);

// The dialogs and sheets in windows of their own whose edge cannot be told from the page of the
// main window under it: without a window frame they would read as text over the page.
QStringList framelessOverPage(QWidget* window, QWidget* page);

// The shown widgets of every visible window that its compositor lays over all the others, where
// they are (a web view whose page is see-through): a sheet, a question or a menu drawn in the window
// over them would lie under them instead.
QStringList drawnOverTheirWindow();

// The stock dialogs and calendars the learner meets on screen, where the app's own sheets and date
// picker belong: a message box or input dialog, a calendar that is not the app's, a date field
// whose pop-up is not.
QStringList stockDialogsShown();

// A control a learner sees (a button, a field): where it is in its window and what lies over it.
struct ShownControl {
    QPointer<QWidget> widget;
    QString name;         // class, object name and text, to tell it by and to report it
    QRect place;          // in its window's coordinates
    QString coveredBy;    // what the window finds over some of it instead; empty when nothing
    bool underNotice = false; // what covers it is a toast, notice or banner
    bool inNotice = false;    // it belongs to a toast, notice or banner itself
};

// Every control of every visible window whose part inside its ancestors is not empty.
QList<ShownControl> shownControls();

// What changed between two looks at the same screen for the controls the learner could reach at
// the first: one that moved or changed size by more than a pixel, one that something came to
// cover, one that went away (controls of a toast, notice or banner come and go with it).
QStringList unsteadyControls(const QList<ShownControl>& before, const QList<ShownControl>& now);

// The controls that a toast, notice or banner lies over.
QStringList controlsUnderNotices(const QList<ShownControl>& controls);

// The rows of every visible window whose room to spare is held by a part that is hidden (a label,
// a note) while nothing shown takes it: the controls in them stand centred or spread now and move
// along the row the moment that part shows.
QStringList rowsHeldOpenByAHiddenPart();

// The hidden lines of text (a save's outcome, an error) in the sheets over every visible window
// that rest on the window's bottom edge at their content's height and could still grow: shown,
// each would raise the sheet's top, and every control above it, from under the pointer, unless it
// keeps its room while hidden (keepRoomWhileHidden).
QStringList linesThatRaiseASheet();

// The sheets over every visible window that show their title twice, or two ways to close in two
// bars: the sheet's own title bar over content that has a bar of its own with the same title.
QStringList sheetsWithTwoHeaders();

// The columns of every visible window given a maximum width and centred in their row by an
// alignment, so that Qt gives them only their size hint's width while the row has room for more:
// they narrow, widen and move sideways with what they show.
QStringList columnsSizedByTheirContent();

} // namespace sorvel::testing
