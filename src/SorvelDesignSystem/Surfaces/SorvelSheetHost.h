#pragma once

#include "SorvelDesignSystem/Support/Painting.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

namespace sorvel {

class PresenterWatch;

// The one way sheets, questions and previews are shown (no sheet is a window of its own): a window-modal panel over the window's content (a scrim takes
// every click outside it), bottom-anchored and centred, removed when dismissed. The sheet in front
// keeps the keyboard until it goes: a focus that leaves it for the page under the scrim (its
// focused control hidden, a click elsewhere in the window) is brought back, Tab goes round its
// controls, Escape dismisses it, and once it is gone the focus is where it was before it came. It keeps `margin`
// from the window's top and side edges; inside that room a peek sheet rests at half the height or
// fills it, a sheet whose vertical size policy does not grow takes its size hint's height, any
// other sheet fills it, and no sheet is wider than `maximumWidth` (or narrower than its minimum
// width, room allowing). A sheet of its size hint's height grows as its content does but never
// shrinks while shown, so its top stays where the learner's pointer found it.
//
// A sheet belongs to the widget that presents it (the anchor): it shows while its presenter is on
// screen, it is dismissed once its presenter leaves the screen (its place is left, its screen taken
// down), and it goes without a word when its presenter is deleted. Its dismissal searches only its
// presenter for the control to give the keyboard back to, and nothing while that is off screen.
class SorvelSheetHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 24;
    static constexpr int maximumWidth = 640;

    // Shows `sheet` over the window of `anchor`; the host owns the sheet from now on.
    static SorvelSheetHost* present(QWidget* anchor, QWidget* sheet, std::function<void()> onDismiss = {});
    // The host `widget` is shown in, if any.
    static SorvelSheetHost* containing(const QWidget* widget);
    // The sheet in front over `window` (the one shown last), if any.
    static SorvelSheetHost* topmost(const QWidget* window);
    // Closes the menus, boxes and sheets over `window`, the ones in front first, each as if the
    // learner dismissed it, while the screens that presented them still live (the session ends,
    // or a link takes the learner elsewhere).
    static void closeEverySheet(QWidget* window);
    // The same as `window` goes: the menus and boxes closed are deleted now, before the screens
    // that opened them (one left to go with them corrupts the heap as the window goes).
    static void endEverySheet(QWidget* window);

    QWidget* sheet() const { return sheet_; }
    // The widget that presented the sheet, while it lives.
    QWidget* presenter() const;
    QRect sheetGeometry() const;
    void dismiss();
    void relayout();
    // Puts the keyboard in the sheet: at its first field when it names one (a focus proxy), else
    // on the host, from which Tab goes to its first control.
    void takeKeyboard();
    // While set, Escape leaves the sheet in place (work the learner started is under way); the
    // sheet's own buttons still dismiss it.
    void setInteractiveDismissDisabled(bool disabled) { interactiveDismissDisabled_ = disabled; }
    bool isInteractiveDismissDisabled() const { return interactiveDismissDisabled_; }
    // While set, Escape runs `leave` in place of dismissing the sheet: a sheet holding typing the
    // learner has not saved asks first, and dismisses itself once told to go.
    void setEscapeAction(std::function<void()> leave) { escapeAction_ = std::move(leave); }
    // Dismissed (or its presenter gone): it only waits for its deletion.
    bool isDismissing() const { return dismissing_; }

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Backtab go round the sheet's own controls, never to the screen under the scrim.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape goes to the sheet first, wherever the keyboard is in it or on the host; one it leaves
    // dismisses the sheet.
    void keyPressEvent(QKeyEvent* event) override;

private:
    SorvelSheetHost(QWidget* window, QWidget* presenter, QWidget* sheet, std::function<void()> onDismiss);
    // The presenter was deleted: the sheet goes, and nobody is told.
    void presenterGone();
    // The control whose keyboard the host held went (hidden or deleted) instead of coming back on.
    void keyboardOfAParkedControlGoesOn();

    QPointer<QWidget> window_;
    PresenterWatch* presenter_;
    // Where the keyboard focus was before the sheet came; it goes back there.
    QPointer<QWidget> previousFocus_;
    // previousFocus_ is the control the keyboard was waiting for, not where it was.
    bool openerWasWaiting_ = false;
    // The control after the one that went with the keyboard, for a keyboard nobody takes meanwhile.
    QPointer<QWidget> successor_;
    // The control whose keyboard the host holds while it is disabled (the sheet's work runs); it
    // gets the keyboard back once enabled.
    QPointer<QWidget> parked_;
    QWidget* sheet_;
    // The tallest height a sheet of its content's height has shown at: it rests no lower.
    int restedHeight_ = 0;
    std::function<void()> onDismiss_;
    bool dismissing_ = false;
    bool interactiveDismissDisabled_ = false;
    std::function<void()> escapeAction_;
    // Escape is being offered to the sheet, and whether the sheet left it.
    bool offeringEscape_ = false;
    bool escapeDeclined_ = false;
    // Asked on Escape while the sheet holds typing it would drop.
    QPointer<SorvelSheetHost> discardQuestion_;
};

// Presents content as a sheet while the caller's flag is set; the flag is cleared when the sheet
// goes, and `onDismiss` runs then.
SorvelSheetHost* sorvelSheet(QWidget* anchor, Binding<bool> isPresented, std::function<void()> onDismiss,
                             std::function<QWidget*()> content);

// A sheet's shape: rounded at the top, running past the bottom edge it rests on.
QPainterPath sorvelSheetSurface(const QRect& sheet);

// Whether a titled sheet draws a close button of its own beside its title, or its content has one.
enum class SorvelSheetClose { button, inContent };

// A sheet with its title shown inside it, whole (it wraps), over `content`: the title and a round
// close button in a bar at its top (no title: the close button alone). It takes its content's
// height, or fills the room when the content grows (a page preview); the sheet widget carries
// `objectName`, so its presenter and tests find it by that name.
SorvelSheetHost* presentTitledSheet(QWidget* anchor, const QString& objectName, const QString& title, QWidget* content,
                                    std::function<void()> onDismiss = {}, SorvelSheetClose close = SorvelSheetClose::button);

// What a presenter holds its sheet in: a member declared after everything the sheet's content
// reads, so that as the presenter is deleted the sheet goes first (members go in reverse order),
// without its dismissal, and no destructor of the presenter need take it down. Holding another
// sheet (or none) ends the one held before unless it was dismissed (it then goes by itself).
class SorvelHeldSheet {
public:
    SorvelHeldSheet() = default;
    SorvelHeldSheet(const SorvelHeldSheet&) = delete;
    SorvelHeldSheet& operator=(const SorvelHeldSheet&) = delete;
    ~SorvelHeldSheet() { end(); }

    SorvelHeldSheet& operator=(SorvelSheetHost* host);
    SorvelSheetHost* get() const { return host_; }
    SorvelSheetHost* operator->() const { return host_; }
    explicit operator bool() const { return host_ && !host_->isDismissing(); }
    // Whether a sheet is held and up (not yet dismissed).
    bool isUp() const { return bool(*this); }
    // Dismisses the sheet as the learner would (its dismissal runs).
    void dismiss();
    // Takes the sheet down now without its dismissal.
    void end();
    // Holds none any more and hands the sheet over, up: for one its presenter then dismisses, whose
    // dismissal finds nothing held.
    SorvelSheetHost* release() { return std::exchange(host_, nullptr).data(); }

private:
    QPointer<SorvelSheetHost> host_;
};

} // namespace sorvel
