/*
 * Keeps a list of observers under one mutex and, for each post, copies the matching ones out and
 * calls them after the lock is released. A handler can therefore post or observe in its turn
 * without deadlocking on the non-recursive mutex.
 */
#include "SorvelDomain/Foundation/NotificationCentre.h"

#include "SorvelDomain/Foundation/Task.h"

namespace sorvel {

NotificationCentre& NotificationCentre::defaultCentre()
{
    static NotificationCentre centre;
    return centre;
}

void NotificationCentre::post(const Notification& notification)
{
    QList<Observer> receivers;
    {
        std::lock_guard lock(mutex_);
        // Nothing else removes an observer: a destroyed context leaves a null QPointer, and the
        // next post, whatever its name, sweeps the entry away.
        observers_.removeIf([](const Observer& observer) { return observer.context.isNull(); });
        for (const Observer& observer : std::as_const(observers_)) {
            if (observer.name == notification.name)
                receivers << observer;
        }
    }
    for (const Observer& observer : std::as_const(receivers)) {
        if (!observer.context)
            continue;
        // Observers on this thread hear it at once, others from their own event loop.
        postCall(
            observer.context.data(),
            [context = observer.context, handler = observer.handler, notification] {
                if (context)
                    handler(notification);
            },
            Qt::AutoConnection);
    }
}

void NotificationCentre::observe(const QString& name, QObject* context, std::function<void(const Notification&)> handler)
{
    std::lock_guard lock(mutex_);
    observers_.append({name, QPointer<QObject>(context), std::move(handler)});
}

} // namespace sorvel
