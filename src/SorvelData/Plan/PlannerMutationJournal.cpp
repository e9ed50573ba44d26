/*
 * Carries a user's plan actions from first record to final removal. An action enters through
 * append or beginReset and takes the next sequence; pendingRecords lists what is still to be sent,
 * recordAttempt notes each try, and acknowledge either removes the record or keeps it as
 * acknowledged. A kept completion or skip goes on feeding the overlays until pruneAcknowledged
 * finds it in a snapshot, or a reset or removeAcknowledged drops it. Edits run as callbacks inside
 * journal_.change, so looking a record up and altering it is one step, while nextSequence_ is
 * moved apart from the list by noteAppended.
 */
#include "SorvelData/Plan/PlannerMutationJournal.h"

#include "SorvelData/Journal/JournalSupport.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlannerTime.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using Record = PlannerMutationJournalRecord;
using State = PlannerMutationDeliveryState;

// Ids and set ids are equal as texts, canonically equivalent forms included.
bool sameText(const QString& a, const QString& b)
{
    // For example, "é" as one code point equals "e" followed by a combining acute accent, which a
    // plain == on QString would tell apart.
    return text::canonicallyEqual(a, b);
}

// Gives the first match, or -1. The position holds only for the list it was searched in, so
// callers look it up again inside each change.
qsizetype indexOf(const QList<Record>& records, const QString& recordId)
{
    for (qsizetype i = 0; i < records.size(); ++i)
        if (sameText(records.at(i).id, recordId))
            return i;
    return -1;
}

// The result points into `records`, or is null when the set has no pending reset. Callers copy
// what they need before the list is edited or the read ends.
const Record* pendingResetOf(const QList<Record>& records, const QString& setId)
{
    for (const Record& record : records) {
        const auto* reset = record.payload.as<Record::Payload::ResetProgress>();
        if (reset && record.deliveryState == State::pending && sameText(reset->setId, setId))
            return &record;
    }
    return nullptr;
}

// The task ids of a journalled completion or skip as an overlay lists them.
QList<QString> overlayTaskIds(const QString& taskId, const std::optional<PlannerMutationAcknowledgement>& acknowledgement)
{
    QList<QString> ids;
    auto add = [&](const QString& candidate) {
        // Trimming comes before the blank and duplicate tests, so " t1 " and "t1" give one entry
        // and an id of spaces gives none.
        QString id = text::trimmed(candidate);
        if (id.isEmpty() || std::any_of(ids.begin(), ids.end(), [&](const QString& seen) { return sameText(seen, id); }))
            return;
        ids.append(std::move(id));
    };
    add(taskId);
    if (acknowledgement && acknowledgement->completedTaskId)
        add(*acknowledgement->completedTaskId);
    // Compares by code point, not by QString's UTF-16 units. U+1F600 begins with the unit 0xD83D
    // and would sort before U+FF21 as UTF-16, but comes after it here.
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return ids;
}

} // namespace

// ---- what the journal is ----

QString PlannerJournalTraits::unreadable()
{
    return QCoreApplication::translate("Plan", "The journal file could not be read.");
}

QString PlannerJournalTraits::unavailable(const QString& reason)
{
    return QCoreApplication::translate("Plan", "Planner mutation journal is unavailable: %1").arg(reason);
}

QString PlannerJournalTraits::persistFailed(const QString& reason)
{
    return QCoreApplication::translate("Plan", "Planner mutation journal could not be persisted: %1").arg(reason);
}

QString PlannerJournalTraits::migrationVerificationFailed()
{
    return QCoreApplication::translate("Plan", "Planner journal migration verification failed.");
}

QList<PlannerMutationJournalRecord> PlannerJournalTraits::normalize(QList<Record> records)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        Record& record = records[i];
        // Uses the record's own creation time, so a completion without a time is dated when the
        // action was recorded, not when the journal was loaded.
        record.payload = record.payload.backfillingCompletedAt(record.createdAtMs);
        // Position replaces whatever sequence was stored: records holding 4, 9 and 12 become 1, 2
        // and 3. List order therefore becomes delivery order, since pendingRecords sorts by this
        // number.
        record.sequence = quint64(i + 1);
    }
    return records;
}

PlannerMutationJournal::PlannerMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                                               const std::optional<QString>& filePath, Environment environment)
    : environment_(environment),
      journal_(std::move(defaults), uid, filePath,
               MutationJournalEnvironment{.clock = environment.clock,
                                          .applicationSupport = environment.applicationSupport,
                                          .files = environment.files})
{
    Q_ASSERT(environment_.clock);
    // Has to follow the construction of journal_, whose records determine the first free number;
    // until then the member holds its default of 1.
    nextSequence_ = journal_.sequenceAfterHighest();
}

QString PlannerMutationJournal::legacyKey(const QString& uid)
{
    return Journal::legacyKey(uid);
}

QList<PlannerMutationJournalRecord> PlannerMutationJournal::records() const
{
    return journal_.records();
}

void PlannerMutationJournal::persist(const QList<Record>& records)
{
    journal_.persist(records);
}

// ---- loading and appending ----

std::optional<PlannerMutationJournalRecord> PlannerMutationJournal::pendingResetRecord(const QString& setId) const
{
    journal_.requireAvailable();
    // The record is copied out within the callback, because the pointer from pendingResetOf refers
    // to the journal's own list.
    return journal_.read([&](const QList<Record>& records) -> std::optional<Record> {
        if (const Record* reset = pendingResetOf(records, setId))
            return *reset;
        return std::nullopt;
    });
}

// Leaves nextSequence_ alone and returns the number that should follow, or nothing when no record
// was added. The caller passes it to noteAppended through the second callback of change().
std::optional<quint64> PlannerMutationJournal::appendTo(Edit& edit, const Record& record) const
{
    const QList<Record>& records = edit.records();
    // The key lookup comes first, so the list is scanned only when the id is present. Both tests
    // treat canonically equivalent ids as equal; if they differed, a duplicate could slip in.
    if (const qsizetype found = edit.holds(PlannerJournalTraits::key(record)) ? indexOf(records, record.id) : -1; found >= 0) {
        // An admission asked for again is delivered again; anything else is there already.
        const Record& stored = records.at(found);
        if (stored.payload.as<Payload::AdmitAssessment>() && stored.deliveryState == State::acknowledged)
            edit.edited(found).deliveryState = State::pending;
        return std::nullopt;
    }
    // Works on a copy, and any sequence the caller set is overwritten. With nextSequence_ at 7,
    // the added record gets 7 and 8 is returned.
    Record added = record;
    added.payload = record.payload.backfillingCompletedAt(record.createdAtMs);
    added.sequence = nextSequence_;
    // The highest sequence so far is below it.
    const quint64 following = journal::sequenceAfter(added.sequence);
    edit.append(std::move(added));
    return following;
}

void PlannerMutationJournal::noteAppended(std::optional<quint64> following)
{
    // An empty value means the id was already present, so no number was used up and the counter
    // stays.
    if (following)
        nextSequence_ = *following;
}

PlannerMutationJournalRecord PlannerMutationJournal::beginReset(const QString& setId)
{
    journal_.requireAvailable();
    // Kept outside both callbacks because change() returns the record here, which leaves the
    // second callback no other way to get the number.
    std::optional<quint64> following;
    return journal_.change(
        [&](Edit& edit) {
            // Asking again while a reset is pending reuses its client operation id. Search and
            // append share one change, so two simultaneous calls cannot both add a reset for the
            // set.
            if (const Record* pending = pendingResetOf(edit.records(), setId))
                return *pending;
            Record record;
            record.payload = Payload::resetProgress(setId, randomUuidText(*environment_.random));
            // The id is derived from the payload, so the payload with its fresh operation id must
            // be set first.
            record.id = record.payload.operationKey();
            record.createdAtMs = environment_.clock->now().toMSecsSinceEpoch();
            following = appendTo(edit, record);
            return record;
        },
        [&](const Record&) { noteAppended(following); });
}

void PlannerMutationJournal::append(const Record& record)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) { return appendTo(edit, record); },
                    [&](const std::optional<quint64>& following) { noteAppended(following); });
}

// ---- delivery ----

QList<PlannerMutationJournalRecord> PlannerMutationJournal::pendingRecords(const QString& setId) const
{
    journal_.requireAvailable();
    QList<Record> pending = journal_.read([&](const QList<Record>& records) {
        QList<Record> matching;
        for (const Record& record : records)
            if (record.deliveryState == State::pending && sameText(record.payload.setId(), setId))
                matching.append(record);
        return matching;
    });
    // Sorts the copied records after the read has ended, so the journal is not held up meanwhile.
    // Equal sequences keep their journal order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Record& a, const Record& b) { return a.sequence < b.sequence; });
    return pending;
}

SubjectPlanTask PlannerMutationJournal::recordSelectedSuccessor(const QString& recordId, const SubjectPlanTask& successor)
{
    journal_.requireAvailable();
    return journal_.change([&](Edit& edit) {
        const qsizetype found = indexOf(edit.records(), recordId);
        if (found < 0)
            throw DurableMutationJournalError::unavailable(
                QCoreApplication::translate("Plan", "The successor intent is unavailable."));
        // The first choice wins: if A is stored and a retry offers B, the caller gets A back and
        // must go on with it.
        if (const std::optional<SubjectPlanTask>& selected = edit.records().at(found).selectedSuccessor)
            return *selected;
        edit.edited(found).selectedSuccessor = successor;
        return successor;
    });
}

void PlannerMutationJournal::recordAttempt(const QString& recordId, const std::exception* error)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        const qsizetype found = indexOf(edit.records(), recordId);
        if (found < 0)
            return;
        Record& record = edit.edited(found);
        // Stops at the largest value, since incrementing a signed integer beyond it is undefined
        // behaviour.
        if (record.attemptCount < std::numeric_limits<qint64>::max())
            ++record.attemptCount;
        record.lastAttemptAtMs = environment_.clock->now().toMSecsSinceEpoch();
        // A null error clears the text left by an earlier attempt. The delivery state is not
        // touched, so a failed record stays pending and is listed again.
        record.lastError = error ? std::optional(text::prefixGraphemes(journal::describe(*error), 500)) : std::nullopt;
    });
}

void PlannerMutationJournal::remove(const QString& recordId)
{
    journal_.requireAvailable();
    // removeUnless keeps the records for which the callback returns true, hence the negated
    // comparison. An unknown id matches nothing and the list stays as it was.
    journal_.change([&](Edit& edit) { edit.removeUnless([&](const Record& record) { return !sameText(record.id, recordId); }); });
}

// ---- acknowledgement and pruning ----

void PlannerMutationJournal::discardRecordsBeforeReset(const QString& setId, std::optional<qint64> resetGeneration)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        if (!resetGeneration) {
            // Without a generation only the order of appending tells which actions predate the reset.
            std::optional<quint64> request;
            // The sequence is copied before the removal below, which also takes out the reset
            // record itself.
            if (const Record* reset = pendingResetOf(edit.records(), setId))
                request = reset->sequence;
            // With the reset at sequence 5, the set's records 3 and 5 go and 6 stays. With no
            // pending reset `request` is empty, the last test fails and all of the set's records
            // go.
            edit.removeUnless([&](const Record& record) {
                return !sameText(record.payload.setId(), setId) || (request && record.sequence > *request);
            });
            return;
        }
        const qint64 generation = *resetGeneration;
        // For generation 3, a record known at 2 goes, one at 3 stays, and one without a known
        // generation goes; that last one stays only when the generation is 0 or less. Pending
        // records are judged the same way.
        edit.removeUnless([&](const Record& record) {
            if (!sameText(record.payload.setId(), setId))
                return true;
            const std::optional<qint64> known = record.knownProgressResetGeneration();
            return known ? *known >= generation : generation <= 0;
        });
    });
}

void PlannerMutationJournal::acknowledge(const QString& recordId,
                                         const std::optional<PlannerMutationAcknowledgement>& acknowledgement,
                                         const std::optional<SubjectPlanSnapshot>& snapshot)
{
    journal_.requireAvailable();
    // One write: the run's admissions dropped, then the record settled.
    journal_.change([&](Edit& edit) {
        const QList<Record>& records = edit.records();
        const qsizetype index = indexOf(records, recordId);
        if (index < 0)
            return;
        // `found` and `index` are still used after the loop below has removed records, so this
        // method relies on Edit::remove leaving the other positions in place.
        const Record& found = records.at(index);
        auto mark = [&] {
            Record& record = edit.edited(index);
            record.deliveryState = State::acknowledged;
            record.acknowledgement = acknowledgement;
            record.lastError = std::nullopt;
        };

        // An acknowledged admission with an attachment is kept, because the attachment's run id is
        // what later lets the completion of that run find and drop it.
        if (found.payload.as<Payload::AdmitAssessment>() && acknowledgement && acknowledgement->admissionAttachment()) {
            mark();
            return;
        }
        // Set when the record being acknowledged is itself one of the admissions dropped for the
        // run; it must then be neither marked nor removed again.
        bool dropped = false;
        if (acknowledgement && acknowledgement->completedRunId) {
            const QString& run = *acknowledgement->completedRunId;
            for (qsizetype i = 0; i < records.size(); ++i) {
                const PlanTaskAttemptAttachment* attachment = records.at(i).admissionAttachment();
                if (attachment && sameText(attachment->runId, run)) {
                    edit.remove(i);
                    dropped = dropped || i == index;
                }
            }
        }
        if (dropped)
            return;
        // Only a completion or a skip has an effect to wait for in a snapshot. Other records
        // reaching this point are finished once answered, and so is an action the given snapshot
        // already shows.
        if ((!found.payload.completionTaskId() && !found.payload.skipTaskId())
            || (snapshot && snapshotReflects(found, acknowledgement, *snapshot))) {
            edit.removeUnless([&](const Record& record) { return !sameText(record.id, recordId); });
            return;
        }
        // From here the record is no longer sent but still supplies its overlay, so the task does
        // not fall back to its old status before a newer snapshot arrives.
        mark();
    });
}

void PlannerMutationJournal::pruneAcknowledged(const QString& setId, const SubjectPlanSnapshot& snapshot)
{
    journal_.requireAvailable();
    const qint64 shown = snapshot.progressResetGeneration.value_or(0);
    journal_.change([&](Edit& edit) {
        edit.removeUnless([&](const Record& record) {
            if (record.deliveryState == State::pending || !sameText(record.payload.setId(), setId))
                return true;
            const qint64 known = record.knownProgressResetGeneration().value_or(0);
            // With the snapshot at generation 3, a record known at 2 is obsolete and goes, while
            // one at 4 is ahead of the snapshot and stays. Only equal generations reach the tests
            // below.
            if (known != shown)
                return known > shown;
            // An admission stays until its run completes or a newer reset passes it.
            if (record.payload.as<Payload::AdmitAssessment>())
                return true;
            return !snapshotReflects(record, record.acknowledgement, snapshot);
        });
    });
}

void PlannerMutationJournal::removeAcknowledged(const QString& setId)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        // No snapshot is consulted, unlike in pruneAcknowledged, so acknowledged completions and
        // skips lose their overlays even if the plan does not show them yet.
        edit.removeUnless([&](const Record& record) {
            return record.deliveryState == State::pending || record.payload.as<Payload::AdmitAssessment>()
                || !sameText(record.payload.setId(), setId);
        });
    });
}

bool PlannerMutationJournal::snapshotReflects(const Record& record,
                                              const std::optional<PlannerMutationAcknowledgement>& acknowledgement,
                                              const SubjectPlanSnapshot& snapshot)
{
    // Must be the same generation, with none counting as 0. A snapshot from before or after
    // another reset says nothing about this action, whatever its task statuses are.
    if (record.payload.observedProgressResetGeneration().value_or(0) != snapshot.progressResetGeneration.value_or(0))
        return false;

    // A skip takes precedence over a completion, both for the id looked up and for the status
    // expected below.
    const std::optional<QString> skipped = record.payload.skipTaskId();
    QList<QString> ids;
    if (const std::optional<QString> own = skipped ? skipped : record.payload.completionTaskId())
        ids.append(*own);
    // The acknowledgement may name the task by another id than the payload did, so a task matching
    // either one counts.
    if (acknowledgement && acknowledgement->completedTaskId
        && std::none_of(ids.begin(), ids.end(),
                        [&](const QString& id) { return sameText(id, *acknowledgement->completedTaskId); }))
        ids.append(*acknowledgement->completedTaskId);

    // The first task that either id names decides alone.
    for (const SubjectPlanTask& task : snapshot.tasks) {
        // A matching task with any other status means not reflected, even if its revisions are new
        // enough or a later task would match too.
        if (std::any_of(ids.begin(), ids.end(), [&](const QString& id) { return task.matchesTaskId(id); }))
            return task.status.value == (skipped ? PlanTaskStatusCase::skipped : PlanTaskStatusCase::done);
    }

    // No task shows it: the snapshot reflects the action when it is at least the plan the server
    // answered with.
    if (!acknowledgement || !acknowledgement->plan)
        return false;
    const PlannerPlanVersion& plan = *acknowledgement->plan;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    const std::pair<const std::optional<qint64>&, const std::optional<qint64>&> revisions[] = {
        {plan.inputsRevision, snapshot.inputsRevision},
        {plan.projectionRevision, snapshot.projectionRevision},
        {plan.artifactRevision, snapshot.artifactRevision},
        {plan.planRevision, snapshot.planRevision}};
    // A revision the answer lacks is not compared. If it answered 8, a snapshot at 7 fails, and so
    // does one without that revision, which counts as the lowest value; 8 or more passes.
    for (const auto& [answered, shown] : revisions)
        if (answered && shown.value_or(lowest) < *answered)
            return false;
    if (!sameText(snapshot.subjectId, plan.subjectId) || !sameText(snapshot.date, plan.date))
        return false;
    // The two fallbacks lie at opposite ends, so an unreadable time on either side gives false and
    // the record is kept longer rather than dropped too early. Equal times are enough.
    const qint64 shownAsOf = PlannerTimestampParser::parse(snapshot.asOf).value_or(lowest);
    const qint64 answeredAsOf = PlannerTimestampParser::parse(plan.asOf).value_or(std::numeric_limits<qint64>::max());
    return shownAsOf >= answeredAsOf;
}

// ---- overlays ----

QList<PlannerCompletionOverlay> PlannerMutationJournal::pendingCompletionOverlays(
    const QString& setId, std::optional<qint64> progressResetGeneration) const
{
    journal_.requireAvailable();
    const qint64 requested = progressResetGeneration.value_or(0);
    return journal_.read([&](const QList<Record>& records) {
        QList<PlannerCompletionOverlay> overlays;
        for (const Record& record : records) {
            // Compares the generation the action was taken under, so completions from before a
            // reset are not painted onto the plan that follows it.
            if (!sameText(record.payload.setId(), setId)
                || record.payload.observedProgressResetGeneration().value_or(0) != requested)
                continue;
            if (const std::optional<QString> taskId = record.payload.completionTaskId())
                overlays.append({overlayTaskIds(*taskId, record.acknowledgement), record.createdAtMs});
        }
        return overlays;
    });
}

QList<QList<QString>> PlannerMutationJournal::pendingSkipOverlays(const QString& setId,
                                                                  std::optional<qint64> progressResetGeneration) const
{
    journal_.requireAvailable();
    const qint64 requested = progressResetGeneration.value_or(0);
    return journal_.read([&](const QList<Record>& records) {
        QList<QList<QString>> overlays;
        for (const Record& record : records) {
            if (!sameText(record.payload.setId(), setId)
                || record.payload.observedProgressResetGeneration().value_or(0) != requested)
                continue;
            // The delivery state is not tested, so a skip is painted from the moment it is
            // journalled until its record is removed.
            if (const std::optional<QString> taskId = record.payload.skipTaskId())
                overlays.append(overlayTaskIds(*taskId, record.acknowledgement));
        }
        return overlays;
    });
}

} // namespace sorvel
