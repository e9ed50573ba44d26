#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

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

std::shared_ptr<SorvelDomainEventCenter> SorvelDomainEventCenter::make()
{
    return std::shared_ptr<SorvelDomainEventCenter>(new SorvelDomainEventCenter, [](SorvelDomainEventCenter* center) {
        // A worker's copy may be the last: a QObject goes on its own thread.
        if (QThread::currentThread() == center->thread() || !QCoreApplication::instance())
            delete center;
        else
            center->deleteLater();
    });
}

void SorvelDomainEventCenter::post(const SorvelDomainEvent& event)
{
    if (QThread::currentThread() != thread()) {
        // The caller's reference keeps the centre alive until the call is queued; a queued call to
        // a centre deleted meanwhile is dropped by Qt.
        postCall(this, [this, event] { post(event); });
        return;
    }
    pending_.append(event);
    if (delivering_)
        return;
    delivering_ = true;
    // A subscriber may end the session, and with it the centre, from its reaction.
    const QPointer<SorvelDomainEventCenter> self(this);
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

void postOn(const std::shared_ptr<SorvelDomainEventCenter>& events, const SorvelDomainEvent& event)
{
    if (events)
        events->post(event);
}

} // namespace sorvel

#include "moc_SorvelDomainEventCenter.cpp"
