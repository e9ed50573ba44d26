#pragma once

#include "SorvelData/QuizSync/QuizAnswerMutationRecord.h"
#include "SorvelData/Stores/AtomicMutationJournalFile.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

class PreferencesFile;

// What a quiz journal takes from its surroundings.
struct QuizJournalEnvironment {
    // Dates the copy of a file that could not be read.
    std::shared_ptr<Clock> clock;
    // The Application Support root; empty: the platform's.
    QString applicationSupport{};
    // Where the journal file lives: the disk, or memory (fuzzing).
    std::shared_ptr<FileStore> files = FileStore::disk();
};

// The durable list of one user's quiz answers, long answers, photo-answer markers and completions
// that have been taken on the device and must still reach the server (or whose outcome still
// matters). Each change is made on a copy of the list, the whole copy is written to
// "quiz-answers-v2-<uid>.json" under DurableMutations (AtomicMutationJournalFile), and only then
// does it become the list: a failed write changes nothing, and an operation that changes nothing
// writes nothing. The journal never talks to the network.
//
// One instance per signed-in user. Thread-safe: operations run one at a time.
//
// Creation never fails and leaves the journal usable. A file that cannot be read or decoded (a
// damaged file, or one a newer release wrote) is moved aside as "<file>.unreadable-<UTC time>"
// and logged, and the journal starts empty; only when even that move fails is the journal
// unavailable (every operation throws DurableMutationJournalError with loadFailure()), so the
// file is never overwritten. When no file exists, the list an earlier release kept in the
// preferences ("quiz.answer-mutation-journal.v1.<uid>") is migrated once: the key goes only after
// the file reads back equal; an entry that does not decode stays and the journal starts empty, and
// a failed write or read-back keeps the entry for the next start while the journal works from the
// migrated list. loadIssue() tells what went wrong at creation, if anything.
class QuizAnswerMutationJournal {
public:
    using Record = QuizAnswerMutationRecord;
    using DeliveryState = QuizAnswerMutationDeliveryState;
    using WriteFailurePoint = AtomicMutationJournalWriteFailurePoint;
    using Environment = QuizJournalEnvironment;

    static inline const QString journalName = QStringLiteral("quiz-answers-v2");

    // `uid` is trimmed ("anonymous" when blank). A given file path replaces the computed one.
    QuizAnswerMutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid,
                              const std::optional<QString>& filePath, Environment environment);
    QuizAnswerMutationJournal(const QuizAnswerMutationJournal&) = delete;
    QuizAnswerMutationJournal& operator=(const QuizAnswerMutationJournal&) = delete;

    static QString legacyKey(const QString& uid);

    // Appends the records with the next sequences, filling a missing observed generation from the
    // payload and a missing authority generation from the record's. Ids already present (or seen
    // earlier in the call) are skipped; when the first completion of the call is journalled
    // already, nothing of the call is appended.
    void appendRecords(const QList<Record>& records);
    // Raises the acknowledged revision of the quiz's records made under `authority` and attempt
    // session `attemptSessionId` (the answer cursor's or completion cursor's session; an image
    // dependency matches only no session) to at least `revision`.
    void acknowledgeAnswers(const QString& setId, const QString& quizId, const QuizAttemptAuthorityContext& authority,
                            const std::optional<QString>& attemptSessionId, qint64 revision);
    // By ascending sequence; an absent filter matches everything.
    QList<Record> records(const std::optional<QString>& setId = std::nullopt,
                          const std::optional<QString>& quizId = std::nullopt) const;
    // As records(), without the delivered and recovery ones.
    QList<Record> pendingRecords(const std::optional<QString>& setId = std::nullopt,
                                 const std::optional<QString>& quizId = std::nullopt) const;
    // On the first record with the id; nothing for an unknown id.
    void setDeliveryState(const QString& recordId, std::optional<DeliveryState> state);
    // One more attempt and the error's description (first 500 characters), or none.
    void recordFailure(const QString& recordId, const std::exception* error);
    void removeRecord(const QString& recordId);
    void removeQuiz(const QString& setId, const QString& quizId);
    // Drops the set's records observed before `progressResetGeneration` (none counts as 0); without
    // a generation, every record of the set.
    void removeSetRecordsBeforeReset(const QString& setId, std::optional<qint64> progressResetGeneration);
    // The questions whose latest answer record (highest sequence; completions aside) is not
    // delivered.
    QSet<QString> undeliveredQuestionIds(const std::optional<QString>& setId = std::nullopt,
                                         const std::optional<QString>& quizId = std::nullopt) const;
    // Writes `records` as the whole file; does not change the list.
    void persist(const QList<Record>& records);

    quint64 nextSequence() const;
    // What a loaded list becomes: normalizedSequences(), and when a sequence lies beyond the signed
    // 64-bit range (where JSON numbers stop reading back exactly) every record renumbered by its
    // position, in the same order.
    static QList<Record> normalizeLoadedRecords(QList<Record> records);
    const std::optional<QString>& loadFailure() const { return loadFailure_; }
    const std::optional<QString>& loadIssue() const { return loadIssue_; }
    const QString& filePath() const { return file_.url(); }
    // Fails the following writes at `point` (none: writes succeed again).
    void setInjectedWriteFailure(std::optional<WriteFailurePoint> point);

private:
    void loadFile();
    void migrateLegacy(PreferencesFile& defaults, const QString& key);
    void noteIssue(const QString& event, const QString& reason);
    void requireAvailable() const;
    void persistLocked(const QList<Record>& records);
    void commitLocked(QList<Record> records);
    // Changes the first record with the id and writes; nothing for an unknown id.
    template <class Change>
    void changeRecord(const QString& recordId, Change change);
    template <class Keep>
    void filterLocked(Keep keep);
    QList<Record> filtered(const std::optional<QString>& setId, const std::optional<QString>& quizId, bool pendingOnly) const;
    static quint64 sequenceAfter(const QList<Record>& records);

    AtomicMutationJournalFile<Record> file_;
    Environment environment_;
    std::optional<QString> loadFailure_;
    std::optional<QString> loadIssue_;

    mutable std::mutex mutex_;
    QList<Record> records_;
    quint64 nextSequence_ = 1;
};

} // namespace sorvel
