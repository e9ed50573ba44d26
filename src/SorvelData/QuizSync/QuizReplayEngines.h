#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// What the planner's replay needs of the durable quiz sync: the quiz answer replay engine, which
// owns the quiz answer journal (QuizAnswerMutationJournal.h), and the attempt sync engine over the
// quiz cursor journal. The planner drains a quiz's answers before it finalizes the quiz's task, and
// drops a subject's quiz work that a progress reset made void. Every operation blocks.

class QuizAnswerMutationJournal;

// Sends journalled quiz answers. One drain at a time, handed over first come, first served.
class QuizAnswerMutationReplayEngine {
public:
    virtual ~QuizAnswerMutationReplayEngine() = default;
    virtual void acquireDrain() = 0;
    virtual void releaseDrain() = 0;
    // The subjects (set ids) that have undelivered answers.
    virtual QSet<QString> pendingQuizIds() = 0;
    // Sends the quiz's pending answers in order; the caller holds the drain.
    virtual void drainQuizAnswers(const QString& setId, const QString& quizId) = 0;
    virtual QuizAnswerMutationJournal& journal() = 0;
};

// Holds the answer engine's drain while it lives.
class QuizAnswerDrainLock {
public:
    explicit QuizAnswerDrainLock(QuizAnswerMutationReplayEngine& engine) : engine_(engine) { engine_.acquireDrain(); }
    ~QuizAnswerDrainLock() { engine_.releaseDrain(); }
    QuizAnswerDrainLock(const QuizAnswerDrainLock&) = delete;
    QuizAnswerDrainLock& operator=(const QuizAnswerDrainLock&) = delete;

private:
    QuizAnswerMutationReplayEngine& engine_;
};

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

// A finalization refused because answers of these questions have not reached the server yet.
class QuizAnswerMutationDrainError : public Error {
public:
    explicit QuizAnswerMutationDrainError(QSet<QString> questionIds) : questionIds_(std::move(questionIds)) {}
    const QSet<QString>& pendingAnswers() const { return questionIds_; }

private:
    QSet<QString> questionIds_;
};

} // namespace sorvel
