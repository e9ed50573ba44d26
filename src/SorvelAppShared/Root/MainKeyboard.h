#pragma once

#include <QObject>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace sorvel {

// The keyboard of the main view, whose content (the detail column and what floats over it) sits
// beside the sidebar:
//  - Tab goes round the whole content before the sidebar, and round the sidebar before the content
//    again; while a sheet is up, Tab belongs to the sheet;
//  - when a screen opens and when the window comes back with the focus in the sidebar the learner
//    did not put there (nor a click or Tab of theirs), the keyboard lands in the content: where the
//    screen puts it itself, else on the screen's main control (its focus proxy, its landing) or its
//    first; the sidebar has the keyboard only when the learner takes it there;
//  - when the focused widget goes (hidden, turned off or deleted), the design system's successor
//    rule hands the keyboard on in the same turn: the screen on show is a place of its own (the
//    keyboard stays in it) and the sidebar a way out (it gets the keyboard only when nothing else
//    is left);
//  - a sheet the learner opened from the sidebar gives the keyboard back there as it goes, while
//    the screen it was opened over shows; a sheet whose work opened another screen leaves it to
//    that screen.
class MainKeyboard : public QObject {
public:
    // `currentScreen` is the screen on show in the content, which may be empty.
    MainKeyboard(QWidget* view, QWidget* sidebar, std::function<QWidget*()> currentScreen);
    ~MainKeyboard() override;

    // Moves the focus on by Tab (`next`) or Backtab; false when the view has nothing to move to.
    bool moveFocus(bool next);
    // The screen on show changed: the keyboard goes into it unless it is there already. A screen
    // shown again names `returnTo`, the control the learner left it from: the keyboard goes back
    // there while it stands (ringed unless the learner came back by a click), else lands.
    void screenChanged(QWidget* returnTo = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inSidebar(const QWidget* widget) const;
    bool inView(const QWidget* widget) const;
    // The controls Tab stops at: the content's, then the sidebar's, each in reading order.
    QList<QWidget*> tabStops() const;
    // The timed notice with an action that holds `widget`, if any.
    static const QWidget* heldNoticeOf(const QWidget* widget);
    // Where the keyboard lands in the content; none while the content has no control.
    QWidget* landing() const;
    void land();
    // Runs `check` once the current events are handled (the screen has laid itself out).
    void later(void (MainKeyboard::*check)());
    void landUnlessInTheScreen();
    // The screen on show is a place of its own for the design system's successor rule.
    void markTheScreen();
    void landIfTakenToTheSidebar();
    // Where the sidebar's scrolling lists stand now, and puts them back there.
    QList<std::pair<QPointer<QScrollBar>, int>> sidebarScrolls() const;
    static void scrollBack(const QList<std::pair<QPointer<QScrollBar>, int>>& scrolls);

    QPointer<QWidget> view_;
    QPointer<QWidget> sidebar_;
    std::function<QWidget*()> currentScreen_;
    // Where the screen shown again was left from, until its keyboard is placed.
    QPointer<QWidget> returnTo_;
    // The screen on show when the learner went from the sidebar into a sheet; none for a sheet
    // opened from the content.
    QPointer<QWidget> sheetFromTheSidebarOver_;
    // The control in the sidebar such a sheet gave the keyboard back to as it went.
    QPointer<QWidget> givenBackBySheet_;
    // The control that last took the keyboard in the view.
    // (Compared only, never read: it may be going.)
    const QWidget* focused_ = nullptr;
    // Where the learner's keyboard last was in the view (not where a window's coming back put it).
    QPointer<QWidget> learnerFocus_;
    // The notice Shift+Tab came to from the content's first stop: from it Tab and Shift+Tab go on
    // as if it stood there.
    QPointer<QWidget> noticeFromTheTop_;
    // The sidebar's lists as they stood before the keyboard was taken there by none of the
    // learner's: bringing that control into view scrolled them, and the learner never went there.
    QList<std::pair<QPointer<QScrollBar>, int>> scrollsBeforeTaken_;
};

} // namespace sorvel
