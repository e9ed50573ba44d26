#include "SorvelDomain/Chat/ChatActionRefresh.h"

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

} // namespace sorvel::ChatActionRefresh
