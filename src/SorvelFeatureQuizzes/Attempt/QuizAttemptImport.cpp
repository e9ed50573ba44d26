#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/AdHocQuizCreditPoster.h"

#include <QCoreApplication>
#include <QStringList>

namespace sorvel {

namespace {

// Not `tr`: inside the view models that would be QObject::tr, under the class's own context.
QString say(const char* text) { return QCoreApplication::translate("Quizzes", text); }

std::optional<qint64> statusOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return AdHocQuizCreditPoster::httpStatus(e);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QString QuizAttemptViewModel::importSummaryText() const
{
    const qsizetype total = state_.quiz && state_.quiz->questions ? state_.quiz->questions->size() : 0;
    const qsizetype playable = playableQuestions().size();
    const qsizetype missing = questionsWithoutSourceAnswer().size();
    const qsizetype repeated = total - missing - playable;
    const qsizetype failedPages =
        state_.quiz && state_.quiz->importSummary ? state_.quiz->importSummary->failedPageIndices.size() : 0;
    QStringList sentences;
    if (total != 0)
        sentences.append(say("Imported %1 questions.").arg(playable));
    if (missing != 0)
        sentences.append(say("%1 questions without a source answer are left out.").arg(missing));
    if (repeated > 0)
        sentences.append(say("%1 repeated questions are left out.").arg(repeated));
    if (failedPages != 0)
        sentences.append(say("%1 pages could not be processed.").arg(failedPages));
    return sentences.join(QLatin1Char(' '));
}

void QuizAttemptViewModel::retryImport(std::function<void()> done)
{
    if (state_.importRetryPosting) {
        if (done)
            done();
        return;
    }
    // The same import keeps its request id, so a repeated retry is one retry to the server.
    const QString requestId = importRequestId().value_or(randomUuidText(*inputs_.random).toLower());
    state_.importRetryPosting = true;
    state_.importRetryRequestId = requestId;
    state_.importRetryError.reset();
    notify();
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         requestId] { return repository->retryImport(setId, quizId, requestId); },
        [this, done](const QString& accepted) {
            state_.importRetryRequestId = accepted;
            state_.importRetryPosting = false;
            notify();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            const auto status = statusOf(error);
            if (status && *status >= 400 && *status <= 499)
                clearImportRetry();
            state_.importRetryError = FeatureLog::userMessage(error);
            state_.importRetryPosting = false;
            notify();
            if (done)
                done();
        }));
}

void QuizAttemptViewModel::checkImportRetryStatus(std::function<void()> done)
{
    const auto requestId = importRequestId();
    if (!requestId || state_.importRetryPosting) {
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
                if (status.quiz) {
                    state_.quiz = status.quiz;
                    state_.verbatimRepeatIds = computeVerbatimRepeatIds();
                }
                clearImportRetry();
                state_.importRetryError.reset();
            } else if (status.status == QLatin1String("failed")) {
                clearImportRetry();
                state_.importRetryError =
                    status.error.value_or(say("Could not recover these pages. Your imported questions are preserved."));
            } else {
                state_.importRetryError.reset();
            }
            notify();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            if (statusOf(error) == 404)
                clearImportRetry();
            state_.importRetryError = say("Could not check status");
            notify();
            if (done)
                done();
        }));
}

void QuizAttemptViewModel::clearImportRetry()
{
    state_.importRetryRequestId.reset();
    if (state_.quiz)
        state_.quiz->importRetryRequestId.reset();
    state_.verbatimRepeatIds = computeVerbatimRepeatIds();
    notify();
}

void QuizAttemptViewModel::generateSuggestedAnswer(const QString& questionId, std::function<void()> done)
{
    if (state_.isGeneratingSuggestedAnswer) {
        if (done)
            done();
        return;
    }
    state_.isGeneratingSuggestedAnswer = true;
    notify();
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         questionId] { return repository->generateSuggestedAnswer(setId, quizId, questionId); },
        [this, done](const Quiz& quiz) {
            state_.quiz = quiz;
            state_.verbatimRepeatIds = computeVerbatimRepeatIds();
            state_.isGeneratingSuggestedAnswer = false;
            notify();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            state_.errorMessage = FeatureLog::userMessage(error);
            state_.isGeneratingSuggestedAnswer = false;
            notify();
            if (done)
                done();
        }));
}

} // namespace sorvel
