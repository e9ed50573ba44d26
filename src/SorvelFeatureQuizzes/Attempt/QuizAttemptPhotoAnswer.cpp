/*
 * Sends a photo as the answer to the current long-answer question and brings the outcome back into
 * the attempt. submitPhotoAnswer checks the state, marks the attempt as busy, then runs the upload
 * as a task with copied inputs; progress, success and failure return to this object and are
 * announced with notify(). On success the answers, the navigation and the local save are updated
 * in that order before the attempt advances. On failure the question is neither marked answered
 * nor left.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPhotoAnswer.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include <QFile>
#include <QScopeGuard>

namespace sorvel {

QuizAttemptPhotoAnswer::QuizAttemptPhotoAnswer(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptPhotoAnswer::~QuizAttemptPhotoAnswer() { photoAnswerRefreshTask_.cancel(); }

void QuizAttemptPhotoAnswer::stopRefresh()
{
    photoAnswerRefreshTask_.cancel();
    photoAnswerRefreshTask_ = {};
}

void QuizAttemptPhotoAnswer::submitPhotoAnswer(const QString& imagePath, std::function<void()> done)
{
    const auto current = state_.currentQuestionId ? model_.question(*state_.currentQuestionId) : std::nullopt;
    const auto* longAnswer = current ? current->longAnswer() : nullptr;
    // One upload at a time, and none while another answer is in flight or outside the reviewing
    // phase. A missing question and a question of another type both leave longAnswer null.
    if (!longAnswer || isSubmittingPhotoAnswer_ || state_.isAnswerInFlight ||
        state_.phase != QuizAttemptPhase::reviewing) {
        // Nothing will send the file: it goes at once.
        QFile::remove(imagePath);
        // done also runs when nothing was sent, so a caller waiting for it is not left hanging.
        if (done)
            done();
        return;
    }
    // A copy, because the callbacks need the id after current has gone out of scope.
    const QString id = current->id();
    model_.saveProgressLocally();
    const auto& epoch = state_.currentAttemptResetEpoch;
    const auto& generation = inputs_.sessionProgressResetGeneration;
    // A missing or negative epoch becomes 0, whereas a missing generation stays absent and only a
    // negative one is raised to 0: epoch -3 with no generation gives 0 and nullopt.
    const QuizAttemptAuthorityContext authority(
        epoch && *epoch > 0 ? *epoch : 0,
        generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt);
    isSubmittingPhotoAnswer_ = true;
    photoAnswerProgress_ = 0;
    photoAnswerError_.reset();
    // The shared flag blocks a second call through the check above, and has to be released again
    // on failure.
    model_.answers().setAnswerInFlight(true);
    notify();
    const QPointer<QuizAttemptPhotoAnswer> model(this);
    // Not in the bag: a photo on its way is answered on the server even when the quiz closes
    // first; only the screen's copy of the answer waits for the model.
    runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId, id,
         question = *longAnswer, imagePath, authority, telemetry = QuizAttemptProgress::telemetry(model_, id),
         cursor = model_.cursorSync().remoteCursor(QuizAttemptProgress::snapshot(model_, nowMs())), model] {
            // The re-encoded copy is ours alone: it never outlives the call.
            const auto removeFile = qScopeGuard([&imagePath] { QFile::remove(imagePath); });
            // The arguments were captured when the task was created, so telemetry and cursor
            // describe the moment of sending and the call need not read the attempt's record. The
            // question is copied too, since longAnswer points into a local.
            return repository->submitImageAnswer(
                setId, quizId, id, question.question, imagePath, question.scoreCount, question.modelAnswer,
                question.rubric, authority, telemetry, cursor, [model](qint64 sent, qint64 expected) {
                    // Without a known total there is no fraction to report, and dividing by zero
                    // is avoided.
                    if (expected <= 0)
                        return;
                    // 300 of 1200 bytes gives 0.25; the clamp keeps a count beyond the expected
                    // total at 1.
                    const double part = std::clamp(double(sent) / double(expected), 0.0, 1.0);
                    postCall(model.data(), [model, part] {
                        // Posted reports can arrive after the upload ended or the model is gone;
                        // those are dropped.
                        if (model && model->isSubmittingPhotoAnswer_) {
                            // The maximum keeps the shown progress from moving backwards when a
                            // report carries a smaller fraction.
                            model->photoAnswerProgress_ = std::max(model->photoAnswerProgress_, part);
                            model->notify();
                        }
                    });
                });
        },
        [this, id, done](const std::optional<QuizAttemptAnswerSubmitResult>& result) {
            isSubmittingPhotoAnswer_ = false;
            photoAnswerProgress_ = 1;
            // Without a result the answer is still accepted, just with no grade.
            model_.answers().acceptPhotoAnswer(id, result ? result->answer.grading : std::nullopt);
            model_.navigation().markAnswered(id);
            FeatureLog::info(QStringLiteral("quiz.attempt.photo_answer.submitted"),
                             QuizAttemptLogFields::of(model_, {{QStringLiteral("questionId"), id}}));
            // Saved before advancing, so this snapshot already counts the question as answered.
            model_.saveProgressLocally();
            model_.navigation().advance();
            notify();
            if (done)
                done();
        },
        [this, id, done](const std::exception_ptr& error) {
            isSubmittingPhotoAnswer_ = false;
            model_.answers().setAnswerInFlight(false);
            const QString message = text::trimmed(FeatureLog::userMessage(error));
            // A message that is blank after trimming would show as an empty error, so a general
            // sentence replaces it.
            photoAnswerError_ = message.isEmpty()
                ? QCoreApplication::translate("Quizzes", "Your photo answer could not be sent. Try again.")
                : message;
            Fields fields = QuizAttemptLogFields::of(model_, {{QStringLiteral("questionId"), id}});
            inspectError(error, [&fields](const std::exception& e) { fields.insert(FeatureLog::errorFields(e)); });
            FeatureLog::warn(QStringLiteral("quiz.attempt.photo_answer.failed"), fields);
            notify();
            if (done)
                done();
        });
}

} // namespace sorvel

#include "moc_QuizAttemptPhotoAnswer.cpp"
