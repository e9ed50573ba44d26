#include "SorvelDomain/Chat/ChatActionRefresh.h"

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/NotificationCentre.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>
#include <mutex>

namespace sorvel::ChatActionRefresh {

namespace {

struct Record {
    std::mutex mutex;
    // Proposal id, ":" and the rendering's rev.
    QSet<QString> announcedKeys;
    QHash<QString, QDateTime> lastChangeBySubject;
};

// Made on first use and kept until the process ends; never cleared at sign-out.
Record& record()
{
    static Record instance;
    return instance;
}

bool holdsAny(const QList<QString>& areas, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (areas.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

bool Change::touchesSubjects() const
{
    return holdsAny(areas, {"library", "subjects", "structure"});
}

bool Change::touchesPlan() const
{
    return holdsAny(areas, {"plan", "structure", "settings"});
}

bool Change::touchesSubject(const QString& setId) const
{
    return touchesSubjects() && setIds.contains(setId);
}

bool Change::touchesCards(const QString& setId) const
{
    return areas.contains(QLatin1String("cards")) && setIds.contains(setId);
}

QString notificationName() { return QStringLiteral("sorvel.chatActions.applied"); }

bool announceAppliedActions(const ChatMessage& message, NotificationCentre& centre, const Clock& clock)
{
    if (!message.ui || message.ui->kind() != QLatin1String("action_proposal"))
        return false;
    const std::optional<ChatActionProposal> proposal = ChatActionProposal::decodeFields(message.ui->raw);
    if (!proposal || (proposal->state != QLatin1String("applied") && proposal->state != QLatin1String("undone")))
        return false;
    const QString key = proposal->proposalId + u':' + QString::number(proposal->rev);
    {
        Record& state = record();
        std::lock_guard lock(state.mutex);
        if (state.announcedKeys.contains(key))
            return false;
        state.announcedKeys.insert(key);
        if (proposal->areas.contains(QLatin1String("cards"))) {
            const QDateTime now = clock.now();
            for (const QString& setId : proposal->setIds)
                state.lastChangeBySubject.insert(setId, now);
        }
    }
    postChange({proposal->proposalId, proposal->areas, proposal->setIds}, centre);
    return true;
}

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

void postChange(const Change& change, NotificationCentre& centre)
{
    const Notification notice{notificationName(), QVariant::fromValue(change)};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        centre.post(notice);
        return;
    }
    postCall(app, [&centre, notice] { centre.post(notice); });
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
