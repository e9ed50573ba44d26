#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

// A running stretch of active time counts until this long after the learner's last activity.
constexpr qint64 idleAfterMs = 300000;

// Where a running stretch of active time stops counting.
qint64 stretchEnd(qint64 started, const std::optional<qint64>& lastActivity, qint64 now)
{
    const qint64 last = lastActivity.value_or(started);
    return std::min(std::max(started, last + idleAfterMs), now);
}

} // namespace

QList<QString> QuizAttemptViewModel::plannerAnsweredIds() const
{
    QList<QString> answered;
    QSet<QString> seen;
    for (const auto& id : questionOrderIds()) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (!state_.answeredIds.contains(id))
            continue;
        const auto found = question(id);
        if (!found)
            continue;
        bool recorded = false;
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

std::optional<PlannerCompletionRefusal> QuizAttemptViewModel::plannerRefusal(const QList<QString>& answeredIds) const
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
    if (!attachment || !context->runId || !context->completionSpecHash || attachment->runId != *context->runId ||
        attachment->completionSpecHash != *context->completionSpecHash)
        return PlannerCompletionRefusal{Kind::missingTaskProof};
    const QList<QString> required = requiredQuestionIds();
    if (!required.isEmpty() &&
        !std::all_of(required.cbegin(), required.cend(), [&](const QString& id) { return answeredIds.contains(id); }))
        return PlannerCompletionRefusal{Kind::requiredQuestionsUnanswered};
    const qint64 target = targetQuestionCount();
    if (answeredIds.size() < target)
        return PlannerCompletionRefusal{Kind::questionsUnanswered, target};
    return std::nullopt;
}

QString QuizAttemptViewModel::plannerValidationText(const PlannerCompletionRefusal& refusal)
{
    using Kind = PlannerCompletionRefusal::Kind;
    switch (refusal.kind) {
    case Kind::missingTaskProof:
        return QCoreApplication::translate(
            "Quizzes", "This planner quiz is missing its current task proof. Return to the plan and launch it again.");
    case Kind::taskMismatch:
        return QCoreApplication::translate("Quizzes", "This quiz no longer matches the current planner task.");
    case Kind::stale:
        return QCoreApplication::translate("Quizzes", "This quiz is stale. Return to the plan to generate the current quiz.");
    case Kind::requiredQuestionsUnanswered:
        return QCoreApplication::translate("Quizzes", "Answer all required planner questions before completing this task.");
    case Kind::questionsUnanswered:
        break;
    }
    return QCoreApplication::translate("Quizzes", "Answer all %n questions before completing this planner task.", nullptr,
                                       int(refusal.count));
}

void QuizAttemptViewModel::refusePlannerCompletion(const PlannerCompletionRefusal& refusal, const QList<QString>& answeredIds)
{
    using Kind = PlannerCompletionRefusal::Kind;
    state_.planCompletionError = plannerValidationText(refusal);
    state_.didPersistCompletion = false;
    state_.didCompletePlanTask = false;
    setShowingAnswer(true);
    if (refusal.kind == Kind::requiredQuestionsUnanswered || refusal.kind == Kind::questionsUnanswered) {
        if (const auto target = firstMissingQuestionId(answeredIds)) {
            setPhase(QuizAttemptPhase::reviewing);
            if (!state_.activeTimingStartedAtMs) {
                const qint64 now = nowMs();
                state_.activeTimingStartedAtMs = now;
                state_.activeLastActivityAtMs = now;
            }
            setCurrentQuestionId(*target);
            state_.reviewIndex.reset();
            setShowingAnswer(false);
            rebuildQueue();
            loadDraft();
            persistProgress();
            notify();
            return;
        }
        state_.planCompletionError = QCoreApplication::translate(
            "Quizzes", "This quiz cannot be completed because its question list no longer matches the planner "
                       "requirement. Skip this task in the plan.");
    }
    setPhase(QuizAttemptPhase::completed);
    setCurrentQuestionId(std::nullopt);
    state_.reviewIndex.reset();
    state_.queueIds.clear();
    setShowingAnswer(true);
    persistProgress();
    notify();
}

std::optional<QString> QuizAttemptViewModel::firstMissingQuestionId(const QList<QString>& answeredIds) const
{
    const QList<QString> order = questionOrderIds();
    for (const auto& id : requiredQuestionIds())
        if (order.contains(id) && !answeredIds.contains(id))
            return id;
    for (const auto& id : order)
        if (!answeredIds.contains(id))
            return id;
    return std::nullopt;
}

void QuizAttemptViewModel::loadNextPlanTask(std::function<void(const std::optional<SubjectPlanTask>&)> done)
{
    if (inputs_.planTaskId || !state_.didPersistCompletion || !inputs_.planDependencies ||
        !inputs_.planDependencies->subjectPlanRepository) {
        done(std::nullopt);
        return;
    }
    spawnFlow(this, tasks_, [model = QPointer(this), repository = inputs_.planDependencies->subjectPlanRepository,
                             setId = inputs_.setId, quizId = inputs_.quizId, done = std::move(done)] {
        std::optional<SubjectPlanTask> next;
        try {
            const PlanSnapshotReadResult result = repository->fetchPlanWithBarrier(setId, false);
            if (result.snapshot)
                for (const auto& task : result.snapshot->tasks) {
                    if (task.status.value != PlanTaskStatusCase::todo)
                        continue;
                    const bool sameQuiz = task.deepLink && task.deepLink->quizId &&
                                          PlanTaskIdentity::idsMatch(*task.deepLink->quizId, quizId);
                    if (sameQuiz)
                        continue;
                    next = task;
                    next->observedProgressResetGeneration = result.progressResetGeneration
                                                                ? result.progressResetGeneration
                                                                : result.snapshot->progressResetGeneration;
                    break;
                }
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            // No next task: the completion screen just offers none.
        }
        onModel(model, [&](QuizAttemptViewModel&) { done(next); });
    });
}

std::optional<QuizAttemptViewModel::HandoffReference>
QuizAttemptViewModel::completionHandoffReference(const std::optional<SubjectPlanTask>& nextTask) const
{
    if (const auto& receipt = state_.confirmedCompletionReceipt)
        return HandoffReference{receipt->id, receipt->progressResetGeneration};
    if (!inputs_.planTaskId && state_.didPersistCompletion && nextTask)
        return HandoffReference{inputs_.quizId + QLatin1Char(':') + state_.sessionId,
                                nextTask->observedProgressResetGeneration};
    return std::nullopt;
}

void QuizAttemptViewModel::startTimer()
{
    timerTask_.cancel();
    timerTask_ = {};
    state_.timerRemainingSeconds.reset();
    if (state_.selectedMode != QuizReviewMode::test || state_.phase != QuizAttemptPhase::reviewing) {
        notify();
        return;
    }
    updateTimerRemaining();
    timerTask_ = spawnFlow(this, tasks_, [model = QPointer(this), clock = inputs_.clock] {
        for (;;) {
            try {
                clock->sleep(1s);
            } catch (const CancellationError&) {
                // An interrupted sleep counts as a finished one; the next step sees the cancel.
            }
            onModel(model, [](QuizAttemptViewModel& m) { m.timerTick(); });
        }
    });
    notify();
}

void QuizAttemptViewModel::timerTick()
{
    updateTimerRemaining();
    notify();
    if (state_.timerRemainingSeconds == 0 && state_.phase == QuizAttemptPhase::reviewing)
        postCall(this, [model = QPointer(this)] {
            if (model)
                model->handleTimeUp();
        });
}

void QuizAttemptViewModel::updateTimerRemaining()
{
    if (state_.selectedMode != QuizReviewMode::test) {
        state_.timerRemainingSeconds.reset();
        return;
    }
    const qint64 elapsed = std::max<qint64>(0, nowMs() - state_.startedAtMs) / 1000;
    state_.timerRemainingSeconds = std::max<qint64>(0, state_.selectedTimerDurationMinutes * 60 - elapsed);
}

void QuizAttemptViewModel::handleTimeUp()
{
    if (state_.phase != QuizAttemptPhase::reviewing)
        return;
    timerTask_.cancel();
    timerTask_ = {};
    setCurrentQuestionId(std::nullopt);
    state_.queueIds.clear();
    setShowingAnswer(true);
    finishAttempt();
}

void QuizAttemptViewModel::touchActivity(qint64 now)
{
    if (state_.phase != QuizAttemptPhase::reviewing)
        return;
    if (state_.activeTimingStartedAtMs)
        accumulateActiveTime(now);
    state_.activeTimingStartedAtMs = now;
    state_.activeLastActivityAtMs = now;
}

void QuizAttemptViewModel::accumulateActiveTime(qint64 now)
{
    auto& started = state_.activeTimingStartedAtMs;
    if (state_.phase != QuizAttemptPhase::reviewing || !started)
        return;
    if (now < *started) {
        // The clock went back: count from now.
        started = now;
        return;
    }
    const qint64 last = state_.activeLastActivityAtMs.value_or(*started);
    state_.activeDurationMs += std::max<qint64>(0, stretchEnd(*started, state_.activeLastActivityAtMs, now) - *started);
    if (now - last <= idleAfterMs)
        started = now;
    else
        started.reset();
}

std::optional<qint64> QuizAttemptViewModel::activeDuration(qint64 now) const
{
    if (state_.startedAtMs < 1)
        return std::nullopt;
    qint64 duration = std::max<qint64>(0, state_.activeDurationMs);
    const auto& started = state_.activeTimingStartedAtMs;
    if (state_.phase == QuizAttemptPhase::reviewing && started && now >= *started)
        duration += std::max<qint64>(0, stretchEnd(*started, state_.activeLastActivityAtMs, now) - *started);
    return duration;
}

void QuizAttemptViewModel::pauseTiming()
{
    const qint64 now = nowMs();
    if (const auto started = state_.questionTimingStartedAtMs) {
        state_.questionTimingAccumulatedMs += std::max<qint64>(0, now - *started);
        state_.questionTimingStartedAtMs.reset();
    }
    if (state_.activeTimingStartedAtMs) {
        accumulateActiveTime(now);
        state_.activeTimingStartedAtMs.reset();
        persistProgress();
    }
    notify();
}

void QuizAttemptViewModel::resumeTiming()
{
    const qint64 now = nowMs();
    startQuestionTimingIfNeeded(now);
    if (state_.phase == QuizAttemptPhase::reviewing && !state_.activeTimingStartedAtMs) {
        state_.activeTimingStartedAtMs = now;
        state_.activeLastActivityAtMs = now;
    }
    notify();
}

void QuizAttemptViewModel::startQuestionTimingIfNeeded(qint64 now)
{
    if (state_.phase != QuizAttemptPhase::reviewing || state_.showingAnswer || !state_.currentQuestionId)
        return;
    if (state_.questionTimingQuestionId == state_.currentQuestionId) {
        if (!state_.questionTimingStartedAtMs)
            state_.questionTimingStartedAtMs = now;
        return;
    }
    switchQuestionTiming(state_.currentQuestionId, now);
}

void QuizAttemptViewModel::switchQuestionTiming(const std::optional<QString>& id, qint64 now)
{
    state_.questionTimingQuestionId = id;
    state_.questionTimingAccumulatedMs = 0;
    state_.questionTimingStartedAtMs.reset();
    if (id && state_.phase == QuizAttemptPhase::reviewing && !state_.showingAnswer)
        state_.questionTimingStartedAtMs = now;
}

} // namespace sorvel
