#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelStorage/FileStore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Per user and subject: the plan snapshot taken as current (served when a read fails, painted over
// with pending actions) and the reset watermark, the newest progress-reset generation known with
// the reset's time. A snapshot from before the watermark is never served or kept again; raising the
// watermark drops the stored snapshot until one of the new generation comes.
//
// Both live in one file of the subject's own, beside the preferences file, written whole and
// durably at each change (one write, whatever changed):
//
//   <preferences folder>/PlanSnapshots/<uid>/<set id>.json
//       {"snapshot": <the snapshot's JSON>, "watermark": {"generation": g, "resetAt": text}}
//
// each member left out when there is none (the uid and set id each made one path component). An
// earlier release kept them in the preferences, under "planner.canonical-snapshot.v2.<uid>.<set
// id>" and "planner.reset-watermark.v1.<uid>.<set id>": values found there are the newest word
// (an earlier release wrote them after the file was made) and are moved into the file, the
// watermark never going down; one that does not read counts as none and stays until a write of
// its value replaces it.
//
// The uid is trimmed ("anonymous" when blank), the set id taken verbatim. What the file holds is
// read once per subject and kept, with each task's text, so a new snapshot is written from the
// text of the tasks it shares with the stored one and only what changed is encoded. Nothing
// throws: what cannot be read counts as absent, a value that cannot be encoded is left out, and a
// write that fails is logged ("planner.snapshot.write.failed"), the store going on from what it
// holds.
//
// Thread-safe. The operations on one subject run one at a time (each reads, decides and writes as
// one step); subjects do not wait for each other.
class PlannerCanonicalSnapshotStore {
public:
    // `files` is where the subject files live (the disk, or memory for fuzzing).
    PlannerCanonicalSnapshotStore(UserDefaultsStore store, const QString& uid,
                                  std::shared_ptr<FileStore> files = FileStore::disk());
    PlannerCanonicalSnapshotStore(const PlannerCanonicalSnapshotStore&) = delete;
    PlannerCanonicalSnapshotStore& operator=(const PlannerCanonicalSnapshotStore&) = delete;
    ~PlannerCanonicalSnapshotStore();

    const QString& uid() const { return uid_; }
    // The preferences keys of an earlier release.
    PreferenceKey snapshotKey(const QString& setId) const;
    PreferenceKey watermarkKey(const QString& setId) const;
    // The subject's file.
    QString filePath(const QString& setId) const;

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
    struct Subject;
    class SubjectTurn;

    Subject& subject(const QString& setId);
    void readFile(Subject& subject) const;
    void absorbLegacy(Subject& subject);
    void write(Subject& subject);

    static bool isCurrent(const Subject& subject, const SubjectPlanSnapshot& snapshot);
    std::optional<SubjectPlanSnapshot> load(Subject& subject);
    bool storeReset(Subject& subject, std::optional<qint64> generation, const std::optional<QString>& resetAt);
    std::optional<SubjectPlanSnapshot> merge(Subject& subject, const SubjectPlanSnapshot& snapshot);
    void keepSnapshot(Subject& subject, const SubjectPlanSnapshot& snapshot);

    UserDefaultsStore store_;
    QString uid_;
    std::shared_ptr<FileStore> files_;
    QString folder_;

    // The subjects read so far, and those with an operation in progress.
    std::mutex turnsMutex_;
    std::condition_variable turnEnded_;
    QHash<QString, std::shared_ptr<Subject>> subjects_;
    QSet<QString> busySubjects_;
};

} // namespace sorvel
