/*
 * Decides whether a loaded quiz can be taken and whether a planned attempt may be completed. The
 * load-time checks come first: sound question ids, then the planner's context compared with the
 * quiz on screen. At completion the answered ids are collected, tested by plannerRefusal, and a
 * refusal either sends the learner back to a question or closes the run. Both stages share
 * targetQuestionCount and requiredQuestionIds, so a change to either moves the load check and the
 * completion gate together.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

// Being a set, the result holds a repeated id once, so its size may be smaller than the number of
// questions.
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

QuizAttemptIntegrity::QuizAttemptIntegrity(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptIntegrity::~QuizAttemptIntegrity() = default;

// Collects the ids that count towards the planner's requirement, in question order and each at
// most once. An id in answeredIds is not enough: the question must still exist and its answer must
// still be stored.
QList<QString> QuizAttemptIntegrity::plannerAnsweredIds() const
{
    QList<QString> answered;
    QSet<QString> seen;
    for (const auto& id : model_.questionOrderIds()) {
        // plannerRefusal compares the length of this list with a target, so a repeated id must not
        // count twice.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (!state_.answeredIds.contains(id))
            continue;
        const auto found = model_.question(id);
        if (!found)
            continue;
        bool recorded = false;
        // What counts as recorded depends on the question type. A choice question needs a
        // non-empty selection, where a missing entry reads as empty. A long answer given as an
        // image has no text to test, so it counts once it has a grade. A typed answer must hold
        // more than whitespace.
        if (!found->isLongAnswer())
            recorded = !state_.selectedByQuestionId.value(id).isEmpty();
        else if (state_.imageAnswerQuestionIds.contains(id))
            recorded = state_.gradeByQuestionId.contains(id);
        else
            recorded = !text::trimmed(state_.longAnswerByQuestionId.value(id)).isEmpty();
        if (recorded)
            answered.append(id);
    }
    return answered;
}

// Returns the first reason that blocks completion, or nothing if the task may be completed; an
// attempt without a plan task is never blocked. Identity is tested before answers, so a learner is
// not asked to answer more questions for a task this quiz no longer belongs to. The ids passed in
// should be unique, as plannerAnsweredIds returns them, since their number is compared with the
// target.
std::optional<PlannerCompletionRefusal> QuizAttemptIntegrity::plannerRefusal(const QList<QString>& answeredIds) const
{
    using Kind = PlannerCompletionRefusal::Kind;
    if (!inputs_.planTaskId)
        return std::nullopt;
    const auto& context = inputs_.plannedQuizContext;
    if (!context)
        return PlannerCompletionRefusal{Kind::missingTaskProof};
    if (!context->matchesTaskId(*inputs_.planTaskId))
        return PlannerCompletionRefusal{Kind::taskMismatch};
    const QString contextQuiz = text::trimmed(context->quizId);
    if (contextQuiz.isEmpty() || contextQuiz != inputs_.quizId)
        return PlannerCompletionRefusal{Kind::stale};
    const auto& attachment = context->attachment;
    // The presence tests must stay ahead of the comparisons, which dereference the optionals. Two
    // absent values do not count as a match: a missing run id or hash is a missing proof.
    if (!attachment || !context->runId || !context->completionSpecHash || attachment->runId != *context->runId ||
        attachment->completionSpecHash != *context->completionSpecHash)
        return PlannerCompletionRefusal{Kind::missingTaskProof};
    const QList<QString> required = requiredQuestionIds();
    if (!required.isEmpty() &&
        !std::all_of(required.cbegin(), required.cend(), [&](const QString& id) { return answeredIds.contains(id); }))
        return PlannerCompletionRefusal{Kind::requiredQuestionsUnanswered};
    const qint64 target = targetQuestionCount();
    // The refusal carries the whole target, not the number still open: with a target of 10 and 8
    // answered, the text asks for all 10.
    if (answeredIds.size() < target)
        return PlannerCompletionRefusal{Kind::questionsUnanswered, target};
    return std::nullopt;
}

QString QuizAttemptIntegrity::plannerValidationText(const PlannerCompletionRefusal& refusal)
{
    using Kind = PlannerCompletionRefusal::Kind;
    switch (refusal.kind) {
    case Kind::missingTaskProof:
        return QCoreApplication::translate(
            "Quizzes", "This planner quiz is missing its current task proof. Return to the plan and launch it again.");
    case Kind::taskMismatch:
        return QCoreApplication::translate("Quizzes", "This quiz no longer matches the current planner task.");
    case Kind::stale:
        return QCoreApplication::translate("Quizzes",
                                           "This quiz is stale. Return to the plan to generate the current quiz.");
    case Kind::requiredQuestionsUnanswered:
        return QCoreApplication::translate("Quizzes",
                                           "Answer all required planner questions before completing this task.");
    // Leaves the switch for the text below, the one message that needs a count and a plural form.
    case Kind::questionsUnanswered:
        break;
    }
    return QCoreApplication::translate("Quizzes", "Answer all %Ln questions before completing this planner task.",
                                       nullptr, int(refusal.count));
}

// Ends in one of two states. If a question is still open, the attempt returns to reviewing at that
// question with the active clock running again. Otherwise, as with a missing proof or a wrong
// task, no answer can help, so the attempt is completed locally and the run closed with the
// refusal shown. Progress is persisted in both.
void QuizAttemptIntegrity::refusePlannerCompletion(const PlannerCompletionRefusal& refusal,
                                                   const QList<QString>& answeredIds)
{
    using Kind = PlannerCompletionRefusal::Kind;
    // Unanswered questions take the learner back to the first one; with none left to answer, the
    // question list no longer fits the plan.
    const bool unanswered
        = refusal.kind == Kind::requiredQuestionsUnanswered || refusal.kind == Kind::questionsUnanswered;
    // Can be empty even for a refusal about unanswered questions. If the plan wants 10 and the
    // quiz has 8 playable questions, all answered, and none lacking a source answer, the count
    // falls short but no id is left to open.
    const std::optional<QString> target = unanswered ? firstMissingQuestionId(answeredIds) : std::nullopt;
    model_.completion().refuse(
        unanswered && !target
            ? QCoreApplication::translate(
                  "Quizzes", "This quiz cannot be completed because its question list no longer matches the planner "
                             "requirement. Skip this task in the plan.")
            : plannerValidationText(refusal));
    model_.navigation().setShowingAnswer(true);
    if (target) {
        model_.setPhase(QuizAttemptPhase::reviewing);
        model_.clocks().startActiveTime(nowMs());
        model_.navigation().reopenAt(*target);
        model_.answers().loadDraft();
        model_.persistProgress();
        notify();
        return;
    }
    model_.setPhase(QuizAttemptPhase::completed);
    model_.navigation().closeRun();
    model_.persistProgress();
    notify();
}

// Required questions win over earlier optional ones: with the order q1, q2, q3, only q3 required
// and q1 answered, the result is q3, not q2. A required id outside the current order is skipped,
// because there is no question to show for it.
std::optional<QString> QuizAttemptIntegrity::firstMissingQuestionId(const QList<QString>& answeredIds) const
{
    const QList<QString> order = model_.questionOrderIds();
    for (const auto& id : requiredQuestionIds())
        if (order.contains(id) && !answeredIds.contains(id))
            return id;
    for (const auto& id : order)
        if (!answeredIds.contains(id))
            return id;
    return std::nullopt;
}

// Answers, the cursor and the plan's required questions are keyed by question id, so a quiz whose
// ids are blank, padded or repeated cannot be stored or credited reliably.
bool QuizAttemptIntegrity::validateQuestionIds()
{
    const QList<QuizQuestion> questions = model_.orderedQuestions();
    bool unsound = false;
    qsizetype mismatches = 0;
    QSet<QString> seen;
    QList<QString> repeated;
    for (const auto& question : questions) {
        const QString trimmed = text::trimmed(question.id());
        // A padded id counts as a mismatch here and still takes part in the duplicate test below
        // in its trimmed form, so "q1" followed by " q1" is reported as both.
        if (trimmed.isEmpty() || trimmed != question.id()) {
            unsound = true;
            ++mismatches;
        }
        // Blank ids are already counted as mismatches; letting them through would also report them
        // as duplicates of each other.
        if (trimmed.isEmpty())
            continue;
        if (seen.contains(trimmed))
            repeated.append(trimmed);
        else
            seen.insert(trimmed);
    }
    if (!unsound && repeated.isEmpty())
        return true;
    FeatureLog::warn(
        QStringLiteral("quiz.attempt.validation.question_ids.failed"),
        QuizAttemptLogFields::of(
            model_,
            {{QStringLiteral("reason"), unsound ? QStringLiteral("invalid_id") : QStringLiteral("duplicate_id")},
             {QStringLiteral("questionCount"), QString::number(questions.size())},
             {QStringLiteral("duplicateIds"), QuizAttemptLogFields::idList(repeated, 8)},
             {QStringLiteral("blankOrTrimmedMismatchCount"), QString::number(mismatches)}}));
    model_.setError(QCoreApplication::translate(
                        "Quizzes", "This quiz has duplicate or invalid question IDs and cannot be completed reliably. ")
                    + model_.recoveryHint());
    clearQuestionRun();
    notify();
    return false;
}

// Drops the run, the plan completion error and any grading in progress, so nothing of a refused
// quiz stays open behind its error. The loader calls it too, for quizzes that failed to generate
// or arrived empty.
void QuizAttemptIntegrity::clearQuestionRun()
{
    model_.navigation().clearRun();
    model_.completion().clearPlanCompletionError();
    model_.answers().stopGrading(false);
    notify();
}

// Stricter than plannerRefusal, which repeats part of this at completion: here the set, the
// attachment's own task and quiz, and the questions present are compared as well. A quiz opened
// without a plan task passes at once and logs nothing.
bool QuizAttemptIntegrity::validatePlannedQuiz()
{
    if (!inputs_.planTaskId)
        return true;
    Fields started = QuizAttemptLogFields::plannedQuiz(model_);
    started.insert(QuizAttemptLogFields::of(model_));
    FeatureLog::info(QStringLiteral("quiz.attempt.validation.planned.start"), started);

    const auto& context = inputs_.plannedQuizContext;
    const QString mismatch
        = QCoreApplication::translate("Quizzes", "This quiz no longer matches the current planner task.");
    if (!context)
        return rejectPlannedQuiz(
            QStringLiteral("missing_context"),
            QCoreApplication::translate(
                "Quizzes",
                "This planner quiz is missing its current task proof. Return to the plan and launch it again."));
    const QString contextSetId = text::trimmed(context->setId);
    // An empty context id is refused explicitly, so two blank ids can never pass as a match.
    if (contextSetId.isEmpty() || contextSetId != inputs_.setId)
        return rejectPlannedQuiz(QStringLiteral("set_mismatch"), mismatch);
    if (!context->matchesTaskId(*inputs_.planTaskId))
        return rejectPlannedQuiz(QStringLiteral("task_mismatch"), mismatch);
    const QString contextQuizId = text::trimmed(context->quizId);
    if (contextQuizId.isEmpty() || contextQuizId != inputs_.quizId)
        return rejectPlannedQuiz(
            QStringLiteral("quiz_mismatch"),
            QCoreApplication::translate("Quizzes",
                                        "This quiz is stale. Return to the plan to generate the current quiz."));
    const auto& attachment = context->attachment;
    if (!attachment || !context->matchesTaskId(attachment->taskId) || attachment->quizId != inputs_.quizId ||
        !context->runId || *context->runId != attachment->runId || !context->completionSpecHash ||
        *context->completionSpecHash != attachment->completionSpecHash)
        return rejectPlannedQuiz(
            QStringLiteral("missing_admission_proof"),
            QCoreApplication::translate("Quizzes",
                                        "This quiz is missing its admitted occurrence. Reopen it from the plan."));
    const QList<QuizQuestion> questions = model_.orderedQuestions();
    // The target already allows for questions without a source answer. With 8 playable, a plan for
    // 10 and 2 such questions the target is 8 and the quiz passes; with only 1 it is 9 and the
    // quiz is refused.
    if (questions.size() < targetQuestionCount())
        return rejectPlannedQuiz(
            QStringLiteral("insufficient_question_count"),
            QCoreApplication::translate("Quizzes",
                                        "This quiz no longer has enough questions for the current planner task."));
    const QSet<QString> present = idsOf(questions);
    QSet<QString> required;
    for (const auto& id : requiredQuestionIds())
        required.insert(id);
    // subtract changes the set it is called on, so it works on a copy; the log below still needs
    // the full number of required ids.
    const QSet<QString> missing = QSet<QString>(required).subtract(present);
    if (!missing.isEmpty())
        return rejectPlannedQuiz(
            QStringLiteral("missing_required_questions"),
            QCoreApplication::translate("Quizzes", "This quiz is missing required planner questions."),
            {{QStringLiteral("requiredQuestionCount"), QString::number(required.size())},
             {QStringLiteral("missingRequiredQuestionIds"), QuizAttemptLogFields::idList(missing, 8)}});
    FeatureLog::info(QStringLiteral("quiz.attempt.validation.planned.ok"), started);
    return true;
}

// Returns false in every case, so a failed check can return this call's result directly.
bool QuizAttemptIntegrity::rejectPlannedQuiz(const QString& reason, const QString& message, const Fields& extra)
{
    model_.setError(message);
    Fields fields = QuizAttemptLogFields::plannedQuiz(model_);
    fields.insert(QStringLiteral("reason"), reason);
    fields.insert(QStringLiteral("message"), message);
    fields.insert(extra);
    fields.insert(QuizAttemptLogFields::of(model_));
    FeatureLog::warn(QStringLiteral("quiz.attempt.validation.planned.failed"), fields);
    notify();
    return false;
}

// Gives the number of questions that must be answered. The plan's number comes first, then the
// quiz's own count, then its settings; zero or negative values are passed over, and with none left
// all available questions are the target.
qint64 QuizAttemptIntegrity::targetQuestionCount() const
{
    const qint64 available = model_.orderedQuestions().size();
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
            const qint64 unanswerable = model_.questionsWithoutSourceAnswer().size();
            // Lowers the target only for questions that cannot be answered, not for ones that went
            // missing. For a target of 10, 12 available and 2 unanswerable give 10, 8 and 2 give
            // 8, but 7 and 2 still give 8.
            return std::max(std::min(available, target), target - unanswerable);
        }
    return available;
}

// Leaves out required questions without a source answer, since they are not playable and would
// block completion for good. Ids are trimmed to match the question ids, which validateQuestionIds
// has held to their trimmed form.
QList<QString> QuizAttemptIntegrity::requiredQuestionIds() const
{
    if (!inputs_.plannedQuizContext)
        return {};
    const QSet<QString> unanswerable = idsOf(model_.questionsWithoutSourceAnswer());
    QList<QString> required;
    for (const auto& id : inputs_.plannedQuizContext->requiredQuestionIds) {
        const QString trimmed = text::trimmed(id);
        if (!trimmed.isEmpty() && !unanswerable.contains(trimmed))
            required.append(trimmed);
    }
    return required;
}

} // namespace sorvel

#include "moc_QuizAttemptIntegrity.cpp"

#include <QCoreApplication>
#include <algorithm>
