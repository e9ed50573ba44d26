#include "SorvelAppShared/Root/MainKeyboard.h"

#include <QAbstractScrollArea>

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QSet>
#include <QWidget>

#include <utility>

namespace sorvel {

namespace {

// The widget that takes the keyboard for `widget`: the end of its focus proxies (a compound
// widget's inner part, a web view's page), else itself.
QWidget* keyboardOf(QWidget* widget)
{
    while (QWidget* proxy = widget->focusProxy())
        widget = proxy;
    return widget;
}

bool takesTab(QWidget* widget)
{
    QWidget* target = keyboardOf(widget);
    return widget->isVisible() && widget->isEnabled() && target->isVisible() && target->isEnabled()
           && (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

MainKeyboard::MainKeyboard(QWidget* view, QWidget* sidebar, std::function<QWidget*()> currentScreen)
    : QObject(view), view_(view), sidebar_(sidebar), currentScreen_(std::move(currentScreen))
{
    // Where the keyboard goes when the control holding it goes is the design system's rule: inside
    // the screen on show (a place of its own), never to the sidebar but when nothing else is left.
    if (sidebar_)
        KeyboardConventions::markNavigation(sidebar_);
    markTheScreen();
    qApp->installEventFilter(this);
}

MainKeyboard::~MainKeyboard() { qApp->removeEventFilter(this); }

bool MainKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    // A sheet over the window is where the learner works while it is up, though it is not the view's.
    const auto inViewOrOverIt = [this](QWidget* widget) {
        return inView(widget) || (view_ && widget->window() == view_->window());
    };
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && inViewOrOverIt(static_cast<QWidget*>(watched))) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A window that comes back gives the focus to the widget it last had, or, when that one
        // has gone, to the first of its chain: the sidebar. A sheet that goes gives it back to the
        // control that opened it, which may be the sidebar's: the learner was in the sheet, and
        // the keyboard goes on in the content.
        const bool learnersOwn = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
                                 || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        // Handed on in the sidebar from the control the learner was on (a row of theirs that went):
        // the learner still works there.
        const bool handedOnThere = inSidebar(widget) && learnerFocus_ && focused_ == learnerFocus_.data()
                                   && inSidebar(learnerFocus_);
        QWidget* screen = currentScreen_ ? currentScreen_() : nullptr;
        // Into a sheet over the window from the view: opened from the sidebar, over this screen.
        if (!inView(widget) && (!learnerFocus_ || inView(learnerFocus_)))
            sheetFromTheSidebarOver_ = inSidebar(learnerFocus_) ? screen : nullptr;
        // Given back to the sidebar by a sheet the learner opened there and worked in (its opener,
        // else a control near it when the sheet's answer took the opener away): the learner goes on
        // there, unless what the sheet did opens another screen, which then has the keyboard. That
        // is known once the events of the sheet's going are handled.
        const bool givenBack = reason != Qt::ActiveWindowFocusReason && inSidebar(widget) && learnerFocus_
                               && !inView(learnerFocus_) && learnerFocus_->window() == widget->window()
                               && sheetFromTheSidebarOver_;
        givenBackBySheet_ = givenBack ? widget : nullptr;
        if (reason != Qt::ActiveWindowFocusReason && (learnersOwn || !inSidebar(widget) || handedOnThere))
            learnerFocus_ = widget;
        else if (inSidebar(widget) && !inSidebar(learnerFocus_)) {
            if (scrollsBeforeTaken_.isEmpty())
                scrollsBeforeTaken_ = sidebarScrolls();
            later(&MainKeyboard::landIfTakenToTheSidebar);
        }
        if (inView(widget))
            focused_ = widget;
    }
    return QObject::eventFilter(watched, event);
}

bool MainKeyboard::inSidebar(const QWidget* widget) const
{
    return widget && sidebar_ && (widget == sidebar_ || sidebar_->isAncestorOf(widget));
}

bool MainKeyboard::inView(const QWidget* widget) const { return widget && view_ && view_->isAncestorOf(widget); }

QList<QWidget*> MainKeyboard::tabStops() const
{
    // A compound widget is a stop where it stands in the chain, its inner part made later or not.
    QList<QWidget*> content;
    QList<QWidget*> side;
    QSet<QWidget*> seen;
    QWidget* window = view_->window();
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain()) {
        if (!inView(widget) || !takesTab(widget))
            continue;
        QWidget* target = keyboardOf(widget);
        if (seen.contains(target))
            continue;
        seen.insert(target);
        (inSidebar(widget) ? side : content) << target;
    }
    // A widget whose own controls take Tab (a scrolling page, a place holding its screens) is no
    // stop of its own: Tab goes to the controls, and the stop would only ring the whole area.
    QList<QWidget*> stops = KeyboardConventions::inReadingOrder(content, view_) + KeyboardConventions::inReadingOrder(side, view_);
    const QList<QWidget*> all = stops;
    stops.removeIf([&all](const QWidget* stop) {
        return !qobject_cast<const QAbstractItemView*>(stop)
               && std::any_of(all.cbegin(), all.cend(), [stop](const QWidget* other) { return other != stop && stop->isAncestorOf(other); });
    });
    return stops;
}

bool MainKeyboard::moveFocus(bool next)
{
    if (!view_)
        return false;
    if (SorvelSheetHost* sheet = SorvelSheetHost::topmost(view_->window())) {
        sheet->takeKeyboard();
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    // The focused widget is going (Qt moves the focus on as it hides or turns off): the design
    // system's rules hand it to its successor (as it hid, or as it is told it is off), not Qt's
    // next control of the window.
    if (!focus || !focus->isVisible() || !focus->isEnabled()) {
        if (focus)
            focus->clearFocus();
        return true;
    }
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty())
        return false;
    const KeyboardConventions::TabStep step = KeyboardConventions::stepThrough(stops, focus, next);
    if (!step.from) {
        step.to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype at = *step.from;
    QWidget* target = step.to;
    // A timed notice with an action (a rating's Undo) lies at the content's end, past what Tab
    // reaches from where the learner works; it is also the step before the content's first stop,
    // so Shift+Tab reaches it as soon as Tab does, and goes on from it to where it would have.
    const QWidget* noticeOfFocus = heldNoticeOf(focus);
    if (!inSidebar(stops[at]) && at == 0 && !next) {
        for (qsizetype i = stops.size() - 1; i > 0; --i)
            if (const QWidget* notice = heldNoticeOf(stops[i]); notice && notice != noticeOfFocus && !inSidebar(stops[i])) {
                target = stops[i];
                noticeFromTheTop_ = const_cast<QWidget*>(notice);
                break;
            }
    } else if (noticeOfFocus && noticeOfFocus == noticeFromTheTop_.data()) {
        const bool leaving = next ? (at + 1 >= stops.size() || heldNoticeOf(stops[at + 1]) != noticeOfFocus)
                                  : at == 0 || heldNoticeOf(stops[at - 1]) != noticeOfFocus;
        if (leaving) {
            if (next)
                target = stops.first();
            else if (QWidget* beforeTheContent = stops.last(); inSidebar(beforeTheContent))
                target = beforeTheContent;
            noticeFromTheTop_ = nullptr;
        }
    } else {
        noticeFromTheTop_ = nullptr;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

const QWidget* MainKeyboard::heldNoticeOf(const QWidget* widget)
{
    for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
        if (KeyboardConventions::isHeldNotice(at))
            return at;
    return nullptr;
}

QWidget* MainKeyboard::landing() const
{
    if (!view_)
        return nullptr;
    QWidget* screen = currentScreen_ ? currentScreen_() : nullptr;
    if (screen && screen->isVisible())
        if (QWidget* named = screen->focusProxy(); named && named->isVisible() && named->isEnabled())
            return named;
    const QList<QWidget*> stops = tabStops();
    if (screen && screen->isVisible()) {
        // Where the screen's next step starts (a review's Show Answer), else its first control.
        for (QWidget* stop : stops)
            if (screen->isAncestorOf(stop) && KeyboardConventions::isLanding(stop))
                return stop;
        // Its first control that stays on it, else its first at all (a screen of only a Back).
        for (QWidget* stop : stops)
            if (screen->isAncestorOf(stop) && !KeyboardConventions::inNavigation(stop))
                return stop;
        for (QWidget* stop : stops)
            if (screen->isAncestorOf(stop))
                return stop;
    }
    for (QWidget* stop : stops)
        if (!inSidebar(stop))
            return stop;
    return nullptr;
}

void MainKeyboard::land()
{
    if (SorvelSheetHost* sheet = SorvelSheetHost::topmost(view_->window())) {
        sheet->takeKeyboard();
        return;
    }
    QWidget* target = landing();
    if (!target)
        return;
    // A screen whose next step is still to come (a review's card not yet made) gets it when it comes.
    QWidget* screen = currentScreen_ ? currentScreen_() : nullptr;
    if (screen && screen->isAncestorOf(target) && !KeyboardConventions::isLanding(target))
        KeyboardConventions::landIn(screen, target);
    else
        target->setFocus(Qt::OtherFocusReason);
}

void MainKeyboard::later(void (MainKeyboard::*check)())
{
    QMetaObject::invokeMethod(
        this,
        [this, check] {
            // A menu or a dialog in front has the keyboard now; the window gets it back later.
            if (view_ && view_->isVisible() && !QApplication::activePopupWidget() && !QApplication::activeModalWidget())
                (this->*check)();
        },
        Qt::QueuedConnection);
}

void MainKeyboard::screenChanged(QWidget* returnTo)
{
    returnTo_ = returnTo;
    markTheScreen();
    later(&MainKeyboard::landUnlessInTheScreen);
}

void MainKeyboard::markTheScreen()
{
    if (QWidget* screen = currentScreen_ ? currentScreen_() : nullptr)
        KeyboardConventions::markPlace(screen);
}

void MainKeyboard::landUnlessInTheScreen()
{
    QWidget* screen = currentScreen_ ? currentScreen_() : nullptr;
    QWidget* focus = view_->window()->focusWidget();
    const QPointer<QWidget> returnTo = std::exchange(returnTo_, nullptr);
    if (returnTo && screen && screen->isAncestorOf(returnTo) && returnTo->isVisible() && returnTo->isEnabled()
        && !SorvelSheetHost::topmost(view_->window())) {
        if (focus != returnTo)
            KeyboardConventions::returnKeyboardToOpener(returnTo, KeyboardConventions::lastInputWasAClick());
        return;
    }
    if (screen && focus && focus->isVisible() && screen->isAncestorOf(focus))
        return;
    land();
}

void MainKeyboard::landIfTakenToTheSidebar()
{
    const QList<std::pair<QPointer<QScrollBar>, int>> before = std::exchange(scrollsBeforeTaken_, {});
    QWidget* focus = QApplication::focusWidget();
    if (inSidebar(learnerFocus_))
        return;
    if (!inSidebar(focus))
        return scrollBack(before);
    if (focus == givenBackBySheet_.data() && sheetFromTheSidebarOver_ && currentScreen_
        && sheetFromTheSidebarOver_ == currentScreen_()) {
        learnerFocus_ = focus;
        return;
    }
    if (learnerFocus_ && learnerFocus_->isVisible() && learnerFocus_->isEnabled())
        learnerFocus_->setFocus(Qt::ActiveWindowFocusReason);
    else
        land();
    scrollBack(before);
}

QList<std::pair<QPointer<QScrollBar>, int>> MainKeyboard::sidebarScrolls() const
{
    QList<std::pair<QPointer<QScrollBar>, int>> scrolls;
    if (sidebar_)
        for (QAbstractScrollArea* area : sidebar_->findChildren<QAbstractScrollArea*>())
            scrolls.append({area->verticalScrollBar(), area->verticalScrollBar()->value()});
    return scrolls;
}

void MainKeyboard::scrollBack(const QList<std::pair<QPointer<QScrollBar>, int>>& scrolls)
{
    for (const auto& [bar, value] : scrolls)
        if (bar)
            bar->setValue(value);
}

} // namespace sorvel
