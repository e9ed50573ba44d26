/*
 * Builds the session's replay engines and joins them through two adapters. A planned quiz
 * completion goes through the finalizeInto callback into the planner journal, while the planner
 * engine reaches quiz work through EngineQuizWork. That adapter and the coordinator share the same
 * quiz engine instances.
 */
#include "SorvelData/Replay/DurableReplayCoordinator.h"

#include "SorvelData/Plan/PlannerMutationJournal.h"
#include "SorvelData/Plan/PlannerQuizWork.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"

namespace sorvel {

namespace {

// The planner's quiz work over the session's quiz engines.
class EngineQuizWork final : public PlannerQuizWork {
public:
    explicit EngineQuizWork(std::shared_ptr<QuizAttemptSyncEngine> attempts) : attempts_(std::move(attempts)) {}

    void drainSubject(const QString& setId) override { attempts_->drainSet(setId); }

    void settleBeforeFinalize(const QString& setId, const FinalizePlanTaskAttemptInput& input) override
    {
        const QString& quizId = input.quizId;
        QuizAnswerMutationReplayEngine& answers = attempts_->answerReplay();
        // Runs before the answer lock is taken, which keeps the order of attempt sync first and
        // answer replay second.
        attempts_->drainQuiz(setId, quizId);
        QSet<QString> blocking;
        {
            // One lock spans the drain and the read of what is left, so no other holder of it
            // comes between them. The scope releases it before the throw below.
            const QuizAnswerMutationReplayEngine::DrainLock lock(answers);
            answers.drain(setId, quizId);
            blocking = answers.journal().undeliveredQuestionIds(setId, quizId);
            // With q1 and q4 undelivered and q4 and q5 submitted, only q4 blocks. An empty
            // submitted list blocks nothing; without a list, all undelivered answers of the quiz
            // do.
            if (input.submittedQuestionIds)
                blocking.intersect(QSet<QString>(input.submittedQuestionIds->begin(), input.submittedQuestionIds->end()));
        }
        if (!blocking.isEmpty())
            throw QuizAnswerMutationDrainError(blocking);
    }

    void discardBeforeReset(const QString& setId, std::optional<qint64> progressResetGeneration) override
    {
        attempts_->discardSetRecordsBeforeReset(setId, progressResetGeneration);
    }

    QSet<QString> pendingSubjects() override { return attempts_->answerReplay().pendingSetIds(); }

private:
    std::shared_ptr<QuizAttemptSyncEngine> attempts_;
};

} // namespace

QuizAnswerMutationReplayEngine::PlannedCompletionHandoff DurableReplayCoordinator::finalizeInto(
    std::shared_ptr<PlannerMutationJournal> journal)
{
    return [journal = std::move(journal)](const QString& setId, const QuizAttemptPlannedCompletion& planned, qint64 createdAtMs) {
        PlannerMutationJournalRecord finalize;
        finalize.payload = PlannerMutationJournalRecord::Payload::finalize(setId, planned.taskId, planned.attemptId, planned.input);
        // Computed from the payload's operation key, so the payload has to be set first.
        finalize.id = PlannerMutationJournalRecord::idForOperationKey(finalize.payload.operationKey());
        finalize.createdAtMs = createdAtMs;
        journal->append(finalize);
    };
}

std::shared_ptr<PlannerQuizWork> DurableReplayCoordinator::quizWorkOf(std::shared_ptr<QuizAttemptSyncEngine> attempts)
{
    return std::make_shared<EngineQuizWork>(std::move(attempts));
}

// Members are built in the order the class declares them: attempts_ needs answers_, and planner_
// needs attempts_. Keep that order when adding an engine.
DurableReplayCoordinator::DurableReplayCoordinator(Parts parts)
    : answers_(std::make_shared<QuizAnswerMutationReplayEngine>(parts.quizBase, parts.answerJournal, finalizeInto(parts.plannerJournal),
                                                                parts.answerEnvironment)),
      attempts_(std::make_shared<QuizAttemptSyncEngine>(parts.quizBase, answers_, parts.cursorJournal, parts.attemptEnvironment)),
      planner_(std::make_shared<PlannerMutationReplayEngine>(parts.planBase, parts.plannerJournal, quizWorkOf(attempts_),
                                                             parts.snapshotStore, parts.planEnvironment))
{
}

void DurableReplayCoordinator::stop()
{
    planner_->stop();
    attempts_->stop();
}

} // namespace sorvel
