/*
 * Starts, completes and skips planned tasks and runs the admission and finalize steps of planned
 * quizzes. Each call posts an input to a plan route; the quiz calls then compare the reply with
 * what was asked before handing out a result. Settlement receipts pass through the two validate
 * methods, which check them and convert them to PlannerCompletionReceipt. A quiz is admitted
 * first, and the run id that finalizing needs must be in its input. No state is kept between
 * calls.
 */
#include "SorvelData/APIs/PlanTasksAPI.h"

#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Wire/PlanWire.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// The tag of requests made by this client's plan road.
const QString clientSource = QStringLiteral("iosPlanAPI");

// Callers pass a literal marked with QT_TRANSLATE_NOOP in the "Plan" context; it is translated
// here, at the moment of the throw.
[[noreturn]] void refuse(const char* sentence)
{
    throw SorvelError::validation(QCoreApplication::translate("Plan", sentence));
}

// The durable receipt of an accepted settlement of the task; only a completion carries a proof.
PlannerCompletionReceipt receiptOf(const PlannerActivitySettlement& settlement, const QString& taskId,
                                   std::optional<QString> proofId)
{
    // Checks nothing itself, so callers validate the settlement first. The task id comes from the
    // caller, while the run, terms and reset generation come from the settlement. The attempt id
    // is left empty even for a quiz.
    return {.version = 1,
            .id = settlement.id,
            .completedTaskId = taskId,
            .attemptId = std::nullopt,
            .completionSpecHash = settlement.completionSpecHash,
            .proofId = std::move(proofId),
            .completedRunId = settlement.runId,
            .progressResetGeneration = settlement.admittedResetEpoch};
}

} // namespace

std::optional<PlanTaskCompletionResult> PlanTasksAPI::completeTask(const QString& flashcardSetId, const QString& taskId,
                                                                   const CompletePlanTaskInput& input) const
{
    return rest.post<std::optional<PlanTaskCompletionResult>, CompletePlanTaskInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/complete"), input,
        PlanAPI::taskParams(flashcardSetId, taskId));
}

std::optional<PlanTaskStartResult> PlanTasksAPI::startTask(const QString& flashcardSetId, const QString& taskId,
                                                           const std::optional<StartPlanTaskInput>& input) const
{
    // Works on a copy, as the caller's input is const; no input at all is treated like one with
    // every field unset.
    StartPlanTaskInput body = input.value_or(StartPlanTaskInput{});
    // A client start time with text is sent as given, blanks and all.
    if (!body.clientStartedAt || text::isBlank(*body.clientStartedAt)) {
        // A start time with text is used without its surrounding blanks; if it is missing or
        // blank, the current time from the service's clock is used, to the second.
        body.clientStartedAt = body.startedAt && !text::isBlank(*body.startedAt)
            ? text::trimmed(*body.startedAt)
            : formatInternetDateTime(rest.clock->now(), DateTimePrecision::seconds);
    }
    if (!body.clientSource || text::isBlank(*body.clientSource))
        body.clientSource = clientSource;
    return rest.post<std::optional<PlanTaskStartResult>, StartPlanTaskInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/start"), body,
        PlanAPI::taskParams(flashcardSetId, taskId));
}

std::optional<PlanTaskStartResult> PlanTasksAPI::startNext(const QString& flashcardSetId,
                                                           const std::optional<StartNextPlanTaskInput>& input) const
{
    // The defaults apply just when there is no input at all. Unlike in startTask, a supplied input
    // with an unset or blank time is not filled in.
    const StartNextPlanTaskInput body = input.value_or(StartNextPlanTaskInput{
        .clientStartedAt = formatInternetDateTime(rest.clock->now(), DateTimePrecision::seconds),
        .clientSource = clientSource});
    return rest.post<std::optional<PlanTaskStartResult>, StartNextPlanTaskInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/start-next"), body, PlanAPI::subjectParams(flashcardSetId));
}

std::optional<SubjectPlanSnapshot> PlanTasksAPI::skipTask(const QString& flashcardSetId, const QString& taskId,
                                                          std::optional<qint64> observedProgressResetGeneration) const
{
    // A skip travels in the completion body, told apart by its status and route. The evidence is
    // present but default-constructed, and the reset generation is passed on as given, set or not.
    CompletePlanTaskInput body;
    body.status = QStringLiteral("skipped");
    body.evidence = PlanTaskCompletionEvidence{};
    body.observedProgressResetGeneration = observedProgressResetGeneration;
    return rest.post<PlanSnapshotEnvelope, CompletePlanTaskInput>(
                   QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/skip"), body,
                   PlanAPI::taskParams(flashcardSetId, taskId))
        .snapshot;
}

PlannerCompletionReceipt PlanTasksAPI::validateActivityReceipt(const PlannerActivityCompletionWire& wire,
                                                               const QString& taskId)
{
    // Checked before any field is copied, since a receipt of another version might not mean the
    // same by them.
    if (wire.version != 1)
        refuse(QT_TRANSLATE_NOOP("Plan", "Unsupported activity receipt version"));
    return receiptOf(wire, taskId, wire.proofId);
}

PlannerCompletionReceipt PlanTasksAPI::validateSkipReceipt(const ActivitySettlementWire& settlement, const QString& taskId)
{
    // A skip can be answered with a completion if the activity was finished first. That receipt is
    // checked as a completion and keeps its proof id.
    if (const auto* done = std::get_if<PlannerActivityCompletionWire>(&settlement.settlement))
        return validateActivityReceipt(*done, taskId);
    // Reached when the settlement is not a completion; std::get throws if it is not a skip either.
    const auto& skip = std::get<PlannerActivitySkipWire>(settlement.settlement);
    // A skip credits nothing; NaN compares unequal and is refused too.
    if (skip.version != 1 || !(skip.effortPoints == 0))
        refuse(QT_TRANSLATE_NOOP("Plan", "The server returned an invalid skip receipt."));
    return receiptOf(skip, taskId, std::nullopt);
}

PlanTaskStartResult PlanTasksAPI::admitActivityAssessment(const QString& flashcardSetId, const QString& activityId,
                                                          const AssessmentActivityAdmissionInput& input) const
{
    // Both ids fill the route here by hand, because the path names an activity where the other
    // calls name a task.
    const auto wire = rest.post<AssessmentAdmissionWire, AssessmentActivityAdmissionInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/activities/${activityId}/assessments/admit"), input,
        {{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("activityId"), activityId}});

    // Settled already (by another device, or an earlier delivery of this admission).
    if (wire.launchState == QLatin1String("superseded") && wire.completionReceipt) {
        // Returned before the checks below, which demand an attachment that a settled activity
        // need not have. The receipt is validated under the id of the task in the reply. A
        // superseded reply without a receipt does not get here and is refused below, as its state
        // is not "started".
        return {.task = wire.task,
                .run = wire.run,
                .completionSpecHash = wire.completionSpecHash,
                .launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::not_requested),
                .completionReceipt = validateSkipReceipt(*wire.completionReceipt, wire.task.id)};
    }

    // A crossed or stale reply must never tie an attempt to the wrong occurrence.
    const auto& attachment = wire.attachment;
    // The test for a missing attachment must come before the ones that read through it. The run
    // ids are compared when the reply's run has an id; the operation, the quiz and the completion
    // terms must match in any case.
    if (wire.launchState != QLatin1String("started") || wire.operationId != input.operationId || !attachment
        || (wire.run.id && attachment->runId != *wire.run.id) || attachment->quizId != input.quizId
        || attachment->completionSpecHash != wire.completionSpecHash)
        refuse(QT_TRANSLATE_NOOP("Plan", "The server did not confirm the quiz occurrence and attempt."));

    PlanTaskStartResult result{.attachment = attachment,
                               .task = wire.task,
                               .run = wire.run,
                               .completionSpecHash = wire.completionSpecHash,
                               .launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::started)};
    // The launch content is an extra. If its quiz is another one than the admitted quiz, it is
    // left out together with its attempt, and the start still succeeds without them.
    if (wire.launch) {
        Quiz quiz = wire.launch->quiz.toDomain();
        if (quiz.id == attachment->quizId) {
            result.launchQuiz = std::move(quiz);
            result.launchAttempt = wire.launch->attempt;
        }
    }
    return result;
}

PlanTaskCompletionResult PlanTasksAPI::finalizeRunAssessment(const QString& flashcardSetId, const QString& taskId,
                                                             const QString& attemptId,
                                                             const FinalizePlanTaskAttemptInput& input) const
{
    // The order matters: the run id is tested for presence before it is read, and all of this
    // comes before the request. An empty run id would also give different runs the same operation
    // id below.
    if (!input.runId || input.runId->isEmpty() || input.attemptId != attemptId)
        refuse(QT_TRANSLATE_NOOP("Plan", "This quiz has no admitted occurrence. Reopen it from the plan."));
    // For a run "r1" the operation id below becomes "ios-finalize:r1", and a repeated call for
    // that run sends the same one.
    const QString& runId = *input.runId;

    using Request = PlannerAssessmentFinalizeWireRequest<FinalizePlanTaskAttemptInput>;
    // One operation per run, so every delivery of a run's finalize is the same operation.
    const Request body{.operationId = QStringLiteral("ios-finalize:") + runId, .evidence = input, .quizId = input.quizId};
    const auto wire = rest.post<AssessmentFinalizeWire, Request>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/runs/${runId}/assessments/${attemptId}/finalize"), body,
        {{QStringLiteral("flashcardSetId"), flashcardSetId},
         {QStringLiteral("runId"), runId},
         {QStringLiteral("attemptId"), attemptId}});

    // The run id must match in both places, the run and its receipt, so a receipt for one run
    // cannot settle another. A status other than "complete" is refused with the same sentence.
    if (wire.status != QLatin1String("complete") || wire.run.id != runId || wire.completionReceipt.runId != runId)
        refuse(QT_TRANSLATE_NOOP("Plan", "The completion receipt belongs to another occurrence."));
    // The task id is the caller's and is not compared with the reply; the run id is what ties the
    // receipt to this quiz.
    return {.completionReceipt = validateActivityReceipt(wire.completionReceipt, taskId)};
}

} // namespace sorvel
