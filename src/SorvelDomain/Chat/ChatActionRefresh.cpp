/*
 * Turns an applied or undone tutor proposal into one change event. A message enters at
 * announceAppliedActions, which decodes its payload, drops renderings already seen, notes the
 * instant for card changes and posts what eventOf builds. recordCardsChange writes the same
 * per-subject instants without posting, and hasChangeSince reads them, all through one
 * process-wide record behind a mutex.
 */
#include "SorvelDomain/Chat/ChatActionRefresh.h"

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QHash>
#include <QSet>
#include <mutex>

namespace sorvel::ChatActionRefresh {

namespace {

struct Record {
    std::mutex mutex;
    // Proposal id, ":" and the rendering's rev.
    QSet<QString> announcedKeys;
    // Holds the instant last written, not the latest one: an insert with an earlier time moves the
    // subject back.
    QHash<QString, QDateTime> lastChangeBySubject;
};

// Made on first use and kept until the process ends; never cleared at sign-out.
Record& record()
{
    static Record instance;
    return instance;
}

} // namespace

// Flags add up over the areas: "plan" with "cards" gives planProgress | cards, and a repeated area
// changes nothing. A name not tested here adds no flag.
SorvelDomainEvent eventOf(const QString& proposalId, const QList<QString>& areas, const QList<QString>& setIds)
{
    using Area = SorvelDomainEvent::Area;
    SorvelDomainEvent event{.subjectIds = setIds, .author = SorvelDomainEvent::Author::tutor, .proposalId = proposalId};
    for (const QString& area : areas) {
        if (area == QLatin1String("library") || area == QLatin1String("subjects"))
            event.areas |= Area::subjects | Area::documents;
        else if (area == QLatin1String("structure"))
            event.areas |= Area::subjects | Area::documents | Area::planProgress | Area::planSettings | Area::sections;
        else if (area == QLatin1String("plan"))
            event.areas |= Area::planProgress;
        else if (area == QLatin1String("settings"))
            event.areas |= Area::planSettings;
        else if (area == QLatin1String("cards"))
            event.areas |= Area::cards;
    }
    return event;
}

bool announceAppliedActions(const ChatMessage& message, SorvelDomainEventCenter& road, const Clock& clock)
{
    if (!message.ui || message.ui->kind() != QLatin1String("action_proposal"))
        return false;
    const std::optional<ChatActionProposal> proposal = ChatActionProposal::decodeFields(message.ui->raw);
    if (!proposal || (proposal->state != QLatin1String("applied") && proposal->state != QLatin1String("undone")))
        return false;
    // Proposal "p1" at rev 2 gives "p1:2"; once undone under rev 3 its key differs, so that change
    // is announced too.
    const QString key = proposal->proposalId + u':' + QString::number(proposal->rev);
    {
        Record& state = record();
        // Lookup and insert share one lock, so two threads with the same rendering cannot both go
        // on to post. The block ends before the post because std::mutex is not recursive: a
        // receiver calling hasChangeSince on the same thread would otherwise lock it twice.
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
    road.post(eventOf(proposal->proposalId, proposal->areas, proposal->setIds));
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
    // Inclusive, so a change at the very instant of `since` counts as newer.
    return found != state.lastChangeBySubject.cend() && *found >= since;
}

} // namespace sorvel::ChatActionRefresh
