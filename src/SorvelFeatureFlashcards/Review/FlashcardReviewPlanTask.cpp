#include "SorvelFeatureFlashcards/Review/FlashcardReviewPlanTask.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <algorithm>

namespace sorvel {

namespace {

// Ceiling of a positive quotient of whole numbers.
qint64 ceilDiv(qint64 value, qint64 divisor)
{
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

FlashcardReviewPlanTask::~FlashcardReviewPlanTask() { tasks_.cancelAll(); }

void FlashcardReviewPlanTask::fail(QString text, Done done)
{
    completed_ = false;
    nextTask_.reset();
    planCompletionError_ = std::move(text);
    emit changed();
    done();
}

void FlashcardReviewPlanTask::submit(const Completion& completion, Done done)
{
    const auto& plans = inputs_.plans;
    if (completed_ || !plans || !inputs_.taskId || (completion.reviewedCount < 1 && !completion.emptyReview)) {
        done();
        return;
    }
    completed_ = true;
    const qint64 ms = std::max<qint64>(0, completion.durationMs);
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
    input.observedProgressResetGeneration = inputs_.observedProgressResetGeneration;

    tasks_.add(runTask(
        this, [plans, setId = inputs_.setId, taskId = *inputs_.taskId,
               input] { return plans->completeTaskWithReceipt(setId, taskId, input); },
        [this, done](std::optional<PlanTaskCompletionResult> result) {
            const bool reset = result && result->progressResetInvalidated.value_or(false);
            if (!result || !result->completionReceipt) {
                if (reset)
                    return fail(resetText(), done);
                planCompletionError_ = flashcardsText("Review saved locally. Completion is syncing.");
                emit changed();
                done();
                return;
            }
            if (reset)
                return fail(resetText(), done);
            startSuccessor(result->completionReceipt->id, done);
        },
        [this, done](std::exception_ptr) {
            fail(flashcardsText("Review saved, but planner task completion failed. Return to the plan and mark it done."),
                 done);
        }));
}

void FlashcardReviewPlanTask::startSuccessor(const QString& receiptId, Done done)
{
    StartNextPlanTaskInput input;
    input.clientSource = QStringLiteral("iosFlashcardReviewSuccessor");
    input.clientRequestId = QStringLiteral("ios-successor:") + receiptId;
    tasks_.add(runTask(
        this, [plans = inputs_.plans, setId = inputs_.setId, input] { return plans->startNextTask(setId, input); },
        [this, done](std::optional<PlanTaskStartResult> result) {
            nextTask_.reset();
            if (result) {
                nextTask_ = result->taskToOpen();
                if (nextTask_) {
                    std::optional<qint64> generation;
                    if (result->snapshot)
                        generation = result->snapshot->progressResetGeneration;
                    if (!generation && result->plan)
                        generation = result->plan->progressResetGeneration;
                    if (!generation)
                        generation = inputs_.observedProgressResetGeneration;
                    nextTask_->observedProgressResetGeneration = generation;
                }
            }
            emit changed();
            done();
        },
        [this, done](std::exception_ptr) {
            nextTask_.reset();
            planCompletionError_ = flashcardsText("Review complete. The next task cannot start yet. Return to the plan.");
            emit changed();
            done();
        }));
}

} // namespace sorvel

#include "moc_FlashcardReviewPlanTask.cpp"
