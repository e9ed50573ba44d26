/*
 * Sends a finished review to the planner as a task completion and keeps the answer for display.
 * submit() decides whether there is anything to send and builds the input; send() then makes the
 * repository calls in a worker task without touching the object. Its result comes back to show(),
 * while an exception goes to fail(). Each of these paths ends by calling the caller's done.
 */
#include "SorvelFeatureFlashcards/Review/FlashcardReviewPlanTask.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <algorithm>
#include <utility>

namespace sorvel {

namespace {

// Ceiling of a positive quotient of whole numbers.
qint64 ceilDiv(qint64 value, qint64 divisor)
{
    // Rounds a started unit up: 61,000 ms over 60,000 is 120,999 / 60,000, which gives 2 minutes.
    return (value + divisor - 1) / divisor;
}

QString resetText()
{
    return flashcardsText("Review saved, but your plan was reset. Reopen the current task from the plan.");
}

} // namespace

FlashcardReviewPlanTask::FlashcardReviewPlanTask(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs))
{
}

FlashcardReviewPlanTask::~FlashcardReviewPlanTask() = default;

// Clearing completed_ is what lets a later submit() send again. State is settled before changed()
// and done, so both see the final values.
void FlashcardReviewPlanTask::fail(QString text, Done done)
{
    completed_ = false;
    answered_ = true;
    nextTask_.reset();
    planCompletionError_ = std::move(text);
    emit changed();
    done();
}

void FlashcardReviewPlanTask::submit(const Completion& completion, Done done, std::function<void()> first)
{
    const auto& plans = inputs_.plans;
    // An empty review passes with a count of zero only when it is flagged as such.
    if (completed_ || !plans || !inputs_.taskId || (completion.reviewedCount < 1 && !completion.emptyReview)) {
        // Nothing goes to the plan: nothing more will come from it.
        if (!std::exchange(answered_, true))
            emit changed();
        if (!first)
            return done();
        // A failure of this lone step still ends in done, without an error text, since no
        // completion depended on it.
        runTask(this, std::move(first), done, [done](const std::exception_ptr&) { done(); });
        return;
    }
    // Set before the task is started, so another submit() in the meantime does not send a second
    // completion; fail() takes it back.
    completed_ = true;
    answered_ = false;
    const qint64 ms = std::max<qint64>(0, completion.durationMs);
    // Any measured time counts as at least one unit: 1 ms becomes 1 second and 1 minute, while
    // zero or a negative duration stays 0.
    const qint64 seconds = ms >= 1 ? std::max<qint64>(1, ceilDiv(ms, 1000)) : 0;
    const qint64 minutes = ms >= 1 ? std::max<qint64>(1, ceilDiv(ms, 60'000)) : 0;

    PlanTaskCompletionEvidence evidence;
    evidence.actualDurationMs = ms;
    evidence.actualSeconds = seconds;
    evidence.minutesSpent = minutes;
    evidence.reviewedCardCount = completion.reviewedCount;
    evidence.targetCount = completion.targetCount;
    evidence.timerSource = completion.timerSource;
    evidence.timerReliability = completion.timerReliability;

    CompletePlanTaskInput input;
    input.status = QStringLiteral("done");
    input.completedAt = formatInternetDateTime(completion.end, DateTimePrecision::seconds);
    if (completion.start)
        input.startedAt = formatInternetDateTime(*completion.start, DateTimePrecision::seconds);
    input.actualDurationMs = ms;
    input.actualSeconds = seconds;
    input.actualMinutes = minutes;
    input.evidence = evidence;
    // The generation seen when the task was opened travels with the completion; the planner's
    // answer says whether a progress reset has invalidated it.
    input.observedProgressResetGeneration = inputs_.observedProgressResetGeneration;

    // Not in a bag: the completion and the successor it asks for reach the planner whether or not
    // the review still shows; only what the summary shows waits for this object.
    runTask(
        this, [inputs = inputs_, input, first = std::move(first)] { return send(inputs, input, first); },
        [this, done](const Sent& sent) { show(sent, done); },
        [this, done](std::exception_ptr) {
            fail(flashcardsText("Review saved, but planner task completion failed. Return to the plan and mark it done."),
                 done);
        });
}

FlashcardReviewPlanTask::Sent FlashcardReviewPlanTask::send(const Inputs& inputs, const CompletePlanTaskInput& input,
                                                            const std::function<void()>& first)
{
    // Runs ahead of the completion in the same task. If it throws, the completion is not sent and
    // the submission ends in fail().
    if (first)
        first();
    Sent sent;
    sent.completion = inputs.plans->completeTaskWithReceipt(inputs.setId, *inputs.taskId, input);
    const auto& result = sent.completion;
    // The successor is requested only under a receipt, and not when the plan was reset.
    if (!result || !result->completionReceipt || result->progressResetInvalidated.value_or(false))
        return sent;
    StartNextPlanTaskInput next;
    next.clientSource = QStringLiteral("iosFlashcardReviewSuccessor");
    // Derived from the receipt, so the same receipt always yields the same request id.
    next.clientRequestId = QStringLiteral("ios-successor:") + result->completionReceipt->id;
    try {
        sent.successor = inputs.plans->startNextTask(inputs.setId, next);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // The completion has already gone through, so this failure is carried beside it instead of
        // being thrown, which would report the completion itself as failed and open it for sending
        // again.
        sent.successorFailed = true;
    }
    return sent;
}

void FlashcardReviewPlanTask::show(const Sent& sent, const Done& done)
{
    const auto& result = sent.completion;
    const bool reset = result && result->progressResetInvalidated.value_or(false);
    // Checked before the receipt, because a reset overrides it: the completion is reopened through
    // fail() even if a receipt came.
    if (reset)
        return fail(resetText(), done);
    answered_ = true;
    // No receipt yet is not a failure here: completed_ stays true, so the completion is not sent
    // twice.
    if (!result || !result->completionReceipt) {
        planCompletionError_ = flashcardsText("Review saved locally. Completion is syncing.");
        emit changed();
        done();
        return;
    }
    nextTask_.reset();
    if (sent.successorFailed) {
        planCompletionError_ = flashcardsText("Review complete. The next task cannot start yet. Return to the plan.");
    } else if (const auto& started = sent.successor) {
        // May still give no task to open, in which case there is no next task and no error is set.
        nextTask_ = started->taskToOpen();
        if (nextTask_) {
            // The next task carries the newest generation known: the snapshot's, else the plan's,
            // else the one this review was opened with. With none in the snapshot, 4 in the plan
            // and 3 in the inputs, it gets 4.
            std::optional<qint64> generation;
            if (started->snapshot)
                generation = started->snapshot->progressResetGeneration;
            if (!generation && started->plan)
                generation = started->plan->progressResetGeneration;
            if (!generation)
                generation = inputs_.observedProgressResetGeneration;
            nextTask_->observedProgressResetGeneration = generation;
        }
    }
    emit changed();
    done();
}

} // namespace sorvel

#include "moc_FlashcardReviewPlanTask.cpp"
