#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"

#include "SorvelData/QuizSync/QuizJournalSupport.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using Record = QuizAnswerMutationRecord;
using Payload = QuizAnswerMutationRecord::Payload;

QByteArray readJournalFile(const FileStore& files, const QString& path)
{
    std::optional<QByteArray> bytes = files.read(path);
    if (!bytes)
        throw Error(QCoreApplication::translate("QuizSync", "The journal file could not be read."));
    return *std::move(bytes);
}

QString migrationVerificationFailed()
{
    return QCoreApplication::translate("QuizSync", "Quiz answer journal migration verification failed.");
}

bool ofQuiz(const Record& record, const std::optional<QString>& setId, const std::optional<QString>& quizId)
{
    return (!setId || record.payload.setId() == *setId) && (!quizId || record.payload.quizId() == *quizId);
}

// The attempt session a record was made in: its answer cursor's, or its completion cursor's.
std::optional<QString> attemptSessionOf(const Payload& payload)
{
    return std::visit(Overloaded{[](const Payload::Answer& c) { return c.cursor ? c.cursor->sessionId : std::nullopt; },
                                 [](const Payload::LongAnswer& c) { return c.cursor ? c.cursor->sessionId : std::nullopt; },
                                 [](const Payload::ImageDependency&) -> std::optional<QString> { return std::nullopt; },
                                 [](const Payload::Completion& c) { return c.command.cursor.sessionId; }},
                      payload.value);
}

void sortBySequence(QList<Record>& records)
{
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.sequence < b.sequence; });
}

} // namespace

QuizAnswerMutationJournal::QuizAnswerMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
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

QString QuizAnswerMutationJournal::legacyKey(const QString& uid)
{
    const QString owner = text::trimmed(uid);
    return QStringLiteral("quiz.answer-mutation-journal.v1.") + (owner.isEmpty() ? QStringLiteral("anonymous") : owner);
}

// ---- creation ----

void QuizAnswerMutationJournal::loadFile()
{
    QList<Record> decoded;
    try {
        decoded = json::decodeBytes<QList<Record>>(readJournalFile(*environment_.files, file_.url()));
    } catch (const Error& error) {
        // Refusing every answer until someone repairs the file by hand would leave the learner
        // stuck for good; the file is kept for diagnosis and the journal starts afresh.
        loadIssue_ = error.description();
        if (!quiz_journal::moveAside(*environment_.files, file_.url(), *environment_.clock,
                                     QStringLiteral("quiz.answers.journal.unreadable"), error.description()))
            loadFailure_ = QCoreApplication::translate("QuizSync", "Quiz answer mutation journal is unavailable: %1")
                               .arg(error.description());
        return;
    }
    records_ = normalizeLoadedRecords(decoded);
    if (records_ != decoded) {
        try {
            file_.write(records_);
        } catch (const std::exception& error) {
            // The next change writes the whole normalised list anyway.
            noteIssue(QStringLiteral("quiz.answers.journal.normalize.failed"), quiz_journal::describe(error));
        }
    }
}

void QuizAnswerMutationJournal::migrateLegacy(PreferencesFile& defaults, const QString& key)
{
    const std::optional<PreferenceValue> stored = defaults.object(key);
    const QByteArray* bytes = stored ? stored->asData() : nullptr;
    if (!bytes)
        return;
    QList<Record> legacy;
    try {
        legacy = json::decodeBytes<QList<Record>>(*bytes);
    } catch (const DecodingError& error) {
        // Kept where it is: a later release may read it.
        noteIssue(QStringLiteral("quiz.answers.journal.legacy.unreadable"), error.description());
        return;
    }
    records_ = normalizeLoadedRecords(legacy);
    // The legacy copy goes only once the file is known to hold exactly the migrated list; until
    // then the next start migrates again.
    try {
        file_.write(records_);
        if (!environment_.files->exists(file_.url()))
            throw DurableMutationJournalError::unavailable(migrationVerificationFailed());
        if (json::decodeBytes<QList<Record>>(readJournalFile(*environment_.files, file_.url())) != records_)
            throw DurableMutationJournalError::unavailable(migrationVerificationFailed());
    } catch (const std::exception& error) {
        noteIssue(QStringLiteral("quiz.answers.journal.migration.failed"), quiz_journal::describe(error));
        return;
    }
    defaults.remove(key);
}

void QuizAnswerMutationJournal::noteIssue(const QString& event, const QString& reason)
{
    loadIssue_ = reason;
    Log::error(event, {{QStringLiteral("error"), reason}});
}

QList<QuizAnswerMutationRecord> QuizAnswerMutationJournal::normalizeLoadedRecords(QList<Record> records)
{
    records = Record::normalizedSequences(std::move(records));
    constexpr quint64 exact = quint64(std::numeric_limits<qint64>::max());
    if (std::any_of(records.cbegin(), records.cend(), [](const Record& r) { return r.sequence > exact; })) {
        for (qsizetype i = 0; i < records.size(); ++i)
            records[i].sequence = quint64(i + 1);
    }
    return records;
}

quint64 QuizAnswerMutationJournal::sequenceAfter(const QList<Record>& records)
{
    quint64 highest = 0;
    for (const Record& record : records)
        highest = std::max(highest, record.sequence);
    return highest == std::numeric_limits<quint64>::max() ? highest : highest + 1;
}

// ---- shared steps ----

void QuizAnswerMutationJournal::requireAvailable() const
{
    if (loadFailure_)
        throw DurableMutationJournalError::unavailable(*loadFailure_);
}

void QuizAnswerMutationJournal::persist(const QList<Record>& records)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    persistLocked(records);
}

void QuizAnswerMutationJournal::persistLocked(const QList<Record>& records)
{
    try {
        file_.write(records);
    } catch (const std::exception& error) {
        throw DurableMutationJournalError::unavailable(
            QCoreApplication::translate("QuizSync", "Quiz answer mutation journal could not be persisted: %1")
                .arg(quiz_journal::describe(error)));
    }
}

void QuizAnswerMutationJournal::commitLocked(QList<Record> records)
{
    persistLocked(records);
    records_ = std::move(records);
    nextSequence_ = std::max(nextSequence_, sequenceAfter(records_));
}

template <class Change>
void QuizAnswerMutationJournal::changeRecord(const QString& recordId, Change change)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    const auto found = std::find_if(records_.cbegin(), records_.cend(), [&](const Record& r) { return r.id == recordId; });
    if (found == records_.cend())
        return;
    QList<Record> next = records_;
    change(next[found - records_.cbegin()]);
    commitLocked(std::move(next));
}

template <class Keep>
void QuizAnswerMutationJournal::filterLocked(Keep keep)
{
    QList<Record> next;
    next.reserve(records_.size());
    for (const Record& record : records_)
        if (keep(record))
            next.append(record);
    if (next.size() != records_.size())
        commitLocked(std::move(next));
}

void QuizAnswerMutationJournal::setInjectedWriteFailure(std::optional<WriteFailurePoint> point)
{
    std::lock_guard lock(mutex_);
    file_.setInjectedFailurePoint(point);
}

quint64 QuizAnswerMutationJournal::nextSequence() const
{
    std::lock_guard lock(mutex_);
    return nextSequence_;
}

// ---- operations ----

void QuizAnswerMutationJournal::appendRecords(const QList<Record>& input)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    auto journalled = [&](const QString& id) {
        return std::any_of(records_.cbegin(), records_.cend(), [&](const Record& r) { return r.id == id; });
    };
    // A completion is journalled once with its answers: a repeated batch adds nothing.
    const auto completion = std::find_if(input.cbegin(), input.cend(),
                                         [](const Record& r) { return r.payload.as<Payload::Completion>() != nullptr; });
    if (completion != input.cend() && journalled(completion->id))
        return;

    QList<Record> next = records_;
    QSet<QString> added;
    quint64 sequence = nextSequence_;
    for (Record record : input) {
        if (!record.observedProgressResetGeneration)
            record.observedProgressResetGeneration = record.payload.observedProgressResetGeneration();
        if (!record.authority.observedProgressResetGeneration)
            record.authority.observedProgressResetGeneration = record.observedProgressResetGeneration;
        if (added.contains(record.id) || journalled(record.id))
            continue;
        added.insert(record.id);
        record.sequence = sequence;
        if (sequence != std::numeric_limits<quint64>::max())
            ++sequence;
        next.append(std::move(record));
    }
    if (added.isEmpty())
        return;
    sortBySequence(next);
    commitLocked(std::move(next));
}

void QuizAnswerMutationJournal::acknowledgeAnswers(const QString& setId, const QString& quizId,
                                                   const QuizAttemptAuthorityContext& authority,
                                                   const std::optional<QString>& attemptSessionId, qint64 revision)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    QList<Record> next = records_;
    bool changed = false;
    for (Record& record : next) {
        if (!ofQuiz(record, setId, quizId) || record.authority.attemptResetEpoch != authority.attemptResetEpoch
            || record.authority.observedProgressResetGeneration != authority.observedProgressResetGeneration)
            continue;
        const bool image = record.payload.as<Payload::ImageDependency>() != nullptr;
        if (image ? attemptSessionId.has_value() : attemptSessionOf(record.payload) != attemptSessionId)
            continue;
        const qint64 raised = std::max(record.acknowledgedRevision.value_or(0), revision);
        if (record.acknowledgedRevision != raised) {
            record.acknowledgedRevision = raised;
            changed = true;
        }
    }
    if (changed)
        commitLocked(std::move(next));
}

QList<Record> QuizAnswerMutationJournal::filtered(const std::optional<QString>& setId,
                                                  const std::optional<QString>& quizId, bool pendingOnly) const
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    QList<Record> out;
    for (const Record& record : records_)
        if (ofQuiz(record, setId, quizId) && (!pendingOnly || record.isPending()))
            out.append(record);
    sortBySequence(out);
    return out;
}

QList<Record> QuizAnswerMutationJournal::records(const std::optional<QString>& setId,
                                                 const std::optional<QString>& quizId) const
{
    return filtered(setId, quizId, false);
}

QList<Record> QuizAnswerMutationJournal::pendingRecords(const std::optional<QString>& setId,
                                                        const std::optional<QString>& quizId) const
{
    return filtered(setId, quizId, true);
}

void QuizAnswerMutationJournal::setDeliveryState(const QString& recordId, std::optional<DeliveryState> state)
{
    changeRecord(recordId, [&](Record& record) { record.deliveryState = state; });
}

void QuizAnswerMutationJournal::recordFailure(const QString& recordId, const std::exception* error)
{
    changeRecord(recordId, [&](Record& record) {
        if (record.attemptCount != std::numeric_limits<qint64>::max())
            ++record.attemptCount;
        record.lastError = error ? std::optional(quiz_journal::lastErrorText(*error)) : std::nullopt;
    });
}

void QuizAnswerMutationJournal::removeRecord(const QString& recordId)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    filterLocked([&](const Record& record) { return record.id != recordId; });
}

void QuizAnswerMutationJournal::removeQuiz(const QString& setId, const QString& quizId)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    filterLocked([&](const Record& record) { return !ofQuiz(record, setId, quizId); });
}

void QuizAnswerMutationJournal::removeSetRecordsBeforeReset(const QString& setId,
                                                            std::optional<qint64> progressResetGeneration)
{
    std::lock_guard lock(mutex_);
    requireAvailable();
    filterLocked([&](const Record& record) {
        if (record.payload.setId() != setId)
            return true;
        return progressResetGeneration && record.observedProgressResetGeneration.value_or(0) >= *progressResetGeneration;
    });
}

QSet<QString> QuizAnswerMutationJournal::undeliveredQuestionIds(const std::optional<QString>& setId,
                                                                const std::optional<QString>& quizId) const
{
    QHash<QString, bool> delivered; // by question: whether its latest record is delivered
    for (const Record& record : records(setId, quizId)) {
        if (const std::optional<QString> questionId = record.payload.questionId())
            delivered.insert(*questionId, record.deliveryState == DeliveryState::delivered);
    }
    QSet<QString> out;
    for (auto it = delivered.cbegin(); it != delivered.cend(); ++it)
        if (!it.value())
            out.insert(it.key());
    return out;
}

} // namespace sorvel
