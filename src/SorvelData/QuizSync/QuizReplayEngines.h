#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// What the planner's replay needs of the quiz attempt sync engine, which sends the quiz cursor
// journal's writes and resets (the answers go through QuizAnswerMutationReplayEngine). The planner
// drains a quiz's attempt work before it finalizes the quiz's task, and drops a subject's quiz work
// that a progress reset made void. Every operation blocks.

// Sends journalled quiz attempt cursors and resets, then the answers, under its own drain.
class QuizAttemptSyncEngine {
public:
    virtual ~QuizAttemptSyncEngine() = default;
    // Replays the pending quiz work of the subject's quizzes that have pending answers. Never fails.
    virtual void drainQuiz(const QString& setId) = 0;
    // Replays the quiz's pending cursors and resets, then its answers; throws what failed.
    virtual void drainQuizResult(const QString& setId, const QString& quizId) = 0;
    // Drops the subject's quiz cursors and answers from before that reset generation.
    virtual void discardQuiz(const QString& setId, std::optional<qint64> progressResetGeneration) = 0;
};

// A completion or photo answer held back because these answers (question ids, or record ids of
// unmet dependencies) have not reached the server yet. It may heal: the record stays pending.
class QuizAnswerMutationDrainError : public Error {
public:
    explicit QuizAnswerMutationDrainError(QSet<QString> questionIds) : questionIds_(std::move(questionIds)) {}
    const QSet<QString>& pendingAnswers() const { return questionIds_; }

private:
    QSet<QString> questionIds_;
};

} // namespace sorvel
