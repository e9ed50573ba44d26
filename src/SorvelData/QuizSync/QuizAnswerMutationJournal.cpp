#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"

#include "SorvelData/QuizSync/QuizJournalSupport.h"
#include "SorvelDomain/Foundation/Overloaded.h"

#include "SorvelData/Journal/JournalSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace sorvel {

namespace {

using Record = QuizAnswerMutationRecord;
using Payload = QuizAnswerMutationRecord::Payload;

// Equal texts, told at once when both share one copy: the records of a quiz taken in this session
// hold the very texts the quiz screen gave, so the acknowledgement, which compares them for every
// record, mostly finds them so.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

bool ofQuiz(const Record& record, const std::optional<QString>& setId, const std::optional<QString>& quizId)
{
    return (!setId || record.payload.setId() == *setId) && (!quizId || record.payload.quizId() == *quizId);
}

// Whether a record was made in that attempt session: its answer cursor's, or its completion
// cursor's (none for an image dependency). Compared where it lies: the journal asks it of every
// record of a quiz at each acknowledgement.
bool madeInSession(const Payload& payload, const std::optional<QString>& sessionId)
{
    static const std::optional<QString> none;
    const std::optional<QString>& own =
        std::visit(Overloaded{[](const Payload::Answer& c) -> const std::optional<QString>& { return c.cursor ? c.cursor->sessionId : none; },
                              [](const Payload::LongAnswer& c) -> const std::optional<QString>& {
                                  return c.cursor ? c.cursor->sessionId : none;
                              },
                              [](const Payload::ImageDependency&) -> const std::optional<QString>& { return none; },
                              [](const Payload::Completion& c) -> const std::optional<QString>& { return c.command.cursor.sessionId; }},
                   payload.value);
    return sameText(own, sessionId);
}

bool bySequence(const Record& a, const Record& b)
{
    return a.sequence < b.sequence;
}

// From the newest: the record settled is most often the one journalled last.
qsizetype indexOf(const QList<Record>& records, const QString& recordId)
{
    for (qsizetype i = records.size(); i-- > 0;) {
        if (records.at(i).id == recordId)
            return i;
    }
    return -1;
}

void countAttempt(Record& record, const std::exception* error)
{
    if (record.attemptCount != std::numeric_limits<qint64>::max())
        ++record.attemptCount;
    record.lastError = error ? std::optional(quiz_journal::lastErrorText(*error)) : std::nullopt;
}

} // namespace

// ---- what the journal is ----

QString QuizAnswerJournalTraits::unreadable()
{
    return QCoreApplication::translate("QuizSync", "The journal file could not be read.");
}

QString QuizAnswerJournalTraits::unavailable(const QString& reason)
{
    return QCoreApplication::translate("QuizSync", "Quiz answer mutation journal is unavailable: %1").arg(reason);
}

QString QuizAnswerJournalTraits::persistFailed(const QString& reason)
{
    return QCoreApplication::translate("QuizSync", "Quiz answer mutation journal could not be persisted: %1").arg(reason);
}

QString QuizAnswerJournalTraits::migrationVerificationFailed()
{
    return QCoreApplication::translate("QuizSync", "Quiz answer journal migration verification failed.");
}

QList<QuizAnswerMutationRecord> QuizAnswerJournalTraits::normalize(QList<Record> records)
{
    records = Record::normalizedSequences(std::move(records));
    constexpr quint64 exact = quint64(std::numeric_limits<qint64>::max());
    if (std::any_of(records.cbegin(), records.cend(), [](const Record& r) { return r.sequence > exact; })) {
        for (qsizetype i = 0; i < records.size(); ++i)
            records[i].sequence = quint64(i + 1);
    }
    return records;
}

namespace {

// A record's members are written in key order, and no other key of a record sorts before
// "acknowledgedRevision": when the record has one, it opens the text; when not, it goes first.
constexpr QByteArrayView revisionOpening = "{\"acknowledgedRevision\":";

// Where the revision's digits end in a text that opens with one (at a ","); 0 when it does not.
qsizetype revisionEnd(QByteArrayView text)
{
    // Compared inline: every record of a quiz is asked at each answer delivered.
    if (text.size() < revisionOpening.size() || std::memcmp(text.data(), revisionOpening.data(), size_t(revisionOpening.size())) != 0)
        return 0;
    qsizetype end = revisionOpening.size();
    if (end < text.size() && text.at(end) == '-')
        ++end;
    while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9')
        ++end;
    return end < text.size() && text.at(end) == ',' ? end : 0;
}

} // namespace

bool QuizAnswerJournalTraits::patchInPlace(char* text, qsizetype size, const Patch& patch)
{
    const qsizetype end = revisionEnd(QByteArrayView(text, size));
    if (!end)
        return false;
    // As json::appendInteger writes it.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, patch.acknowledgedRevision);
    const qsizetype count = written.ptr - digits;
    if (count != end - revisionOpening.size())
        return false;
    std::memcpy(text + revisionOpening.size(), digits, size_t(count));
    return true;
}

bool QuizAnswerJournalTraits::appendPatched(QByteArray& out, QByteArrayView text, const Patch& patch)
{
    static constexpr QByteArrayView opening = revisionOpening;
    qsizetype rest = 1; // where the text goes on after what the patch replaces
    if (text.startsWith(opening)) {
        rest = revisionEnd(text);
        if (!rest)
            return false;
        ++rest;
    } else if (!text.startsWith("{\"")) {
        return false;
    }
    out.append(opening);
    json::appendInteger(out, patch.acknowledgedRevision);
    out.append(',');
    out.append(text.sliced(rest));
    return true;
}

QuizAnswerMutationJournal::QuizAnswerMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                                                     const std::optional<QString>& filePath, Environment environment)
    : journal_(std::move(defaults), uid, filePath, std::move(environment))
{
    nextSequence_ = journal_.sequenceAfterHighest();
}

QString QuizAnswerMutationJournal::legacyKey(const QString& uid)
{
    return Journal::legacyKey(uid);
}

void QuizAnswerMutationJournal::persist(const QList<Record>& records)
{
    journal_.requireAvailable();
    journal_.persist(records);
}

template <class Change>
void QuizAnswerMutationJournal::changeRecord(const QString& recordId, Change change)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        const qsizetype found = indexOf(edit.records(), recordId);
        if (found >= 0)
            change(edit.edited(found));
    });
}

// ---- operations ----

void QuizAnswerMutationJournal::appendRecords(const QList<Record>& input)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) -> std::optional<quint64> {
        const QList<Record>& records = edit.records();
        auto journalled = [&](const QString& id) { return edit.holds(id); };
        // A completion is journalled once with its answers: a repeated batch adds nothing.
        const auto completion = std::find_if(input.cbegin(), input.cend(),
                                             [](const Record& r) { return r.payload.as<Payload::Completion>() != nullptr; });
        if (completion != input.cend() && journalled(completion->id))
            return std::nullopt;

        QList<Record> added;
        QSet<QString> addedIds;
        quint64 sequence = nextSequence_;
        for (Record record : input) {
            if (!record.observedProgressResetGeneration)
                record.observedProgressResetGeneration = record.payload.observedProgressResetGeneration();
            if (!record.authority.observedProgressResetGeneration)
                record.authority.observedProgressResetGeneration = record.observedProgressResetGeneration;
            if (addedIds.contains(record.id) || journalled(record.id))
                continue;
            addedIds.insert(record.id);
            record.sequence = sequence;
            if (sequence != std::numeric_limits<quint64>::max())
                ++sequence;
            added.append(std::move(record));
        }
        if (added.isEmpty())
            return std::nullopt;
        // The list is kept by sequence; new ones follow every record held, unless a list written by
        // hand says otherwise.
        if (!records.isEmpty() && records.last().sequence > added.first().sequence) {
            QList<Record> sorted(records.cbegin(), records.cend());
            sorted.append(added);
            std::stable_sort(sorted.begin(), sorted.end(), bySequence);
            edit.replaceAll(std::move(sorted));
        } else {
            for (Record& record : added)
                edit.append(std::move(record));
        }
        return sequence;
    }, [&](const std::optional<quint64>& next) {
        if (next)
            nextSequence_ = std::max(nextSequence_.load(), *next);
    });
}

namespace {

// A record is over a kilobyte, and the acknowledgement reads it in several far-apart places: its
// authority and revision, its payload's quiz, its case (kept at the payload's end) and whether its
// cursor is there. Asked for some records ahead, those lines come in while earlier records are
// compared, instead of one record after another waiting on memory. The cursor's place is asked for
// once the case, asked for earlier, is at hand.
constexpr qsizetype fetchedAhead = 8;

void fetchAhead(const QList<Record>& records, qsizetype i)
{
    if (i + fetchedAhead < records.size()) {
        const Record& record = records.at(i + fetchedAhead);
        const char* payload = reinterpret_cast<const char*>(&record.payload);
        __builtin_prefetch(&record.authority);
        __builtin_prefetch(&record.acknowledgedRevision);
        __builtin_prefetch(payload + sizeof(QString)); // the quiz, after the set in every case
        __builtin_prefetch(payload + sizeof(record.payload) - 1);
    }
    if (i + fetchedAhead / 2 < records.size()) {
        const Payload& payload = records.at(i + fetchedAhead / 2).payload;
        if (const auto* answer = payload.as<Payload::Answer>())
            __builtin_prefetch(reinterpret_cast<const char*>(&answer->cursor) + sizeof(answer->cursor) - 1);
        else if (const auto* longAnswer = payload.as<Payload::LongAnswer>())
            __builtin_prefetch(reinterpret_cast<const char*>(&longAnswer->cursor) + sizeof(longAnswer->cursor) - 1);
    }
}

} // namespace

void QuizAnswerMutationJournal::acknowledge(Edit& edit, const Acknowledgement& acknowledgement)
{
    const QList<Record>& records = edit.records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        fetchAhead(records, i);
        const Record& record = records.at(i);
        // Compared as they lie: this runs over every record of the journal at each answer delivered.
        if (record.authority.attemptResetEpoch != acknowledgement.authority.attemptResetEpoch
            || record.authority.observedProgressResetGeneration != acknowledgement.authority.observedProgressResetGeneration
            || !sameText(record.payload.quizId(), acknowledgement.quizId) || !sameText(record.payload.setId(), acknowledgement.setId))
            continue;
        const bool image = record.payload.as<Payload::ImageDependency>() != nullptr;
        if (image ? acknowledgement.attemptSessionId.has_value()
                  : !madeInSession(record.payload, acknowledgement.attemptSessionId))
            continue;
        const qint64 raised = std::max(record.acknowledgedRevision.value_or(0), acknowledgement.revision);
        if (record.acknowledgedRevision != raised)
            edit.patch(i, {raised});
    }
}

void QuizAnswerMutationJournal::acknowledgeAnswers(const QString& setId, const QString& quizId,
                                                   const QuizAttemptAuthorityContext& authority,
                                                   const std::optional<QString>& attemptSessionId, qint64 revision)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) { acknowledge(edit, {setId, quizId, authority, attemptSessionId, revision}); });
}

void QuizAnswerMutationJournal::settle(const QString& recordId, const Settlement& settlement)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        const qsizetype found = indexOf(edit.records(), recordId);
        if (found < 0)
            return;
        // Lost to a power cut, the outcome only sends the record again, under its command id.
        edit.flushContentOnly();
        Record& record = edit.edited(found);
        countAttempt(record, nullptr);
        if (settlement.error)
            countAttempt(record, settlement.error);
        if (settlement.deliveryState)
            record.deliveryState = settlement.deliveryState;
        if (settlement.acknowledgement)
            acknowledge(edit, *settlement.acknowledgement);
    });
}

void QuizAnswerMutationJournal::restoreRecords(const QList<Record>& restored)
{
    journal_.requireAvailable();
    QList<Record> ordered = restored;
    std::stable_sort(ordered.begin(), ordered.end(), bySequence);
    journal_.change([&](Edit& edit) {
        const QList<Record>& records = edit.records();
        QSet<QString> held;
        for (const Record& record : records)
            held.insert(record.id);
        for (const Record& record : ordered) {
            if (held.contains(record.id))
                continue;
            held.insert(record.id);
            const auto place = std::upper_bound(records.cbegin(), records.cend(), record, bySequence);
            edit.insertBefore(place - records.cbegin(), record);
        }
    });
}

QList<Record> QuizAnswerMutationJournal::filtered(const std::optional<QString>& setId,
                                                  const std::optional<QString>& quizId, bool pendingOnly) const
{
    journal_.requireAvailable();
    QList<Record> out = journal_.read([&](const QList<Record>& records) {
        QList<Record> matching;
        for (const Record& record : records)
            // The delivery state first: most records a quiz keeps are delivered.
            if ((!pendingOnly || record.isPending()) && ofQuiz(record, setId, quizId))
                matching.append(record);
        return matching;
    });
    std::stable_sort(out.begin(), out.end(), bySequence);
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
    changeRecord(recordId, [&](Record& record) { countAttempt(record, error); });
}

void QuizAnswerMutationJournal::removeRecord(const QString& recordId)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) { edit.removeUnless([&](const Record& record) { return record.id != recordId; }); });
}

void QuizAnswerMutationJournal::removeQuiz(const QString& setId, const QString& quizId)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) { edit.removeUnless([&](const Record& record) { return !ofQuiz(record, setId, quizId); }); });
}

void QuizAnswerMutationJournal::removeSetRecordsBeforeReset(const QString& setId,
                                                            std::optional<qint64> progressResetGeneration)
{
    journal_.requireAvailable();
    journal_.change([&](Edit& edit) {
        edit.removeUnless([&](const Record& record) {
            if (record.payload.setId() != setId)
                return true;
            return progressResetGeneration && record.observedProgressResetGeneration.value_or(0) >= *progressResetGeneration;
        });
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
