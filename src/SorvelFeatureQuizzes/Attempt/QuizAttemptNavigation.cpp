#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Quiz/QuizGrading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

QuizAttemptNavigation::QuizAttemptNavigation(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptNavigation::~QuizAttemptNavigation() = default;

void QuizAttemptNavigation::markAnswered(const QString& id)
{
    if (!state_.answeredIds.contains(id))
        state_.answeredIds.append(id);
}

bool QuizAttemptNavigation::isAnswerLocked(const std::optional<QString>& id) const
{
    if (!id)
        return false;
    if (state_.phase == QuizAttemptPhase::completed || state_.phase == QuizAttemptPhase::reviewingAnswers)
        return true;
    if (state_.selectedMode == QuizReviewMode::test)
        return false;
    return state_.showingAnswer && id == state_.currentQuestionId;
}

bool QuizAttemptNavigation::shouldShowAnswer(const QString& id) const
{
    return state_.selectedMode == QuizReviewMode::quiz && state_.answeredIds.contains(id);
}

void QuizAttemptNavigation::advance()
{
    if (state_.phase != QuizAttemptPhase::reviewing)
        return;
    const std::optional<QString> next = model_.resolveNextQuestion();
    model_.answers().storeDraft();
    if (!next) {
        model_.setCurrentQuestionId(std::nullopt);
        state_.queueIds.clear();
        model_.setShowingAnswer(true);
        finishAttempt();
        return;
    }
    model_.setCurrentQuestionId(next);
    model_.rebuildQueue();
    model_.setShowingAnswer(shouldShowAnswer(*next));
    model_.answers().loadDraft();
    model_.persistProgress();
    notify();
}

void QuizAttemptNavigation::moveInOrder(qint64 step)
{
    const auto index = model_.currentOrderIndex();
    if (state_.phase != QuizAttemptPhase::reviewing || !index)
        return;
    const QList<QString> order = model_.questionOrderIds();
    const qint64 target = *index + step;
    if (target < 0 || target >= order.size())
        return;
    model_.answers().storeDraft();
    const QString id = order.at(target);
    model_.setCurrentQuestionId(id);
    model_.rebuildQueue();
    model_.setShowingAnswer(shouldShowAnswer(id));
    model_.answers().loadDraft();
    model_.persistProgress();
    notify();
}

void QuizAttemptNavigation::moveReviewIndex(qint64 step)
{
    if (state_.phase != QuizAttemptPhase::reviewingAnswers || state_.answeredIds.isEmpty())
        return;
    const qint64 index = std::clamp<qint64>(state_.reviewIndex.value_or(0) + step, 0, state_.answeredIds.size() - 1);
    state_.reviewIndex = index;
    model_.setCurrentQuestionId(state_.answeredIds.at(index));
    model_.setShowingAnswer(true);
    model_.answers().loadDraft();
    model_.persistProgress();
    notify();
}

std::optional<QuizQuestion::LongAnswer> QuizAttemptNavigation::openPhotoAnswer(const QString& questionId)
{
    const QString id = text::trimmed(questionId);
    if (id.isEmpty())
        return std::nullopt;
    const auto found = model_.question(id);
    if (!found || !found->longAnswer())
        return std::nullopt;
    if (state_.orderedQuestionIds.isEmpty())
        for (const auto& each : model_.orderedQuestions())
            state_.orderedQuestionIds.append(each.id());
    model_.session().ensureSessionId();
    model_.clocks().markStartedIfUnset(nowMs());
    model_.setCurrentQuestionId(id);
    QList<QString> queue;
    for (const auto& each : model_.questionOrderIds())
        if (each != id && !state_.answeredIds.contains(each))
            queue.append(each);
    state_.queueIds = queue;
    model_.setPhase(QuizAttemptPhase::reviewing);
    model_.setShowingAnswer(false);
    model_.clocks().startQuestionTimingIfNeeded(nowMs());
    model_.answers().loadDraft();
    model_.saveProgressLocally();
    notify();
    return *found->longAnswer();
}

void QuizAttemptNavigation::finishAttempt()
{
    model_.clocks().stopTimer();
    const qint64 now = nowMs();
    model_.clocks().stopActiveTime(now);
    const std::optional<qint64> durationMs = model_.clocks().activeDuration(now);
    QHash<QString, LongAnswerGrade> grades;
    for (auto it = state_.gradeByQuestionId.cbegin(); it != state_.gradeByQuestionId.cend(); ++it)
        grades.insert(it.key(), it.value());
    const QList<double> fractions = quizQuestionScoreFractions(model_.orderedQuestions(), grades).fractions;
    model_.completion().setOutcome(
        fractions.isEmpty()
            ? 0.0
            : std::accumulate(fractions.cbegin(), fractions.cend(), 0.0) / double(fractions.size()) * 100,
        durationMs);
    model_.setShowingAnswer(true);
    if (inputs_.planTaskId) {
        const QList<QString> ids = model_.integrity().plannerAnsweredIds();
        if (const auto refusal = model_.integrity().plannerRefusal(ids)) {
            model_.integrity().refusePlannerCompletion(*refusal, ids);
            return;
        }
    }
    model_.setPhase(QuizAttemptPhase::completed);
    state_.reviewIndex.reset();
    model_.setCurrentQuestionId(std::nullopt);
    state_.queueIds.clear();
    model_.setShowingAnswer(true);
    model_.saveProgressLocally();
    notify();
    model_.completion().recordCompletion();
}

void QuizAttemptNavigation::finishReview()
{
    if (state_.phase != QuizAttemptPhase::reviewingAnswers)
        return;
    if (inputs_.planTaskId) {
        const QList<QString> ids = model_.integrity().plannerAnsweredIds();
        if (const auto refusal = model_.integrity().plannerRefusal(ids)) {
            model_.integrity().refusePlannerCompletion(*refusal, ids);
            return;
        }
        model_.completion().clearPlanCompletionError();
        model_.setPhase(QuizAttemptPhase::completed);
        state_.reviewIndex.reset();
        model_.setCurrentQuestionId(std::nullopt);
        state_.queueIds.clear();
    } else {
        model_.setPhase(QuizAttemptPhase::completed);
        state_.reviewIndex.reset();
    }
    model_.setShowingAnswer(true);
    model_.saveProgressLocally();
    notify();
    model_.completion().recordCompletion();
}

void QuizAttemptNavigation::resumeCompletionIfNeeded()
{
    if (state_.phase == QuizAttemptPhase::completed && !model_.completion().isRecordingCompletion())
        model_.completion().recordCompletion();
}

} // namespace sorvel

#include "moc_QuizAttemptNavigation.cpp"

#include <numeric>
