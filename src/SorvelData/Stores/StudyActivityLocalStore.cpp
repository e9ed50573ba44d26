/*
 * Keeps a user's study events as one encoded list in the preferences, limited by age and by count.
 * Recording reads the stored list, appends, prunes and saves it whole, while loading prunes only
 * the copy it returns. The anonymous user falls back to an older key when the own key yields
 * nothing.
 */
#include "SorvelData/Stores/StudyActivityLocalStore.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {
const QString anonymous = QStringLiteral("anonymous");

constexpr auto storeFields = json::fields(
    json::required("v", &StudyActivityLocalStore::Store::v),
    json::required("events", &StudyActivityLocalStore::Store::events));
} // namespace

StudyActivityLocalStore::Store StudyActivityLocalStore::Store::fromJson(const QJsonValue& value)
{
    return json::decodeFields(storeFields, value);
}

QJsonValue StudyActivityLocalStore::Store::toJson() const
{
    return json::encodeFields(storeFields, *this);
}

StudyActivityLocalStore::StudyActivityLocalStore(UserDefaultsStore defaults, const QString& userId)
    : defaults_(std::move(defaults))
{
    QString user = text::trimmed(userId);
    if (user.isEmpty())
        user = anonymous;
    scopedKey_ = {QStringLiteral("sorvel:studyActivity:v1:") + user};
    // Also true for a user id that is literally "anonymous", which shares the key of a blank id.
    canReadLegacyKey_ = user == anonymous;
}

std::optional<QList<StudyActivityEvent>> StudyActivityLocalStore::storedEvents() const
{
    // An own record wins even when its list is empty; the two lists are never merged.
    if (auto own = defaults_.loadCodable<Store>(scopedKey_))
        return own->events;
    if (canReadLegacyKey_) {
        if (auto legacy = defaults_.loadCodable<Store>(legacyKey_))
            return legacy->events;
    }
    return std::nullopt;
}

QList<StudyActivityEvent> StudyActivityLocalStore::pruneEvents(QList<StudyActivityEvent> events, const QDateTime& now) const
{
    const qint64 cutoff = now.toMSecsSinceEpoch() - std::chrono::milliseconds(maxAgeDays).count();
    // An event exactly at the cutoff is kept.
    events.removeIf([cutoff](const StudyActivityEvent& event) { return event.at < cutoff; });
    // Drops from the front, so what counts is the order of recording, not the event times: with
    // three events too many, the first three in the list go.
    if (events.size() > maxEvents)
        events.remove(0, events.size() - maxEvents);
    return events;
}

void StudyActivityLocalStore::recordEvent(const StudyActivityEvent& event, const QDateTime& now) const
{
    QList<StudyActivityEvent> events = storedEvents().value_or(QList<StudyActivityEvent>());
    // Appended before pruning, so the new event counts toward the limit, and one already older
    // than the cutoff is not kept.
    events.append(event);
    defaults_.saveCodable(scopedKey_, std::optional<Store>(Store{1, pruneEvents(std::move(events), now)}));
    defaults_.remove(legacyKey_);
}

QList<StudyActivityEvent> StudyActivityLocalStore::loadEvents(const QDateTime& now) const
{
    return pruneEvents(storedEvents().value_or(QList<StudyActivityEvent>()), now);
}

} // namespace sorvel
