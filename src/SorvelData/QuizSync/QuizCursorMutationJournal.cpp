#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"

#include "SorvelData/QuizSync/QuizJournalSupport.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using Record = QuizCursorMutationRecord;
using Payload = QuizCursorMutationRecord::Payload;

QByteArray readJournalFile(const FileStore& files, const QString& path)
{
    std::optional<QByteArray> bytes = files.read(path);
    if (!bytes)
        throw Error(QCoreApplication::translate("QuizSync", "The journal file could not be read."));
    return *std::move(bytes);
}

QString migrationVerificationFailed()
{
    return QCoreApplication::translate("QuizSync", "Quiz cursor journal migration verification failed.");
}

bool ofQuiz(const Record& record, const QString& setId, const QString& quizId)
{
    return record.payload.setId() == setId && record.payload.quizId() == quizId;
}

quint64 sequenceAfter(const QList<Record>& records)
{
    quint64 highest = 0;
    for (const Record& record : records)
        highest = std::max(highest, record.sequence);
    return highest == std::numeric_limits<quint64>::max() ? highest : highest + 1;
}

} // namespace

QuizCursorMutationJournal::JournalError QuizCursorMutationJournal::JournalError::resetPending()
{
    return JournalError(Case::resetPending, QCoreApplication::translate("QuizSync", "A durable quiz-attempt reset is pending."));
}

QuizCursorMutationJournal::QuizCursorMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                                                     const std::optional<QString>& filePath, Environment environment)
    : file_(journalName, text::trimmed(uid), filePath, std::nullopt, environment.applicationSupport, environment.files),
      environment_(std::move(environment))
{
    if (environment_.files->exists(file_.url()))
        loadFile();
    else if (defaults)
        migrateLegacy(*defaults, legacyKey(uid));
    nextSequence_ = sequenceAfter(records_);
}

QString QuizCursorMutationJournal::legacyKey(const QString& uid)
{
    const QString owner = text::trimmed(uid);
    return QStringLiteral("quiz.cursor-mutation-journal.v1.") + (owner.isEmpty() ? QStringLiteral("anonymous") : owner);
}

QList<Record> QuizCursorMutationJournal::renumbered(QList<Record> records)
{
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].sequence = quint64(i + 1);
    return records;
}

// ---- creation ----

void QuizCursorMutationJournal::loadFile()
{
    QList<Record> decoded;
    try {
        decoded = json::decodeBytes<QList<Record>>(readJournalFile(*environment_.files, file_.url()));
    } catch (const Error& error) {
        // As with answers: a file nobody can read must not keep the learner from going on.
        loadIssue_ = error.description();
        if (!quiz_journal::moveAside(*environment_.files, file_.url(), *environment_.clock,
                                     QStringLiteral("quiz.cursor.journal.unreadable"), error.description()))
            loadFailure_ = QCoreApplication::translate("QuizSync", "Quiz cursor mutation journal is unavailable: %1")
                               .arg(error.description());
        return;
    }
    records_ = renumbered(decoded);
    if (records_ != decoded) {
        try {
            file_.write(records_);
        } catch (const std::exception& error) {
            noteIssue(QStringLiteral("quiz.cursor.journal.normalize.failed"), quiz_journal::describe(error));
        }
    }
}

void QuizCursorMutationJournal::migrateLegacy(PreferencesFile& defaults, const QString& key)
{
    const std::optional<PreferenceValue> stored = defaults.object(key);
    const QByteArray* bytes = stored ? stored->asData() : nullptr;
    if (!bytes)
        return;
    QList<Record> legacy;
    try {
        legacy = json::decodeBytes<QList<Record>>(*bytes);
    } catch (const DecodingError& error) {
        noteIssue(QStringLiteral("quiz.cursor.journal.legacy.unreadable"), error.description());
        return;
    }
    records_ = renumbered(legacy);
    try {
        file_.write(records_);
        if (!environment_.files->exists(file_.url()))
            throw DurableMutationJournalError::unavailable(migrationVerificationFailed());
        if (json::decodeBytes<QList<Record>>(readJournalFile(*environment_.files, file_.url())) != records_)
            throw DurableMutationJournalError::unavailable(migrationVerificationFailed());
    } catch (const std::exception& error) {
        noteIssue(QStringLiteral("quiz.cursor.journal.migration.failed"), quiz_journal::describe(error));
        return;
    }
    defaults.remove(key);
}

void QuizCursorMutationJournal::noteIssue(const QString& event, const QString& reason)
{
    loadIssue_ = reason;
    Log::error(event, {{QStringLiteral("error"), reason}});
}

// ---- shared steps ----

void QuizCursorMutationJournal::requireAvailable() const
{
    if (loadFailure_)
        throw DurableMutationJournalError::unavailable(*loadFailure_);
}

void QuizCursorMutationJournal::persist(const QList<Record>& records)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    persistLocked(records);
}

void QuizCursorMutationJournal::persistLocked(const QList<Record>& records)
{
    try {
        file_.write(records);
    } catch (const std::exception& error) {
        throw DurableMutationJournalError::unavailable(
            QCoreApplication::translate("QuizSync", "Quiz cursor mutation journal could not be persisted: %1")
                .arg(quiz_journal::describe(error)));
    }
}

void QuizCursorMutationJournal::commitLocked(QList<Record> records)
{
    persistLocked(records);
    records_ = std::move(records);
    nextSequence_ = std::max(nextSequence_, sequenceAfter(records_));
}

template <class Keep>
void QuizCursorMutationJournal::filterLocked(Keep keep)
{
    QList<Record> next;
    next.reserve(records_.size());
    for (const Record& record : records_)
        if (keep(record))
            next.append(record);
    if (next.size() != records_.size())
        commitLocked(std::move(next));
}

qint64 QuizCursorMutationJournal::nowMs() const
{
    return environment_.clock->now().toMSecsSinceEpoch();
}

void QuizCursorMutationJournal::setInjectedWriteFailure(std::optional<WriteFailurePoint> point)
{
    std::lock_guard lock(mutex_);
    file_.setInjectedFailurePoint(point);
}

quint64 QuizCursorMutationJournal::nextSequence() const
{
    std::lock_guard lock(mutex_);
    return nextSequence_;
}

// ---- operations ----

Record QuizCursorMutationJournal::appendCursorWrite(const QString& setId, const QString& quizId,
                                                   const QString& signature, const QuizAttemptCursorCommand& command)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    if (std::any_of(records_.cbegin(), records_.cend(),
                    [&](const Record& r) { return r.payload.as<Payload::Reset>() && ofQuiz(r, setId, quizId); }))
        throw JournalError::resetPending();
    const QString id = Record::cursorId(setId, quizId, command);
    const auto existing = std::find_if(records_.cbegin(), records_.cend(), [&](const Record& r) { return r.id == id; });
    if (existing != records_.cend()) {
        const auto* cursor = existing->payload.as<Payload::Cursor>();
        if (cursor && cursor->signature == signature)
            return *existing;
    }
    const Record record{.id = id,
                        .sequence = existing != records_.cend() ? existing->sequence : nextSequence_,
                        .createdAtMs = nowMs(),
                        .attemptCount = 0,
                        .lastError = std::nullopt,
                        .payload = {Payload::Cursor{setId, quizId, signature, command}}};
    QList<Record> next;
    next.reserve(records_.size() + 1);
    for (const Record& r : records_)
        if (r.id != id)
            next.append(r);
    next.append(record);
    commitLocked(std::move(next));
    return record;
}

Record QuizCursorMutationJournal::appendReset(const QString& setId, const QString& quizId,
                                             const QuizAttemptResetCommand& command)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    const auto pending = std::find_if(records_.cbegin(), records_.cend(), [&](const Record& r) {
        return r.payload.as<Payload::Reset>() && ofQuiz(r, setId, quizId);
    });
    if (pending != records_.cend())
        return *pending;
    const Record record{.id = Record::resetId(setId, quizId, command),
                        .sequence = nextSequence_,
                        .createdAtMs = nowMs(),
                        .attemptCount = 0,
                        .lastError = std::nullopt,
                        .payload = {Payload::Reset{setId, quizId, command}}};
    // The reset supersedes the quiz's pending cursor writes.
    QList<Record> next;
    next.reserve(records_.size() + 1);
    for (const Record& r : records_)
        if (!ofQuiz(r, setId, quizId))
            next.append(r);
    next.append(record);
    commitLocked(std::move(next));
    return record;
}

QList<Record> QuizCursorMutationJournal::records(const QString& setId, const QString& quizId) const
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    QList<Record> out;
    for (const Record& record : records_)
        if (ofQuiz(record, setId, quizId))
            out.append(record);
    std::stable_sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.sequence < b.sequence; });
    return out;
}

QList<Record> QuizCursorMutationJournal::allRecords() const
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    return records_;
}

void QuizCursorMutationJournal::recordFailure(const QString& recordId, const std::exception* error)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    const auto found = std::find_if(records_.cbegin(), records_.cend(), [&](const Record& r) { return r.id == recordId; });
    if (found == records_.cend())
        return;
    QList<Record> next = records_;
    Record& record = next[found - records_.cbegin()];
    if (record.attemptCount != std::numeric_limits<qint64>::max())
        ++record.attemptCount;
    record.lastError = error ? std::optional(quiz_journal::lastErrorText(*error)) : std::nullopt;
    commitLocked(std::move(next));
}

void QuizCursorMutationJournal::removeRecord(const QString& recordId)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    filterLocked([&](const Record& record) { return record.id != recordId; });
}

void QuizCursorMutationJournal::removeSetRecordsBeforeReset(const QString& setId,
                                                            std::optional<qint64> progressResetGeneration)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    filterLocked([&](const Record& record) {
        if (record.payload.setId() != setId)
            return true;
        return progressResetGeneration
            && record.payload.authority().observedProgressResetGeneration.value_or(0) >= *progressResetGeneration;
    });
}

} // namespace sorvel
