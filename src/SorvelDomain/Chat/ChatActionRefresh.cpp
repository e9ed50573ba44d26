#include "SorvelDomain/Chat/ChatActionRefresh.h"

#include "SorvelDomain/Foundation/NotificationCentre.h"

#include <QHash>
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

bool Change::touchesCards(const QString& setId) const
{
    return areas.contains(QStringLiteral("cards")) && setIds.contains(setId);
}

QString notificationName() { return QStringLiteral("sorvel.chatActions.applied"); }

void announceAppliedActions(const Change& change)
{
    NotificationCentre::defaultCentre().post({notificationName(), QVariant::fromValue(change)});
}

std::optional<Change> changeFromNotification(const Notification& notification)
{
    if (notification.name != notificationName() || notification.object.metaType() != QMetaType::fromType<Change>())
        return std::nullopt;
    return notification.object.value<Change>();
}

void observeAppliedActions(QObject* context, std::function<void(const Change&)> handler)
{
    NotificationCentre::defaultCentre().observe(notificationName(), context,
                                                [handler = std::move(handler)](const Notification& notification) {
                                                    if (const auto change = changeFromNotification(notification))
                                                        handler(*change);
                                                });
}

} // namespace sorvel::ChatActionRefresh
