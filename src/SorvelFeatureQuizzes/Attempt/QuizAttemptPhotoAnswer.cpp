#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <QFile>
#include <QScopeGuard>

namespace sorvel {

bool QuizAttemptViewModel::canRetryLoad() const
{
    const auto& quiz = state_.quiz;
    return orderedQuestions().isEmpty() && questionsWithoutSourceAnswer().isEmpty() && quiz && quiz->questionCount &&
           *quiz->questionCount > 0 && !quiz->generationError;
}

void QuizAttemptViewModel::submitPhotoAnswer(const QString& imagePath, std::function<void()> done)
{
    const auto current = state_.currentQuestionId ? question(*state_.currentQuestionId) : std::nullopt;
    const auto* longAnswer = current ? current->longAnswer() : nullptr;
    if (!longAnswer || state_.isSubmittingPhotoAnswer || state_.isAnswerInFlight ||
        state_.phase != QuizAttemptPhase::reviewing) {
        // Nothing will send the file: it goes at once.
        QFile::remove(imagePath);
        if (done)
            done();
        return;
    }
    const QString id = current->id();
    saveProgressLocally();
    const auto& epoch = state_.currentAttemptResetEpoch;
    const auto& generation = inputs_.sessionProgressResetGeneration;
    const QuizAttemptAuthorityContext authority(
        epoch && *epoch > 0 ? *epoch : 0,
        generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt);
    state_.isSubmittingPhotoAnswer = true;
    state_.photoAnswerProgress = 0;
    state_.photoAnswerError.reset();
    state_.isAnswerInFlight = true;
    notify();
    const QPointer<QuizAttemptViewModel> model(this);
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId, id,
         question = *longAnswer, imagePath, authority, telemetry = answerTelemetry(id),
         cursor = remoteCursor(makeProgressSnapshot(nowMs())), model] {
            // The re-encoded copy is ours alone: it never outlives the call.
            const auto removeFile = qScopeGuard([&imagePath] { QFile::remove(imagePath); });
            return repository->submitImageAnswer(
                setId, quizId, id, question.question, imagePath, question.scoreCount, question.modelAnswer,
                question.rubric, authority, telemetry, cursor, [model](qint64 sent, qint64 expected) {
                    if (expected <= 0)
                        return;
                    const double part = std::clamp(double(sent) / double(expected), 0.0, 1.0);
                    postCall(model.data(), [model, part] {
                        if (model && model->state_.isSubmittingPhotoAnswer) {
                            model->state_.photoAnswerProgress = std::max(model->state_.photoAnswerProgress, part);
                            model->notify();
                        }
                    });
                });
        },
        [this, id, done](const std::optional<QuizAttemptAnswerSubmitResult>& result) {
            state_.isSubmittingPhotoAnswer = false;
            state_.isAnswerInFlight = false;
            state_.photoAnswerProgress = 1;
            state_.imageAnswerQuestionIds.insert(id);
            // A photo replaces a typed answer of the question.
            state_.longAnswerByQuestionId.remove(id);
            state_.longAnswerText.clear();
            markAnswered(id);
            if (result && result->answer.grading)
                state_.gradeByQuestionId.insert(id, *result->answer.grading);
            FeatureLog::info(QStringLiteral("quiz.attempt.photo_answer.submitted"),
                             logMetadata({{QStringLiteral("questionId"), id}}));
            saveProgressLocally();
            advance();
            notify();
            if (done)
                done();
        },
        [this, id, done](const std::exception_ptr& error) {
            state_.isSubmittingPhotoAnswer = false;
            state_.isAnswerInFlight = false;
            const QString message = text::trimmed(FeatureLog::userMessage(error));
            state_.photoAnswerError =
                message.isEmpty() ? QCoreApplication::translate("Quizzes", "Your photo answer could not be sent. Try again.")
                                  : message;
            Fields fields = logMetadata({{QStringLiteral("questionId"), id}});
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                fields.insert(FeatureLog::errorFields(e));
            } catch (...) {
            }
            FeatureLog::warn(QStringLiteral("quiz.attempt.photo_answer.failed"), fields);
            notify();
            if (done)
                done();
        }));
}

} // namespace sorvel
