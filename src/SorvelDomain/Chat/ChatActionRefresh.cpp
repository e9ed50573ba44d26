#include "SorvelDomain/Chat/ChatActionRefresh.h"

#include <QHash>
#include <QPointer>
#include <mutex>

namespace sorvel::ChatActionRefresh {

namespace {

struct Record {
    std::mutex mutex;
    QHash<QString, QDateTime> lastChangeBySubject;
};

// Made on first use and kept until the process ends; never cleared at sign-out.
Record& record()
{
    static Record instance;
    return instance;
}

} // namespace

void recordCardsChange(const QList<QString>& setIds, const QDateTime& at)
{
    Record& state = record();
    std::lock_guard lock(state.mutex);
    for (const QString& setId : setIds)
        state.lastChangeBySubject.insert(setId, at);
}

bool hasChangeSince(const QString& setId, const QDateTime& since)
{
    Record& state = record();
    std::lock_guard lock(state.mutex);
    const auto found = state.lastChangeBySubject.constFind(setId);
    return found != state.lastChangeBySubject.cend() && *found >= since;
}

bool Change::touchesSubjects() const
{
    for (const QString& area : areas) {
        if (area == QLatin1String("library") || area == QLatin1String("subjects") || area == QLatin1String("structure"))
            return true;
    }
    return false;
}

namespace {

using Observer = std::pair<QPointer<QObject>, std::function<void(const Change&)>>;

// Who observes applied actions; each is called on its own context's thread.
struct AppliedActions {
    static AppliedActions& shared()
    {
        static AppliedActions instance;
        return instance;
    }
    std::mutex mutex;
    QList<Observer> observers;
};

} // namespace

void announceAppliedActions(const Change& change)
{
    AppliedActions& hub = AppliedActions::shared();
    QList<Observer> observers;
    {
        std::lock_guard lock(hub.mutex);
        hub.observers.removeIf([](const Observer& observer) { return observer.first.isNull(); });
        observers = hub.observers;
    }
    for (const Observer& observer : observers) {
        const QPointer<QObject> context = observer.first;
        if (!context)
            continue;
        QMetaObject::invokeMethod(context.data(), [context, handler = observer.second, change] {
            if (context)
                handler(change);
        });
    }
}

void observeAppliedActions(QObject* context, std::function<void(const Change&)> handler)
{
    AppliedActions& hub = AppliedActions::shared();
    std::lock_guard lock(hub.mutex);
    hub.observers.append({QPointer<QObject>(context), std::move(handler)});
}

} // namespace sorvel::ChatActionRefresh
