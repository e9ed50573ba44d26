/*
 * Composes the import summary and runs the server calls for page retries, their status and
 * suggested answers. A request id links a retry to its later status checks: it is stored when the
 * retry starts, looked up through importRequestId, and dropped once the server reports an end.
 * Each callback updates the flags and errors first, then notifies, then calls done, so done sees
 * the settled state.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptImport.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/AdHocQuizCreditPoster.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

// Not `tr`: inside the view models that would be QObject::tr, under the class's own context.
QString say(const char* text) { return QCoreApplication::translate("Quizzes", text); }

// Stays empty when the error carries no HTTP status, and the callers then keep the retry's request
// id.
std::optional<qint64> statusOf(const std::exception_ptr& error)
{
    std::optional<qint64> status;
    inspectError(error, [&status](const std::exception& e) { status = AdHocQuizCreditPoster::httpStatus(e); });
    return status;
}

} // namespace

QuizAttemptImport::QuizAttemptImport(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptImport::~QuizAttemptImport() = default;

QString QuizAttemptImport::importSummaryText() const
{
    const qsizetype total = state_.quiz && state_.quiz->questions ? state_.quiz->questions->size() : 0;
    const qsizetype playable = model_.playableQuestions().size();
    const qsizetype missing = model_.questionsWithoutSourceAnswer().size();
    // Questions that are neither unanswered by the source nor playable count as repeats: 12 in
    // total, 2 without an answer and 9 playable leave 1.
    const qsizetype repeated = total - missing - playable;
    const qsizetype failedPages =
        state_.quiz && state_.quiz->importSummary ? state_.quiz->importSummary->failedPageIndices.size() : 0;
    QStringList sentences;
    if (total != 0)
        sentences.append(say("Imported %1 questions.").arg(playable));
    if (missing != 0)
        sentences.append(say("%1 questions without a source answer are left out.").arg(missing));
    // A difference, unlike the counts around it, could fall below zero, hence the stricter test.
    if (repeated > 0)
        sentences.append(say("%1 repeated questions are left out.").arg(repeated));
    if (failedPages != 0)
        sentences.append(say("%1 pages could not be processed.").arg(failedPages));
    return sentences.join(QLatin1Char(' '));
}

void QuizAttemptImport::retryImport(std::function<void()> done)
{
    // One post at a time; a second call does nothing but still calls done, so its caller is not
    // left waiting.
    if (importRetryPosting_) {
        if (done)
            done();
        return;
    }
    // The same import keeps its request id, so a repeated retry is one retry to the server.
    const QString requestId = importRequestId().value_or(randomUuidText(*inputs_.random).toLower());
    importRetryPosting_ = true;
    // Stored before the post, so a lost reply still leaves an id to check or retry with.
    importRetryRequestId_ = requestId;
    importRetryError_.reset();
    notify();
    // Not in the bag: the retry the learner asked for reaches the server even when the quiz closes
    // first; the quiz list follows the import from there.
    runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         requestId] { return repository->retryImport(setId, quizId, requestId); },
        [this, done](const QString& accepted) {
            // Later status checks must ask about the id the server accepted, which replaces the
            // one sent.
            importRetryRequestId_ = accepted;
            importRetryPosting_ = false;
            notify();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            const auto status = statusOf(error);
            // A 4xx means the server turned the request down, so its id is dropped. A 500 or a
            // lost connection keeps it, because the server may already have begun the work.
            if (status && *status >= 400 && *status <= 499)
                clearImportRetry();
            importRetryError_ = FeatureLog::userMessage(error);
            importRetryPosting_ = false;
            notify();
            if (done)
                done();
        });
}

void QuizAttemptImport::checkImportRetryStatus(std::function<void()> done)
{
    const auto requestId = importRequestId();
    // While the post is running its id may still be replaced by the accepted one, so the check
    // waits for a later call.
    if (!requestId || importRetryPosting_) {
        if (done)
            done();
        return;
    }
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, requestId = *requestId] {
            return repository->importRequestStatus(setId, requestId);
        },
        [this, done](const QuizImportRequestStatus& status) {
            if (status.status == QLatin1String("ready")) {
                if (status.quiz)
                    model_.setQuiz(*status.quiz);
                clearImportRetry();
                importRetryError_.reset();
            } else if (status.status == QLatin1String("failed")) {
                clearImportRetry();
                importRetryError_ =
                    status.error.value_or(say("Could not recover these pages. Your imported questions are preserved."));
            } else {
                // Any other status counts as unfinished: the id stays, and a later check asks
                // about the same retry.
                importRetryError_.reset();
            }
            notify();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            // With 404 the server does not know the id, so asking again is pointless; an error
            // without a status compares unequal to 404 and keeps the id.
            if (statusOf(error) == 404)
                clearImportRetry();
            importRetryError_ = say("Could not check status");
            notify();
            if (done)
                done();
        }));
}

void QuizAttemptImport::clearImportRetry()
{
    importRetryRequestId_.reset();
    // The quiz holds a retry id of its own, which importRequestId would fall back to if only the
    // member were reset.
    model_.forgetQuizImportRetry();
    notify();
}

void QuizAttemptImport::generateSuggestedAnswer(const QString& questionId, std::function<void()> done)
{
    // The flag covers the whole quiz, not one question: a call for another question while one runs
    // is dropped, not queued.
    if (isGeneratingSuggestedAnswer_) {
        if (done)
            done();
        return;
    }
    isGeneratingSuggestedAnswer_ = true;
    notify();
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         questionId] { return repository->generateSuggestedAnswer(setId, quizId, questionId); },
        [this, done](const Quiz& quiz) {
            model_.setQuiz(quiz);
            isGeneratingSuggestedAnswer_ = false;
            notify();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            model_.setError(FeatureLog::userMessage(error));
            isGeneratingSuggestedAnswer_ = false;
            notify();
            if (done)
                done();
        }));
}

std::optional<QString> QuizAttemptImport::importRequestId() const
{
    std::optional<QString> id = importRetryRequestId_;
    if (!id && state_.quiz)
        id = state_.quiz->importRetryRequestId;
    if (!id)
        return std::nullopt;
    // A retry listed as completed is over, even if its id is still stored here or in the quiz.
    // Returning nothing makes retryImport draw a new id instead of repeating a finished one.
    if (state_.quiz && state_.quiz->importSummary && state_.quiz->importSummary->completedRetryIds &&
        state_.quiz->importSummary->completedRetryIds->contains(*id))
        return std::nullopt;
    return id;
}

} // namespace sorvel

#include "moc_QuizAttemptImport.cpp"

#include <QCoreApplication>
#include <QStringList>
