#pragma once

#include "SorvelData/Journal/MutationJournal.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlannerMutationJournalRecord.h"

#include <QList>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

namespace sorvel {

// What a planner journal takes from its surroundings.
struct PlannerMutationJournalEnvironment {
    // Required.
    std::shared_ptr<Clock> clock;
    // Draws the client operation ids of resets.
    std::shared_ptr<RandomSource> random = RandomSource::system();
    // The Application Support root; empty: the platform's.
    QString applicationSupport{};
    // Where the journal file lives: the disk, or memory (fuzzing).
    std::shared_ptr<FileStore> files = FileStore::disk();
};

// One journalled completion, for painting onto a snapshot: the ids of the task (the payload's and
// the acknowledged one, trimmed, distinct, ascending) and when the action was taken.
struct PlannerCompletionOverlay {
    QList<QString> taskIds{};
    qint64 completedAtMs = 0;

    bool operator==(const PlannerCompletionOverlay&) const = default;
};

// What the planner journal is to MutationJournal.
struct PlannerJournalTraits {
    using Record = PlannerMutationJournalRecord;
    static constexpr bool strictLoad = true;
    static QString name() { return QStringLiteral("planner-v2"); }
    static QString legacyKeyPrefix() { return QStringLiteral("planner.mutation-journal.v1."); }
    static QString events() { return QStringLiteral("planner.journal"); }
    static QString unreadable();
    static QString unavailable(const QString& reason);
    static QString persistFailed(const QString& reason);
    static QString migrationVerificationFailed();
    // Each record at position i (from 1) gets the sequence i and its payload's completion time
    // filled from its createdAtMs.
    static QList<Record> normalize(QList<Record> records);
    // Ids are equal as texts, canonically equivalent forms included.
    static QString key(const Record& record) { return text::composed(record.id); }
};

// The durable list of one user's plan actions that still have to reach the server, or whose answer
// still matters. Every action is written here before it is sent: a MutationJournal, whose changes
// are written whole to "planner-v2-<uid>.json" under DurableMutations before they become the list,
// so the list never shows a change that is not on disk and a failed write changes nothing; an
// append encodes only the new record.
//
// One instance per signed-in user, shared by the replay engines. Thread-safe: changes run one at a
// time (one lock held across the file write); reads take what they need under a second lock that
// is never held across I/O, so they see the list before or after a change, never during one.
//
// Creation never fails. A journal file that cannot be read or decoded is moved aside (kept beside
// the journal as "<file>.unreadable-<UTC time>" for diagnosis, and logged) and an empty journal
// starts. The journal is unavailable, refusing every operation but persist() with
// DurableMutationJournalError carrying loadFailure(), only when even that move fails, when the
// normalised file cannot be written back, or when the legacy journal kept in the preferences (read
// once, when no file exists yet) cannot be migrated.
class PlannerMutationJournal {
public:
    using Record = PlannerMutationJournalRecord;
    using Payload = PlannerMutationJournalRecord::Payload;
    using WriteFailurePoint = AtomicMutationJournalWriteFailurePoint;

    static inline const QString journalName = PlannerJournalTraits::name();

    using Environment = PlannerMutationJournalEnvironment;

    // `defaults` holds the legacy journal ("planner.mutation-journal.v1.<uid>"); `uid` is trimmed
    // ("anonymous" when blank). A given file path replaces the computed one.
    PlannerMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                           const std::optional<QString>& filePath, Environment environment);
    PlannerMutationJournal(const PlannerMutationJournal&) = delete;
    PlannerMutationJournal& operator=(const PlannerMutationJournal&) = delete;

    static QString legacyKey(const QString& uid);

    // ---- loading and appending ----

    // The first pending reset record of the set.
    std::optional<Record> pendingResetRecord(const QString& setId) const;
    // The set's pending reset record, or a new one (a fresh client operation id) appended.
    Record beginReset(const QString& setId);
    // Adds the record with the next sequence, its payload's missing completion time filled from
    // createdAtMs. A record whose id is present is not added: nothing happens, except that an
    // acknowledged assessment admission goes back to pending.
    void append(const Record& record);

    // ---- delivery ----

    // The set's pending records by ascending sequence.
    QList<Record> pendingRecords(const QString& setId) const;
    // The successor in force for the record: the one stored already, else `successor`, stored.
    // Throws when no record has the id.
    SubjectPlanTask recordSelectedSuccessor(const QString& recordId, const SubjectPlanTask& successor);
    // Counts an attempt at the current time and keeps the error's description (its first 500
    // characters), or none. Nothing happens for an unknown id.
    void recordAttempt(const QString& recordId, const std::exception* error = nullptr);
    void remove(const QString& recordId);

    // ---- acknowledgement and pruning ----

    // After a confirmed reset of the set: drops the set's records of older generations (a record of
    // no known generation counts as 0). A reply without a generation drops the set's records made
    // up to the reset request (its pending reset record), so what the learner did after asking for
    // the reset survives; without such a record every record of the set goes.
    void discardRecordsBeforeReset(const QString& setId, std::optional<qint64> resetGeneration);
    // Settles a delivered record: removed, or kept acknowledged with `acknowledgement` until a
    // snapshot shows it. A completed run also drops, in every set, the admissions of that run.
    void acknowledge(const QString& recordId, const std::optional<PlannerMutationAcknowledgement>& acknowledgement,
                     const std::optional<SubjectPlanSnapshot>& snapshot);
    // Drops the set's acknowledged records that `snapshot` makes obsolete.
    void pruneAcknowledged(const QString& setId, const SubjectPlanSnapshot& snapshot);
    // Drops the set's acknowledged records other than assessment admissions.
    void removeAcknowledged(const QString& setId);

    // ---- overlays ----

    // The completions of the set recorded under `progressResetGeneration` (none counts as 0), in
    // journal order, pending and acknowledged alike.
    QList<PlannerCompletionOverlay> pendingCompletionOverlays(const QString& setId,
                                                              std::optional<qint64> progressResetGeneration) const;
    // The skips, likewise: one list of task ids per record.
    QList<QList<QString>> pendingSkipOverlays(const QString& setId, std::optional<qint64> progressResetGeneration) const;

    // Writes `records` as the whole journal file; does not change the journal's list.
    void persist(const QList<Record>& records);

    // ---- inspection ----

    // A copy of every record, in journal order.
    QList<Record> records() const;
    quint64 nextSequence() const { return nextSequence_; }
    const std::optional<QString>& loadFailure() const { return journal_.loadFailure(); }
    const QString& filePath() const { return journal_.filePath(); }

    // Fails the following writes at `point` (none: writes succeed again).
    void setInjectedWriteFailure(std::optional<WriteFailurePoint> point) { journal_.setInjectedWriteFailure(point); }

    // Each record at position i (from 1) gets the sequence i and its payload's completion time
    // filled from its createdAtMs.
    static QList<Record> normalizeLoadedRecords(QList<Record> records) { return PlannerJournalTraits::normalize(std::move(records)); }
    // Whether `snapshot` already shows the effect of `record`, acknowledged with `acknowledgement`.
    static bool snapshotReflects(const Record& record, const std::optional<PlannerMutationAcknowledgement>& acknowledgement,
                                 const SubjectPlanSnapshot& snapshot);

private:
    using Journal = MutationJournal<Record, PlannerJournalTraits>;
    using Edit = Journal::Edit;
    // Appends the record unless one of its id is there (an acknowledged admission then goes back to
    // pending); the sequence after it, when it was added.
    std::optional<quint64> appendTo(Edit& edit, const Record& record) const;
    void noteAppended(std::optional<quint64> following);

    Environment environment_;
    Journal journal_;
    // 1 + the largest sequence held; only changes write it.
    std::atomic<quint64> nextSequence_ = 1;
};

} // namespace sorvel
