/*
 * Moves a quiz attempt from question to question and brings it to its end. A forward or ordered
 * move stores the visible draft under the question being left, switches the current question,
 * rebuilds the queue, decides whether the answer is shown and then loads the new question's draft.
 * When no next question is left, advance() hands over to finishAttempt(), which stops the timer,
 * computes duration and score and then either refuses a planner completion or enters the completed
 * phase and records it. Everything works on state_, and notify() announces the result.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"

#include <numeric>

namespace sorvel {

// An id that is not blank is kept. Otherwise it comes from the start time, so startedAtMs 1700
// gives "1700", or from the clock when no start is set.
QString QuizAttemptViewModel::ensureSessionId()
{
    if (text::trimmed(state_.sessionId).isEmpty())
        state_.sessionId = QString::number(state_.startedAtMs >= 1 ? state_.startedAtMs : nowMs());
    return state_.sessionId;
}

void QuizAttemptViewModel::loadDraft()
{
    // Both fields change before the draft hook runs once: run per field, it would store the text
    // of the question being left under the new question's id.
    const auto& current = state_.currentQuestionId;
    QSet<QString> selected = current ? state_.selectedByQuestionId.value(*current) : QSet<QString>();
    QString text = current ? state_.longAnswerByQuestionId.value(*current) : QString();
    // When both fields already match, the call ends without touching activity, saving or
    // notifying.
    if (selected == state_.selectedOptions && text == state_.longAnswerText)
        return;
    state_.selectedOptions = std::move(selected);
    state_.longAnswerText = std::move(text);
    touchActivity(nowMs());
    storeDraft();
    persistProgress();
    notify();
}

void QuizAttemptViewModel::storeDraft()
{
    const auto& current = state_.currentQuestionId;
    if (!current)
        return;
    state_.selectedByQuestionId.insert(*current, state_.selectedOptions);
    // A blank field keeps the answer stored before; a typed answer replaces a photo answer.
    if (!text::trimmed(state_.longAnswerText).isEmpty()) {
        state_.longAnswerByQuestionId.insert(*current, state_.longAnswerText);
        state_.imageAnswerQuestionIds.remove(*current);
    }
}

// answeredIds keeps the order in which questions were first answered and holds an id once;
// reviewIndex counts positions in this list.
void QuizAttemptViewModel::markAnswered(const QString& id)
{
    if (!state_.answeredIds.contains(id))
        state_.answeredIds.append(id);
}

// The order of the tests matters: a finished attempt is locked in both modes, test mode is
// otherwise open, and after that just the current question with its answer showing is locked.
bool QuizAttemptViewModel::isAnswerLocked(const std::optional<QString>& id) const
{
    if (!id)
        return false;
    if (state_.phase == QuizAttemptPhase::completed || state_.phase == QuizAttemptPhase::reviewingAnswers)
        return true;
    if (state_.selectedMode == QuizReviewMode::test)
        return false;
    return state_.showingAnswer && id == state_.currentQuestionId;
}

// Coming back to an answered question shows its answer again in quiz mode; test mode keeps it
// hidden during the attempt.
bool QuizAttemptViewModel::shouldShowAnswer(const QString& id) const
{
    return state_.selectedMode == QuizReviewMode::quiz && state_.answeredIds.contains(id);
}

void QuizAttemptViewModel::advance()
{
    if (state_.phase != QuizAttemptPhase::reviewing)
        return;
    const std::optional<QString> next = resolveNextQuestion();
    // Must run before setCurrentQuestionId(), because storeDraft() files the visible fields under
    // whatever id is current.
    storeDraft();
    if (!next) {
        setCurrentQuestionId(std::nullopt);
        state_.queueIds.clear();
        setShowingAnswer(true);
        finishAttempt();
        return;
    }
    setCurrentQuestionId(next);
    rebuildQueue();
    setShowingAnswer(shouldShowAnswer(*next));
    loadDraft();
    persistProgress();
    notify();
}

// A step past either end changes nothing: with 5 questions, index 4 and step 1 give target 5, and
// the call returns.
void QuizAttemptViewModel::moveInOrder(qint64 step)
{
    const auto index = currentOrderIndex();
    if (state_.phase != QuizAttemptPhase::reviewing || !index)
        return;
    const QList<QString> order = questionOrderIds();
    const qint64 target = *index + step;
    if (target < 0 || target >= order.size())
        return;
    storeDraft();
    const QString id = order.at(target);
    setCurrentQuestionId(id);
    rebuildQueue();
    setShowingAnswer(shouldShowAnswer(id));
    loadDraft();
    persistProgress();
    notify();
}

void QuizAttemptViewModel::moveReviewIndex(qint64 step)
{
    if (state_.phase != QuizAttemptPhase::reviewingAnswers || state_.answeredIds.isEmpty())
        return;
    // Steps past an end stay on the last valid entry: with 3 answers, index 2 and step 1 give
    // clamp(3, 0, 2) = 2. The empty check above keeps the upper bound from being -1.
    const qint64 index = std::clamp<qint64>(state_.reviewIndex.value_or(0) + step, 0, state_.answeredIds.size() - 1);
    state_.reviewIndex = index;
    setCurrentQuestionId(state_.answeredIds.at(index));
    setShowingAnswer(true);
    loadDraft();
    persistProgress();
    notify();
}

std::optional<QuizQuestion::LongAnswer> QuizAttemptViewModel::openPhotoAnswer(const QString& questionId)
{
    const QString id = text::trimmed(questionId);
    if (id.isEmpty())
        return std::nullopt;
    const auto found = question(id);
    if (!found || !found->longAnswer())
        return std::nullopt;
    if (state_.orderedQuestionIds.isEmpty())
        for (const auto& each : orderedQuestions())
            state_.orderedQuestionIds.append(each.id());
    ensureSessionId();
    if (state_.startedAtMs == 0)
        state_.startedAtMs = nowMs();
    setCurrentQuestionId(id);
    QList<QString> queue;
    // Queues the other unanswered questions in order: for A, B, C, D with A answered and B opened,
    // the queue is C, D.
    for (const auto& each : questionOrderIds())
        if (each != id && !state_.answeredIds.contains(each))
            queue.append(each);
    state_.queueIds = queue;
    setPhase(QuizAttemptPhase::reviewing);
    setShowingAnswer(false);
    startQuestionTimingIfNeeded(nowMs());
    loadDraft();
    saveProgressLocally();
    notify();
    return *found->longAnswer();
}

void QuizAttemptViewModel::finishAttempt()
{
    timerTask_.cancel();
    timerTask_ = {};
    const qint64 now = nowMs();
    accumulateActiveTime(now);
    state_.activeTimingStartedAtMs.reset();
    state_.durationMs = activeDuration(now);
    QHash<QString, LongAnswerGrade> grades;
    for (auto it = state_.gradeByQuestionId.cbegin(); it != state_.gradeByQuestionId.cend(); ++it)
        grades.insert(it.key(), it.value());
    const QList<double> fractions = quizQuestionScoreFractions(orderedQuestions(), grades).fractions;
    // The score is the mean fraction in percent: 1.0, 0.5 and 0.0 give 50. An empty list gives 0
    // and avoids a division by zero.
    state_.scorePct = fractions.isEmpty()
                          ? 0.0
                          : std::accumulate(fractions.cbegin(), fractions.cend(), 0.0) / double(fractions.size()) * 100;
    setShowingAnswer(true);
    if (inputs_.planTaskId) {
        const QList<QString> ids = plannerAnsweredIds();
        // A refusal leaves before the completed phase is set and before recordCompletion() runs,
        // though duration and score are already in the state.
        if (const auto refusal = plannerRefusal(ids)) {
            refusePlannerCompletion(*refusal, ids);
            return;
        }
    }
    setPhase(QuizAttemptPhase::completed);
    state_.reviewIndex.reset();
    setCurrentQuestionId(std::nullopt);
    state_.queueIds.clear();
    setShowingAnswer(true);
    saveProgressLocally();
    notify();
    recordCompletion();
}

// Ends the review without computing the score again. A planned attempt has to pass the planner
// check first.
void QuizAttemptViewModel::finishReview()
{
    if (state_.phase != QuizAttemptPhase::reviewingAnswers)
        return;
    if (inputs_.planTaskId) {
        const QList<QString> ids = plannerAnsweredIds();
        if (const auto refusal = plannerRefusal(ids)) {
            refusePlannerCompletion(*refusal, ids);
            return;
        }
        state_.planCompletionError.reset();
        setPhase(QuizAttemptPhase::completed);
        state_.reviewIndex.reset();
        setCurrentQuestionId(std::nullopt);
        state_.queueIds.clear();
    } else {
        setPhase(QuizAttemptPhase::completed);
        state_.reviewIndex.reset();
    }
    setShowingAnswer(true);
    saveProgressLocally();
    notify();
    recordCompletion();
}

void QuizAttemptViewModel::resumeCompletionIfNeeded()
{
    // The recording flag keeps a second recording from starting while one is running.
    if (state_.phase == QuizAttemptPhase::completed && !state_.isRecordingCompletion)
        recordCompletion();
}

} // namespace sorvel
