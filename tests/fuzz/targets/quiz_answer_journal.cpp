// The quiz answer journal's loader over any file content. What decodes as records encodes and
// decodes again to equal records with equal hashes and normalises idempotently; a journal opened
// on the file either holds exactly those records normalised, or (when they do not decode) has set
// the file aside and starts empty, and in both cases is available, keeps its file equal to its list
// through its operations, and reads back the same after a restart.
#include "FuzzSupport.h"

#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelStorage/FileStore.h"

using namespace sorvel;

namespace {

using Record = QuizAnswerMutationRecord;

QList<Record> stored(const MemoryFileStore& files, const QString& path)
{
    return json::decodeBytes<QList<Record>>(files.read(path).value_or(QByteArray()));
}

void checkRecords(const QList<Record>& records)
{
    const QList<Record> again = json::decodeBytes<QList<Record>>(AtomicMutationJournalFile<Record>::encode(records));
    FUZZ_CHECK(again == records);
    for (qsizetype i = 0; i < records.size(); ++i)
        FUZZ_CHECK(qHash(again.at(i), 11) == qHash(records.at(i), 11));
    const QList<Record> normal = Record::normalizedSequences(records);
    FUZZ_CHECK(normal.size() == records.size());
    FUZZ_CHECK(Record::normalizedSequences(normal) == normal);
    for (qsizetype i = 1; i < normal.size(); ++i)
        FUZZ_CHECK(normal.at(i - 1).sequence < normal.at(i).sequence || normal.at(i).sequence == std::numeric_limits<quint64>::max());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes = fuzz::bytes(data, size);
    const auto files = std::make_shared<MemoryFileStore>();
    const QString path = QStringLiteral("/quiz/quiz-answers-v2.json");
    files->write(path, bytes);

    std::optional<QList<Record>> decoded;
    try {
        decoded = json::decodeBytes<QList<Record>>(bytes);
    } catch (const DecodingError&) {
    }
    if (decoded)
        checkRecords(*decoded);

    const QuizJournalEnvironment environment{.clock = std::make_shared<ManualClock>(), .files = files};
    QList<Record> loaded;
    {
        QuizAnswerMutationJournal journal(nullptr, QStringLiteral("u"), path, environment);
        FUZZ_CHECK(!journal.loadFailure());
        loaded = journal.records();
        if (!decoded) {
            FUZZ_CHECK(loaded.isEmpty() && !files->exists(path));
            FUZZ_CHECK(files->paths().size() == 1); // the file set aside
            return 0;
        }
        FUZZ_CHECK(loaded == QuizAnswerMutationJournal::normalizeLoadedRecords(*decoded));
        if (loaded != *decoded)
            FUZZ_CHECK(stored(*files, path) == loaded);

        for (const Record& record : loaded) {
            const QString& setId = record.payload.setId();
            journal.pendingRecords(setId, record.payload.quizId());
            journal.undeliveredQuestionIds(setId, std::nullopt);
        }
        if (!loaded.isEmpty()) {
            const Record& first = loaded.first();
            journal.recordFailure(first.id, nullptr);
            journal.setDeliveryState(first.id, QuizAnswerMutationDeliveryState::delivered);
            journal.acknowledgeAnswers(first.payload.setId(), first.payload.quizId(), first.authority, std::nullopt, 1);
            journal.removeSetRecordsBeforeReset(first.payload.setId(), 1);
        }
        Record added;
        added.id = QStringLiteral("fuzz-added");
        added.commandId = QStringLiteral("c");
        added.payload = {Record::Payload::ImageDependency{QStringLiteral("s"), QStringLiteral("q"), QStringLiteral("x")}};
        journal.appendRecords({added});
        loaded = journal.records();
        FUZZ_CHECK(stored(*files, path) == loaded);
    }
    QuizAnswerMutationJournal reopened(nullptr, QStringLiteral("u"), path, environment);
    FUZZ_CHECK(reopened.records() == QuizAnswerMutationJournal::normalizeLoadedRecords(loaded));
    return 0;
}
