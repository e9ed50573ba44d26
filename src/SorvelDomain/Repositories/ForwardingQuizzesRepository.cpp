/*
 * Relays quiz reads, attempt writes and grading to one inner repository, each as a single virtual
 * call whose result or exception goes straight back to the caller. No quiz, attempt or cursor is
 * kept here, so two calls are related only through base, which must be non-null. Calls that base
 * makes on itself do not come back to an override in a class derived from this one, so changing
 * one operation there leaves the others as base implements them.
 */
#include "SorvelDomain/Repositories/ForwardingQuizzesRepository.h"

namespace sorvel {

QuizCompletionReadResult ForwardingQuizzesRepository::readCompletion(const QuizCompletionReference& reference)
{
    return base->readCompletion(reference);
}

QuizCompletionObjectivesResult
ForwardingQuizzesRepository::readCompletionObjectives(const QuizCompletionReference& reference)
{
    return base->readCompletionObjectives(reference);
}

QuizCompletionObjectives ForwardingQuizzesRepository::readAttemptObjectives(const QString& setId, const QString& quizId)
{
    return base->readAttemptObjectives(setId, quizId);
}

QList<Quiz> ForwardingQuizzesRepository::listQuizzes(const QString& setId)
{
    return base->listQuizzes(setId);
}

// An empty optional is passed on rather than replaced by the size of listQuizzes, so empty and 0
// remain two different answers.
std::optional<qint64> ForwardingQuizzesRepository::countQuizzes(const QString& setId)
{
    return base->countQuizzes(setId);
}

QList<Quiz> ForwardingQuizzesRepository::listImportQuizzes(const QString& setId)
{
    return base->listImportQuizzes(setId);
}

// All three identifiers are strings, so a swapped pair would compile. requestId is the caller's
// and is not generated here, so repeating a call with the same id presents that same id to base.
QString ForwardingQuizzesRepository::retryImport(const QString& setId, const QString& quizId, const QString& requestId)
{
    return base->retryImport(setId, quizId, requestId);
}

QuizImportRequestStatus ForwardingQuizzesRepository::importRequestStatus(const QString& setId, const QString& requestId)
{
    return base->importRequestStatus(setId, requestId);
}

Quiz ForwardingQuizzesRepository::generateSuggestedAnswer(const QString& setId, const QString& quizId,
                                                          const QString& questionId)
{
    return base->generateSuggestedAnswer(setId, quizId, questionId);
}

Quiz ForwardingQuizzesRepository::readQuiz(const QString& setId, const QString& quizId)
{
    return base->readQuiz(setId, quizId);
}

QuizAttemptReadResult ForwardingQuizzesRepository::readAttempt(const QString& setId, const QString& quizId,
                                                               const QuizAttemptAuthorityContext& authority)
{
    return base->readAttempt(setId, quizId, authority);
}

// preloaded is handed on even when it holds a value; whether to use it is left to base. An
// override of readAttempt in a derived class is not consulted from here, so a decorator that wants
// both reads changed has to override both.
QuizAttemptReadResult
ForwardingQuizzesRepository::readQuizAttempt(const QString& setId, const QString& quizId,
                                             const QuizAttemptAuthorityContext& authority,
                                             const std::optional<QuizAttemptReadResult>& preloaded)
{
    return base->readQuizAttempt(setId, quizId, authority, preloaded);
}

// An empty result is returned as empty, without a retry or a second submission.
std::optional<QuizAttemptAnswerSubmitResult>
ForwardingQuizzesRepository::submitAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                          const QuizAttemptUserAnswer& answer,
                                          const QuizAttemptAuthorityContext& authority,
                                          const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    return base->submitAnswer(setId, quizId, questionId, answer, authority, telemetry, cursor);
}

// questionId, questionText and answerText are neighbouring strings, so the compiler cannot catch a
// mix-up in their order. The optional marking inputs stay optional: an absent scoreCount is not
// turned into 0.
std::optional<QuizAttemptAnswerSubmitResult>
ForwardingQuizzesRepository::submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                              const QString& questionText, const QString& answerText,
                                              std::optional<qint64> scoreCount,
                                              const std::optional<QString>& modelAnswer,
                                              const std::optional<QuestionRubric>& rubric,
                                              const QuizAttemptAuthorityContext& authority,
                                              const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    return base->submitLongAnswer(setId, quizId, questionId, questionText, answerText, scoreCount, modelAnswer, rubric,
                                  authority, telemetry, cursor);
}

// cursor is optional here, unlike in submitAnswer and submitLongAnswer, and an absent one reaches
// base as absent. onProgress is the caller's handler and is not invoked in this body, so progress
// is reported only as base reports it.
std::optional<QuizAttemptAnswerSubmitResult>
ForwardingQuizzesRepository::submitImageAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                               const QString& questionText, const QString& imageFileURL,
                                               std::optional<qint64> scoreCount,
                                               const std::optional<QString>& modelAnswer,
                                               const std::optional<QuestionRubric>& rubric,
                                               const QuizAttemptAuthorityContext& authority,
                                               const QuizAnswerTelemetry& telemetry,
                                               const std::optional<QuizAttemptCursor>& cursor,
                                               const UploadProgressHandler& onProgress)
{
    return base->submitImageAnswer(setId, quizId, questionId, questionText, imageFileURL, scoreCount, modelAnswer,
                                   rubric, authority, telemetry, cursor, onProgress);
}

// The outcome is returned without being interpreted; a caller has to inspect it, since nothing
// here repeats the write or reads the attempt again.
QuizAttemptCursorWriteOutcome
ForwardingQuizzesRepository::writeCursor(const QString& setId, const QString& quizId,
                                         const QuizAttemptCursorCommand& command)
{
    return base->writeCursor(setId, quizId, command);
}

QuizAttemptResetResult
ForwardingQuizzesRepository::resetAttempt(const QString& setId, const QString& quizId,
                                          const QuizAttemptResetCommand& command)
{
    return base->resetAttempt(setId, quizId, command);
}

void ForwardingQuizzesRepository::saveQuizAttemptAnswers(const QString& setId, const QString& quizId,
                                                         const QList<QuizAttemptAnswerSubmission>& answers,
                                                         const QuizAttemptAuthorityContext& authority,
                                                         const QuizAttemptCursor& cursor)
{
    base->saveQuizAttemptAnswers(setId, quizId, answers, authority, cursor);
}

// Answers and command go to base in one call, and an empty answers list is still forwarded. Saving
// through saveQuizAttemptAnswers is a separate operation that this one does not trigger.
void ForwardingQuizzesRepository::saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                                            const QList<QuizAttemptAnswerSubmission>& answers,
                                                            const QuizAttemptCursorCommand& command,
                                                            const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion)
{
    base->saveQuizAttemptCompletion(setId, quizId, answers, command, plannedCompletion);
}

// Takes no set, quiz or question id, so base gets only the texts and marking inputs, in the same
// order as in submitLongAnswer.
LongAnswerGrade ForwardingQuizzesRepository::gradeLongAnswer(const QString& questionText, const QString& answerText,
                                                             std::optional<qint64> scoreCount,
                                                             const std::optional<QString>& modelAnswer,
                                                             const std::optional<QuestionRubric>& rubric)
{
    return base->gradeLongAnswer(questionText, answerText, scoreCount, modelAnswer, rubric);
}

std::optional<QString> ForwardingQuizzesRepository::figureImageURL(const QString& setId, const QString& hash)
{
    return base->figureImageURL(setId, hash);
}

// An empty list still results in a call to base. No record of the hashes is kept here, so
// figureImageURL asks base whether or not this ran first.
void ForwardingQuizzesRepository::prewarmFigureImages(const QString& setId, const QList<QString>& hashes)
{
    base->prewarmFigureImages(setId, hashes);
}

} // namespace sorvel
