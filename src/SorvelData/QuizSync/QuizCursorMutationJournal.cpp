/*
 * Holds the quiz writes still waiting for an answer as one list, and decides on each append
 * whether the newcomer is stored, takes the place of a held record, yields to one or is refused.
 * An operation that alters the list first asks journal_ whether it is available, then runs a
 * lambda over an Edit inside journal_.change(), so the look-up and the edit belong to one change.
 * The two appends pass a second lambda that moves nextSequence_ past the record they return.
 * Queries hand out copies, so callers refer back to a record by its id.
 */
#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"

#include "SorvelData/QuizSync/QuizJournalSupport.h"

#include "SorvelData/Journal/JournalSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using Record = QuizCursorMutationRecord;
using Payload = QuizCursorMutationRecord::Payload;

// Both ids must match: the same quiz id under another set counts as a different quiz.
bool ofQuiz(const Record& record, const QString& setId, const QString& quizId)
{
    return record.payload.setId() == setId && record.payload.quizId() == quizId;
}

} // namespace

// ---- what the journal is ----

QString QuizCursorJournalTraits::unreadable()
{
    return QCoreApplication::translate("QuizSync", "The journal file could not be read.");
}

QString QuizCursorJournalTraits::unavailable(const QString& reason)
{
    return QCoreApplication::translate("QuizSync", "Quiz cursor mutation journal is unavailable: %1").arg(reason);
}

QString QuizCursorJournalTraits::persistFailed(const QString& reason)
{
    return QCoreApplication::translate("QuizSync", "Quiz cursor mutation journal could not be persisted: %1").arg(reason);
}

QString QuizCursorJournalTraits::migrationVerificationFailed()
{
    return QCoreApplication::translate("QuizSync", "Quiz cursor journal migration verification failed.");
}

QList<Record> QuizCursorJournalTraits::normalize(QList<Record> records)
{
    // Old numbers are ignored and list order decides: records holding 4, 9, 9 come out as 1, 2, 3,
    // without gaps or duplicates.
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].sequence = quint64(i + 1);
    return records;
}

QuizCursorMutationJournal::JournalError QuizCursorMutationJournal::JournalError::resetPending()
{
    return JournalError(Case::resetPending, QCoreApplication::translate("QuizSync", "A durable quiz-attempt reset is pending."));
}

QuizCursorMutationJournal::QuizCursorMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                                                     const std::optional<QString>& filePath, Environment environment)
    : journal_(std::move(defaults), uid, filePath, std::move(environment))
{
    // journal_ is constructed by now, so the counter starts above the records it already holds.
    nextSequence_ = journal_.sequenceAfterHighest();
}

QString QuizCursorMutationJournal::legacyKey(const QString& uid)
{
    return Journal::legacyKey(uid);
}

void QuizCursorMutationJournal::noteSequence(quint64 sequence)
{
    // The counter never moves back: an append that returned a held record of sequence 3 while the
    // counter is at 8 leaves it at 8. The load and the store are separate steps, so two callers at
    // once could lose an update; the write lock keeps them apart.
    nextSequence_ = std::max(nextSequence_.load(), journal::sequenceAfter(sequence));
}

qint64 QuizCursorMutationJournal::nowMs() const
{
    return journal_.environment().clock->now().toMSecsSinceEpoch();
}

void QuizCursorMutationJournal::persist(const QList<Record>& records)
{
    journal_.requireAvailable();
    journal_.persist(records);
}

// ---- operations ----

Record QuizCursorMutationJournal::appendCursorWrite(const QString& setId, const QString& quizId,
                                                   const QString& signature, const QuizAttemptCursorCommand& command)
{
    journal_.requireAvailable();
    return journal_.change([&](Edit& edit) {
        const QList<Record>& records = edit.records();
        // Checked before any edit, so a refused write changes nothing. A pending reset of another
        // quiz in the same set does not block this one.
        if (std::any_of(records.cbegin(), records.cend(),
                        [&](const Record& r) { return r.payload.as<Payload::Reset>() && ofQuiz(r, setId, quizId); }))
            throw JournalError::resetPending();
        // The id leaves out the signature, so a held record with the same id is either this very
        // write or older content of the same session.
        const QString id = Record::cursorId(setId, quizId, command);
        const auto existing = std::find_if(records.cbegin(), records.cend(), [&](const Record& r) { return r.id == id; });
        if (existing != records.cend()) {
            // as() gives null for a record of the other case, so the signature is compared only
            // when the match really is a cursor. An equal signature returns the held record with
            // its attempt count and last error intact.
            const auto* cursor = existing->payload.as<Payload::Cursor>();
            if (cursor && cursor->signature == signature)
                return *existing;
        }
        // Built before the removal below, because existing points into the list being edited. With
        // the counter at 6, a replacement of sequence 2 stays at 2, while a write with a new id
        // gets 6 and noteSequence() then raises the counter to 7. Attempt count and last error
        // start afresh, as they belonged to the replaced content.
        const Record record{.id = id,
                            .sequence = existing != records.cend() ? existing->sequence : nextSequence_.load(),
                            .createdAtMs = nowMs(),
                            .attemptCount = 0,
                            .lastError = std::nullopt,
                            .payload = {Payload::Cursor{setId, quizId, signature, command}}};
        // A replacement moves to the end of the file, keeping its place in the quiz's send order.
        edit.removeUnless([&](const Record& r) { return r.id != id; });
        edit.append(record);
        return record;
    }, [&](const Record& journalled) { noteSequence(journalled.sequence); });
}

Record QuizCursorMutationJournal::appendReset(const QString& setId, const QString& quizId,
                                             const QuizAttemptResetCommand& command)
{
    journal_.requireAvailable();
    return journal_.change([&](Edit& edit) {
        const QList<Record>& records = edit.records();
        // Searched by quiz and not by resetId(), whose text contains the command id: a second
        // reset with a new command id still finds the first. The returned record can therefore
        // carry another command than the one passed in.
        const auto pending = std::find_if(records.cbegin(), records.cend(), [&](const Record& r) {
            return r.payload.as<Payload::Reset>() && ofQuiz(r, setId, quizId);
        });
        if (pending != records.cend())
            return *pending;
        const Record record{.id = Record::resetId(setId, quizId, command),
                            .sequence = nextSequence_.load(),
                            .createdAtMs = nowMs(),
                            .attemptCount = 0,
                            .lastError = std::nullopt,
                            .payload = {Payload::Reset{setId, quizId, command}}};
        // The reset supersedes the quiz's pending cursor writes.
        edit.removeUnless([&](const Record& r) { return !ofQuiz(r, setId, quizId); });
        edit.append(record);
        return record;
    }, [&](const Record& journalled) { noteSequence(journalled.sequence); });
}

void QuizCursorMutationJournal::withdrawReset(const QString& resetRecordId, const QList<Record>& superseded)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        const QList<Record>& records = edit.records();
        const auto reset = std::find_if(records.cbegin(), records.cend(),
                                        [&](const Record& r) { return r.id == resetRecordId && r.payload.as<Payload::Reset>(); });
        // A reset that is already gone does not stop the call; the superseded writes are still
        // considered below.
        if (reset != records.cend())
            edit.remove(reset - records.cbegin());
        for (const Record& record : superseded) {
            // Resets are skipped, so withdrawing one cannot bring in another. A record whose id is
            // already in the list is skipped too, which leaves the held copy in place and keeps
            // ids unique.
            if (record.payload.as<Payload::Reset>()
                || std::any_of(records.cbegin(), records.cend(), [&](const Record& r) { return r.id == record.id; }))
                continue;
            // The record returns with its old sequence, so it needs no new number from the counter
            // and records() sorts it back into its former place.
            edit.append(record);
        }
    });
}

QList<Record> QuizCursorMutationJournal::records(const QString& setId, const QString& quizId) const
{
    journal_.requireAvailable();
    QList<Record> out = journal_.read([&](const QList<Record>& records) {
        QList<Record> matching;
        for (const Record& record : records)
            if (ofQuiz(record, setId, quizId))
                matching.append(record);
        return matching;
    });
    // List order is not send order, since replaced and restored writes are appended at the end
    // with their old sequence: 3, 5, 2 in the list comes out as 2, 3, 5. Equal sequences keep
    // their list order.
    std::stable_sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.sequence < b.sequence; });
    return out;
}

QList<Record> QuizCursorMutationJournal::allRecords() const
{
    journal_.requireAvailable();
    return journal_.records();
}

void QuizCursorMutationJournal::recordFailure(const QString& recordId, const std::exception* error)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        const QList<Record>& records = edit.records();
        // The id may no longer be held, because a replacement keeps it but a reset or a removal
        // drops it; such a failure is ignored.
        const auto found = std::find_if(records.cbegin(), records.cend(), [&](const Record& r) { return r.id == recordId; });
        if (found == records.cend())
            return;
        Record& record = edit.edited(found - records.cbegin());
        // Stops at the maximum, as overflow of a signed integer is undefined behaviour.
        if (record.attemptCount != std::numeric_limits<qint64>::max())
            ++record.attemptCount;
        // A null error still counts as an attempt and clears the text of an earlier one.
        record.lastError = error ? std::optional(quiz_journal::lastErrorText(*error)) : std::nullopt;
    });
}

void QuizCursorMutationJournal::removeRecord(const QString& recordId)
{
    journal_.requireAvailable();
    // The predicate names what stays, so an id that matches nothing keeps the whole list.
    journal_.change([&](Edit& edit) { edit.removeUnless([&](const Record& record) { return record.id != recordId; }); });
}

void QuizCursorMutationJournal::removeSetRecordsBeforeReset(const QString& setId,
                                                            std::optional<qint64> progressResetGeneration)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        // With a generation of 3, the set's records observed at 2 or without one are dropped, and
        // those at 3 or 4 stay. With 0, a record without a generation stays as well, since 0 >= 0.
        // Resets follow the same rule as cursor writes, because authority() reads either case.
        edit.removeUnless([&](const Record& record) {
            if (record.payload.setId() != setId)
                return true;
            return progressResetGeneration
                && record.payload.authority().observedProgressResetGeneration.value_or(0) >= *progressResetGeneration;
        });
    });
}

} // namespace sorvel
