#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QSet<QString> idsOf(const QList<QuizQuestion>& questions)
{
    QSet<QString> ids;
    for (const auto& question : questions)
        ids.insert(question.id());
    return ids;
}

} // namespace

// Answers, the cursor and the plan's required questions are keyed by question id, so a quiz whose
// ids are blank, padded or repeated cannot be stored or credited reliably.
bool QuizAttemptViewModel::validateQuestionIds()
{
    const QList<QuizQuestion> questions = orderedQuestions();
    bool unsound = false;
    qsizetype mismatches = 0;
    QSet<QString> seen;
    QList<QString> repeated;
    for (const auto& question : questions) {
        const QString trimmed = text::trimmed(question.id());
        if (trimmed.isEmpty() || trimmed != question.id()) {
            unsound = true;
            ++mismatches;
        }
        if (trimmed.isEmpty())
            continue;
        if (seen.contains(trimmed))
            repeated.append(trimmed);
        else
            seen.insert(trimmed);
    }
    if (!unsound && repeated.isEmpty())
        return true;
    FeatureLog::warn(QStringLiteral("quiz.attempt.validation.question_ids.failed"),
                     logMetadata({{QStringLiteral("reason"), unsound ? QStringLiteral("invalid_id") : QStringLiteral("duplicate_id")},
                                  {QStringLiteral("questionCount"), QString::number(questions.size())},
                                  {QStringLiteral("duplicateIds"), idListLogText(repeated, 8)},
                                  {QStringLiteral("blankOrTrimmedMismatchCount"), QString::number(mismatches)}}));
    state_.errorMessage =
        QCoreApplication::translate("Quizzes", "This quiz has duplicate or invalid question IDs and cannot be completed reliably. ") + recoveryHint();
    clearQuestionRun();
    notify();
    return false;
}

void QuizAttemptViewModel::clearQuestionRun()
{
    setCurrentQuestionId(std::nullopt);
    state_.orderedQuestionIds.clear();
    state_.queueIds.clear();
    state_.answeredIds.clear();
    state_.reviewIndex.reset();
    setShowingAnswer(false);
    state_.planCompletionError.reset();
    for (const auto& task : std::as_const(gradingTasks_))
        task.cancel();
    gradingTasks_.clear();
    state_.isGradingQuestionIds.clear();
    notify();
}

bool QuizAttemptViewModel::validatePlannedQuiz()
{
    if (!inputs_.planTaskId)
        return true;
    Fields started = plannedQuizLogMetadata();
    started.insert(logMetadata());
    FeatureLog::info(QStringLiteral("quiz.attempt.validation.planned.start"), started);

    const auto& context = inputs_.plannedQuizContext;
    const QString mismatch = QCoreApplication::translate("Quizzes", "This quiz no longer matches the current planner task.");
    if (!context)
        return rejectPlannedQuiz(QStringLiteral("missing_context"),
                                 QCoreApplication::translate("Quizzes", "This planner quiz is missing its current task proof. Return to the plan and launch it again."));
    const QString contextSetId = text::trimmed(context->setId);
    if (contextSetId.isEmpty() || contextSetId != inputs_.setId)
        return rejectPlannedQuiz(QStringLiteral("set_mismatch"), mismatch);
    if (!context->matchesTaskId(*inputs_.planTaskId))
        return rejectPlannedQuiz(QStringLiteral("task_mismatch"), mismatch);
    const QString contextQuizId = text::trimmed(context->quizId);
    if (contextQuizId.isEmpty() || contextQuizId != inputs_.quizId)
        return rejectPlannedQuiz(QStringLiteral("quiz_mismatch"),
                                 QCoreApplication::translate("Quizzes", "This quiz is stale. Return to the plan to generate the current quiz."));
    const auto& attachment = context->attachment;
    if (!attachment || !context->matchesTaskId(attachment->taskId) || attachment->quizId != inputs_.quizId ||
        !context->runId || *context->runId != attachment->runId || !context->completionSpecHash ||
        *context->completionSpecHash != attachment->completionSpecHash)
        return rejectPlannedQuiz(QStringLiteral("missing_admission_proof"),
                                 QCoreApplication::translate("Quizzes", "This quiz is missing its admitted occurrence. Reopen it from the plan."));
    const QList<QuizQuestion> questions = orderedQuestions();
    if (questions.size() < targetQuestionCount())
        return rejectPlannedQuiz(QStringLiteral("insufficient_question_count"),
                                 QCoreApplication::translate("Quizzes", "This quiz no longer has enough questions for the current planner task."));
    const QSet<QString> present = idsOf(questions);
    QSet<QString> required;
    for (const auto& id : requiredQuestionIds())
        required.insert(id);
    const QSet<QString> missing = QSet<QString>(required).subtract(present);
    if (!missing.isEmpty())
        return rejectPlannedQuiz(QStringLiteral("missing_required_questions"),
                                 QCoreApplication::translate("Quizzes", "This quiz is missing required planner questions."),
                                 {{QStringLiteral("requiredQuestionCount"), QString::number(required.size())},
                                  {QStringLiteral("missingRequiredQuestionIds"), idListLogText(missing, 8)}});
    FeatureLog::info(QStringLiteral("quiz.attempt.validation.planned.ok"), started);
    return true;
}

bool QuizAttemptViewModel::rejectPlannedQuiz(const QString& reason, const QString& message, const Fields& extra)
{
    state_.errorMessage = message;
    Fields fields = plannedQuizLogMetadata();
    fields.insert(QStringLiteral("reason"), reason);
    fields.insert(QStringLiteral("message"), message);
    fields.insert(extra);
    fields.insert(logMetadata());
    FeatureLog::warn(QStringLiteral("quiz.attempt.validation.planned.failed"), fields);
    notify();
    return false;
}

qint64 QuizAttemptViewModel::targetQuestionCount() const
{
    const qint64 available = orderedQuestions().size();
    QList<qint64> candidates;
    if (inputs_.plannedQuizContext)
        candidates.append(inputs_.plannedQuizContext->targetQuestionCount);
    if (state_.quiz) {
        if (state_.quiz->questionCount)
            candidates.append(*state_.quiz->questionCount);
        candidates.append(state_.quiz->settings.questionCount);
    }
    for (const qint64 target : candidates)
        if (target > 0) {
            const qint64 unanswerable = questionsWithoutSourceAnswer().size();
            return std::max(std::min(available, target), target - unanswerable);
        }
    return available;
}

QList<QString> QuizAttemptViewModel::requiredQuestionIds() const
{
    if (!inputs_.plannedQuizContext)
        return {};
    const QSet<QString> unanswerable = idsOf(questionsWithoutSourceAnswer());
    QList<QString> required;
    for (const auto& id : inputs_.plannedQuizContext->requiredQuestionIds) {
        const QString trimmed = text::trimmed(id);
        if (!trimmed.isEmpty() && !unanswerable.contains(trimmed))
            required.append(trimmed);
    }
    return required;
}

} // namespace sorvel
