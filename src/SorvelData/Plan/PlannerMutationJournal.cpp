#include "SorvelData/Plan/PlannerMutationJournal.h"

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlannerTime.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using Record = PlannerMutationJournalRecord;
using State = PlannerMutationDeliveryState;

// Ids and set ids are equal as texts, canonically equivalent forms included.
bool sameText(const QString& a, const QString& b)
{
    return text::canonicallyEqual(a, b);
}

qsizetype indexOf(const QList<Record>& records, const QString& recordId)
{
    for (qsizetype i = 0; i < records.size(); ++i)
        if (sameText(records.at(i).id, recordId))
            return i;
    return -1;
}

const Record* pendingResetOf(const QList<Record>& records, const QString& setId)
{
    for (const Record& record : records) {
        const auto* reset = record.payload.as<Record::Payload::ResetProgress>();
        if (reset && record.deliveryState == State::pending && sameText(reset->setId, setId))
            return &record;
    }
    return nullptr;
}

QString describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

QByteArray readJournalFile(const FileStore& files, const QString& path)
{
    std::optional<QByteArray> bytes = files.read(path);
    if (!bytes)
        throw Error(QCoreApplication::translate("Plan", "The journal file could not be read."));
    return *std::move(bytes);
}

QString migrationVerificationFailed()
{
    return QCoreApplication::translate("Plan", "Planner journal migration verification failed.");
}

// The task ids of a journalled completion or skip as an overlay lists them.
QList<QString> overlayTaskIds(const QString& taskId, const std::optional<PlannerMutationAcknowledgement>& acknowledgement)
{
    QList<QString> ids;
    auto add = [&](const QString& candidate) {
        QString id = text::trimmed(candidate);
        if (id.isEmpty() || std::any_of(ids.begin(), ids.end(), [&](const QString& seen) { return sameText(seen, id); }))
            return;
        ids.append(std::move(id));
    };
    add(taskId);
    if (acknowledgement && acknowledgement->completedTaskId)
        add(*acknowledgement->completedTaskId);
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return ids;
}

} // namespace

PlannerMutationJournal::PlannerMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                                               const std::optional<QString>& filePath, Environment environment)
    : file_(journalName, text::trimmed(uid), filePath, std::nullopt, environment.applicationSupport, environment.files),
      environment_(std::move(environment))
{
    Q_ASSERT(environment_.clock);
    if (environment_.files->exists(file_.url()))
        loadFile();
    else if (defaults)
        migrateLegacy(*defaults, legacyKey(uid));
    nextSequence_ = sequenceAfter(records_);
}

QString PlannerMutationJournal::legacyKey(const QString& uid)
{
    const QString owner = text::trimmed(uid);
    return QStringLiteral("planner.mutation-journal.v1.") + (owner.isEmpty() ? QStringLiteral("anonymous") : owner);
}

// ---- creation ----

void PlannerMutationJournal::loadFile()
{
    QList<Record> decoded;
    try {
        decoded = json::decodeBytes<QList<Record>>(readJournalFile(*environment_.files, file_.url()));
    } catch (const Error& error) {
        // Refusing every plan action until someone repairs the file by hand would leave the learner
        // stuck for good; the file is kept for diagnosis and the journal starts afresh.
        if (!moveAside(error.description()))
            becomeUnavailable(error.description());
        return;
    }
    QList<Record> normalized = normalizeLoadedRecords(decoded);
    if (normalized != decoded) {
        try {
            file_.write(normalized);
        } catch (const std::exception& error) {
            becomeUnavailable(describe(error));
            records_ = std::move(decoded);
            return;
        }
        listWrittenAs_ = file_.lastWrite();
    }
    records_ = std::move(normalized);
}

bool PlannerMutationJournal::moveAside(const QString& reason)
{
    const QString path = file_.url();
    // The journal's file name leaves room for a temporary file's 42 extra bytes; this suffix takes
    // at most as many.
    const QString stem = path + QStringLiteral(".unreadable-")
        + environment_.clock->now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    QString aside = stem;
    for (int n = 2; environment_.files->exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    try {
        environment_.files->rename(path, aside);
    } catch (const Error& error) {
        Log::error(QStringLiteral("planner.journal.unreadable"),
                   {{QStringLiteral("error"), reason}, {QStringLiteral("moveFailed"), error.description()}});
        return false;
    }
    Log::error(QStringLiteral("planner.journal.unreadable"),
               {{QStringLiteral("error"), reason}, {QStringLiteral("keptAs"), QFileInfo(aside).fileName()}});
    return true;
}

void PlannerMutationJournal::migrateLegacy(PreferencesFile& defaults, const QString& key)
{
    const std::optional<PreferenceValue> stored = defaults.object(key);
    const QByteArray* bytes = stored ? stored->asData() : nullptr;
    if (!bytes)
        return;
    QList<Record> legacy;
    try {
        legacy = json::decodeBytes<QList<Record>>(*bytes);
    } catch (const DecodingError& error) {
        becomeUnavailable(error.description());
        return;
    }
    records_ = normalizeLoadedRecords(legacy);
    try {
        file_.write(records_);
    } catch (const std::exception& error) {
        becomeUnavailable(describe(error));
        return;
    }
    listWrittenAs_ = file_.lastWrite();
    // The legacy copy goes only once the file is known to hold exactly the migrated list.
    try {
        if (!environment_.files->exists(file_.url()))
            throw DurableMutationJournalError::unavailable(migrationVerificationFailed());
        if (json::decodeBytes<QList<Record>>(readJournalFile(*environment_.files, file_.url())) != records_)
            throw DurableMutationJournalError::unavailable(migrationVerificationFailed());
    } catch (const Error& error) {
        becomeUnavailable(error.description());
        return;
    }
    defaults.remove(key);
}

void PlannerMutationJournal::becomeUnavailable(const QString& reason)
{
    loadFailure_ = QCoreApplication::translate("Plan", "Planner mutation journal is unavailable: %1").arg(reason);
    Log::error(QStringLiteral("planner.journal.unavailable"), {{QStringLiteral("error"), reason}});
}

QList<PlannerMutationJournalRecord> PlannerMutationJournal::normalizeLoadedRecords(QList<Record> records)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        Record& record = records[i];
        record.payload = record.payload.backfillingCompletedAt(record.createdAtMs);
        record.sequence = quint64(i + 1);
    }
    return records;
}

quint64 PlannerMutationJournal::sequenceAfter(const QList<Record>& records)
{
    quint64 highest = 0;
    for (const Record& record : records)
        highest = std::max(highest, record.sequence);
    return highest == std::numeric_limits<quint64>::max() ? highest : highest + 1;
}

// ---- shared steps ----

void PlannerMutationJournal::requireAvailable() const
{
    if (loadFailure_)
        throw DurableMutationJournalError::unavailable(*loadFailure_);
}

QList<PlannerMutationJournalRecord> PlannerMutationJournal::current() const
{
    std::lock_guard state(stateMutex_);
    return records_;
}

void PlannerMutationJournal::adopt(QList<Record> records)
{
    std::lock_guard state(stateMutex_);
    records_ = std::move(records);
}

QList<PlannerMutationJournalRecord> PlannerMutationJournal::records() const
{
    return current();
}

quint64 PlannerMutationJournal::nextSequence() const
{
    std::lock_guard state(stateMutex_);
    return nextSequence_;
}

void PlannerMutationJournal::setInjectedWriteFailure(std::optional<WriteFailurePoint> point)
{
    std::lock_guard write(writeMutex_);
    file_.setInjectedFailurePoint(point);
}

void PlannerMutationJournal::persist(const QList<Record>& records)
{
    std::lock_guard write(writeMutex_);
    persistLocked(records);
}

void PlannerMutationJournal::persistLocked(const QList<Record>& records)
{
    try {
        file_.write(records);
    } catch (const std::exception& error) {
        throw DurableMutationJournalError::unavailable(
            QCoreApplication::translate("Plan", "Planner mutation journal could not be persisted: %1").arg(describe(error)));
    }
}

void PlannerMutationJournal::commitLocked(QList<Record> records)
{
    persistLocked(records);
    adopt(std::move(records));
    listWrittenAs_ = file_.lastWrite();
}

template <class Keep>
void PlannerMutationJournal::filterLocked(Keep keep)
{
    const QList<Record> records = current();
    QList<Record> kept;
    kept.reserve(records.size());
    for (const Record& record : records)
        if (keep(record))
            kept.append(record);
    if (kept.size() == records.size())
        return;
    commitLocked(std::move(kept));
}

void PlannerMutationJournal::removeLocked(const QString& recordId)
{
    filterLocked([&](const Record& record) { return !sameText(record.id, recordId); });
}

// ---- loading and appending ----

std::optional<PlannerMutationJournalRecord> PlannerMutationJournal::pendingResetRecord(const QString& setId) const
{
    requireAvailable();
    const QList<Record> records = current();
    if (const Record* reset = pendingResetOf(records, setId))
        return *reset;
    return std::nullopt;
}

PlannerMutationJournalRecord PlannerMutationJournal::beginReset(const QString& setId)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    {
        const QList<Record> records = current();
        if (const Record* reset = pendingResetOf(records, setId))
            return *reset;
    }
    Record record;
    record.payload = Payload::resetProgress(setId, randomUuidText(*environment_.random));
    record.id = record.payload.operationKey();
    record.createdAtMs = environment_.clock->now().toMSecsSinceEpoch();
    appendLocked(record);
    return record;
}

void PlannerMutationJournal::append(const Record& record)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    appendLocked(record);
}

void PlannerMutationJournal::appendLocked(const Record& record)
{
    {
        const QList<Record> records = current();
        if (const qsizetype found = indexOf(records, record.id); found >= 0) {
            // An admission asked for again is delivered again; anything else is there already.
            const Record& stored = records.at(found);
            if (!stored.payload.as<Payload::AdmitAssessment>() || stored.deliveryState != State::acknowledged)
                return;
            QList<Record> next = records;
            next[found].deliveryState = State::pending;
            commitLocked(std::move(next));
            return;
        }
    }
    Record added = record;
    added.payload = record.payload.backfillingCompletedAt(record.createdAtMs);
    added.sequence = nextSequence();
    const quint64 following = sequenceAfter({added}); // the highest sequence so far is below it
    // The file adds the record to the list it last wrote when that is this list: the common case,
    // which then encodes one record and copies no list.
    bool appended = false;
    try {
        appended = file_.append(listWrittenAs_, added);
    } catch (const std::exception& error) {
        throw DurableMutationJournalError::unavailable(
            QCoreApplication::translate("Plan", "Planner mutation journal could not be persisted: %1").arg(describe(error)));
    }
    if (!appended) {
        QList<Record> next = current();
        next.append(added);
        persistLocked(next);
    }
    // Never grown in place: a reader that has let its copy go may still share the list's storage,
    // and nothing orders its reads before our writes. Only writers change the list, one at a time.
    QList<Record> grown = current();
    grown.append(std::move(added));
    std::lock_guard state(stateMutex_);
    records_ = std::move(grown);
    nextSequence_ = following;
    listWrittenAs_ = file_.lastWrite();
}

// ---- delivery ----

QList<PlannerMutationJournalRecord> PlannerMutationJournal::pendingRecords(const QString& setId) const
{
    requireAvailable();
    QList<Record> pending;
    const QList<Record> records = current();
    for (const Record& record : records)
        if (record.deliveryState == State::pending && sameText(record.payload.setId(), setId))
            pending.append(record);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Record& a, const Record& b) { return a.sequence < b.sequence; });
    return pending;
}

SubjectPlanTask PlannerMutationJournal::recordSelectedSuccessor(const QString& recordId, const SubjectPlanTask& successor)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    const QList<Record> records = current();
    const qsizetype found = indexOf(records, recordId);
    if (found < 0)
        throw DurableMutationJournalError::unavailable(
            QCoreApplication::translate("Plan", "The successor intent is unavailable."));
    if (records.at(found).selectedSuccessor)
        return *records.at(found).selectedSuccessor;
    QList<Record> next = records;
    next[found].selectedSuccessor = successor;
    commitLocked(std::move(next));
    return successor;
}

void PlannerMutationJournal::recordAttempt(const QString& recordId, const std::exception* error)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    const QList<Record> records = current();
    const qsizetype found = indexOf(records, recordId);
    if (found < 0)
        return;
    QList<Record> next = records;
    Record& record = next[found];
    if (record.attemptCount < std::numeric_limits<qint64>::max())
        ++record.attemptCount;
    record.lastAttemptAtMs = environment_.clock->now().toMSecsSinceEpoch();
    record.lastError = error ? std::optional(text::prefixGraphemes(describe(*error), 500)) : std::nullopt;
    commitLocked(std::move(next));
}

void PlannerMutationJournal::remove(const QString& recordId)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    removeLocked(recordId);
}

// ---- acknowledgement and pruning ----

void PlannerMutationJournal::discardRecordsBeforeReset(const QString& setId, std::optional<qint64> resetGeneration)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    if (!resetGeneration) {
        // Without a generation only the order of appending tells which actions predate the reset.
        std::optional<quint64> request;
        if (const Record* reset = pendingResetOf(current(), setId))
            request = reset->sequence;
        filterLocked([&](const Record& record) {
            return !sameText(record.payload.setId(), setId) || (request && record.sequence > *request);
        });
        return;
    }
    const qint64 generation = *resetGeneration;
    filterLocked([&](const Record& record) {
        if (!sameText(record.payload.setId(), setId))
            return true;
        const std::optional<qint64> known = record.knownProgressResetGeneration();
        return known ? *known >= generation : generation <= 0;
    });
}

void PlannerMutationJournal::acknowledge(const QString& recordId,
                                         const std::optional<PlannerMutationAcknowledgement>& acknowledgement,
                                         const std::optional<SubjectPlanSnapshot>& snapshot)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    std::optional<Record> found;
    {
        const QList<Record> records = current();
        const qsizetype index = indexOf(records, recordId);
        if (index < 0)
            return;
        found = records.at(index);
    }
    auto mark = [&] {
        const QList<Record> records = current();
        const qsizetype index = indexOf(records, recordId);
        if (index < 0)
            return;
        QList<Record> next = records;
        Record& record = next[index];
        record.deliveryState = State::acknowledged;
        record.acknowledgement = acknowledgement;
        record.lastError = std::nullopt;
        commitLocked(std::move(next));
    };

    if (found->payload.as<Payload::AdmitAssessment>() && acknowledgement && acknowledgement->admissionAttachment()) {
        mark();
        return;
    }
    if (acknowledgement && acknowledgement->completedRunId) {
        const QString& run = *acknowledgement->completedRunId;
        filterLocked([&](const Record& record) {
            const PlanTaskAttemptAttachment* attachment = record.admissionAttachment();
            return !attachment || !sameText(attachment->runId, run);
        });
    }
    if (!found->payload.completionTaskId() && !found->payload.skipTaskId()) {
        removeLocked(recordId);
        return;
    }
    if (snapshot && snapshotReflects(*found, acknowledgement, *snapshot)) {
        removeLocked(recordId);
        return;
    }
    mark();
}

void PlannerMutationJournal::pruneAcknowledged(const QString& setId, const SubjectPlanSnapshot& snapshot)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    const qint64 shown = snapshot.progressResetGeneration.value_or(0);
    filterLocked([&](const Record& record) {
        if (record.deliveryState == State::pending || !sameText(record.payload.setId(), setId))
            return true;
        const qint64 known = record.knownProgressResetGeneration().value_or(0);
        if (known != shown)
            return known > shown;
        // An admission stays until its run completes or a newer reset passes it.
        if (record.payload.as<Payload::AdmitAssessment>())
            return true;
        return !snapshotReflects(record, record.acknowledgement, snapshot);
    });
}

void PlannerMutationJournal::removeAcknowledged(const QString& setId)
{
    std::lock_guard write(writeMutex_);
    requireAvailable();
    filterLocked([&](const Record& record) {
        return record.deliveryState == State::pending || record.payload.as<Payload::AdmitAssessment>()
            || !sameText(record.payload.setId(), setId);
    });
}

bool PlannerMutationJournal::snapshotReflects(const Record& record,
                                              const std::optional<PlannerMutationAcknowledgement>& acknowledgement,
                                              const SubjectPlanSnapshot& snapshot)
{
    if (record.payload.observedProgressResetGeneration().value_or(0) != snapshot.progressResetGeneration.value_or(0))
        return false;

    const std::optional<QString> skipped = record.payload.skipTaskId();
    QList<QString> ids;
    if (const std::optional<QString> own = skipped ? skipped : record.payload.completionTaskId())
        ids.append(*own);
    if (acknowledgement && acknowledgement->completedTaskId
        && std::none_of(ids.begin(), ids.end(),
                        [&](const QString& id) { return sameText(id, *acknowledgement->completedTaskId); }))
        ids.append(*acknowledgement->completedTaskId);

    // The first task that either id names decides alone.
    for (const SubjectPlanTask& task : snapshot.tasks) {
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
    for (const auto& [answered, shown] : revisions)
        if (answered && shown.value_or(lowest) < *answered)
            return false;
    if (!sameText(snapshot.subjectId, plan.subjectId) || !sameText(snapshot.date, plan.date))
        return false;
    const qint64 shownAsOf = PlannerTimestampParser::parse(snapshot.asOf).value_or(lowest);
    const qint64 answeredAsOf = PlannerTimestampParser::parse(plan.asOf).value_or(std::numeric_limits<qint64>::max());
    return shownAsOf >= answeredAsOf;
}

// ---- overlays ----

QList<PlannerCompletionOverlay> PlannerMutationJournal::pendingCompletionOverlays(
    const QString& setId, std::optional<qint64> progressResetGeneration) const
{
    requireAvailable();
    const qint64 requested = progressResetGeneration.value_or(0);
    QList<PlannerCompletionOverlay> overlays;
    const QList<Record> records = current();
    for (const Record& record : records) {
        if (!sameText(record.payload.setId(), setId)
            || record.payload.observedProgressResetGeneration().value_or(0) != requested)
            continue;
        if (const std::optional<QString> taskId = record.payload.completionTaskId())
            overlays.append({overlayTaskIds(*taskId, record.acknowledgement), record.createdAtMs});
    }
    return overlays;
}

QList<QList<QString>> PlannerMutationJournal::pendingSkipOverlays(const QString& setId,
                                                                  std::optional<qint64> progressResetGeneration) const
{
    requireAvailable();
    const qint64 requested = progressResetGeneration.value_or(0);
    QList<QList<QString>> overlays;
    const QList<Record> records = current();
    for (const Record& record : records) {
        if (!sameText(record.payload.setId(), setId)
            || record.payload.observedProgressResetGeneration().value_or(0) != requested)
            continue;
        if (const std::optional<QString> taskId = record.payload.skipTaskId())
            overlays.append(overlayTaskIds(*taskId, record.acknowledgement));
    }
    return overlays;
}

} // namespace sorvel
