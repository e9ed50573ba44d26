#pragma once

#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSyncQueue.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <functional>
#include <optional>

namespace sorvel {

// The cursor sync: the saved snapshot's cursor goes to the server through the queue; a server that
// kept its own attempt is adopted, then read again.
class QuizAttemptCursorSync : public QuizAttemptPart {
    Q_OBJECT
public:
    struct CanonicalProgress {
        QuizProgressSnapshot snapshot{};
        // The snapshot holds work of this session the server lacks: its cursor must be written again.
        bool shouldReplayLocalIntent = false;
    };

    explicit QuizAttemptCursorSync(const QuizAttemptContext& context);
    ~QuizAttemptCursorSync() override;

    const QuizAttemptCursorSyncQueue& remoteCursorSyncQueue() const { return cursorQueue_; }
    QuizAttemptCursorSyncQueue& queue() { return cursorQueue_; }

    void setCurrentAttemptRevision(std::optional<qint64> revision);
    void syncCursor(const QuizProgressSnapshot& snapshot);
    QuizAttemptCursor remoteCursor(const QuizProgressSnapshot& snapshot) const;
    // The server's attempt as a progress snapshot, with this session's local work kept. Takes the
    // server's epoch and revision on the way, even when it gives nothing.
    std::optional<CanonicalProgress> canonicalProgressSnapshot(const QuizAttemptReadResult& read, qint64 nowMs,
                                                               const std::optional<QuizProgressSnapshot>& local);
    void adoptCanonicalAttempt(const QuizAttemptRecord& attempt, qint64 attemptResetEpoch);
    // Reads the attempt again and adopts it; `done` runs on the GUI thread when it ends.
    void recoverCanonicalAttempt(std::function<void()> done = {});
    // An attempt write the server refused with a conflict: its revision and epoch are taken, then
    // its attempt adopted, or the attempt reset when it was reset elsewhere. `done` gets whether the
    // error carried a conflict, once the handling (and a recovery read) ended.
    void handleAttemptConflict(const std::exception_ptr& error, std::function<void(bool)> done);
    // Trimmed ids of the quiz's questions, each once, in first-seen order.
    QList<QString> cleanQuestionIds(const QList<QString>& ids) const;
    std::optional<QString> knownTrimmedQuestionId(const std::optional<QString>& id) const;

private:
    QuizAttemptCursorSyncQueue::Operations cursorSyncOperations(bool followUp);
    void didAdoptCursorWrite(const QuizAttemptCursorWriteOutcome& outcome, bool followUp);
    void logCursorSyncFailure(const std::exception_ptr& error) const;

    QuizAttemptCursorSyncQueue cursorQueue_;
};

} // namespace sorvel
