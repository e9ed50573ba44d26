#pragma once

#include "SorvelData/Plan/PlannerMutationReplayEngine.h"
#include "SorvelData/QuizSync/QuizAnswerMutationReplayEngine.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"

#include <memory>

namespace sorvel {

class PlannerCanonicalSnapshotStore;
class PlannerMutationJournal;
class PlannerQuizWork;
class QuizAnswerMutationJournal;
class QuizCursorMutationJournal;
class QuizzesRepository;
class SubjectPlanRepository;

// The session's two replay engines, the planner's and the quiz's, and the two steps between them,
// so that neither engine knows the other: a quiz completion launched from a plan task becomes a
// `finalize` record of the planner journal, and the planner's replay sends a subject's quiz work
// before its plan records (a quiz's answers before its task's finalize) and drops the quiz work a
// confirmed progress reset voids.
class DurableReplayCoordinator {
public:
    struct Parts {
        std::shared_ptr<QuizzesRepository> quizBase;
        std::shared_ptr<QuizAnswerMutationJournal> answerJournal;
        std::shared_ptr<QuizCursorMutationJournal> cursorJournal;
        QuizAnswerReplayEngineEnvironment answerEnvironment;
        QuizAttemptSyncEngineEnvironment attemptEnvironment;
        std::shared_ptr<SubjectPlanRepository> planBase;
        std::shared_ptr<PlannerMutationJournal> plannerJournal;
        std::shared_ptr<PlannerCanonicalSnapshotStore> snapshotStore;
        PlannerMutationReplayEngineEnvironment planEnvironment;
    };

    // The answer engine over the answer journal (its planned completions into the planner
    // journal), the attempt sync engine over it and the cursor journal, and the planner engine with
    // the quiz work of the attempt sync engine.
    explicit DurableReplayCoordinator(Parts parts);
    DurableReplayCoordinator(const DurableReplayCoordinator&) = delete;
    DurableReplayCoordinator& operator=(const DurableReplayCoordinator&) = delete;

    const std::shared_ptr<PlannerMutationReplayEngine>& planner() const { return planner_; }
    const std::shared_ptr<QuizAttemptSyncEngine>& attempts() const { return attempts_; }
    const std::shared_ptr<QuizAnswerMutationReplayEngine>& answers() const { return answers_; }

    // Ends the session's sending: the planner first, since it drains quizzes through the quiz
    // engines, then those. Both journals keep what was not sent.
    void stop();

    // The two steps, for engines made one by one (tests do): a planned completion's finalize,
    // appended to the planner journal; and the planner's quiz work over the attempt sync engine
    // (and its answer engine).
    static QuizAnswerMutationReplayEngine::PlannedCompletionHandoff finalizeInto(std::shared_ptr<PlannerMutationJournal> journal);
    static std::shared_ptr<PlannerQuizWork> quizWorkOf(std::shared_ptr<QuizAttemptSyncEngine> attempts);

private:
    std::shared_ptr<QuizAnswerMutationReplayEngine> answers_;
    std::shared_ptr<QuizAttemptSyncEngine> attempts_;
    std::shared_ptr<PlannerMutationReplayEngine> planner_;
};

} // namespace sorvel
