#pragma once

#include "SorvelData/Journal/MutationJournal.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizCursorMutationRecord.h"

#include <QList>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

namespace sorvel {

// What the cursor journal is to MutationJournal.
struct QuizCursorJournalTraits {
    using Record = QuizCursorMutationRecord;
    static constexpr bool strictLoad = false;
    static QString name() { return QStringLiteral("quiz-cursor-v1"); }
    static QString legacyKeyPrefix() { return QStringLiteral("quiz.cursor-mutation-journal.v1."); }
    static QString events() { return QStringLiteral("quiz.cursor.journal"); }
    static QString unreadable();
    static QString unavailable(const QString& reason);
    static QString persistFailed(const QString& reason);
    static QString migrationVerificationFailed();
    // Each record gets its 1-based position as its sequence.
    static QList<Record> normalize(QList<Record> records);
};

// The durable list of attempt cursor writes and attempt resets that the attempt sync engine has
// taken and the server has not answered yet; whatever is left after a crash or a lost connection
// is sent again at the engine's next drain of the quiz. A quiz holds at most one reset, which
// replaces its pending cursor writes and refuses new ones until it is gone; a cursor write
// replaces the pending one of the same attempt session and authority.
//
// A MutationJournal: "quiz-cursor-v1-<uid>.json" under DurableMutations, each change written whole
// before it becomes the list; a file that cannot be read is moved aside and the journal starts
// empty; the preferences entry of an earlier release ("quiz.cursor-mutation-journal.v1.<uid>") is
// migrated once, with read-back. Sequences are the records' 1-based positions after loading.
// Thread-safe: changes run one at a time.
class QuizCursorMutationJournal {
public:
    using Record = QuizCursorMutationRecord;
    using WriteFailurePoint = AtomicMutationJournalWriteFailurePoint;
    using Environment = QuizJournalEnvironment;

    class JournalError : public Error {
    public:
        enum class Case { resetPending };
        static JournalError resetPending();
        Case errorCase() const { return case_; }

    private:
        JournalError(Case errorCase, const QString& message) : Error(message), case_(errorCase) {}
        Case case_;
    };

    static inline const QString journalName = QuizCursorJournalTraits::name();

    // `uid` is trimmed ("anonymous" when blank). A given file path replaces the computed one. The
    // environment's clock dates new records.
    QuizCursorMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                              const std::optional<QString>& filePath, Environment environment);
    QuizCursorMutationJournal(const QuizCursorMutationJournal&) = delete;
    QuizCursorMutationJournal& operator=(const QuizCursorMutationJournal&) = delete;

    static QString legacyKey(const QString& uid);

    // The record now journalled for the write. The same write again (same id and signature) is the
    // stored record, unwritten; a new signature replaces the record, keeping its sequence. Throws
    // JournalError::resetPending while the quiz has a reset.
    Record appendCursorWrite(const QString& setId, const QString& quizId, const QString& signature,
                             const QuizAttemptCursorCommand& command);
    // The quiz's pending reset (whatever its command id), or a new one that drops the quiz's
    // cursor writes.
    Record appendReset(const QString& setId, const QString& quizId, const QuizAttemptResetCommand& command);
    // Takes back a reset the server did not take: removes it and puts back the cursor writes it
    // replaced (`superseded`, as records() gave them before the reset), in one write.
    void withdrawReset(const QString& resetRecordId, const QList<Record>& superseded);
    // The quiz's records by ascending sequence.
    QList<Record> records(const QString& setId, const QString& quizId) const;
    // Every record, in file order.
    QList<Record> allRecords() const;
    // One more attempt and the error's description (first 500 characters), or none; nothing for an
    // unknown id.
    void recordFailure(const QString& recordId, const std::exception* error);
    void removeRecord(const QString& recordId);
    // Drops the set's records whose authority generation (none counts as 0) is below
    // `progressResetGeneration`; without one, every record of the set.
    void removeSetRecordsBeforeReset(const QString& setId, std::optional<qint64> progressResetGeneration);
    // Writes `records` as the whole file; does not change the list.
    void persist(const QList<Record>& records);

    quint64 nextSequence() const { return nextSequence_; }
    const std::optional<QString>& loadFailure() const { return journal_.loadFailure(); }
    const std::optional<QString>& loadIssue() const { return journal_.loadIssue(); }
    const QString& filePath() const { return journal_.filePath(); }
    void setInjectedWriteFailure(std::optional<WriteFailurePoint> point) { journal_.setInjectedWriteFailure(point); }

    // Each record gets its 1-based position as its sequence.
    static QList<Record> renumbered(QList<Record> records) { return QuizCursorJournalTraits::normalize(std::move(records)); }

private:
    using Journal = MutationJournal<Record, QuizCursorJournalTraits>;
    using Edit = Journal::Edit;
    // Under the write lock, after a change journalled a record of that sequence.
    void noteSequence(quint64 sequence);
    qint64 nowMs() const;

    Journal journal_;
    // 1 + the largest sequence held; only changes write it.
    std::atomic<quint64> nextSequence_ = 1;
};

} // namespace sorvel
