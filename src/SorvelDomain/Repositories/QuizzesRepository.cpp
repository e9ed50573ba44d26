/*
 * Supplies the fallback behaviour of the quiz repository, built on the few operations that an
 * implementation must provide. Optional features either throw a translated error or answer with
 * nothing, so an implementation overrides only what it supports. The substantial path is saving a
 * finished attempt: the answers go out in sequence, the attempt is read back for its newest
 * revision, and the cursor is written last on top of that revision. Calls between these methods
 * are mostly virtual, so an override of one step also takes effect inside the defaults that use
 * it.
 */
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// The sentence is translated here, at run time, from a variable that Qt's extraction tool cannot
// read. Callers therefore wrap their literal in QT_TRANSLATE_NOOP, and its context must stay
// "sorvel" as here, or the lookup finds no translation.
CodedError quizImportError(const char* sentence)
{
    return CodedError(QStringLiteral("Quiz"), 1, QCoreApplication::translate("sorvel", sentence));
}

} // namespace

QuizCompletionReadResult QuizzesRepository::readCompletion(const QuizCompletionReference&)
{
    throw SorvelError::validation(QCoreApplication::translate("sorvel", "Completion results are unavailable."));
}

QuizCompletionObjectivesResult QuizzesRepository::readCompletionObjectives(const QuizCompletionReference&)
{
    throw SorvelError::validation(QCoreApplication::translate("sorvel", "Completion objectives are unavailable."));
}

QuizCompletionObjectives QuizzesRepository::readAttemptObjectives(const QString&, const QString&)
{
    throw SorvelError::validation(QCoreApplication::translate("sorvel", "Attempt objectives are unavailable."));
}

bool QuizzesRepository::isAttemptCompleted(const QString& setId, const QString& quizId)
{
    try {
        const QuizAttemptReadResult result = readAttempt(setId, quizId, QuizAttemptAuthorityContext::initial);
        // The attempt is tested before its cursor is read, so a quiz without an attempt gives
        // false.
        return result.attempt && result.attempt->cursor.value == QLatin1String("completed");
    } catch (const CancellationError&) {
        // This clause has to stand before the catch-all, which would otherwise turn a cancellation
        // into a plain "not completed".
        throw;
    } catch (...) {
        return false;
    }
}

std::optional<qint64> QuizzesRepository::countQuizzes(const QString&)
{
    return std::nullopt;
}

QList<Quiz> QuizzesRepository::listImportQuizzes(const QString& setId)
{
    QList<Quiz> imported;
    // The loop owns the returned list, and iterating it as non-const detaches it from shared
    // copies, so the matching quizzes can be moved out. With intents import, other, import, the
    // first and third are returned.
    for (Quiz& quiz : listQuizzes(setId))
        if (quiz.settings.intent == QStringLiteral("import"))
            imported.append(std::move(quiz));
    return imported;
}

QString QuizzesRepository::retryImport(const QString&, const QString&, const QString&)
{
    throw quizImportError(QT_TRANSLATE_NOOP("sorvel", "Import retry is unavailable."));
}

QuizImportRequestStatus QuizzesRepository::importRequestStatus(const QString&, const QString&)
{
    throw quizImportError(QT_TRANSLATE_NOOP("sorvel", "Could not check import status."));
}

Quiz QuizzesRepository::generateSuggestedAnswer(const QString&, const QString&, const QString&)
{
    throw quizImportError(QT_TRANSLATE_NOOP("sorvel", "Suggested answers are unavailable. Please try again."));
}

QuizAttemptReadResult QuizzesRepository::readQuizAttempt(const QString& setId, const QString& quizId,
                                                         const QuizAttemptAuthorityContext& authority,
                                                         const std::optional<QuizAttemptReadResult>& preloaded)
{
    // An earlier read is returned as it stands, without comparing it with the ids or the
    // authority, so the caller must pass one that belongs to this same attempt.
    if (preloaded)
        return *preloaded;
    return readAttempt(setId, quizId, authority);
}

void QuizzesRepository::saveQuizAttemptAnswers(const QString& setId, const QString& quizId,
                                               const QList<QuizAttemptAnswerSubmission>& answers,
                                               const QuizAttemptAuthorityContext& authority,
                                               const QuizAttemptCursor& cursor)
{
    // Each answer goes under the revision the previous one produced, so they are strictly sequential.
    QuizAttemptCursor current = cursor;
    for (const QuizAttemptAnswerSubmission& submission : answers) {
        std::optional<QuizAttemptAnswerSubmitResult> result;
        // Long answers take their own route because the question text, score count, model answer
        // and rubric travel with the answer, which is sent as display text. Other kinds need only
        // the question id and the structured answer.
        if (const QuizQuestion::LongAnswer* longAnswer = submission.question.longAnswer()) {
            result = submitLongAnswer(setId, quizId, longAnswer->id, longAnswer->question,
                                      submission.answer.displayText(), longAnswer->scoreCount,
                                      longAnswer->modelAnswer, longAnswer->rubric, authority, submission.telemetry,
                                      current);
        } else {
            result = submitAnswer(setId, quizId, submission.question.id(), submission.answer, authority,
                                  submission.telemetry, current);
        }
        // With a base revision of 4, a first result at revision 5 makes the second answer go out
        // under 5. A result without an attempt or revision leaves the last known one in place.
        if (result && result->attempt && result->attempt->revision)
            current.baseRevision = result->attempt->revision;
    }
}

void QuizzesRepository::saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                                  const QList<QuizAttemptAnswerSubmission>& answers,
                                                  const QuizAttemptCursorCommand& command,
                                                  const std::optional<QuizAttemptPlannedCompletion>&)
{
    // The saving step advances only its own copy of the cursor and returns nothing, so the attempt
    // must be read again afterwards to learn the revision that the answers led to.
    saveQuizAttemptAnswers(setId, quizId, answers, command.authority, command.requestCursor());
    const QuizAttemptReadResult read = readAttempt(setId, quizId, command.authority);

    // The answers moved the attempt's revision on; the cursor write goes on top of it, unless the
    // server's attempt now belongs to another session or reset epoch.
    QuizAttemptCursorCommand rebased = command;
    if (read.attempt) {
        // The epoch of the read wins, then the attempt's own, then 0. If the read has none and the
        // attempt says 3, the command is rebased only when its authority also holds 3 and the
        // session ids match; otherwise it keeps its original base revision.
        const qint64 epoch = read.attemptResetEpoch.value_or(read.attempt->attemptResetEpoch.value_or(0));
        if (read.attempt->cursor.sessionId == command.cursor.sessionId && command.authority.attemptResetEpoch == epoch
            && read.attempt->revision)
            rebased.baseRevision = *read.attempt->revision;
    }

    const QuizAttemptCursorWriteOutcome outcome = writeCursor(setId, quizId, rebased);
    // The outcome travels inside the error, so the caller can see what the server answered. The
    // answers were already submitted by then.
    if (outcome.state == QuizAttemptCursorWriteState::canonicalAdopted)
        throw QuizAttemptCanonicalAdoptionError(outcome);
}

std::optional<QString> QuizzesRepository::figureImageURL(const QString&, const QString&)
{
    return std::nullopt;
}

void QuizzesRepository::prewarmFigureImages(const QString&, const QList<QString>&) {}

void QuizzesRepository::saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                                  const QList<QuizAttemptAnswerSubmission>& answers,
                                                  const QuizAttemptCursorCommand& command)
{
    // The explicit std::nullopt selects the virtual overload with five parameters; without it this
    // method would call itself without end.
    saveQuizAttemptCompletion(setId, quizId, answers, command, std::nullopt);
}

bool QuizzesRepository::warmupDone(const QString& setId, const QString& quizId)
{
    try {
        const QuizAttemptReadResult read = readAttempt(setId, quizId, QuizAttemptAuthorityContext::initial);
        return read.attempt && read.attempt->cursor.value == QStringLiteral("completed");
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace sorvel
