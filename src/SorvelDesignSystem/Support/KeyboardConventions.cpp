#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAbstractSpinBox>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>
#include <vector>

namespace sorvel::KeyboardConventions {

namespace {

constexpr int ringGap = 3;
constexpr char landingProperty[] = "sorvel.keyboardLanding";
constexpr char ownTabOrderProperty[] = "sorvel.ownTabOrder";
constexpr char coveringProperty[] = "sorvel.keyboardCoveredBy";
constexpr char focusPlaceProperty[] = "sorvel.focusPlace";
constexpr char runProperty[] = "sorvel.keyboardRun";
constexpr char runCurrentProperty[] = "sorvel.keyboardRunCurrent";
constexpr char runMemberProperty[] = "sorvel.keyboardRunMember";
constexpr char holdsProperty[] = "sorvel.holdsKeyboard";
constexpr char navigationProperty[] = "sorvel.navigation";
constexpr char keepsWhileOffProperty[] = "sorvel.keepsKeyboardWhileOff";
constexpr char layerProperty[] = "sorvel.layerOverTheWindow";
constexpr char oneStopProperty[] = "sorvel.oneTabStopInside";
// Where landIn left the keyboard while its area had no marked control to take it.
QPointer<QWidget> landedArea;
QPointer<QWidget> landedFocus;

// The area marked as one Tab stop that holds `widget`, if any.
QWidget* runOf(const QWidget* widget)
{
    for (QWidget* at = widget ? widget->parentWidget() : nullptr; at; at = at->isWindow() ? nullptr : at->parentWidget())
        if (at->property(runProperty).toBool())
            return at;
    return nullptr;
}

// The buttons of a run, in reading order: those that take Tab, and those the run took it from.
QList<QWidget*> runMembers(QWidget* run)
{
    QList<QWidget*> members;
    for (QAbstractButton* button : run->findChildren<QAbstractButton*>())
        if (((button->focusPolicy() & Qt::TabFocus) || button->property(runMemberProperty).toBool()) && !button->focusProxy()) {
            button->setProperty(runMemberProperty, true);
            members << button;
        }
    return members;
}

// Not hidden on purpose (one made but not shown yet is no hidden one).
bool shownOrToShow(const QWidget* widget)
{
    return !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// Leaves Tab only `current` of the run (else the one it last had, else its first shown).
void applyRun(QWidget* run, QWidget* current = nullptr)
{
    QList<QWidget*> members = runMembers(run);
    if (members.isEmpty())
        return;
    if (!current) {
        const QString name = run->property(runCurrentProperty).toString();
        for (QWidget* member : std::as_const(members))
            if (!name.isEmpty() && member->objectName() == name && member->isEnabled() && shownOrToShow(member))
                current = member;
    }
    if (!current) {
        for (QWidget* member : inReadingOrder(members, run))
            if (member->isEnabled() && shownOrToShow(member)) {
                current = member;
                break;
            }
    }
    if (current)
        run->setProperty(runCurrentProperty, current->objectName());
    for (QWidget* member : std::as_const(members))
        member->setFocusPolicy(member == current ? Qt::StrongFocus : Qt::ClickFocus);
}

// The member an arrow key takes the keyboard to from `from`: the next or previous in reading
// order (Right, Left), the first one below or above (Down, Up), the first or last (Home, End).
QWidget* runStep(QWidget* run, QWidget* from, int key)
{
    QList<QWidget*> members;
    for (QWidget* member : inReadingOrder(runMembers(run), run))
        if (member->isVisible() && member->isEnabled())
            members << member;
    const qsizetype at = members.indexOf(from);
    if (at < 0 || members.isEmpty())
        return nullptr;
    const auto top = [run](const QWidget* w) { return w->mapTo(run, QPoint()).y(); };
    const auto bottom = [run](const QWidget* w) { return w->mapTo(run, QPoint(0, w->height())).y(); };
    switch (key) {
    case Qt::Key_Right:
        return at + 1 < members.size() ? members[at + 1] : nullptr;
    case Qt::Key_Left:
        return at > 0 ? members[at - 1] : nullptr;
    case Qt::Key_Down:
        for (qsizetype i = at + 1; i < members.size(); ++i)
            if (top(members[i]) >= bottom(from) - 1)
                return members[i];
        return nullptr;
    case Qt::Key_Up:
        for (qsizetype i = at - 1; i >= 0; --i)
            if (bottom(members[i]) <= top(from) + 1) {
                // The row's first: the one furthest back still on that row.
                qsizetype first = i;
                while (first > 0 && bottom(members[first - 1]) > top(members[i]))
                    --first;
                return members[first];
            }
        return nullptr;
    case Qt::Key_Home:
        return members.first();
    case Qt::Key_End:
        return members.last();
    default:
        return nullptr;
    }
}

// The learner acted (a key, a click): where the keyboard is now is theirs, and a marked control that
// shows later no longer takes it from there.
void endLandingWait()
{
    landedArea = nullptr;
    landedFocus = nullptr;
}

// Whether the keyboard still waits where landIn left it.
bool stillLanded(const QWidget* focus) { return focus && landedArea && focus == landedFocus.data(); }

// A rule naming what takes the keyboard when the control holding it inside its area goes; a child
// of that area, so it ends with it.
class SuccessorRule : public QObject {
public:
    static constexpr char name[] = "sorvel.successorRule";
    SuccessorRule(QWidget* area, std::function<QWidget*()> successor) : QObject(area), successor_(std::move(successor))
    {
        setObjectName(QString::fromLatin1(name));
    }
    QWidget* successor() const { return successor_ ? successor_() : nullptr; }

private:
    std::function<QWidget*()> successor_;
};

// Whether `control` can take the keyboard in place of what goes with `going`.
bool takesInPlaceOf(const QWidget* control, const QWidget* going)
{
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus
           && control != going && !going->isAncestorOf(control);
}

// The first shown, enabled control marked as a landing inside `area` but outside `going`.
QWidget* landingOutside(QWidget* area, const QWidget* going)
{
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && widget->property(landingProperty).toBool() && takesInPlaceOf(widget, going))
            return widget;
    return nullptr;
}

// What takes the keyboard from `focus` as `going` (itself or an area around it) goes: the successor
// the nearest area names, else the main control of the nearest area around `going` that stays,
// up to the sheet or window it is in; none when no area says.
QWidget* successorFor(QWidget* focus, QWidget* going)
{
    for (QWidget* at = focus; at; at = at->isWindow() ? nullptr : at->parentWidget())
        for (QObject* child : at->children())
            if (child->objectName() == QLatin1String(SuccessorRule::name))
                if (QWidget* next = static_cast<SuccessorRule*>(child)->successor(); takesInPlaceOf(next, going))
                    return next;
    for (QWidget* at = going->isWindow() ? nullptr : going->parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (QWidget* main = landingOutside(at, going))
            return main;
        // A sheet is a screen of its own: the page under it is not where its keyboard goes.
        if (qobject_cast<SorvelSheetHost*>(at))
            break;
    }
    return nullptr;
}
constexpr qreal ringWidth = 2;

// The ring is drawn by a widget of its own over the ringed one, so no control has to paint it. It
// lives in the nearest ancestor with room for it (not beyond a scrolled view's viewport, which
// clips it as it clips the control) and follows every move of the control inside that ancestor.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* target) : QWidget(hostFor(target)), target_(target)
    {
        setObjectName(QStringLiteral("sorvel.focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // Up to the window: a scrolled page or a sheet coming in moves the host or what holds it,
        // and what the views show of the ring moves with them.
        for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            w->installEventFilter(this);
            watched_ << w;
            // A bar that lies over the page comes and goes as the page grows and shrinks.
            if (qobject_cast<QAbstractScrollArea*>(w))
                for (QScrollBar* bar : w->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
                    bar->installEventFilter(this);
                    watched_ << bar;
                }
        }
        follow();
    }
    ~FocusRing() override
    {
        for (const QPointer<QWidget>& w : std::as_const(watched_))
            if (w)
                w->removeEventFilter(this);
    }

    QWidget* target() const { return target_; }
    void placeChanged() { follow(); }
    // Gone with the keyboard: a move of its control before its deletion shows it no more.
    void retire()
    {
        retired_ = true;
        hide();
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
        painter.strokePath(shape(ring), outlinePen(Theme::Colors::tint().current(), ringWidth));
    }

private:
    QPainterPath shape(const QRectF& ring) const
    {
        const auto* button = qobject_cast<const SorvelButton*>(target_.data());
        if (!button)
            return continuousRoundedRect(ring, qobject_cast<const SorvelFieldStyle*>(target_.data()) ? 12 + ringGap : 8 + ringGap);
        // A row that fills its box edge to edge has its content at its corners: a wide curve there
        // would run through the first letters.
        if (button->look().rectangularFill)
            return continuousRoundedRect(ring, 8);
        SorvelShape shape = button->look().shape;
        if (shape.kind == SorvelShape::Kind::roundedRect)
            shape.radius += ringGap;
        return shape.path(ring);
    }

    // What the ring goes round, in the control's own coordinates: a button's shape lies inside its
    // contents margins, a list's focus is on its current row.
    static QRect controlRect(const QWidget* target) { return focusPlace(target); }

    static QRect ringRect(const QRect& control)
    {
        return control.adjusted(-ringGap - 1, -ringGap - 1, ringGap + 1, ringGap + 1);
    }

    static QWidget* hostFor(QWidget* target)
    {
        QWidget* host = target->parentWidget();
        QRect ring = ringRect(controlRect(target).translated(target->pos()));
        while (!host->isWindow() && !host->rect().contains(ring) && host->parentWidget()
               && !qobject_cast<QAbstractScrollArea*>(host->parentWidget())) {
            ring.translate(host->pos());
            host = host->parentWidget();
        }
        return host;
    }

    void follow()
    {
        if (retired_)
            return;
        if (!target_ || !target_->isVisible()) {
            hide();
            return;
        }
        const QRect control = controlRect(target_).translated(target_->mapTo(parentWidget(), QPoint(0, 0)));
        setGeometry(withinShown(ringRect(control), control));
        show();
        raise();
        update();
    }

    // A control against the edge of what its host can show (a sidebar row beside the scroll bar
    // that lies over its page's margin) would lose that side of its ring: there the ring comes in
    // to the edge, round the control still. Where a view's edge cuts the control itself (scrolled
    // half out), the ring is cut with it; a bar lying over the page cuts only the ring.
    QRect withinShown(QRect ring, const QRect& control) const
    {
        QWidget* host = parentWidget();
        QRect shown = host->rect();
        QRect unbarred = shown;
        for (const QWidget* w = host; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
            const QWidget* above = w->parentWidget();
            const QPoint offset = host->mapTo(above, QPoint(0, 0));
            shown &= above->rect().translated(-offset);
            if (!qobject_cast<const QAbstractScrollArea*>(above))
                continue;
            for (const QScrollBar* bar : above->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
                const QRect over = bar->geometry().translated(-offset);
                if (!bar->isVisible() || !over.intersects(unbarred))
                    continue;
                if (bar->orientation() == Qt::Vertical && over.center().x() > unbarred.center().x())
                    unbarred.setRight(std::min(unbarred.right(), over.left() - 1));
                else if (bar->orientation() == Qt::Vertical)
                    unbarred.setLeft(std::max(unbarred.left(), over.right() + 1));
                else
                    unbarred.setBottom(std::min(unbarred.bottom(), over.top() - 1));
            }
        }
        if (control.left() >= shown.left())
            ring.setLeft(std::max(ring.left(), shown.left()));
        if (control.right() <= shown.right())
            ring.setRight(std::min(ring.right(), shown.right()));
        if (control.top() >= shown.top())
            ring.setTop(std::max(ring.top(), shown.top()));
        if (control.bottom() <= shown.bottom())
            ring.setBottom(std::min(ring.bottom(), shown.bottom()));
        ring.setLeft(std::max(ring.left(), unbarred.left()));
        ring.setRight(std::min(ring.right(), unbarred.right()));
        ring.setBottom(std::min(ring.bottom(), unbarred.bottom()));
        return ring;
    }

    QList<QPointer<QWidget>> watched_;
    QPointer<QWidget> target_;
    bool retired_ = false;
};

class Conventions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            lastKey_ = 0;
            clickedLast_ = true;
            if (watched->isWidgetType()) {
                endLandingWait();
                pressedOn(static_cast<QWidget*>(watched));
            }
            break;
        case QEvent::ShortcutOverride:
            lastKey_ = static_cast<QKeyEvent*>(event)->key();
            // A shortcut may take the key before any widget sees it pressed (Escape leaving a screen).
            if (isTheLearnersKey(*static_cast<QKeyEvent*>(event)))
                clickedLast_ = false;
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType()) {
                if (QWidget* run = runOf(static_cast<QWidget*>(watched)); run && watched->property(runMemberProperty).toBool())
                    applyRun(run, static_cast<QWidget*>(watched));
                focusArrived(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            }
            break;
        case QEvent::Polish:
            // A scrolling page is no Tab stop of its own (Qt makes it one, drawing a ring round the
            // page): Tab goes from control to control and the page scrolls to each; its keys
            // still reach it from the control inside that has the keyboard.
            if (auto* page = qobject_cast<QScrollArea*>(watched))
                page->setFocusPolicy(Qt::NoFocus);
            // A button that comes into a run takes Tab from it only as its current one.
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && (button->focusPolicy() & Qt::TabFocus))
                if (QWidget* run = runOf(button))
                    applyRun(run);
            break;
        case QEvent::Show:
        case QEvent::EnabledChange:
            if (event->type() == QEvent::Show && watched->isWidgetType())
                dialogShown(static_cast<QWidget*>(watched));
            if (watched->isWidgetType() && watched->property(landingProperty).toBool())
                landingShown(static_cast<QWidget*>(watched));
            else if (watched->isWidgetType() && landedArea && landedArea == landedFocus)
                controlShownInParkedArea(static_cast<QWidget*>(watched));
            break;
        case QEvent::FocusOut:
            // Qt also sends focus events to objects that are no widgets (the style, for one).
            if (ring_ && watched->isWidgetType() && ring_->target() == ringTarget(static_cast<QWidget*>(watched))
                && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
                && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                clearRing();
            break;
        case QEvent::Hide:
            if (watched->isWidgetType()) {
                keyboardGoesWith(static_cast<QWidget*>(watched));
                windowClosed(static_cast<QWidget*>(watched));
            }
            break;
        case QEvent::WindowActivate:
            if (watched->isWidgetType())
                windowActivated(static_cast<QWidget*>(watched));
            break;
        case QEvent::WinIdChange:
            if (watched->isWidgetType())
                windowMadeAgain(static_cast<QWidget*>(watched));
            break;
        case QEvent::KeyPress:
            lastKey_ = static_cast<QKeyEvent*>(event)->key();
            if (watched->isWidgetType() && isTheLearnersKey(*static_cast<QKeyEvent*>(event)))
                clickedLast_ = false;
            if (watched == QApplication::focusWidget()) {
                if (!isModifier(static_cast<QKeyEvent*>(event)->key()))
                    endLandingWait();
                keyPressedOn(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
                if (stepInRun(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event)))
                    return true;
            }
            // Only once every widget between the focus and the window has left the key unused.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
                && pressDefault(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QWidget* ringTarget(QWidget* focused)
    {
        if (focused && qobject_cast<SorvelFieldStyle*>(focused->parentWidget()))
            return focused->parentWidget();
        return focused;
    }

    // An area that took the keyboard as a whole before its marked control was made or enabled
    // holds it for that control, which takes it once it shows and is enabled.
    static void landingShown(QWidget* control)
    {
        QMetaObject::invokeMethod(control, [control] {
            if (stillLanded(QApplication::focusWidget()) && landedArea->isAncestorOf(control) && control->isVisible()
                && control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    }

    // Where the keyboard is shows wherever it came from (a key, a screen, a sheet that went, the
    // program): only a click gives the control clicked into the keyboard without a ring, as the
    // desktop's own controls do, until the learner's next key.
    // An area that holds the keyboard because it had no control yet hands it to the first that
    // shows (or to its landing, should that show at the same time).
    static void controlShownInParkedArea(QWidget* control)
    {
        if (!(control->focusPolicy() & Qt::TabFocus) || !landedArea->isAncestorOf(control)
            || QApplication::focusWidget() != landedArea.data())
            return;
        QMetaObject::invokeMethod(landedArea, [area = landedArea] {
            if (area && area == landedFocus && QApplication::focusWidget() == area.data() && firstTabStop(area))
                landIn(area);
        }, Qt::QueuedConnection);
    }

    void focusArrived(QWidget* focused, Qt::FocusReason reason)
    {
        QWidget* target = ringTarget(focused);
        if (!target->parentWidget() || target->isWindow()) {
            clearRing();
            return;
        }
        const bool givenBack = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // A menu or dialog over the window that went hands the keyboard back as a sheet does: as a
        // click's after a click, else ringed.
        const bool afterClosing = givenBack && closedOver(target, reason);
        if (focused == handingBackUnringed_ || (afterClosing && clickedLast_)) {
            clickedInto_ = handedBackUnringed_ = target;
            clearRing();
            return;
        }
        if (reason == Qt::MouseFocusReason) {
            clickedInto_ = target;
            handedBackUnringed_ = nullptr;
            clearRing();
            return;
        }
        // The window gave the keyboard back (the learner came back to it): it keeps the ring it
        // had, or its want of one after a click.
        if (givenBack && !afterClosing && (target == clickedInto_ || (ring_ && ring_->target() == target)))
            return;
        clickedInto_ = nullptr;
        // An area holding the keyboard for the control it waits for is no control of its own (nor
        // is a sheet's host holding it while the sheet's control is off).
        if ((target == landedArea && target == landedFocus) || qobject_cast<SorvelSheetHost*>(target)) {
            clearRing();
            return;
        }
        // Qt also gives the Tab reason when the focused widget hides and the focus moves on: only
        // a Tab key the user pressed counts.
        const bool tabbed = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                            && (lastKey_ == Qt::Key_Tab || lastKey_ == Qt::Key_Backtab);
        // A page took the keyboard as a whole (a stacked page shown again, whose control that had
        // it went; a screen that gave it to itself): it goes on to the page's landing or first
        // control, unless it holds the keyboard on purpose (a run of pages as one stop, a sheet's
        // host while the sheet's control is off). One that is a Tab stop of its own keeps it by Tab.
        if ((!tabbed || !(focused->focusPolicy() & Qt::TabFocus)) && !holdsKeyboard(focused)
            && !qobject_cast<SorvelSheetHost*>(focused) && firstTabStop(focused)) {
            clearRing();
            QMetaObject::invokeMethod(focused, [page = QPointer<QWidget>(focused)] {
                if (page && page->hasFocus())
                    landIn(page);
            }, Qt::QueuedConnection);
            return;
        }
        // In view wherever it came from but the window or a menu giving it back, where the page
        // stays as the learner left it.
        if (!givenBack) {
            bringIntoView(target);
            // Once more after Qt's scroll area has brought in the control's cursor line its way
            // (which can take it back under a panel or the view's edge), before the next paint.
            QMetaObject::invokeMethod(target, [target = QPointer<QWidget>(target)] {
                if (target && target->hasFocus())
                    bringIntoView(target);
            }, Qt::QueuedConnection);
        }
        ring(target);
    }

    void ring(QWidget* target)
    {
        if (ring_ && ring_->target() == target)
            return;
        clearRing();
        ring_ = new FocusRing(target);
    }

    // A click on the control that has the keyboard takes its ring, as a click into it would.
    void pressedOn(QWidget* pressed)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus ? ringTarget(focus) : nullptr;
        if (!target || pressed->window() != target->window() || !(pressed == target || target->isAncestorOf(pressed)))
            return;
        clickedInto_ = target;
        clearRing();
    }

    // A key of the learner's shows where the keyboard is, also on a control clicked into; what is
    // typed into a text, and a chord of the program's shortcuts, are no such key.
    void keyPressedOn(QWidget* focus, const QKeyEvent& key)
    {
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (key.modifiers() & chord || isModifier(key.key()) || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
            return;
        if (typesText(focus))
            return;
        QWidget* target = ringTarget(focus);
        if (!target->parentWidget() || target->isWindow() || !target->isVisible())
            return;
        clickedInto_ = nullptr;
        ring(target);
    }

    static bool isModifier(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
               || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
    }

    // An arrow key on a member of a run moves the keyboard through the run.
    static bool stepInRun(QWidget* focus, const QKeyEvent& key)
    {
        if (key.modifiers() & ~Qt::KeypadModifier || !focus->property(runMemberProperty).toBool())
            return false;
        QWidget* run = runOf(focus);
        QWidget* to = run ? runStep(run, focus, key.key()) : nullptr;
        if (!to)
            return false;
        to->setFocus(Qt::OtherFocusReason);
        return true;
    }

    static bool typesText(const QWidget* widget)
    {
        return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
               || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
    }

    // A key that moves the learner's hands to the keyboard: no chord of the program's shortcuts, no
    // modifier alone, nothing typed into a text (Escape, Return and Tab there are keys).
    static bool isTheLearnersKey(const QKeyEvent& key)
    {
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || isModifier(key.key()))
            return false;
        switch (key.key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return !typesText(QApplication::focusWidget());
        }
    }

    // Whether the keyboard comes back to `target` because a menu (the last one open) or a dialog
    // over its window went; a dialog's going is taken once.
    bool closedOver(const QWidget* target, Qt::FocusReason reason)
    {
        QWidget* window = target->window();
        if (reason == Qt::PopupFocusReason)
            return !QApplication::activePopupWidget() && window->windowType() != Qt::Popup;
        if (!closedDialog_.over || closedDialog_.over != window)
            return false;
        // Back on the control that opened it, or the one of its name drawn in its place; one that
        // took the keyboard instead (a screen came) shows it as any control given the keyboard does.
        const Opener opener = std::exchange(closedDialog_, {}).opener;
        return opener.control == target
               || (!opener.name.isEmpty() && (!opener.control || !opener.control->isVisible()) && target->objectName() == opener.name);
    }

    // What had the keyboard in the window a dialog comes over: it gets it back as the dialog goes.
    void dialogShown(QWidget* dialog)
    {
        if (!dialog->isWindow() || dialog->windowType() != Qt::Dialog || !dialog->parentWidget())
            return;
        QWidget* under = dialog->parentWidget()->window();
        QWidget* focus = under->focusWidget();
        if (focus)
            openers_.insert(dialog, Opener{ringTarget(focus), ringTarget(focus)->objectName()});
    }

public:
    FocusRing* shownRing() const { return ring_; }

private:
    // Qt's scroll area brings what Tab reaches into view only for Tab pressed inside it (not for
    // the keyboard coming in from outside, say from the content to the top of the scrolled
    // sidebar), and a text with a cursor by its cursor line (a page of My copy stayed under the
    // view's edge): the control comes into view whole, with the room Qt leaves round it, in every
    // page it lies in, as far as it fits.
    static void bringIntoView(QWidget* target)
    {
        for (QWidget* w = target->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            auto* page = qobject_cast<QScrollArea*>(w);
            if (!page || !page->widget() || !page->widget()->isAncestorOf(target))
                continue;
            const QRect place(target->mapTo(page->widget(), QPoint(0, 0)), target->size());
            QSize shown = page->viewport()->size();
            for (const QWidget* marked = page; marked; marked = marked->parentWidget()) {
                const auto* panel = qobject_cast<const QWidget*>(marked->property(coveringProperty).value<QObject*>());
                if (!panel || !panel->isVisible())
                    continue;
                const QWidget* window = page->window();
                const int covered = panel->mapTo(window, QPoint(0, 0)).y() - page->viewport()->mapTo(window, QPoint(0, 0)).y();
                shown.setHeight(std::clamp(covered, 1, shown.height()));
                break;
            }
            scrollToShow(page->horizontalScrollBar(), place.left(), place.right(), shown.width());
            scrollToShow(page->verticalScrollBar(), place.top(), place.bottom(), shown.height());
        }
    }

    // The least move of `bar` that shows [first, last] in `length` with the room Qt leaves round
    // it, or as much of that room as there is; the start of what is longer than `length`.
    static void scrollToShow(QScrollBar* bar, int first, int last, int length)
    {
        constexpr int room = 50;
        const int size = last - first + 1;
        const int around = std::clamp((length - size) / 2, 0, room);
        int value = bar->value();
        if (size > length || first - around < value)
            value = first - around;
        else if (last + around >= value + length)
            value = last + around - length + 1;
        bar->setValue(value);
    }

    void clearRing()
    {
        if (ring_)
            ring_->retire();
        ring_ = nullptr;
    }

    // A dialog or sheet in a window of its own that goes while it has the keyboard leaves no
    // window active where no window manager hands the activation on: keys then reach nothing
    // (Ctrl+Q among them) until a click. The window it was shown over takes the keyboard back,
    // its focus where the learner left it.
    void windowClosed(QWidget* closed)
    {
        if (!closed->isWindow() || closed->windowType() == Qt::Popup || closed->windowType() == Qt::ToolTip
            || !closed->parentWidget())
            return;
        const QPointer<QWidget> under = closed->parentWidget()->window();
        // The window under it takes the keyboard back once it is active again (a window manager may
        // take a while): as the sheet went, by a key or by a click.
        if (openers_.contains(closed))
            closedDialog_ = {under, openers_.take(closed)};
        QMetaObject::invokeMethod(
            under,
            [under] {
                QWidget* active = QApplication::activeWindow();
                if (under && under->isVisible() && (!active || !active->isVisible()))
                    under->activateWindow();
            },
            Qt::QueuedConnection);
    }

    // A window that a modal dialog over it blocks can still come to the front (a menu that opened
    // the dialog closes and hands the activation back to it): keys sent to it are dropped. The
    // dialog takes the keyboard instead.
    static void windowActivated(QWidget* window)
    {
        if (!window->isWindow())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == window || !modal->isVisible())
            return;
        const bool blocks = modal->windowModality() == Qt::ApplicationModal
                            || (modal->parentWidget() && modal->parentWidget()->window() == window);
        if (!blocks)
            return;
        const QPointer<QWidget> dialog = modal;
        QMetaObject::invokeMethod(
            dialog,
            [dialog] {
                if (dialog && dialog->isVisible() && !dialog->isActiveWindow())
                    dialog->activateWindow();
            },
            Qt::QueuedConnection);
    }

    // Qt makes a shown window's native window again when the window first holds a view that draws
    // through the graphics hardware (a card's web page): the old one goes with the keyboard, and
    // where no window manager hands it on, no window is active until a click. The window made
    // again takes it back.
    static void windowMadeAgain(QWidget* window)
    {
        if (!window->isWindow() || !window->isVisible() || window->windowType() == Qt::Popup
            || window->windowType() == Qt::ToolTip)
            return;
        const QPointer<QWidget> shown = window;
        QMetaObject::invokeMethod(
            shown,
            [shown] {
                QWidget* active = QApplication::activeWindow();
                if (shown && shown->isVisible() && (!active || active == shown.data()))
                    shown->activateWindow();
            },
            Qt::QueuedConnection);
    }

public:
    bool clickedLast() const { return clickedLast_; }

    // `going` hides with the keyboard on it or inside it: the keyboard goes to its successor now,
    // before Qt hands it to whatever comes next in the window, ringed as it was. A window that
    // goes, or a page its stack leaves (which lets the keyboard go first), is no such case.
    void keyboardGoesWith(QWidget* going)
    {
        QWidget* focus = QApplication::focusWidget();
        if (going->isWindow() || !focus || !(focus == going || going->isAncestorOf(focus)) || !going->window()->isVisible())
            return;
        if (QWidget* next = successorFor(focus, going))
            handBack(next, !rings(focus));
    }

    // A sheet that went hands the keyboard back to `control`: without a ring when it went by a
    // click, as a click into the control would, else ringed.
    void handBack(QWidget* control, bool byAClick)
    {
        if (!byAClick) {
            if (!control->hasFocus())
                control->setFocus(Qt::OtherFocusReason);
            ringWhenFocused(control);
            return;
        }
        if (!control->hasFocus()) {
            const QScopedValueRollback<QPointer<QWidget>> handing(handingBackUnringed_, control);
            control->setFocus(Qt::OtherFocusReason);
        }
        if (control->hasFocus()) {
            clickedInto_ = ringTarget(control);
            clearRing();
        }
    }

    // Rings `control` now when it has the keyboard (also one clicked into); given the keyboard
    // later by the program, it is ringed as any control is.
    void ringWhenFocused(QWidget* control)
    {
        QWidget* target = ringTarget(control);
        if (!control->hasFocus() || !target->parentWidget() || target->isWindow())
            return;
        clickedInto_ = nullptr;
        ring(target);
    }

    bool rings(const QWidget* control) const
    {
        return ring_ && ring_->isVisible() && control && ring_->target() == ringTarget(const_cast<QWidget*>(control));
    }

private:
    static bool usable(const QAbstractButton* button) { return button->isVisible() && button->isEnabled(); }

    static bool pressDefault(QWidget* window, const QKeyEvent& key)
    {
        if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
            return false;
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window)
            focus = window;
        // The design system's buttons, and any other focused control that is pressed, not switched
        // (a list row's main part, a tool button): a box or a switch keeps Return for the default
        // button, as the desktop's own do.
        if (auto* button = qobject_cast<QAbstractButton*>(focus);
            button && (qobject_cast<SorvelButton*>(button) || !button->isCheckable()) && usable(button)) {
            button->click();
            return true;
        }
        for (QWidget* scope = focus; scope; scope = scope->isWindow() ? nullptr : scope->parentWidget()) {
            for (SorvelButton* button : scope->findChildren<SorvelButton*>()) {
                if (button->isDefault() && usable(button)) {
                    button->click();
                    return true;
                }
            }
        }
        return false;
    }

    QPointer<FocusRing> ring_;
    int lastKey_ = 0; // the last key pressed, 0 after a click
    // The learner's last input was a click, not a key of theirs.
    bool clickedLast_ = false;
    // The window a dialog over it went from and the control that opened the dialog, until the
    // window takes the keyboard back.
    struct Opener {
        QPointer<QWidget> control;
        QString name;
    };
    struct ClosedDialog {
        QPointer<QWidget> over;
        Opener opener;
    };
    ClosedDialog closedDialog_;
    // The control that had the keyboard as each dialog shown came.
    QHash<const QObject*, Opener> openers_;
    // The control a sheet that went by a click handed the keyboard back to, until it loses it.
    QPointer<QWidget> handedBackUnringed_;
    // The control a sheet that went by a click gives the keyboard to now.
    QPointer<QWidget> handingBackUnringed_;
    // The control a click gave the keyboard, shown without a ring until a key.
    QPointer<QWidget> clickedInto_;
};

QPointer<Conventions> installed;

// Clears the field's text when it has some, as the learner's own edit; an empty field leaves the key
// to what is around it.
class ClearOnEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || field->text().isEmpty()
            || field->isReadOnly())
            return false;
        // Taken before a shortcut of the window's (Escape leaving a screen) can have it.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            field->selectAll();
            field->del();
        }
        return true;
    }
};

// The keyboard's other conventions, beside the ring's and Return's: Shift+F10 for a context menu,
// a run of pages that is one Tab stop, a control that keeps the keyboard while it is off. Installed
// after `Conventions`, it sees a control lose the keyboard while its ring still shows.
class Keeping : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            passOverIfInsideAStop(widget);
            break;
        case QEvent::FocusOut:
            // A control that keeps the keyboard while it is off lost it by being turned off.
            if (keepsKeyboardWhileOff(widget) && !widget->isEnabled())
                park(widget, hasRing(widget));
            break;
        case QEvent::EnabledChange:
            if (parked_.control == widget && widget->isEnabled())
                unpark();
            break;
        case QEvent::KeyPress:
            // Only once every widget between the focus and the window has left the key unused.
            if (widget->isWindow() && openContextMenu(widget, *static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Inside an area that is one Tab stop for all of it (a reader's pages), a control takes the
    // keyboard by a click only.
    static void passOverIfInsideAStop(QWidget* widget)
    {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            return;
        for (const QWidget* up = widget->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
            if (up->property(oneStopProperty).toBool()) {
                widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~Qt::TabFocus));
                return;
            }
    }

public:
    // The control turned off while it had the keyboard, or handed it back by a sheet that goes: its
    // area holds the keyboard (Tab goes on from there), and the control takes it back (ringed when
    // `ringed`) once it is on again, unless the learner moved it meanwhile. `now` for a hand-back,
    // else (inside the focus change that turned it off) on the next turn.
    void park(QWidget* control, bool ringed, bool now = false)
    {
        // Handed back, the nearest part around it that is on: a row turned off as a whole holds no keyboard.
        QWidget* area = control->parentWidget();
        while (now && area && !area->isWindow() && !area->isEnabled())
            area = area->parentWidget();
        if (!area)
            return;
        // A control parked before in another area gives that one its own way back.
        if (parked_.area && parked_.area != area)
            parked_.area->setProperty(holdsProperty, parked_.areaHeld);
        const bool held = parked_.area == area ? parked_.areaHeld : area->property(holdsProperty).toBool();
        parked_ = {control, area, ringed, held};
        // The area keeps the keyboard for the control, rather than passing it to its first control.
        area->setProperty(holdsProperty, true);
        if (now) {
            area->setFocus(Qt::OtherFocusReason);
            return;
        }
        QMetaObject::invokeMethod(area, [this, area = QPointer<QWidget>(area)] {
            // A sheet over the control's window that took the keyboard meanwhile keeps it (one the
            // control is itself in does not).
            bool overTheWindow = false;
            for (const QWidget* at = QApplication::focusWidget(); at && !overTheWindow; at = at->parentWidget())
                overTheWindow = at->property(layerProperty).toBool() && !at->isAncestorOf(area);
            if (area && parked_.area == area && parked_.control && !parked_.control->isEnabled() && !overTheWindow)
                area->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    }

    QWidget* waiting() const { return parked_.control; }

private:
    void unpark()
    {
        const Parked parked = std::exchange(parked_, {});
        if (parked.area)
            parked.area->setProperty(holdsProperty, parked.areaHeld);
        QWidget* focus = QApplication::focusWidget();
        if (!parked.control || !parked.control->isVisible() || (focus && focus != parked.area))
            return;
        if (parked.ringed)
            giveKeyboardWithRing(parked.control);
        else
            parked.control->setFocus(Qt::OtherFocusReason);
    }

    // Shift+F10, the desktop's other key for a context menu (the Menu key comes as one from the
    // platform): the context menu of the focused control or of what it lies in, at the control.
    static bool openContextMenu(QWidget* window, const QKeyEvent& key)
    {
        if (key.key() != Qt::Key_F10 || (key.modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window || !focus->isEnabled())
            return false;
        const QRect cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = cursor.isValid() ? cursor.center() : QPoint(focus->width() / 2, focus->height() / 2);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at), key.modifiers());
        QApplication::sendEvent(focus, &menu);
        return true;
    }

    struct Parked {
        QPointer<QWidget> control;
        QPointer<QWidget> area;
        bool ringed = false;
        bool areaHeld = false; // the area held the keyboard on purpose before
    };
    Parked parked_; // the control turned off with the keyboard on it, and where the keyboard waits
};

QPointer<Keeping> keeping;

// Where `child` stands in `layout`: its indices through the nested layouts (a grid's by row, then
// column). False when the layout does not hold it.
bool placeInLayout(const QLayout* layout, const QWidget* child, std::vector<int>& place)
{
    const auto* grid = qobject_cast<const QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        int at = i;
        if (grid) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            at = row * 1024 + column;
        }
        if (item->widget() == child) {
            place.push_back(at);
            return true;
        }
        if (const QLayout* inner = item->layout()) {
            place.push_back(at);
            if (placeInLayout(inner, child, place))
                return true;
            place.pop_back();
        }
    }
    return false;
}

// A widget's reading place, one step per ancestor below `root`: laid out widgets by their place in
// their parent's layout, before the ones that float over it, which go by where they stand.
std::vector<std::vector<int>> readingPlace(const QWidget* widget, const QWidget* root)
{
    std::vector<std::vector<int>> steps;
    for (const QWidget* at = widget; at && at != root && !at->isWindow(); at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        std::vector<int> step{0};
        if (!parent || !parent->layout() || !placeInLayout(parent->layout(), at, step))
            step = {1, at->y(), parent && parent->isRightToLeft() ? -at->geometry().right() : at->x()};
        steps.push_back(std::move(step));
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// The area marked to keep its own Tab order that holds `control` (itself included), below `root`;
// `root` or none when there is none.
const QWidget* keptArea(const QWidget* control, const QWidget* root)
{
    const QWidget* kept = control;
    while (kept && kept != root && !kept->property(ownTabOrderProperty).toBool())
        kept = kept->parentWidget();
    return kept;
}

} // namespace

void ensureInstalled()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (installed || !application)
        return;
    installed = new Conventions(application);
    application->installEventFilter(installed);
    keeping = new Keeping(application);
    application->installEventFilter(keeping);
    // Whatever moves the keyboard while a landing waits (a key, a click, a sheet, the program) is
    // where the learner now works: the landing no longer takes it. A window losing the keyboard
    // for a while is no move.
    QObject::connect(application, &QApplication::focusChanged, installed, [](QWidget*, QWidget* now) {
        if (now && landedArea && now != landedFocus.data())
            endLandingWait();
    });
}

void markLanding(QWidget* control) { control->setProperty(landingProperty, true); }

bool isLanding(const QWidget* control) { return control->property(landingProperty).toBool(); }

void landIn(QWidget* area, QWidget* stand)
{
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain()) {
        if (!area->isAncestorOf(widget))
            continue;
        if (widget->property(landingProperty).toBool() && widget->isVisible() && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    landedArea = area;
    // The area's first control meanwhile, where the learner sees the keyboard; the area itself only
    // while it holds none.
    landedFocus = stand ? stand : firstLandingStop(area);
    if (!landedFocus)
        landedFocus = area;
    landedFocus->setFocus(Qt::OtherFocusReason);
}

void endLandingIn(QWidget* area)
{
    // After the landing a control shown by that read has queued.
    QMetaObject::invokeMethod(area, [area = QPointer(area)] {
        if (area && landedArea && (landedArea == area || area->isAncestorOf(landedArea) || landedArea->isAncestorOf(area)))
            endLandingWait();
    }, Qt::QueuedConnection);
}

QWidget* landingIn(QWidget* area)
{
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && widget->property(landingProperty).toBool() && widget->isVisible() && widget->isEnabled())
            return widget;
    return nullptr;
}

void setSuccessor(QWidget* area, std::function<QWidget*()> successor)
{
    ensureInstalled();
    new SuccessorRule(area, std::move(successor));
}

QWidget* successorOf(QWidget* gone)
{
    // The hidden area it went with, that is the outermost hidden one below its window.
    QWidget* going = gone;
    for (QWidget* at = gone; at && !at->isWindow(); at = at->parentWidget())
        if (!at->isVisible() || !at->isEnabled())
            going = at;
    return successorFor(gone, going);
}

void showPage(QStackedWidget* pages, QWidget* page)
{
    QWidget* old = pages->currentWidget();
    if (old == page)
        return;
    QWidget* focus = QApplication::focusWidget();
    const bool onTheOldPage = focus && old && (old == focus || old->isAncestorOf(focus));
    // An old page that held the keyboard itself (a load) was no control the learner clicked into:
    // the new page's main control shows where the keyboard went.
    const bool ringed = onTheOldPage && (hasRing(focus) || focus == old || holdsKeyboard(focus) || !(focus->focusPolicy() & Qt::TabFocus));
    const bool waiting = focus && stillLanded(focus) && landedArea->isAncestorOf(pages);
    const QPointer<QWidget> waitingArea = waiting ? landedArea : nullptr;
    pages->setCurrentWidget(page);
    if (onTheOldPage) {
        if (QWidget* main = landingStopIn(page)) {
            if (ringed)
                giveKeyboardWithRing(main);
            else
                returnKeyboardToOpener(main, true);
        } else {
            landIn(page, page);
        }
    } else if (waitingArea) {
        // The screen's landing still waits (its load ended): the new page's main control takes it.
        if (QWidget* main = landingIn(page))
            main->setFocus(Qt::OtherFocusReason);
    }
}

namespace {

// The first shown, enabled control inside `area` that Tab stops on and `also` takes, in Tab's order.
template <class Also>
QWidget* firstStop(QWidget* area, Also also)
{
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
            && !widget->focusProxy() && !qobject_cast<QAbstractScrollArea*>(widget) && also(widget))
            return widget;
    return nullptr;
}

} // namespace

QWidget* firstTabStop(QWidget* area)
{
    return firstStop(area, [](const QWidget*) { return true; });
}

QWidget* firstLandingStop(QWidget* area)
{
    QWidget* stays = firstStop(area, [](const QWidget* widget) { return !inNavigation(widget); });
    return stays ? stays : firstTabStop(area);
}

QWidget* landingStopIn(QWidget* area)
{
    QWidget* main = landingIn(area);
    return main ? main : firstLandingStop(area);
}

QList<QWidget*> inReadingOrder(QList<QWidget*> controls, const QWidget* root)
{
    std::vector<std::pair<std::vector<std::vector<int>>, QWidget*>> placed;
    placed.reserve(size_t(controls.size()));
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        const QWidget* kept = keptArea(control, root);
        if (kept && kept != root) {
            std::vector<std::vector<int>> place = readingPlace(kept, root);
            place.push_back({int(i)});
            placed.emplace_back(std::move(place), control);
        } else {
            placed.emplace_back(readingPlace(control, root), control);
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < controls.size(); ++i)
        controls[i] = placed[size_t(i)].second;
    return controls;
}

void keepTabOrder(QWidget* area) { area->setProperty(ownTabOrderProperty, true); }

QWidget* rowsOneTabStopOf(const QWidget* control) { return control && control->property(runMemberProperty).toBool() ? runOf(control) : nullptr; }

void markHoldsKeyboard(QWidget* area) { area->setProperty(holdsProperty, true); }

void markLayerOverTheWindow(QWidget* layer) { layer->setProperty(layerProperty, true); }

bool holdsKeyboard(const QWidget* area) { return area && area->property(holdsProperty).toBool(); }

void markNavigation(QWidget* bar) { bar->setProperty(navigationProperty, true); }

bool inNavigation(const QWidget* control)
{
    for (const QWidget* at = control; at && !at->isWindow(); at = at->parentWidget())
        if (at->property(navigationProperty).toBool())
            return true;
    return false;
}

void makeRowsOneTabStop(QWidget* area)
{
    area->setProperty(runProperty, true);
    applyRun(area);
}

void markCoveredBy(QWidget* area, QWidget* panel)
{
    area->setProperty(coveringProperty, QVariant::fromValue<QObject*>(panel));
    // A panel that goes first takes its mark with it.
    QObject::connect(panel, &QObject::destroyed, area, [area] { area->setProperty(coveringProperty, QVariant()); });
}

bool keepsTabOrder(const QWidget* control) { return keptArea(control, nullptr) != nullptr; }

void setFocusPlace(QWidget* control, const QRect& place)
{
    if (control->property(focusPlaceProperty).toRect() == place)
        return;
    control->setProperty(focusPlaceProperty, place.isEmpty() ? QVariant() : QVariant(place));
    if (installed && installed->shownRing() && installed->shownRing()->target() == control)
        installed->shownRing()->placeChanged();
}

QRect focusPlace(const QWidget* control)
{
    const QRect place = control->property(focusPlaceProperty).toRect() & control->rect();
    if (!place.isEmpty())
        return place;
    return qobject_cast<const SorvelButton*>(control) ? control->contentsRect() : control->rect();
}

QWidget* ringedControl() { return installed && installed->shownRing() ? installed->shownRing()->target() : nullptr; }

void giveKeyboardWithRing(QWidget* control)
{
    ensureInstalled();
    if (installed)
        installed->ringWhenFocused(control);
    if (!control->hasFocus())
        control->setFocus(Qt::OtherFocusReason);
}

bool hasRing(const QWidget* control) { return installed && installed->rings(control); }

bool lastInputWasAClick() { return installed && installed->clickedLast(); }

void returnKeyboardToOpener(QWidget* control, bool byAClick)
{
    ensureInstalled();
    if (installed)
        installed->handBack(control, byAClick);
    else if (!control->hasFocus())
        control->setFocus(Qt::OtherFocusReason);
}

void makeOneTabStop(QWidget* stop, QWidget* inside)
{
    ensureInstalled();
    stop->setFocusPolicy(Qt::StrongFocus);
    markHoldsKeyboard(stop);
    inside->setProperty(oneStopProperty, true);
    // What is inside already: what comes later is passed over as it is polished.
    for (QWidget* control : inside->findChildren<QWidget*>())
        if (control->focusPolicy() & Qt::TabFocus)
            control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::TabFocus));
}

void keepKeyboardWhileOff(QWidget* control)
{
    ensureInstalled();
    control->setProperty(keepsWhileOffProperty, true);
}

bool keepsKeyboardWhileOff(const QWidget* control) { return control->property(keepsWhileOffProperty).toBool(); }

QWidget* controlWaitingForTheKeyboard() { return keeping ? keeping->waiting() : nullptr; }

void waitForControl(QWidget* control, bool ringed)
{
    ensureInstalled();
    if (keeping)
        keeping->park(control, ringed, true);
}

void clearsOnEscape(QLineEdit* field)
{
    static QPointer<ClearOnEscape> filter;
    if (!filter)
        filter = new ClearOnEscape(QCoreApplication::instance());
    field->installEventFilter(filter);
}

} // namespace sorvel::KeyboardConventions
