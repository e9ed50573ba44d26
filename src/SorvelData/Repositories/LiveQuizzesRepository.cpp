/*
 * Hands quiz reads, answers, grading, cursor writes and resets to the quiz API, and takes the quiz
 * lists and the count from the document store. Results come back as the API or store gives them;
 * on the way in, an empty cursor becomes an absent one for typed answers, and image answers go
 * without the question's details. Figure images take a separate path: the signer's cache is asked
 * first, and a URL is fetched when it has none to give. Prewarming signs a batch of figures
 * through that same signer, so it helps only when it runs before the figures are looked up.
 */
#include "SorvelData/Repositories/LiveQuizzesRepository.h"

namespace sorvel {

namespace {

// The interface passes the cursor by value type, so a default-constructed one is how a caller says
// "none". Comparing with a default turns that into nullopt, and the API then sees no cursor
// instead of one made of blank fields. A cursor that differs from the default is passed on whole.
std::optional<QuizAttemptCursor> sentCursor(const QuizAttemptCursor& cursor)
{
    if (cursor == QuizAttemptCursor{})
        return std::nullopt;
    return cursor;
}

} // namespace

LiveQuizzesRepository::LiveQuizzesRepository(QuizAPI quizAPI, QuizzesStore store,
                                             std::shared_ptr<const AssetUrlSigner> urlSigner,
                                             std::shared_ptr<Clock> clock)
    : quizAPI_(std::move(quizAPI)), store_(std::move(store)), urlSigner_(std::move(urlSigner)), clock_(std::move(clock))
{
}

QuizCompletionReadResult LiveQuizzesRepository::readCompletion(const QuizCompletionReference& reference)
{
    return quizAPI_.fetchCompletionResults(reference.setId, reference.completionEventId);
}

QuizCompletionObjectivesResult LiveQuizzesRepository::readCompletionObjectives(const QuizCompletionReference& reference)
{
    return quizAPI_.fetchCompletionObjectives(reference.setId, reference.completionEventId);
}

QuizCompletionObjectives LiveQuizzesRepository::readAttemptObjectives(const QString& setId, const QString& quizId)
{
    return quizAPI_.fetchAttemptObjectives(setId, quizId);
}

QList<Quiz> LiveQuizzesRepository::listQuizzes(const QString& setId)
{
    return store_.listQuizzes(setId);
}

std::optional<qint64> LiveQuizzesRepository::countQuizzes(const QString& setId)
{
    return store_.countQuizzes(setId);
}

QList<Quiz> LiveQuizzesRepository::listImportQuizzes(const QString& setId)
{
    return store_.listQuizzes(setId, QStringLiteral("import"));
}

QString LiveQuizzesRepository::retryImport(const QString& setId, const QString& quizId, const QString& requestId)
{
    return quizAPI_.retryQuizImport(setId, quizId, requestId);
}

QuizImportRequestStatus LiveQuizzesRepository::importRequestStatus(const QString& setId, const QString& requestId)
{
    return quizAPI_.fetchImportRetryStatus(setId, requestId);
}

// The API remakes the answer key of the one question, but the reply is the whole quiz, so a caller
// has to take the new answer from the question inside it.
Quiz LiveQuizzesRepository::generateSuggestedAnswer(const QString& setId, const QString& quizId,
                                                    const QString& questionId)
{
    return quizAPI_.remakeAnswerKey(setId, quizId, questionId);
}

Quiz LiveQuizzesRepository::readQuiz(const QString& setId, const QString& quizId)
{
    return quizAPI_.readQuiz(setId, quizId);
}

QuizAttemptReadResult LiveQuizzesRepository::readAttempt(const QString& setId, const QString& quizId,
                                                         const QuizAttemptAuthorityContext& authority)
{
    return quizAPI_.readAttempt(setId, quizId, authority);
}

std::optional<QuizAttemptAnswerSubmitResult>
LiveQuizzesRepository::submitAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                    const QuizAttemptUserAnswer& answer, const QuizAttemptAuthorityContext& authority,
                                    const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    return quizAPI_.submitAnswer(setId, quizId, questionId, answer, authority, telemetry, sentCursor(cursor));
}

std::optional<QuizAttemptAnswerSubmitResult>
LiveQuizzesRepository::submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                        const QString& questionText, const QString& answerText,
                                        std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                        const std::optional<QuestionRubric>& rubric,
                                        const QuizAttemptAuthorityContext& authority,
                                        const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    // An absent score count, model answer or rubric stays absent on the way to the API; nothing is
    // filled in here.
    return quizAPI_.submitLongAnswer(setId, quizId, questionId, questionText, answerText, scoreCount, modelAnswer, rubric,
                                     authority, telemetry, sentCursor(cursor));
}

// The unnamed parameters are there to match the interface and are not forwarded. The cursor is
// already optional here, so a caller without one passes nullopt and sentCursor is not needed.
std::optional<QuizAttemptAnswerSubmitResult>
LiveQuizzesRepository::submitImageAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                         const QString&, const QString& imageFileURL, std::optional<qint64>,
                                         const std::optional<QString>&, const std::optional<QuestionRubric>&,
                                         const QuizAttemptAuthorityContext& authority,
                                         const QuizAnswerTelemetry& telemetry,
                                         const std::optional<QuizAttemptCursor>& cursor,
                                         const UploadProgressHandler& onProgress)
{
    return quizAPI_.submitImageAnswer(setId, quizId, questionId, imageFileURL, authority, telemetry, cursor, onProgress);
}

QuizAttemptCursorWriteOutcome LiveQuizzesRepository::writeCursor(const QString& setId, const QString& quizId,
                                                                 const QuizAttemptCursorCommand& command)
{
    return quizAPI_.writeCursor(setId, quizId, command);
}

QuizAttemptResetResult LiveQuizzesRepository::resetAttempt(const QString& setId, const QString& quizId,
                                                           const QuizAttemptResetCommand& command)
{
    return quizAPI_.resetAttempt(setId, quizId, command);
}

LongAnswerGrade LiveQuizzesRepository::gradeLongAnswer(const QString& questionText, const QString& answerText,
                                                       std::optional<qint64> scoreCount,
                                                       const std::optional<QString>& modelAnswer,
                                                       const std::optional<QuestionRubric>& rubric)
{
    return quizAPI_.gradeLongAnswer(questionText, answerText, scoreCount, modelAnswer, rubric);
}

// Lower-casing the hash gives one path for one figure, however the hash was written: "AB12" and
// "ab12" both become "media/images/ab12" before normalization. Two spellings would otherwise be
// looked up as two assets.
QString LiveQuizzesRepository::figureStoragePath(const QString& hash)
{
    return AssetUrlSigner::normalizeStoragePath(QStringLiteral("media/images/") + hash.toLower());
}

std::optional<QString> LiveQuizzesRepository::figureImageURL(const QString& setId, const QString& hash)
{
    // The clock is read only in this branch, so a repository built without a signer does not use
    // it.
    if (urlSigner_) {
        // The path, the current time and the minimum validity go in together: with a minimum of
        // 1800 seconds, a URL with 20 minutes left does not qualify and the code goes on to fetch
        // a new one.
        if (auto cached = urlSigner_->cachedURL(setId, figureStoragePath(hash), clock_->now(), figureMinimumValidity))
            return cached;
    }
    // The assets API is made for this call from the quiz API's own REST service. The lifetime
    // asked for, 3600 seconds, is twice the minimum that a cached URL has to meet.
    const auto url = AssetsAPI{quizAPI_.rest}.fetchImageURL(setId, hash, figureUrlLifetimeSeconds);
    if (!url)
        return std::nullopt;
    // Full encoding keeps reserved and non-ASCII characters percent-encoded, so the text can be
    // used in a request as it stands.
    return url->toString(QUrl::FullyEncoded);
}

void LiveQuizzesRepository::prewarmFigureImages(const QString& setId, const QList<QString>& hashes)
{
    // With no signer there is no cache to fill, and with no hashes there is nothing to sign, so
    // neither case makes a request.
    if (!urlSigner_ || hashes.isEmpty())
        return;
    QList<QString> paths;
    paths.reserve(hashes.size());
    for (const QString& hash : hashes)
        paths.append(QStringLiteral("media/images/") + hash.toLower());
    try {
        // The returned URLs are dropped, because the call is made for what the signer keeps. All
        // paths go in one call, so an exception ends the whole batch and not just one figure.
        urlSigner_->signedURLs(setId, paths, quizAPI_.rest);
    } catch (const std::exception&) {
        // A figure that could not be signed now is signed when it is shown.
    }
}

} // namespace sorvel
