/*
 * Builds change events and delivers them to subscribers one at a time, in the order they were
 * queued. A post from another thread is first moved to the centre's thread, where the waiting list
 * and the delivering flag are used without a lock. Plain subscribers hear each event as it is
 * emitted, while coalescing ones gather events and react once from a queued call.
 */
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

#include "SorvelDomain/Foundation/SharedQObject.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace sorvel {

SorvelDomainEvent SorvelDomainEvent::of(Areas areas, const QString& subjectId)
{
    return SorvelDomainEvent{.areas = areas, .subjectIds = {subjectId}};
}

SorvelDomainEvent SorvelDomainEvent::outcome(const QString& subjectId, const QString& taskId, bool skipped)
{
    SorvelDomainEvent event = of(Area::planProgress, subjectId);
    event.taskOutcome = TaskOutcome{taskId, skipped};
    return event;
}

SorvelDomainEvent SorvelDomainEvent::generationEnded(const QString& subjectId, const QString& generationId, Areas results,
                                                   std::optional<QString> error)
{
    // The generations area is added to whatever the results hold, so a failed generation with no
    // result areas still reaches subscribers that watch generations.
    SorvelDomainEvent event = of(results | Area::generations, subjectId);
    event.generationEnd = GenerationEnd{generationId, std::move(error)};
    return event;
}

SorvelDomainEvent SorvelDomainEvent::studyDayTurned()
{
    // No subject is named; everySubject alone makes touches() true for any subject id when the
    // area matches.
    return SorvelDomainEvent{.areas = Areas(Area::planProgress) | Area::cards, .everySubject = true};
}

std::shared_ptr<SorvelDomainEventCenter> SorvelDomainEventCenter::make()
{
    // A worker's copy (a repository's, a flow's) may be the last.
    return sharedOnItsThread(new SorvelDomainEventCenter);
}

void SorvelDomainEventCenter::post(const SorvelDomainEvent& event)
{
    if (QThread::currentThread() != thread()) {
        // The caller's reference keeps the centre alive until the call is queued; a queued call to
        // a centre deleted meanwhile is dropped by Qt.
        postCall(this, [this, event] { post(event); });
        return;
    }
    // Queued before the flag is checked, so a post made inside a reaction is left to the loop
    // already running. If a subscriber posts B while A is delivered, the others still get A before
    // B.
    pending_.append(event);
    if (delivering_)
        return;
    delivering_ = true;
    // A subscriber may end the session, and with it the centre, from its reaction.
    const QPointer<SorvelDomainEventCenter> self(this);
    // The guard is tested before each use of a member, since the last reaction may have deleted
    // the centre. The event is taken off the list first, so the reference handlers hold does not
    // point into the centre.
    while (self && !pending_.isEmpty())
        emit posted(pending_.takeFirst());
    if (self)
        delivering_ = false;
}

QMetaObject::Connection SorvelDomainEventCenter::subscribe(QObject* context, std::function<void(const SorvelDomainEvent&)> handler)
{
    return connect(this, &SorvelDomainEventCenter::posted, context,
                   [handler = std::move(handler)](const SorvelDomainEvent& event) { handler(event); });
}

QMetaObject::Connection SorvelDomainEventCenter::subscribeCoalesced(QObject* context,
                                                                   std::function<bool(const SorvelDomainEvent&)> touches,
                                                                   std::function<void(const QList<SorvelDomainEvent>&)> handler)
{
    // Shared by the connection's copies of the functor; the queued call goes with `context`.
    auto gathered = std::make_shared<QList<SorvelDomainEvent>>();
    return connect(this, &SorvelDomainEventCenter::posted, context,
                   [context, gathered, touches = std::move(touches), handler = std::move(handler)](const SorvelDomainEvent& event) {
                       if (touches && !touches(event))
                           return;
                       // Only the change that finds the list empty schedules a call. With A and B
                       // posted in one turn, A schedules it, B is just appended, and the handler
                       // gets both.
                       const bool first = gathered->isEmpty();
                       gathered->append(event);
                       if (first)
                           QMetaObject::invokeMethod(context, [gathered, handler] {
                               // The list is emptied before the handler runs, so a change arriving
                               // during the handler starts a new batch with its own call.
                               const QList<SorvelDomainEvent> changes = std::exchange(*gathered, {});
                               if (!changes.isEmpty() && handler)
                                   handler(changes);
                           }, Qt::QueuedConnection);
                   });
}

void postOn(const std::shared_ptr<SorvelDomainEventCenter>& events, const SorvelDomainEvent& event)
{
    if (events)
        events->post(event);
}

} // namespace sorvel

#include "moc_SorvelDomainEventCenter.cpp"
