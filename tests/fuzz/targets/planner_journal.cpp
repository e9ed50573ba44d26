// The planner journal's loader over any file content. What decodes as records encodes and decodes
// again to equal records with equal hashes, normalises idempotently and names itself; a journal
// opened on the file either holds exactly those records normalised, or (when they do not decode)
// has set the file aside and starts empty, and in both cases is available, keeps its file equal to
// its list through appends, acknowledgements and prunes, and reads back the same after a restart.
#include "FuzzSupport.h"

#include "SorvelData/Plan/PlannerMutationJournal.h"
#include "SorvelStorage/FileStore.h"

using namespace sorvel;

namespace {

using Record = PlannerMutationJournalRecord;

QList<Record> stored(const MemoryFileStore& files, const QString& path)
{
    return json::decodeBytes<QList<Record>>(files.read(path).value_or(QByteArray()));
}

void checkRecords(const QList<Record>& records)
{
    const QList<Record> again = json::decodeBytes<QList<Record>>(AtomicMutationJournalFile<Record>::encode(records));
    FUZZ_CHECK(again == records);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& record = records.at(i);
        FUZZ_CHECK(qHash(again.at(i), 11) == qHash(record, 11));
        const Record::Payload& payload = record.payload;
        FUZZ_CHECK(!(payload.completionTaskId() && payload.skipTaskId()));
        FUZZ_CHECK(payload.backfillingCompletedAt(record.createdAtMs).operationKey() == payload.operationKey());
        FUZZ_CHECK(!Record::idForOperationKey(payload.operationKey(QStringLiteral("r"))).isEmpty());
        (void)record.knownProgressResetGeneration();
    }
    const QList<Record> normal = PlannerMutationJournal::normalizeLoadedRecords(records);
    FUZZ_CHECK(PlannerMutationJournal::normalizeLoadedRecords(normal) == normal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes = fuzz::bytes(data, size);
    // The journal's file lives in memory: no file system call per input.
    const auto files = std::make_shared<MemoryFileStore>();
    const QString path = QStringLiteral("/planner/planner-v2.json");
    files->write(path, bytes);

    std::optional<QList<Record>> decoded;
    try {
        decoded = json::decodeBytes<QList<Record>>(bytes);
    } catch (const DecodingError&) {
    }
    if (decoded)
        checkRecords(*decoded);

    const PlannerMutationJournalEnvironment environment{
        .clock = std::make_shared<ManualClock>(), .random = std::make_shared<SeededRandom>(1), .files = files};
    QList<Record> loaded;
    {
        PlannerMutationJournal journal(nullptr, QStringLiteral("u"), path, environment);
        FUZZ_CHECK(!journal.loadFailure());
        loaded = journal.records();
        if (decoded) {
            FUZZ_CHECK(loaded == PlannerMutationJournal::normalizeLoadedRecords(*decoded));
            FUZZ_CHECK(stored(*files, path) == loaded);
        } else {
            FUZZ_CHECK(loaded.isEmpty() && !files->exists(path));
            FUZZ_CHECK(files->paths().size() == 1); // the file set aside
            return 0;
        }
        FUZZ_CHECK(journal.nextSequence() == quint64(loaded.size() + 1));

        // The journal's own operations over whatever it loaded.
        const SubjectPlanSnapshot empty;
        for (const Record& record : loaded) {
            const QString& setId = record.payload.setId();
            journal.pendingRecords(setId);
            journal.pendingCompletionOverlays(setId, record.knownProgressResetGeneration());
            journal.pendingSkipOverlays(setId, std::nullopt);
            journal.pruneAcknowledged(setId, empty);
        }
        if (!loaded.isEmpty()) {
            const Record& first = loaded.first();
            journal.recordAttempt(first.id);
            journal.acknowledge(first.id, PlannerMutationAcknowledgement{.completedTaskId = first.id}, std::nullopt);
            journal.beginReset(first.payload.setId());
            journal.discardRecordsBeforeReset(first.payload.setId(), std::nullopt);
        }
        Record added;
        added.payload = Record::Payload::complete(QStringLiteral("s"), QStringLiteral("t"), std::nullopt);
        added.id = Record::idForOperationKey(added.payload.operationKey());
        journal.append(added);
        loaded = journal.records();
        FUZZ_CHECK(stored(*files, path) == loaded);
    }
    PlannerMutationJournal reopened(nullptr, QStringLiteral("u"), path, environment);
    FUZZ_CHECK(reopened.records() == PlannerMutationJournal::normalizeLoadedRecords(loaded));
    return 0;
}
