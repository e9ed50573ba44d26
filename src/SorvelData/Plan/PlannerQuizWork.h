#pragma once

#include "SorvelDomain/Plan/PlanInputs.h"

#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// What the planner's replay needs of the quiz engines, which it does not know: a subject's quiz
// work goes before its plan records, a quiz's answers before the finalize of its plan task, and a
// confirmed progress reset voids the quiz work from before it. The replay coordinator answers it
// over the session's quiz engines. Each call blocks on the engines' own drain locks.
class PlannerQuizWork {
public:
    virtual ~PlannerQuizWork() = default;

    // Sends the subject's quizzes that have answers waiting (their journalled attempt writes
    // first); per-quiz failures stay with the quiz.
    virtual void drainSubject(const QString& setId) = 0;
    // Sends the quiz of the finalize, then throws (an error the replay takes as retryable) while an
    // answer the finalize counts on (its submitted question ids, all when it names none) has still
    // not been delivered.
    virtual void settleBeforeFinalize(const QString& setId, const FinalizePlanTaskAttemptInput& input) = 0;
    // Drops the subject's journalled quiz writes and answers from before that progress-reset
    // generation (all of them without one).
    virtual void discardBeforeReset(const QString& setId, std::optional<qint64> progressResetGeneration) = 0;
    // The subjects with quiz answers waiting to be sent.
    virtual QSet<QString> pendingSubjects() = 0;
};

} // namespace sorvel
