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

struct QuizAttemptServerMark;

// The cursor sync: the saved snapshot's cursor goes to the server through the queue; a server that
// kept its own attempt is adopted, then read again. Keeps the server attempt's revision and reset
// epoch (QuizAttemptServerMark).
class QuizAttemptCursorSync : public QuizAttemptPart {
    Q_OBJECT
public:
    struct CanonicalProgress {
        QuizProgressSnapshot snapshot{};
        // The snapshot holds work of this session the server lacks: its cursor must be written again.
        bool shouldReplayLocalIntent = false;
    };

    QuizAttemptCursorSync(const QuizAttemptContext& context, QuizAttemptServerMark& server);
    ~QuizAttemptCursorSync() override;

    const QuizAttemptCursorSyncQueue& remoteCursorSyncQueue() const { return cursorQueue_; }

    void setCurrentAttemptRevision(std::optional<qint64> revision);
    // A reset epoch the server gave replaces ours; none keeps it.
    void takeResetEpoch(std::optional<qint64> epoch);
    // A fresh attempt at `epoch`: no revision seen yet, no cursor write waiting.
    void restartAt(qint64 epoch);
    // The cursor writes waiting are dropped: what comes next carries its own cursor.
    void dropQueuedWrites();
    // Runs `next` once every cursor write under way has ended.
    void whenWritesEnded(std::function<void()> next);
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

    QuizAttemptServerMark& server_;
    QuizAttemptCursorSyncQueue cursorQueue_;
};

} // namespace sorvel
