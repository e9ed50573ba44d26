#pragma once

#include "SorvelDesignSystem/Support/Painting.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace sorvel {

class PresenterWatch;
class SorvelButton;
class ThemedText;

// The one way sheets are shown: a window-modal panel over the window's content (a scrim takes
// every click outside it), bottom-anchored and centred, removed when dismissed. The sheet in front
// keeps the keyboard until it goes: a focus that leaves it for the page under the scrim (its
// focused control hidden, a click elsewhere in the window) is brought back, Tab goes round its
// controls, Escape dismisses it, and once it is gone the focus is where it was before it came. It keeps `margin`
// from the window's top and side edges; inside that room a peek sheet rests at half the height or
// fills it, a sheet whose vertical size policy does not grow takes its size hint's height, any
// other sheet fills it, and no sheet is wider than `maximumWidth` (or narrower than its minimum
// width, room allowing).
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

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Backtab go round the sheet's own controls, never to the screen under the scrim.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SorvelSheetHost(QWidget* window, QWidget* presenter, QWidget* sheet, std::function<void()> onDismiss);
    // The presenter was deleted: the sheet goes, and nobody is told.
    void presenterGone();

    QPointer<QWidget> window_;
    PresenterWatch* presenter_;
    // Where the keyboard focus was before the sheet came; it goes back there.
    QPointer<QWidget> previousFocus_;
    // Until every screen is built once: the opener's name, for one drawn again in its place.
    QString previousFocusName_;
    // The control after the one that went with the keyboard, for a keyboard nobody takes meanwhile.
    QPointer<QWidget> successor_;
    // The control whose keyboard the host holds while it is disabled (the sheet's work runs); it
    // gets the keyboard back once enabled.
    QPointer<QWidget> parked_;
    QWidget* sheet_;
    std::function<void()> onDismiss_;
    bool dismissing_ = false;
    bool interactiveDismissDisabled_ = false;
};

// Presents content as a sheet while the caller's flag is set; the flag is cleared when the sheet
// goes, and `onDismiss` runs then.
SorvelSheetHost* sorvelSheet(QWidget* anchor, Binding<bool> isPresented, std::function<void()> onDismiss,
                             std::function<QWidget*()> content);

// A quick-look sheet: title bar with a round close button, a scrolling body and an optional footer
// bar. A content with a vertical stretch factor fills the body (for content that scrolls itself). It rests at the peek height (half the window) and is pulled up to full height by its grabber
// or by its detent binding; at accessibility text sizes it only has the full height.
class SorvelPeekSheet : public QWidget {
    Q_OBJECT
public:
    enum class Detent { medium, large };

    SorvelPeekSheet(const QString& title, std::optional<Binding<Detent>> detent, QWidget* content,
                    QWidget* footer = nullptr, QWidget* parent = nullptr);

    // The detent in force: large at accessibility sizes (the binding is then neither read nor
    // written), else the binding's, else the sheet's own.
    Detent detent() const;
    // What the user asks for (dragging the grabber); ignored at accessibility sizes.
    void requestDetent(Detent detent);
    QList<Detent> offeredDetents() const;
    // The sheet's height inside a window of `available` height.
    int heightFor(int available) const;

    // For content whose subject changes while the sheet is up.
    void setTitle(const QString& title);
    SorvelButton* closeButton() const { return close_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* footerBar() const { return footerBar_; }
    QWidget* body() const { return body_; }

signals:
    void dismissRequested();
    void detentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Binding<Detent>> binding_;
    Detent own_ = Detent::medium;
    ThemedText* title_ = nullptr;
    SorvelButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* footerBar_ = nullptr;
    QWidget* body_ = nullptr;
};

} // namespace sorvel
