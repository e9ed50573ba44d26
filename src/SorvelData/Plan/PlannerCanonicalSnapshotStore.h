#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QSet>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Per user and subject, in the preferences: the plan snapshot taken as current (served when a read
// fails, painted over with pending actions) and the reset watermark, the newest progress-reset
// generation known with the reset's time. A snapshot from before the watermark is never served or
// kept again; raising the watermark drops the stored snapshot until one of the new generation comes.
//
//   "planner.canonical-snapshot.v2.<uid>.<set id>"   the snapshot's JSON
//   "planner.reset-watermark.v1.<uid>.<set id>"      {"generation": g, "resetAt": text}
//
// The uid is trimmed ("anonymous" when blank), the set id taken verbatim. Nothing is cached: every
// operation reads the preferences anew. Nothing throws: what cannot be read counts as absent, and a
// value that cannot be encoded leaves its key empty.
//
// Thread-safe. The operations on one subject run one at a time (each reads, decides and writes as
// one step); subjects do not wait for each other.
class PlannerCanonicalSnapshotStore {
public:
    PlannerCanonicalSnapshotStore(UserDefaultsStore store, const QString& uid);
    PlannerCanonicalSnapshotStore(const PlannerCanonicalSnapshotStore&) = delete;
    PlannerCanonicalSnapshotStore& operator=(const PlannerCanonicalSnapshotStore&) = delete;

    const QString& uid() const { return uid_; }
    PreferenceKey snapshotKey(const QString& setId) const;
    PreferenceKey watermarkKey(const QString& setId) const;

    // The stored snapshot when it is readable and current; a stored one the watermark has passed is
    // removed. One that does not decode stays where it is.
    std::optional<SubjectPlanSnapshot> loadSnapshot(const QString& setId);
    // Records a reset: false (and nothing written) when it is older than the watermark, or has no
    // generation while the watermark's is above 0; otherwise the watermark is written (when there is
    // a generation) and the stored snapshot removed.
    bool storeResetWatermark(const QString& setId, std::optional<qint64> generation, const std::optional<QString>& resetAt);
    // The snapshot to show for a plan read: its snapshot with the read's reset folded in and merged,
    // or, for a read without one, what the store keeps (a plan still building shows the stored one of
    // the same generation).
    std::optional<SubjectPlanSnapshot> adoptSnapshot(const PlanSnapshotReadResult& readResult, const QString& setId);
    // False only when the generation is older than the watermark; a newer one is recorded.
    bool noteResetGeneration(std::optional<qint64> generation, const std::optional<QString>& resetAt, const QString& setId);
    // After a confirmed reset: records it and stores `snapshot` with the reset folded in; a reset
    // older than the watermark changes nothing and gives the stored snapshot.
    std::optional<SubjectPlanSnapshot> saveSnapshot(const std::optional<SubjectPlanSnapshot>& snapshot, const QString& setId,
                                                    std::optional<qint64> generation, const std::optional<QString>& resetAt);
    // The snapshot that stays canonical: the stored one when it is newer (PlanSnapshotOrderKey),
    // else the incoming one, stamped, which is stored only when it is strictly newer or nothing is
    // stored. An incoming snapshot older than the watermark gives the stored one.
    std::optional<SubjectPlanSnapshot> mergeSnapshots(const SubjectPlanSnapshot& snapshot, const QString& setId);
    bool isCurrentForWatermark(const SubjectPlanSnapshot& snapshot, const QString& setId);

    // Every task's observed reset generation set to the snapshot's own (none included).
    static SubjectPlanSnapshot stampObservedResetGeneration(SubjectPlanSnapshot snapshot);

private:
    struct ResetWatermark;
    class SubjectTurn;

    std::optional<ResetWatermark> watermark(const QString& setId) const;
    void writeWatermark(const QString& setId, qint64 generation, const std::optional<QString>& resetAt) const;
    bool isCurrent(const SubjectPlanSnapshot& snapshot, const QString& setId) const;
    std::optional<SubjectPlanSnapshot> load(const QString& setId) const;
    bool storeReset(const QString& setId, std::optional<qint64> generation, const std::optional<QString>& resetAt) const;
    std::optional<SubjectPlanSnapshot> merge(const SubjectPlanSnapshot& snapshot, const QString& setId) const;

    UserDefaultsStore store_;
    QString uid_;

    // The subjects with an operation in progress.
    std::mutex turnsMutex_;
    std::condition_variable turnEnded_;
    QSet<QString> busySubjects_;
};

} // namespace sorvel
