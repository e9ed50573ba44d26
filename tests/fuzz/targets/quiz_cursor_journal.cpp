// The quiz cursor journal's loader over any file content. What decodes as records encodes and
// decodes again to equal records with equal hashes; a journal opened on the file either holds
// exactly those records renumbered, or (when they do not decode) has set the file aside and starts
// empty, and in both cases is available, keeps its file equal to its list through its operations,
// and reads back the same after a restart.
#include "FuzzSupport.h"

#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"
#include "SorvelStorage/FileStore.h"

using namespace sorvel;

namespace {

using Record = QuizCursorMutationRecord;

QList<Record> stored(const MemoryFileStore& files, const QString& path)
{
    return json::decodeBytes<QList<Record>>(files.read(path).value_or(QByteArray()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes = fuzz::bytes(data, size);
    const auto files = std::make_shared<MemoryFileStore>();
    const QString path = QStringLiteral("/quiz/quiz-cursor-v1.json");
    files->write(path, bytes);

    std::optional<QList<Record>> decoded;
    try {
        decoded = json::decodeBytes<QList<Record>>(bytes);
    } catch (const DecodingError&) {
    }
    if (decoded) {
        const QList<Record> again = json::decodeBytes<QList<Record>>(AtomicMutationJournalFile<Record>::encode(*decoded));
        FUZZ_CHECK(again == *decoded);
        for (qsizetype i = 0; i < again.size(); ++i) {
            FUZZ_CHECK(qHash(again.at(i), 11) == qHash(decoded->at(i), 11));
            if (const auto* cursor = again.at(i).payload.as<Record::Payload::Cursor>())
                FUZZ_CHECK(Record::cursorId(cursor->setId, cursor->quizId, cursor->command).startsWith(QStringLiteral("quiz-cursor:")));
        }
    }

    const QuizJournalEnvironment environment{.clock = std::make_shared<ManualClock>(), .files = files};
    QList<Record> loaded;
    {
        QuizCursorMutationJournal journal(nullptr, QStringLiteral("u"), path, environment);
        FUZZ_CHECK(!journal.loadFailure());
        loaded = journal.allRecords();
        if (!decoded) {
            FUZZ_CHECK(loaded.isEmpty() && !files->exists(path));
            FUZZ_CHECK(files->paths().size() == 1); // the file set aside
            return 0;
        }
        FUZZ_CHECK(loaded == QuizCursorMutationJournal::renumbered(*decoded));
        FUZZ_CHECK(journal.nextSequence() == quint64(loaded.size() + 1));

        for (const Record& record : loaded)
            journal.records(record.payload.setId(), record.payload.quizId());
        if (!loaded.isEmpty()) {
            const Record& first = loaded.first();
            journal.recordFailure(first.id, nullptr);
            journal.appendReset(first.payload.setId(), first.payload.quizId(), QuizAttemptResetCommand());
            journal.removeSetRecordsBeforeReset(first.payload.setId(), 1);
        }
        try {
            journal.appendCursorWrite(QStringLiteral("s"), QStringLiteral("q"), QStringLiteral("sig"), QuizAttemptCursorCommand());
        } catch (const QuizCursorMutationJournal::JournalError&) {
            // a reset of that quiz came with the file
        }
        loaded = journal.allRecords();
        FUZZ_CHECK(stored(*files, path) == loaded);
    }
    QuizCursorMutationJournal reopened(nullptr, QStringLiteral("u"), path, environment);
    FUZZ_CHECK(reopened.allRecords() == QuizCursorMutationJournal::renumbered(loaded));
    return 0;
}
