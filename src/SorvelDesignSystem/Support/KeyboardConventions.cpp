#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace sorvel::KeyboardConventions {

namespace {

constexpr int ringGap = 3;
constexpr char landingProperty[] = "sorvel.keyboardLanding";
constexpr char ownTabOrderProperty[] = "sorvel.ownTabOrder";
constexpr char coveringProperty[] = "sorvel.keyboardCoveredBy";
constexpr char keepsWhileOffProperty[] = "sorvel.keepsKeyboardWhileOff";
constexpr char oneStopProperty[] = "sorvel.oneTabStopInside";
// Where landIn left the keyboard while its area had no marked control to take it.
QPointer<QWidget> landedArea;
QPointer<QWidget> landedFocus;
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
        SorvelShape shape = button->look().shape;
        if (shape.kind == SorvelShape::Kind::roundedRect)
            shape.radius += ringGap;
        return shape.path(ring);
    }

    // What the ring goes round, in the control's own coordinates: a button's shape lies inside its
    // contents margins.
    static QRect controlRect(const QWidget* target)
    {
        return qobject_cast<const SorvelButton*>(target) ? target->contentsRect() : target->rect();
    }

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
            ringedName_.clear();
            break;
        case QEvent::ShortcutOverride:
            lastKey_ = static_cast<QKeyEvent*>(event)->key();
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focusArrived(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::Polish:
            // A scrolling page is no Tab stop of its own (Qt makes it one, drawing a ring round the
            // page): Tab goes from control to control and the page scrolls to each; its keys
            // still reach it from the control inside that has the keyboard.
            if (auto* page = qobject_cast<QScrollArea*>(watched))
                page->setFocusPolicy(Qt::NoFocus);
            break;
        case QEvent::Show:
        case QEvent::EnabledChange:
            if (watched->isWidgetType() && watched->property(landingProperty).toBool())
                landingShown(static_cast<QWidget*>(watched));
            break;
        case QEvent::FocusOut:
            // Qt also sends focus events to objects that are no widgets (the style, for one).
            if (ring_ && watched->isWidgetType() && ring_->target() == ringTarget(static_cast<QWidget*>(watched))
                && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
                // Taken by no key or click of the learner's: the control went, or its screen moved
                // the keyboard. One drawn again under its name takes the ring with the keyboard.
                ringedName_ = static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason ? ring_->target()->objectName()
                                                                                                 : QString();
                clearRing();
            }
            break;
        case QEvent::Hide:
            if (watched->isWidgetType())
                windowClosed(static_cast<QWidget*>(watched));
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
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus == landedFocus && landedArea && landedArea->isAncestorOf(control) && control->isVisible()
                && control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    }

    void focusArrived(QWidget* focused, Qt::FocusReason reason)
    {
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return; // the window came back: the focus keeps the ring it had
        // Qt also gives the Tab reason when the focused widget hides and the focus moves on: only
        // a Tab key the user pressed counts.
        // Arrows that move the keyboard along a row of buttons (a segmented control, a list of
        // results) count too: Qt moves it the way Tab would.
        const bool tabbed = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                            && (lastKey_ == Qt::Key_Tab || lastKey_ == Qt::Key_Backtab || movesAlong(lastKey_));
        QWidget* target = ringTarget(focused);
        const bool drawnAgain = reason == Qt::OtherFocusReason && !ringedName_.isEmpty() && target->objectName() == ringedName_;
        ringedName_.clear();
        const bool asked = ringNext_ && ringNext_ == target;
        ringNext_ = nullptr;
        const bool byKeyboard = tabbed || drawnAgain || asked || (reason == Qt::ShortcutFocusReason && lastKey_ != 0);
        if (!byKeyboard || !target->parentWidget() || target->isWindow()) {
            clearRing();
            return;
        }
        if (tabbed) {
            bringIntoView(target);
            // Once more after Qt's scroll area has brought in the control's cursor line its way
            // (which can take it back under a panel or the view's edge), before the next paint.
            QMetaObject::invokeMethod(target, [target = QPointer<QWidget>(target)] {
                if (target && target->hasFocus())
                    bringIntoView(target);
            }, Qt::QueuedConnection);
        }
        if (ring_ && ring_->target() == target)
            return;
        clearRing();
        ring_ = new FocusRing(target);
    }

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
        if (ring_) {
            ring_->hide();
            ring_->deleteLater();
        }
        ring_ = nullptr;
    }

    // A dialog or sheet in a window of its own that goes while it has the keyboard leaves no
    // window active where no window manager hands the activation on: keys then reach nothing
    // (Ctrl+Q among them) until a click. The window it was shown over takes the keyboard back,
    // its focus where the learner left it.
    static void windowClosed(QWidget* closed)
    {
        if (!closed->isWindow() || closed->windowType() == Qt::Popup || closed->windowType() == Qt::ToolTip
            || !closed->parentWidget())
            return;
        const QPointer<QWidget> under = closed->parentWidget()->window();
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

    static bool movesAlong(int key)
    {
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    }

public:
    // The next time `control` takes the keyboard it is ringed, whatever gave it; ringed now when it
    // has it already.
    void ringWhenFocused(QWidget* control)
    {
        QWidget* target = ringTarget(control);
        if (control->hasFocus()) {
            if (!ring_ || ring_->target() != target) {
                clearRing();
                if (target->parentWidget() && !target->isWindow())
                    ring_ = new FocusRing(target);
            }
            return;
        }
        ringNext_ = target;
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
    QString ringedName_; // the name of the control whose ring went with it, until the focus lands
    QPointer<QWidget> ringNext_; // ringed when it takes the keyboard next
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
            if (widget->property(keepsWhileOffProperty).toBool() && !widget->isEnabled())
                park(widget);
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

    // The control turned off while it had the keyboard: its area holds the keyboard (Tab goes on
    // from there), and the control takes it back, ringed as it was, once it is on again, unless
    // the learner moved it meanwhile.
    void park(QWidget* control)
    {
        QWidget* area = control->parentWidget();
        if (!area)
            return;
        parked_ = {control, area, hasRing(control)};
        QMetaObject::invokeMethod(area, [this, area = QPointer<QWidget>(area)] {
            if (area && parked_.area == area && parked_.control && !parked_.control->isEnabled())
                area->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    }

    void unpark()
    {
        const Parked parked = std::exchange(parked_, {});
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
    };
    Parked parked_; // the control turned off with the keyboard on it, and where the keyboard waits
};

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
    application->installEventFilter(new Keeping(application));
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
    landedFocus = stand ? stand : area;
    landedFocus->setFocus(Qt::OtherFocusReason);
}

QWidget* firstTabStop(QWidget* area)
{
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
            && !qobject_cast<QAbstractScrollArea*>(widget))
            return widget;
    return nullptr;
}

QString focusedNameIn(const QWidget* area)
{
    const QWidget* focus = QApplication::focusWidget();
    return area && focus && area->isAncestorOf(focus) ? focus->objectName() : QString();
}

bool giveKeyboardBack(QWidget* area, const QString& name)
{
    if (!area || name.isEmpty())
        return false;
    for (QWidget* again : area->findChildren<QWidget*>(name))
        if (again->isVisible() && again->isEnabled() && (again->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            again->setFocus(Qt::OtherFocusReason);
            return true;
        }
    return false;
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

void markCoveredBy(QWidget* area, QWidget* panel)
{
    area->setProperty(coveringProperty, QVariant::fromValue<QObject*>(panel));
    // A panel that goes first takes its mark with it.
    QObject::connect(panel, &QObject::destroyed, area, [area] { area->setProperty(coveringProperty, QVariant()); });
}

bool keepsTabOrder(const QWidget* control) { return keptArea(control, nullptr) != nullptr; }

HeldKeyboard holdKeyboard(const QWidget* area)
{
    QWidget* focus = QApplication::focusWidget();
    if (!area || !focus || !area->isAncestorOf(focus))
        return {};
    HeldKeyboard held{focus, {}, hasRing(focus)};
    for (const QWidget* at = focus; at && at != area; at = at->parentWidget())
        if (!at->objectName().isEmpty())
            held.names.prepend(at->objectName());
    return held;
}

bool giveKeyboardBack(QWidget* area, const HeldKeyboard& held)
{
    if (!area || held.names.isEmpty())
        return false;
    const auto takes = [area](const QWidget* control) {
        return control->isVisible() && control->isEnabled() && area->isAncestorOf(control)
               && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    };
    QWidget* back = held.control && takes(held.control) ? held.control.data() : nullptr;
    for (QWidget* again : back ? QList<QWidget*>{} : area->findChildren<QWidget*>(held.names.last())) {
        QStringList names;
        for (const QWidget* at = again; at && at != area; at = at->parentWidget())
            if (!at->objectName().isEmpty())
                names.prepend(at->objectName());
        if (names == held.names && takes(again)) {
            back = again;
            break;
        }
    }
    if (!back)
        return false;
    if (held.ringed)
        giveKeyboardWithRing(back);
    else if (!back->hasFocus())
        back->setFocus(Qt::OtherFocusReason);
    return true;
}

void giveKeyboardWithRing(QWidget* control)
{
    ensureInstalled();
    if (installed)
        installed->ringWhenFocused(control);
    if (!control->hasFocus())
        control->setFocus(Qt::OtherFocusReason);
}

bool hasRing(const QWidget* control) { return installed && installed->rings(control); }

void makeOneTabStop(QWidget* stop, QWidget* inside)
{
    ensureInstalled();
    stop->setFocusPolicy(Qt::StrongFocus);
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

void clearsOnEscape(QLineEdit* field)
{
    static QPointer<ClearOnEscape> filter;
    if (!filter)
        filter = new ClearOnEscape(QCoreApplication::instance());
    field->installEventFilter(filter);
}

} // namespace sorvel::KeyboardConventions
