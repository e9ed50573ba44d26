/*
 * Moves an attempt through its questions: starting a run, stepping forward or back, restoring a
 * saved position, reviewing answers and finishing. The position is held by reference and shared
 * with its owner, and changes to the current question or answer visibility go through two setters
 * that keep the question clock in step. A move stores the draft of the old question, changes the
 * current one, rebuilds the queue behind it, loads the new draft, then saves and notifies.
 * Finishing stops the clocks and passes the planner check, if there is a plan task, before the
 * phase becomes completed.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

QuizAttemptNavigation::QuizAttemptNavigation(const QuizAttemptContext& context, QuizAttemptPosition& position)
    : QuizAttemptPart(context), position_(position)
{
}

QuizAttemptNavigation::~QuizAttemptNavigation() = default;

// Question timing is switched only when the id really changes, so setting the same question again
// leaves its clock alone. Writing position_.currentQuestionId directly would skip this and charge
// time to the wrong question.
void QuizAttemptNavigation::setCurrentQuestionId(const std::optional<QString>& id)
{
    const std::optional<QString> old = std::exchange(position_.currentQuestionId, id);
    if (old != id)
        model_.clocks().switchQuestionTiming(id, nowMs());
}

// Question time runs only while the answer is hidden: revealing stops it, hiding starts it again.
// Setting the value it already has does nothing, so callers may repeat it freely.
void QuizAttemptNavigation::setShowingAnswer(bool showing)
{
    if (std::exchange(position_.showingAnswer, showing) == showing)
        return;
    const qint64 now = nowMs();
    if (showing) {
        model_.clocks().stopQuestionTiming(now);
    } else {
        model_.clocks().startQuestionTimingIfNeeded(now);
    }
}

// The queue is what follows the current question in the order, so the current question must be set
// first. With order a, b, c, d and b current, the index is 1 and the queue becomes c, d. With no
// current index it is emptied.
void QuizAttemptNavigation::rebuildQueue()
{
    const auto index = model_.currentOrderIndex();
    position_.queueIds = index ? model_.questionOrderIds().mid(*index + 1) : QList<QString>();
}

// The first id becomes current and the rest the queue. An empty order is allowed and leaves no
// current question and an empty queue.
void QuizAttemptNavigation::beginRun(const QList<QString>& order)
{
    position_.orderedQuestionIds = order;
    setCurrentQuestionId(order.isEmpty() ? std::nullopt : std::optional<QString>(order.first()));
    position_.queueIds = order.mid(1);
    position_.answeredIds.clear();
    position_.reviewIndex.reset();
    setShowingAnswer(false);
}

void QuizAttemptNavigation::clearPosition()
{
    setCurrentQuestionId(std::nullopt);
    position_.queueIds.clear();
    position_.answeredIds.clear();
    position_.reviewIndex.reset();
    setShowingAnswer(false);
}

// Drops the order as well, whereas clearPosition keeps it so that the same order can be used
// again.
void QuizAttemptNavigation::clearRun()
{
    position_.orderedQuestionIds.clear();
    clearPosition();
}

void QuizAttemptNavigation::reopenAt(const QString& id)
{
    setCurrentQuestionId(id);
    position_.reviewIndex.reset();
    setShowingAnswer(false);
    rebuildQueue();
}

// The index must lie within answeredIds, since at() does not tolerate one outside it;
// moveReviewIndex clamps before calling.
void QuizAttemptNavigation::reviewAt(qint64 index)
{
    position_.reviewIndex = index;
    setCurrentQuestionId(position_.answeredIds.at(index));
    setShowingAnswer(true);
}

// Leaves answeredIds and the question order in place, so the answers can still be gone through
// after the run has ended.
void QuizAttemptNavigation::closeRun()
{
    position_.reviewIndex.reset();
    setCurrentQuestionId(std::nullopt);
    position_.queueIds.clear();
    setShowingAnswer(true);
}

void QuizAttemptNavigation::endAttempt()
{
    setCurrentQuestionId(std::nullopt);
    position_.queueIds.clear();
    setShowingAnswer(true);
    finishAttempt();
}

void QuizAttemptNavigation::restoreOrder(const QuizProgressSnapshot& snapshot)
{
    position_.orderedQuestionIds = restoredQuestionOrder(snapshot);
}

// Derives a position from an index alone, counting every question before it as answered. With five
// questions and index 3, the fourth is current, the first three are answered and the fifth is
// queued. An index of 9 is cut to 4, a negative one opens the first question, and an empty order
// gives no current question.
void QuizAttemptNavigation::restoreLegacyPosition(const QList<QString>& order, qint64 reachedIndex)
{
    const qint64 reached = std::min<qint64>(order.size() - 1, reachedIndex);
    setCurrentQuestionId(order.isEmpty() ? std::nullopt
                                         : std::optional<QString>(order.at(std::max<qint64>(reached, 0))));
    position_.answeredIds = reached < 1 ? QList<QString>() : order.mid(0, reached);
    rebuildQueue();
    // A question that already has a grade reopens with its answer showing, which also keeps its
    // clock stopped.
    setShowingAnswer(position_.currentQuestionId && state_.gradeByQuestionId.contains(*position_.currentQuestionId));
}

// The order must be restored first, because the fallbacks below read it through the model.
void QuizAttemptNavigation::restorePosition(const QuizProgressSnapshot& snapshot, QuizAttemptPhase phase)
{
    // Saved ids whose question is no longer in the quiz are dropped; the rest keep their saved
    // sequence.
    const auto known = [this](const QList<QString>& ids) {
        QList<QString> kept;
        for (const auto& id : ids)
            if (model_.question(id))
                kept.append(id);
        return kept;
    };
    position_.queueIds = known(snapshot.queueIds);
    position_.answeredIds = known(snapshot.answeredIds);
    setCurrentQuestionId(knownQuestionId(snapshot.currentQuestionId));
    setShowingAnswer(snapshot.showingAnswer);
    position_.reviewIndex = snapshot.reviewIndex;
    // Without a usable saved question, the run continues at the first unanswered one in the order,
    // or at the very first when all are answered.
    if (!position_.currentQuestionId && phase == QuizAttemptPhase::reviewing) {
        const QList<QString> order = model_.questionOrderIds();
        std::optional<QString> first;
        for (const auto& id : order)
            if (!position_.answeredIds.contains(id)) {
                first = id;
                break;
            }
        if (!first && !order.isEmpty())
            first = order.first();
        setCurrentQuestionId(first);
    }
    if (phase == QuizAttemptPhase::reviewingAnswers) {
        const auto& answered = position_.answeredIds;
        auto& reviewIndex = position_.reviewIndex;
        // A known current question wins, and a missing index is looked up from it. Without one,
        // the index picks the question: with three answered, a saved index of 1 opens the second,
        // while 7 falls back to index 0 and the first.
        if (position_.currentQuestionId) {
            if (!reviewIndex) {
                const qsizetype found = answered.indexOf(*position_.currentQuestionId);
                reviewIndex = found < 0 ? std::nullopt : std::optional<qint64>(found);
            }
        } else {
            const bool valid = reviewIndex && *reviewIndex >= 0 && *reviewIndex < answered.size();
            if (!valid)
                reviewIndex = 0;
            setCurrentQuestionId(valid ? std::optional<QString>(answered.at(*reviewIndex))
                                 : answered.isEmpty() ? std::nullopt
                                                      : std::optional<QString>(answered.first()));
        }
    }
    // Runs last because it depends on the current question settled above. Testing the saved queue
    // too means one that emptied only because its questions are gone is not refilled.
    if (phase == QuizAttemptPhase::reviewing && position_.queueIds.isEmpty() && snapshot.queueIds.isEmpty())
        rebuildQueue();
}

// Merges the saved order, answered ids, current question and queue, in that sequence, trimmed,
// without duplicates or unknown ids. Saved order b, a with queue c in a quiz of a, b, c, d gives
// b, a, c and then d, which the quiz adds; an imported quiz stops at b, a, c.
QList<QString> QuizAttemptNavigation::restoredQuestionOrder(const QuizProgressSnapshot& snapshot) const
{
    QList<QString> order;
    QSet<QString> added;
    const auto append = [&](const QString& raw) {
        const QString id = text::trimmed(raw);
        if (!added.contains(id) && model_.question(id)) {
            added.insert(id);
            order.append(id);
        }
    };
    for (const auto& id : snapshot.questionOrderIds)
        append(id);
    for (const auto& id : snapshot.answeredIds)
        append(id);
    if (snapshot.currentQuestionId)
        append(*snapshot.currentQuestionId);
    for (const auto& id : snapshot.queueIds)
        append(id);
    const QList<QuizQuestion> questions = model_.orderedQuestions();
    if (!order.isEmpty()) {
        if (!model_.isImportedQuiz())
            for (const auto& question : questions)
                append(question.id());
        return order;
    }
    for (const auto& question : questions)
        order.append(question.id());
    // Reached only when no saved id was usable. The seed comes from state_.sessionId, so the
    // session id has to be restored before this runs.
    if (snapshot.shuffleQuestions)
        order = QuizAttemptOrder::seededOrder(order, QuizAttemptOrder::questionSeed(state_.sessionId));
    return order;
}

std::optional<QString> QuizAttemptNavigation::knownQuestionId(const std::optional<QString>& id) const
{
    return id && model_.question(*id) ? id : std::nullopt;
}


// Keeps answeredIds free of duplicates and in the order of first answering, which is the order the
// review steps through.
void QuizAttemptNavigation::markAnswered(const QString& id)
{
    if (!position_.answeredIds.contains(id))
        position_.answeredIds.append(id);
}

// Finished and review phases lock everything. Before that, test mode locks nothing, so answers
// stay editable, and other modes lock just the current question once its answer is showing.
bool QuizAttemptNavigation::isAnswerLocked(const std::optional<QString>& id) const
{
    if (!id)
        return false;
    if (state_.phase == QuizAttemptPhase::completed || state_.phase == QuizAttemptPhase::reviewingAnswers)
        return true;
    if (state_.selectedMode == QuizReviewMode::test)
        return false;
    return position_.showingAnswer && id == position_.currentQuestionId;
}

// In a running test, correctness stays hidden until the question is in answeredIds.
bool QuizAttemptNavigation::withholdsCorrectness(const QString& id) const
{
    return state_.selectedMode == QuizReviewMode::test && state_.phase == QuizAttemptPhase::reviewing
        && !position_.answeredIds.contains(id);
}

bool QuizAttemptNavigation::shouldShowAnswer(const QString& id) const
{
    return state_.selectedMode == QuizReviewMode::quiz && position_.answeredIds.contains(id);
}

void QuizAttemptNavigation::advance()
{
    if (state_.phase != QuizAttemptPhase::reviewing)
        return;
    // The next question is resolved and the draft stored while the old question is still current;
    // after setCurrentQuestionId the draft would be taken for the new one.
    const std::optional<QString> next = model_.resolveNextQuestion();
    model_.answers().storeDraft();
    if (!next) {
        endAttempt();
        return;
    }
    setCurrentQuestionId(next);
    rebuildQueue();
    setShowingAnswer(shouldShowAnswer(*next));
    model_.answers().loadDraft();
    model_.persistProgress();
    notify();
}

// Steps through the full order, answered questions included, and does not wrap: from index 0 a
// step of -1 changes nothing and saves nothing.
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
    setCurrentQuestionId(id);
    rebuildQueue();
    setShowingAnswer(shouldShowAnswer(id));
    model_.answers().loadDraft();
    model_.persistProgress();
    notify();
}

void QuizAttemptNavigation::moveReviewIndex(qint64 step)
{
    if (state_.phase != QuizAttemptPhase::reviewingAnswers || position_.answeredIds.isEmpty())
        return;
    // A missing index counts as 0, and the ends hold: with three answered and index 2, a step of 1
    // stays at 2.
    reviewAt(std::clamp<qint64>(position_.reviewIndex.value_or(0) + step, 0, position_.answeredIds.size() - 1));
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
    // An attempt opened straight at a photo answer may have no order yet, so the quiz's own order
    // is filled in.
    if (position_.orderedQuestionIds.isEmpty())
        for (const auto& each : model_.orderedQuestions())
            position_.orderedQuestionIds.append(each.id());
    model_.session().ensureSessionId();
    model_.clocks().markStartedIfUnset(nowMs());
    setCurrentQuestionId(id);
    // Unlike rebuildQueue, this also queues unanswered questions that come before the opened one.
    // With order a, b, c, d, a answered and c opened, the queue is b, d.
    QList<QString> queue;
    for (const auto& each : model_.questionOrderIds())
        if (each != id && !position_.answeredIds.contains(each))
            queue.append(each);
    position_.queueIds = queue;
    model_.setPhase(QuizAttemptPhase::reviewing);
    setShowingAnswer(false);
    // Needed beside the setters above, which do not touch the clock when the question was already
    // current and its answer already hidden.
    model_.clocks().startQuestionTimingIfNeeded(nowMs());
    model_.answers().loadDraft();
    model_.saveProgressLocally();
    notify();
    return *found->longAnswer();
}

void QuizAttemptNavigation::finishAttempt()
{
    model_.clocks().stopTimer();
    // One timestamp serves both calls, and active time is stopped before the duration is taken, so
    // the two measure up to the same moment.
    const qint64 now = nowMs();
    model_.clocks().stopActiveTime(now);
    model_.completion().takeDuration(now);
    model_.completion().takeOutcome();
    setShowingAnswer(true);
    if (inputs_.planTaskId) {
        const QList<QString> ids = model_.integrity().plannerAnsweredIds();
        // A refusal returns before the phase changes, so a refused plan task is neither marked
        // completed nor recorded here.
        if (const auto refusal = model_.integrity().plannerRefusal(ids)) {
            model_.integrity().refusePlannerCompletion(*refusal, ids);
            return;
        }
    }
    model_.setPhase(QuizAttemptPhase::completed);
    closeRun();
    // The completed state is saved before listeners hear of it and before recording begins, which
    // lets resumeCompletionIfNeeded pick up the recording from the completed phase.
    model_.saveProgressLocally();
    notify();
    model_.completion().recordCompletion();
}

void QuizAttemptNavigation::finishReview()
{
    if (state_.phase != QuizAttemptPhase::reviewingAnswers)
        return;
    if (inputs_.planTaskId) {
        // The planner check is made again at the end of a review, and a refusal leaves the phase
        // at reviewingAnswers as far as this method goes.
        const QList<QString> ids = model_.integrity().plannerAnsweredIds();
        if (const auto refusal = model_.integrity().plannerRefusal(ids)) {
            model_.integrity().refusePlannerCompletion(*refusal, ids);
            return;
        }
        model_.completion().clearPlanCompletionError();
        model_.setPhase(QuizAttemptPhase::completed);
        closeRun();
    } else {
        // Outside the plan the question last reviewed stays current.
        model_.setPhase(QuizAttemptPhase::completed);
        position_.reviewIndex.reset();
        setShowingAnswer(true);
    }
    model_.saveProgressLocally();
    notify();
    model_.completion().recordCompletion();
}

// Starts recording for an attempt already in the completed phase; the check on a running recording
// keeps a second one from starting beside it.
void QuizAttemptNavigation::resumeCompletionIfNeeded()
{
    if (state_.phase == QuizAttemptPhase::completed && !model_.completion().isRecordingCompletion())
        model_.completion().recordCompletion();
}

} // namespace sorvel

#include "moc_QuizAttemptNavigation.cpp"
