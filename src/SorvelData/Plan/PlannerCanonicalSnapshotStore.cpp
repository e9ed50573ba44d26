#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanSnapshotOrderKey.h"

namespace sorvel {

// The newest reset known for a subject. Its time is the server's text, stored and never compared.
struct PlannerCanonicalSnapshotStore::ResetWatermark {
    qint64 generation = 0;
    std::optional<QString> resetAt{};

    static ResetWatermark fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<qint64>("generation"), in.optional<QString>("resetAt")};
    }
    QJsonValue toJson() const { return json::Writer().set("generation", generation).setIfPresent("resetAt", resetAt).value(); }
};

// One operation's hold on a subject: operations on the same subject wait for each other, so each
// one's reads and writes of the subject's two keys form one step.
class PlannerCanonicalSnapshotStore::SubjectTurn {
public:
    SubjectTurn(PlannerCanonicalSnapshotStore& store, const QString& setId) : store_(store), setId_(setId)
    {
        std::unique_lock lock(store_.turnsMutex_);
        store_.turnEnded_.wait(lock, [&] { return !store_.busySubjects_.contains(setId_); });
        store_.busySubjects_.insert(setId_);
    }
    ~SubjectTurn()
    {
        {
            std::lock_guard lock(store_.turnsMutex_);
            store_.busySubjects_.remove(setId_);
        }
        store_.turnEnded_.notify_all();
    }
    SubjectTurn(const SubjectTurn&) = delete;
    SubjectTurn& operator=(const SubjectTurn&) = delete;

private:
    PlannerCanonicalSnapshotStore& store_;
    const QString& setId_;
};

namespace {

// A reset generation and time folded into a snapshot: a generation at least the snapshot's own (a
// snapshot without one counts as -1) replaces it, with the time when one is given.
SubjectPlanSnapshot folded(SubjectPlanSnapshot snapshot, std::optional<qint64> generation,
                           const std::optional<QString>& resetAt)
{
    if (generation && *generation >= snapshot.progressResetGeneration.value_or(-1)) {
        snapshot.progressResetGeneration = generation;
        if (resetAt)
            snapshot.progressResetAt = resetAt;
    }
    return snapshot;
}

} // namespace

PlannerCanonicalSnapshotStore::PlannerCanonicalSnapshotStore(UserDefaultsStore store, const QString& uid)
    : store_(std::move(store)), uid_(text::trimmed(uid))
{
    if (uid_.isEmpty())
        uid_ = QStringLiteral("anonymous");
}

PreferenceKey PlannerCanonicalSnapshotStore::snapshotKey(const QString& setId) const
{
    return {QStringLiteral("planner.canonical-snapshot.v2.") + uid_ + QLatin1Char('.') + setId};
}

PreferenceKey PlannerCanonicalSnapshotStore::watermarkKey(const QString& setId) const
{
    return {QStringLiteral("planner.reset-watermark.v1.") + uid_ + QLatin1Char('.') + setId};
}

SubjectPlanSnapshot PlannerCanonicalSnapshotStore::stampObservedResetGeneration(SubjectPlanSnapshot snapshot)
{
    for (SubjectPlanTask& task : snapshot.tasks)
        task.observedProgressResetGeneration = snapshot.progressResetGeneration;
    return snapshot;
}

// ---- the operations, each on its subject's turn ----

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::loadSnapshot(const QString& setId)
{
    SubjectTurn turn(*this, setId);
    return load(setId);
}

bool PlannerCanonicalSnapshotStore::storeResetWatermark(const QString& setId, std::optional<qint64> generation,
                                                        const std::optional<QString>& resetAt)
{
    SubjectTurn turn(*this, setId);
    return storeReset(setId, generation, resetAt);
}

bool PlannerCanonicalSnapshotStore::isCurrentForWatermark(const SubjectPlanSnapshot& snapshot, const QString& setId)
{
    SubjectTurn turn(*this, setId);
    return isCurrent(snapshot, setId);
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::mergeSnapshots(const SubjectPlanSnapshot& snapshot,
                                                                                 const QString& setId)
{
    SubjectTurn turn(*this, setId);
    return merge(snapshot, setId);
}

bool PlannerCanonicalSnapshotStore::noteResetGeneration(std::optional<qint64> generation,
                                                        const std::optional<QString>& resetAt, const QString& setId)
{
    SubjectTurn turn(*this, setId);
    const std::optional<ResetWatermark> stored = watermark(setId);
    if (!generation)
        return true;
    if (!stored) {
        if (*generation >= 0)
            storeReset(setId, generation, resetAt);
        return true;
    }
    if (*generation < stored->generation)
        return false;
    if (*generation > stored->generation)
        storeReset(setId, generation, resetAt);
    return true;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::saveSnapshot(const std::optional<SubjectPlanSnapshot>& snapshot,
                                                                               const QString& setId,
                                                                               std::optional<qint64> generation,
                                                                               const std::optional<QString>& resetAt)
{
    SubjectTurn turn(*this, setId);
    if (const std::optional<ResetWatermark> stored = watermark(setId); stored && (!generation || *generation < stored->generation))
        return load(setId);
    storeReset(setId, generation, resetAt);
    if (!snapshot)
        return std::nullopt;
    SubjectPlanSnapshot saved = stampObservedResetGeneration(folded(*snapshot, generation, resetAt));
    store_.saveCodable(snapshotKey(setId), std::optional(saved));
    return saved;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::adoptSnapshot(const PlanSnapshotReadResult& readResult,
                                                                                const QString& setId)
{
    SubjectTurn turn(*this, setId);
    if (!readResult.snapshot) {
        if (readResult.availability == PlanReadAvailability::building) {
            // A plan being rebuilt under the same reset: the stored one is still the best to show.
            std::optional<SubjectPlanSnapshot> stored = load(setId);
            if (stored && stored->progressResetGeneration.value_or(0) == readResult.progressResetGeneration.value_or(0))
                return stored;
        }
        if (storeReset(setId, readResult.progressResetGeneration, readResult.progressResetAt))
            return std::nullopt;
        return load(setId);
    }
    const SubjectPlanSnapshot snapshot = folded(*readResult.snapshot, readResult.progressResetGeneration, readResult.progressResetAt);
    if (isCurrent(snapshot, setId))
        return merge(snapshot, setId);
    return load(setId);
}

// ---- steps ----

std::optional<PlannerCanonicalSnapshotStore::ResetWatermark> PlannerCanonicalSnapshotStore::watermark(const QString& setId) const
{
    return store_.loadCodable<ResetWatermark>(watermarkKey(setId));
}

void PlannerCanonicalSnapshotStore::writeWatermark(const QString& setId, qint64 generation,
                                                   const std::optional<QString>& resetAt) const
{
    store_.saveCodable(watermarkKey(setId), std::optional(ResetWatermark{generation, resetAt}));
}

bool PlannerCanonicalSnapshotStore::isCurrent(const SubjectPlanSnapshot& snapshot, const QString& setId) const
{
    const std::optional<ResetWatermark> stored = watermark(setId);
    if (!stored || stored->generation <= 0)
        return true;
    return snapshot.progressResetGeneration && *snapshot.progressResetGeneration >= stored->generation;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::load(const QString& setId) const
{
    std::optional<SubjectPlanSnapshot> stored = store_.loadCodable<SubjectPlanSnapshot>(snapshotKey(setId));
    if (!stored || isCurrent(*stored, setId))
        return stored;
    store_.remove(snapshotKey(setId));
    return std::nullopt;
}

bool PlannerCanonicalSnapshotStore::storeReset(const QString& setId, std::optional<qint64> generation,
                                               const std::optional<QString>& resetAt) const
{
    const std::optional<ResetWatermark> stored = watermark(setId);
    if (stored && (generation ? *generation < stored->generation : stored->generation > 0))
        return false;
    if (generation)
        writeWatermark(setId, *generation, resetAt);
    store_.remove(snapshotKey(setId));
    return true;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::merge(const SubjectPlanSnapshot& snapshot,
                                                                        const QString& setId) const
{
    if (!isCurrent(snapshot, setId))
        return load(setId);
    const SubjectPlanSnapshot incoming = stampObservedResetGeneration(snapshot);
    const std::optional<SubjectPlanSnapshot> stored = load(setId);
    if (stored) {
        const PlanSnapshotOrderKey incomingKey = PlanSnapshotOrderKey::of(incoming);
        const PlanSnapshotOrderKey storedKey = PlanSnapshotOrderKey::of(*stored);
        // Neither newer (a tie, or keys the order cannot rank): the incoming one is shown, the stored
        // one stays stored.
        if (!incomingKey.isNewer(storedKey))
            return storedKey.isNewer(incomingKey) ? stored : std::optional(incoming);
    }
    if (const std::optional<qint64> generation = incoming.progressResetGeneration) {
        const std::optional<ResetWatermark> current = watermark(setId);
        if (current ? current->generation < *generation : *generation >= 0)
            writeWatermark(setId, *generation, incoming.progressResetAt);
    }
    store_.saveCodable(snapshotKey(setId), std::optional(incoming));
    return incoming;
}

} // namespace sorvel
