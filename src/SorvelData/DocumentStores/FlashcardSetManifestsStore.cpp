/*
 * Turns the three media manifests on a subject document into nested maps and serves them through a
 * time-limited cache that several stores can share. loadManifests checks the configuration first,
 * then asks the cache, and only on a miss reads the document, decodes it with fromDocument and
 * stores the result. One mutex guards the cache's map and is held only inside validManifests and
 * store, so the blocking read runs unlocked; two threads that miss together both read, and the
 * later store replaces the earlier one.
 */
#include "SorvelData/DocumentStores/FlashcardSetManifestsStore.h"

#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"

namespace sorvel {

namespace {

// A non-empty text, or a map whose "path" is one.
std::optional<QString> storagePath(const DocumentValue& value)
{
    // The pointer refers into the value, which is why the text is copied on return.
    const QString* path = value.asString();
    if (const DocumentFields* map = value.asMap())
        path = stringValue(documentField(*map, QStringLiteral("path")));
    if (!path || path->isEmpty())
        return std::nullopt;
    return *path;
}

FlashcardSetManifests::Manifest readManifest(const DocumentFields& fields, const QString& key)
{
    FlashcardSetManifests::Manifest manifest;
    const DocumentFields* groups = mapValue(documentField(fields, key));
    if (!groups)
        return manifest;
    for (auto group = groups->cbegin(); group != groups->cend(); ++group) {
        // Indexing creates the group before its value is checked, so a group that is not a map
        // stays as an empty one. For example {"g1": 5, "g2": {"a": "x/a", "b": ""}} gives an empty
        // g1 and a g2 holding only "a".
        QMap<QString, QString>& inner = manifest[group.key()];
        const DocumentFields* entries = group.value().asMap();
        if (!entries)
            continue;
        for (auto entry = entries->cbegin(); entry != entries->cend(); ++entry) {
            if (auto path = storagePath(entry.value()))
                inner.insert(entry.key(), *path);
        }
    }
    return manifest;
}

} // namespace

FlashcardSetManifests FlashcardSetManifests::fromDocument(const DocumentFields& fields)
{
    return {.image = readManifest(fields, QStringLiteral("imageManifest")),
            .audio = readManifest(fields, QStringLiteral("audioManifest")),
            .video = readManifest(fields, QStringLiteral("videoManifest"))};
}

std::optional<FlashcardSetManifests> FlashcardSetManifestsCache::validManifests(const QString& setId, const QDateTime& now)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(setId);
    if (found == entries_.end())
        return std::nullopt;
    // The comparison is strict: an entry stored at 12:00:00 is served until just before 12:10:00,
    // and a lookup at 12:10:00 removes it.
    if (found->expiresAt > now)
        return found->manifests;
    entries_.erase(found);
    return std::nullopt;
}

void FlashcardSetManifestsCache::store(const QString& setId, FlashcardSetManifests manifests, const QDateTime& now)
{
    // Built before the lock is taken, so the mutex covers only the insertion.
    Entry entry{std::move(manifests), now.addSecs(ttlSeconds.count())};
    std::lock_guard lock(mutex_);
    entries_.insert(setId, std::move(entry));
}

FlashcardSetManifestsStore::FlashcardSetManifestsStore(QString uid, std::shared_ptr<FlashcardSetManifestsCache> cache,
                                                       std::shared_ptr<Clock> clock, const HostedServices& app)
    : uid_(std::move(uid)), cache_(std::move(cache)), clock_(std::move(clock)), app_(&app)
{
}

FlashcardSetManifests FlashcardSetManifestsStore::loadManifests(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(QStringLiteral("firestore.setManifests.load.skipped"), uid_,
                                         QStringLiteral("/userFlashcardSets/<uid>/flashcardSets/<setId>"),
                                         {{QStringLiteral("setId"), setId}}, *app_);
    // The optional holds its own copy of the entry, so moving out of it leaves the cache intact.
    if (auto cached = cache_->validManifests(setId, clock_->now()))
        return std::move(*cached);

    const QString loggedPath = QStringLiteral("/userFlashcardSets/") + uid_ + QStringLiteral("/flashcardSets/") + setId;
    const DocumentSnapshot snapshot =
        callLoggingFailure(*app_, QStringLiteral("firestore.setManifests.load.failed"), uid_, loggedPath,
                           {{QStringLiteral("setId"), setId}}, [&] { return storeDatabase(*app_)->get(StorePaths::subject(uid_, setId)); });
    FlashcardSetManifests manifests = FlashcardSetManifests::fromDocument(snapshot.fields.value_or(DocumentFields()));
    // The clock is read again because the read may have blocked; the ten minutes run from the
    // document's arrival. A document without fields is cached too, as three empty manifests, while
    // an exception from the read skips this line and caches nothing.
    cache_->store(setId, manifests, clock_->now());
    return manifests;
}

} // namespace sorvel
