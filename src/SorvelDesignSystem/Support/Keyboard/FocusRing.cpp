#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"

#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"
#include "SorvelDesignSystem/Support/Keyboard/IntoView.h"
#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"
#include "SorvelDesignSystem/Support/Keyboard/Windows.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace sorvel::KeyboardConventions {

namespace {

constexpr int ringGap = 3;
constexpr qreal ringWidth = 2;
// The least room between a row's ring and its content at the row's sides, where a row's texts
// start and end (rows stand one above another, so above and below the ring keeps its gap).
constexpr int rowRingRoom = 8;
constexpr char focusPlaceProperty[] = "sorvel.focusPlace";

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
        for (QWidget* w = target; w; w = detail::around(w)) {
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
            follow();
            break;
        case QEvent::Hide:
            // The control or a widget holding it going out of sight takes the ring with it. It is
            // not measured then: a window hidden as it is deleted hides controls whose owners'
            // parts (which their looks read) are gone already.
            if (qobject_cast<QScrollBar*>(watched))
                follow();
            else
                hide();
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
        const RingShape shape = ringShapeOf(target_);
        // A row that fills its box edge to edge has its content at its corners: a wide curve there
        // would run through the first letters.
        if (shape.edgeToEdge)
            return continuousRoundedRect(ring, 8);
        switch (shape.kind) {
        case RingShape::Kind::capsule:
            return capsule(ring);
        case RingShape::Kind::circle: {
            QPainterPath circle;
            const qreal side = std::min(ring.width(), ring.height());
            circle.addEllipse(QRectF(ring.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
            return circle;
        }
        case RingShape::Kind::roundedRect:
            break;
        }
        return continuousRoundedRect(ring, shape.radius + ringGap);
    }

    static QRect ringRect(const QWidget* target, const QRect& control)
    {
        const QMargins around = ringMargins(target);
        return control.adjusted(-around.left(), -around.top(), around.right(), around.bottom());
    }

    // Round a row (a list's current row, a button drawn as a row edge to edge), the ring lies
    // `rowRingRoom` clear of the content at its sides, counting the room the row keeps inside.
    static QMargins ringMargins(const QWidget* target)
    {
        const int gap = ringReach();
        const auto side = [](qreal inset) { return std::max(ringGap + 1, rowRingRoom + int(ringWidth) - int(inset)); };
        if (!target->property(focusPlaceProperty).toRect().isEmpty())
            return QMargins(side(0), gap, side(0), gap);
        if (const RingShape shape = ringShapeOf(target); shape.edgeToEdge)
            return QMargins(side(shape.padding.left()), gap, side(shape.padding.right()), gap);
        return QMargins(gap, gap, gap, gap);
    }

    static QWidget* hostFor(QWidget* target)
    {
        QWidget* host = target->parentWidget();
        QRect ring = ringRect(target, focusPlace(target).translated(target->pos()));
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
        const QRect control = focusPlace(target_).translated(target_->mapTo(parentWidget(), QPoint(0, 0)));
        setGeometry(withinShown(ringRect(target_, control), control));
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


// Where the ring shows, and the learner's last input that decides it: a click gives the control
// clicked into the keyboard without a ring, a key of the learner's shows it.
struct RingKeeper : QObject {
    using QObject::QObject;

    QPointer<FocusRing> ring;
    int lastKey = 0; // the last key pressed, 0 after a click
    // The learner's last input was a click, not a key of theirs.
    bool clickedLast = false;
    // The control a sheet that went by a click handed the keyboard back to, until it loses it.
    QPointer<QWidget> handedBackUnringed;
    // The control a sheet that went by a click gives the keyboard to now.
    QPointer<QWidget> handingBackUnringed;
    // The control that takes the keyboard now in place of one a click took away.
    QPointer<QWidget> handingOnUnringed;
    // The control a click gave the keyboard, shown without a ring until a key.
    QPointer<QWidget> clickedInto;
    // The keyboard last left `leftControl` (none once it is deleted); whether it went is told as
    // the keyboard arrives elsewhere.
    bool leftFocus = false;
    QPointer<QWidget> leftControl;
    QPointer<QWidget> leftWindow;
    // The control it left had it unringed from one a click took away.
    bool leftHandedOnByAClick = false;
    // The control that took the keyboard unringed from one a click took away.
    QPointer<QWidget> handedOnByAClick;
};

QPointer<RingKeeper> keeper;

void clearRing()
{
    if (keeper->ring)
        keeper->ring->retire();
    keeper->ring = nullptr;
}

// `focused` has the keyboard as a click into it gives it: no ring until the learner's next key.
void asClickedInto(QWidget* focused)
{
    keeper->clickedInto = detail::ringTarget(focused);
    clearRing();
}

// Whether the ring round `target` can be drawn: it lies in a window, no window itself.
bool ringable(const QWidget* target) { return target->parentWidget() && !target->isWindow(); }

void ringRound(QWidget* target)
{
    // What holds the keyboard on purpose but takes it neither by Tab nor by a click (a sheet that
    // leaves its controls to the learner's first key, buttons waiting for an answer) is no control:
    // a ring round all of it names nothing to act on.
    if (const QWidget* focus = QApplication::focusWidget(); focus && focus->focusPolicy() == Qt::NoFocus) {
        clearRing();
        return;
    }
    if (keeper->ring && keeper->ring->target() == target)
        return;
    clearRing();
    keeper->ring = new FocusRing(target);
}

void focusLeaves(QWidget* focused)
{
    keeper->leftFocus = true;
    keeper->leftControl = focused;
    keeper->leftWindow = focused->window();
    keeper->leftHandedOnByAClick = handedOnByAClick(focused);
}

// Whether `control` shows the keyboard as a click into it gave it, no ring round it.
bool unringedAsClickedInto(const QWidget* control)
{
    return keeper && control && keeper->clickedInto == detail::ringTarget(const_cast<QWidget*>(control)) && !hasRing(control);
}

// Rings `control` now when it has the keyboard (also one clicked into); given the keyboard later
// by the program, it is ringed as any control is.
void ringWhenFocused(QWidget* control)
{
    QWidget* target = detail::ringTarget(control);
    if (!control->hasFocus() || !ringable(target))
        return;
    keeper->clickedInto = nullptr;
    ringRound(target);
}

bool typesText(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool isAChord(const QKeyEvent& key)
{
    return key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || detail::isModifier(key.key());
}

// A key that moves the learner's hands to the keyboard: no chord of the program's shortcuts, no
// modifier alone, nothing typed into a text (Escape, Return and Tab there are keys).
bool isTheLearnersKey(const QKeyEvent& key)
{
    if (isAChord(key))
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

} // namespace

namespace detail {

void installRing(QApplication* application)
{
    keeper = new RingKeeper(application);
    // A control deleted with the keyboard is sent no focus-out.
    QObject::connect(application, &QApplication::focusChanged, keeper, [](QWidget* old, QWidget* now) {
        if (old && !now)
            focusLeaves(old);
    });
}

void mousePressed(QWidget* pressed)
{
    if (!keeper)
        return;
    keeper->lastKey = 0;
    keeper->clickedLast = true;
    // A click on the control that has the keyboard takes its ring, as a click into it would.
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus ? ringTarget(focus) : nullptr;
    if (!pressed || !target || pressed->window() != target->window() || !(pressed == target || target->isAncestorOf(pressed)))
        return;
    keeper->handedBackUnringed = nullptr;
    asClickedInto(focus);
}

void keyCame(const QKeyEvent& key, bool mayBeTheLearners)
{
    if (!keeper)
        return;
    keeper->lastKey = key.key();
    if (mayBeTheLearners && isTheLearnersKey(key))
        keeper->clickedLast = false;
}

// A key of the learner's shows where the keyboard is, also on a control clicked into; what is
// typed into a text, and a chord of the program's shortcuts, are no such key.
void keyPressedOn(QWidget* focus, const QKeyEvent& key)
{
    if (!keeper || isAChord(key) || isTab(key.key()) || typesText(focus))
        return;
    QWidget* target = ringTarget(focus);
    if (!ringable(target) || !target->isVisible())
        return;
    keeper->clickedInto = nullptr;
    ringRound(target);
}

bool isTab(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab; }

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

void focusArrived(QWidget* focused, Qt::FocusReason reason)
{
    if (!keeper)
        return;
    RingKeeper& k = *keeper;
    QWidget* target = ringTarget(focused);
    if (!ringable(target)) {
        clearRing();
        return;
    }
    const bool givenBack = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    // A menu or dialog over the window that went hands the keyboard back as a sheet does: as a
    // click's after a click, else ringed.
    const bool afterClosing = givenBack && closedOver(target, reason);
    if (focused == k.handingBackUnringed || (afterClosing && k.clickedLast)) {
        k.handedBackUnringed = target;
        asClickedInto(focused);
        return;
    }
    if (reason == Qt::MouseFocusReason) {
        k.handedBackUnringed = nullptr;
        k.leftFocus = false;
        asClickedInto(focused);
        return;
    }
    // Qt also gives the Tab reason when the focused widget hides and the focus moves on: only a
    // Tab key the user pressed counts.
    const bool tabbed = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && isTab(k.lastKey);
    // A click took the control holding the keyboard away (a panel's hide button, a row's delete,
    // the screen it was on): what takes the keyboard in its place shows no ring, as a sheet closed
    // by a click gives its opener none, until the learner's next key. So does what takes it from a
    // control that holds it so, the program moving it on (a screen landing it once what went is
    // gone).
    const bool leftByAClick = std::exchange(k.leftFocus, false) && k.clickedLast && !givenBack && !tabbed
                              && reason != Qt::ShortcutFocusReason && k.leftWindow == focused->window()
                              && (!k.leftControl || !k.leftControl->isVisible() || k.leftHandedOnByAClick);
    if (leftByAClick || focused == k.handingOnUnringed) {
        k.handedOnByAClick = focused;
        asClickedInto(focused);
        return;
    }
    // The window gave the keyboard back (the learner came back to it): it keeps the ring it had,
    // or its want of one after a click.
    if (givenBack && !afterClosing && (target == k.clickedInto || (k.ring && k.ring->target() == target)))
        return;
    k.clickedInto = nullptr;
    // An area holding the keyboard for the control it waits for is no control of its own (nor is
    // a sheet's layer holding it while the sheet's control is off).
    if (isParkedArea(target) || isLayerOverTheWindow(target) || handsOnAsAWhole(focused, tabbed)) {
        clearRing();
        return;
    }

    // In view wherever it came from but the window or a menu giving it back, where the page stays
    // as the learner left it.
    if (!givenBack)
        bringIntoView(target, tabbed);
    ringRound(target);
}

void focusLeft(QWidget* focused, Qt::FocusReason reason)
{
    if (!keeper)
        return;
    focusLeaves(focused);
    if (keeper->ring && keeper->ring->target() == ringTarget(focused) && reason != Qt::ActiveWindowFocusReason
        && reason != Qt::PopupFocusReason)
        clearRing();
}

QWidget* ringTarget(QWidget* focused)
{
    if (focused && ringedAsAWhole(focused->parentWidget()))
        return focused->parentWidget();
    return focused;
}

void handOnAfterAClick(QWidget* control)
{
    if (!keeper || control->hasFocus())
        return;
    const QScopedValueRollback<QPointer<QWidget>> handing(keeper->handingOnUnringed, control);
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace detail

void setFocusPlace(QWidget* control, const QRect& place)
{
    if (control->property(focusPlaceProperty).toRect() == place)
        return;
    control->setProperty(focusPlaceProperty, place.isEmpty() ? QVariant() : QVariant(place));
    if (keeper && keeper->ring && keeper->ring->target() == control)
        keeper->ring->placeChanged();
}

QRect focusPlace(const QWidget* control)
{
    const QRect place = control->property(focusPlaceProperty).toRect() & control->rect();
    if (!place.isEmpty())
        return place;
    return ringShapeOf(control).insideContentsMargins ? control->contentsRect() : control->rect();
}

QWidget* ringedControl() { return keeper && keeper->ring ? keeper->ring->target() : nullptr; }

int ringReach() { return ringGap + 1; }

bool handsOnRinged(const QWidget* focus)
{
    return focus && (hasRing(focus) || givenBackAfterAClick(focus));
}

KeyboardBefore::KeyboardBefore(std::initializer_list<const QWidget*> areas)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    held_ = std::any_of(areas.begin(), areas.end(), [focus](const QWidget* area) { return area && (area == focus || area->isAncestorOf(focus)); });
    if (!held_)
        return;
    control_ = focus;
    // Parked where no Tab reaches (a page, an area holding it through a load): the program's.
    ringed_ = handsOnRinged(focus) || holdsKeyboard(focus) || !(focus->focusPolicy() & Qt::TabFocus);
}

bool KeyboardBefore::handTo(QWidget* to, bool picked) const
{
    if (!held_ || !to)
        return false;
    returnKeyboardToOpener(to, !(ringed_ || picked));
    return true;
}

void giveKeyboardWithRing(QWidget* control) { returnKeyboardToOpener(control, false); }

bool hasRing(const QWidget* control)
{
    return keeper && keeper->ring && keeper->ring->isVisible() && control
           && keeper->ring->target() == detail::ringTarget(const_cast<QWidget*>(control));
}

bool lastInputWasAClick() { return keeper && keeper->clickedLast; }

// Unringed as a sheet gone by a click handed it back, and neither clicked into since nor ringed.
bool givenBackAfterAClick(const QWidget* control)
{
    return unringedAsClickedInto(control) && keeper->handedBackUnringed == keeper->clickedInto;
}

bool handedOnByAClick(const QWidget* control) { return unringedAsClickedInto(control) && keeper->handedOnByAClick == control; }

void giveKeyboardToRefusedField(QWidget* field)
{
    if (field && field->isVisible() && field->isEnabled())
        returnKeyboardToOpener(field, lastInputWasAClick());
}

void returnKeyboardToOpener(QWidget* control, bool byAClick)
{
    ensureInstalled();
    if (!keeper) {
        if (!control->hasFocus())
            control->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Ringed: given it now, or when it already had it (also one clicked into).
    if (!byAClick) {
        ringWhenFocused(control);
        if (!control->hasFocus())
            control->setFocus(Qt::OtherFocusReason);
        ringWhenFocused(control);
        return;
    }
    // Without a ring, as a click into the control would.
    if (!control->hasFocus()) {
        const QScopedValueRollback<QPointer<QWidget>> handing(keeper->handingBackUnringed, control);
        control->setFocus(Qt::OtherFocusReason);
    }
    if (control->hasFocus()) {
        asClickedInto(control);
    }
}

} // namespace sorvel::KeyboardConventions
