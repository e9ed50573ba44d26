#pragma once

#include "SorvelData/Journal/MutationJournal.h"
#include "SorvelData/QuizSync/QuizAnswerMutationRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

namespace sorvel {

// What a quiz journal takes from its surroundings.
using QuizJournalEnvironment = MutationJournalEnvironment;

// What the answer journal is to MutationJournal.
struct QuizAnswerJournalTraits {
    using Record = QuizAnswerMutationRecord;
    static constexpr bool strictLoad = false;
    static QString name() { return QStringLiteral("quiz-answers-v2"); }
    static QString legacyKeyPrefix() { return QStringLiteral("quiz.answer-mutation-journal.v1."); }
    static QString events() { return QStringLiteral("quiz.answers.journal"); }
    static QString unreadable();
    static QString unavailable(const QString& reason);
    static QString persistFailed(const QString& reason);
    static QString migrationVerificationFailed();
    static QList<Record> normalize(QList<Record> records);
    static QString key(const Record& record) { return record.id; }
    // The acknowledged revision raised, which every earlier record of a quiz takes at each answer
    // delivered: a record's text takes it where it stands, so the quiz's journal is not encoded
    // again at every answer.
    struct Patch {
        qint64 acknowledgedRevision = 0;
    };
    static void applyPatch(Record& record, const Patch& patch) { record.acknowledgedRevision = patch.acknowledgedRevision; }
    static bool appendPatched(QByteArray& out, QByteArrayView text, const Patch& patch);
    // The revision's digits overwritten, when the text has one of as many digits.
    static bool patchInPlace(char* text, qsizetype size, const Patch& patch);
    static Patch patchOf(const Record& record) { return {record.acknowledgedRevision.value_or(0)}; }
    // What applyPatch writes, for the journal to ask for it ahead.
    static const void* patchedPlace(const Record& record) { return &record.acknowledgedRevision; }
};

// The durable list of one user's quiz answers, long answers, photo-answer markers and completions
// that have been taken on the device and must still reach the server (or whose outcome still
// matters), in ascending sequence. A MutationJournal: each change is written whole to
// "quiz-answers-v2-<uid>.json" under DurableMutations before it becomes the list, so a failed write
// changes nothing, and an operation that changes nothing writes nothing. The journal never talks to
// the network.
//
// One instance per signed-in user. Thread-safe: changes run one at a time; reads never wait for a
// write.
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

    static inline const QString journalName = QuizAnswerJournalTraits::name();

    // How one delivery attempt of a record ended, written as one change: the attempt counted (a
    // failure counts twice, its start and its end, as the record's attempt count always has), the
    // error's text or none, the delivery state it leaves, and the revision the server confirmed,
    // raised on the quiz's records as acknowledgeAnswers() does.
    struct Acknowledgement {
        QString setId;
        QString quizId;
        QuizAttemptAuthorityContext authority;
        std::optional<QString> attemptSessionId;
        qint64 revision = 0;
    };
    struct Settlement {
        std::optional<DeliveryState> deliveryState{};
        // The failure; none for a delivered record.
        const std::exception* error = nullptr;
        std::optional<Acknowledgement> acknowledgement{};
    };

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
    // The end of one attempt on the first record with the id (Settlement); nothing for an unknown id.
    // Its write does not wait for the folder's flush: a power cut can only take the outcome back,
    // and the record is then sent again under the same command id.
    void settle(const QString& recordId, const Settlement& settlement);
    // Puts back records taken out of the journal (by removeQuiz), each at its place by sequence;
    // ids the journal holds again are skipped.
    void restoreRecords(const QList<Record>& records);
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

    quint64 nextSequence() const { return nextSequence_; }
    // What a loaded list becomes: normalizedSequences(), and when a sequence lies beyond the signed
    // 64-bit range (where JSON numbers stop reading back exactly) every record renumbered by its
    // position, in the same order.
    static QList<Record> normalizeLoadedRecords(QList<Record> records) { return QuizAnswerJournalTraits::normalize(std::move(records)); }
    const std::optional<QString>& loadFailure() const { return journal_.loadFailure(); }
    const std::optional<QString>& loadIssue() const { return journal_.loadIssue(); }
    const QString& filePath() const { return journal_.filePath(); }
    // Fails the following writes at `point` (none: writes succeed again).
    void setInjectedWriteFailure(std::optional<WriteFailurePoint> point) { journal_.setInjectedWriteFailure(point); }

private:
    using Journal = MutationJournal<Record, QuizAnswerJournalTraits>;
    using Edit = Journal::Edit;
    // Changes the first record with the id; nothing for an unknown id.
    template <class Change>
    void changeRecord(const QString& recordId, Change change);
    static void acknowledge(Edit& edit, const Acknowledgement& acknowledgement);
    QList<Record> filtered(const std::optional<QString>& setId, const std::optional<QString>& quizId, bool pendingOnly) const;

    Journal journal_;
    // 1 + the largest sequence held; only changes write it.
    std::atomic<quint64> nextSequence_ = 1;
};

} // namespace sorvel
