/*
 * Collects the areas touched by posted changes and hands them to the refresh callback once the
 * view is visible. Both ways in, a queued call after a change and the view's own Show event, end
 * in refreshIfShown(), which empties the collected set; whichever runs second does nothing unless
 * more has changed.
 */
#include "SorvelDesignSystem/Support/ChangeFollower.h"

#include <QEvent>

#include <utility>

namespace sorvel {

ChangeFollower::ChangeFollower(QWidget* view, const std::shared_ptr<SorvelDomainEventCenter>& road, Touches touches,
                               Refresh refresh, Start start)
    : QObject(view), view_(view), touches_(std::move(touches)), refresh_(std::move(refresh)),
      touched_(start == Start::unread ? everyArea : SorvelDomainEvent::Areas{})
{
    view->installEventFilter(this);
    if (road)
        road->subscribe(this, [this](const SorvelDomainEvent& event) {
            if (!touches_ || !touches_(event))
                return;
            // Stale at once; the changes of one turn of the event loop (one action may post
            // several) are one refresh.
            touched_ |= event.areas;
            scheduleRefresh();
        });
    // Made inside a screen already up: its first read does not wait for a later showing.
    if (touched_ && view->isVisible())
        scheduleRefresh();
}

void ChangeFollower::scheduleRefresh()
{
    // While a call is queued, further changes only add to touched_.
    if (!std::exchange(refreshScheduled_, true))
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before refreshing, so a change posted by the refresh itself can queue
            // another call.
            refreshScheduled_ = false;
            refreshIfShown();
        }, Qt::QueuedConnection);
}

ChangeFollower::ChangeFollower(QWidget* view, const std::shared_ptr<SorvelDomainEventCenter>& road, Touches touches,
                               std::function<void()> refresh, Start start)
    : ChangeFollower(view, road, std::move(touches), Refresh([refresh = std::move(refresh)](SorvelDomainEvent::Areas) {
                         if (refresh)
                             refresh();
                     }),
                     start)
{
}

ChangeFollower::Touches ChangeFollower::areasOf(SorvelDomainEvent::Areas areas, QString subjectId)
{
    return [areas, subjectId = std::move(subjectId)](const SorvelDomainEvent& event) { return event.touches(areas, subjectId); };
}

ChangeFollower::Touches ChangeFollower::areas(SorvelDomainEvent::Areas areas)
{
    return [areas](const SorvelDomainEvent& event) { return event.touches(areas); };
}

void ChangeFollower::refreshIfShown()
{
    // A hidden view keeps its collected areas until its Show event leads back here.
    if (!touched_ || !view_ || !view_->isVisible())
        return;
    // Emptied before the callback, so a change arriving while it runs is kept for the next
    // refresh.
    const SorvelDomainEvent::Areas touched = std::exchange(touched_, {});
    ++refreshes_;
    if (refresh_)
        refresh_(touched);
}

bool ChangeFollower::eventFilter(QObject* watched, QEvent* event)
{
    // Qt already reports the widget as visible when Show is delivered, so the check in
    // refreshIfShown() passes.
    if (watched == view_ && event->type() == QEvent::Show)
        refreshIfShown();
    return QObject::eventFilter(watched, event);
}

} // namespace sorvel
