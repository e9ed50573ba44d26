/*
 * Converts the live attempt record into two outgoing forms: a snapshot for saving progress and
 * submissions for the server. The functions are static and only read the model, so they can be
 * called at any point of the attempt. savesNothing is a separate check that snapshot does not make
 * itself; a caller that must not overwrite a completion has to ask it first. submissions builds on
 * submission, which attaches the telemetry of its question.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Quiz/QuizGrading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include <algorithm>

namespace sorvel {

namespace {

// Turns each set into a list for the snapshot. If the sets are hashed, as QSet is, the order
// within a list is arbitrary and must not be given meaning.
template <class Map>
QMap<QString, QList<QString>> listsOf(const Map& sets)
{
    QMap<QString, QList<QString>> lists;
    for (auto it = sets.cbegin(); it != sets.cend(); ++it)
        lists.insert(it.key(), QList<QString>(it.value().cbegin(), it.value().cend()));
    return lists;
}

} // namespace

// Returns true when a save has to be skipped. The phases listed come before answering; every other
// phase, including any added later, falls to the completion check.
bool QuizAttemptProgress::savesNothing(const QuizAttemptViewModel& model)
{
    const QuizAttemptState& state = model.state();
    if (!state.quiz || !state.quiz->questions)
        return true;
    switch (state.phase) {
    case QuizAttemptPhase::loading:
    case QuizAttemptPhase::error:
    case QuizAttemptPhase::preparation:
    case QuizAttemptPhase::autoStarting:
        return true;
    default:
        break;
    }
    // A confirmed completion is never overwritten.
    return state.didPersistCompletion && !state.completionPendingSync;
}

// Each fraction weighs the same, whatever the question's score count: 1, 0.5 and 0 give 0.5. The
// grades are copied into a QHash because the scoring function takes one.
double QuizAttemptProgress::meanFraction(const QList<QuizQuestion>& questions,
                                         const QMap<QString, LongAnswerGrade>& grades)
{
    QHash<QString, LongAnswerGrade> byId;
    for (auto it = grades.cbegin(); it != grades.cend(); ++it)
        byId.insert(it.key(), it.value());
    const QList<double> fractions = quizQuestionScoreFractions(questions, byId).fractions;
    // Prevents a division by zero when no question yields a fraction.
    if (fractions.isEmpty())
        return 0;
    double sum = 0;
    for (const double fraction : fractions)
        sum += fraction;
    return sum / double(fractions.size());
}

// Copies the record field by field as of now. A new field of the attempt that should survive a
// restart has to be added here as well as where snapshots are restored.
QuizProgressSnapshot QuizAttemptProgress::snapshot(const QuizAttemptViewModel& model, qint64 now)
{
    const QuizAttemptState& s = model.state();
    QuizProgressSnapshot snapshot;
    snapshot.v = 2;
    snapshot.savedAt = now;
    snapshot.startedAt = s.startedAtMs;
    snapshot.activeDurationMs = model.clocks().activeDuration(now);
    snapshot.activeStartedAt = s.activeTimingStartedAtMs;
    snapshot.durationMs = s.durationMs;
    snapshot.setId = model.inputs().setId;
    snapshot.quizId = model.inputs().quizId;
    snapshot.planTaskId = model.inputs().planTaskId;
    snapshot.artifactSpecHash = model.progressArtifactHash();
    // Index 0 stands both for the first question and for no current question; currentQuestionId
    // tells the two apart.
    snapshot.index = model.currentOrderIndex().value_or(0);
    snapshot.selectedOptionsByQuestionId = listsOf(s.selectedByQuestionId);
    snapshot.eliminatedOptionsByQuestionId = listsOf(s.eliminatedByQuestionId);
    snapshot.longAnswerByQuestionId = s.longAnswerByQuestionId;
    snapshot.gradeByQuestionId = s.gradeByQuestionId;
    // A completion counts as soon as it is persisted or waiting for its sync, so the saved phase
    // can be "completed" while s.phase says something else.
    snapshot.phase = s.didPersistCompletion || s.completionPendingSync ? QStringLiteral("completed") : toRaw(s.phase);
    snapshot.mode = s.selectedMode;
    snapshot.sessionId = s.sessionId;
    snapshot.questionOrderIds = model.questionOrderIds();
    snapshot.queueIds = s.queueIds;
    snapshot.answeredIds = s.answeredIds;
    snapshot.skippedQuestionIds = QList<QString>(s.skippedQuestionIds.cbegin(), s.skippedQuestionIds.cend());
    snapshot.hintRevealedQuestionIds
        = QList<QString>(s.hintRevealedQuestionIds.cbegin(), s.hintRevealedQuestionIds.cend());
    snapshot.confidenceByQuestionId = s.confidenceByQuestionId;
    snapshot.elapsedMsByQuestionId = s.elapsedMsByQuestionId;
    snapshot.hintsUsedByQuestionId = s.hintsUsedByQuestionId;
    snapshot.currentQuestionId = s.currentQuestionId;
    snapshot.showingAnswer = s.showingAnswer;
    snapshot.reviewIndex = s.reviewIndex;
    snapshot.shuffleQuestions = s.shuffleQuestions;
    snapshot.shuffleAnswers = s.shuffleAnswers;
    // Outside test mode the chosen duration is left out, even if the state still holds one.
    if (s.selectedMode == QuizReviewMode::test)
        snapshot.timerDurationMinutes = s.selectedTimerDurationMinutes;
    snapshot.attemptResetEpoch = s.currentAttemptResetEpoch;
    snapshot.observedProgressResetGeneration = model.inputs().sessionProgressResetGeneration;
    snapshot.acknowledgedRevision = s.currentAttemptRevision;
    return QuizProgressSnapshot::make(std::move(snapshot));
}

QuizAnswerTelemetry QuizAttemptProgress::telemetry(const QuizAttemptViewModel& model, const QString& id)
{
    // A recorded count wins over the revealed mark, even a count of 0. A count of 3 gives 3, a
    // revealed question without a count gives 1, and neither gives 0.
    const qint64 hints = model.state().hintsUsedByQuestionId.contains(id)
        ? model.state().hintsUsedByQuestionId.value(id)
        : model.state().hintRevealedQuestionIds.contains(id) ? 1
                                                             : 0;
    // The end iterator means no confidence was given, which is passed on as absent and not as some
    // default level.
    const auto confidence = model.state().confidenceByQuestionId.constFind(id);
    return QuizAnswerTelemetry(std::max<qint64>(0, hints),
                               confidence == model.state().confidenceByQuestionId.cend()
                                   ? std::nullopt
                                   : std::optional<QuizAnswerConfidence>(*confidence),
                               std::max<qint64>(0, model.state().elapsedMsByQuestionId.value(id, 0)));
}

// Builds the submission of one question, or nullopt when the id is unknown, the question is listed
// as answered by image, or no usable answer exists.
std::optional<QuizAttemptAnswerSubmission> QuizAttemptProgress::submission(const QuizAttemptViewModel& model,
                                                                           const QString& id)
{
    const auto found = model.question(id);
    if (!found || model.state().imageAnswerQuestionIds.contains(id))
        return std::nullopt;
    std::optional<QuizAttemptUserAnswer> answer;
    const QSet<QString> selected = model.state().selectedByQuestionId.value(id);
    if (found->mcqSingle()) {
        // Takes one element of the set, relying on a single-choice question having at most one
        // option selected.
        if (!selected.isEmpty())
            answer = QuizAttemptUserAnswer::text(*selected.cbegin());
    } else if (found->mcqMultiple()) {
        QList<QString> sorted(selected.cbegin(), selected.cend());
        // QSet has no fixed order, so sorting makes the same choice always yield the same list: C
        // and A become A, C.
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.isEmpty())
            answer = QuizAttemptUserAnswer::options(sorted);
    } else if (const auto text = model.state().longAnswerByQuestionId.constFind(id);
               text != model.state().longAnswerByQuestionId.cend()) {
        // "  4 " is submitted as "4", and an answer of blanks only counts as none.
        const QString trimmed = text::trimmed(*text);
        if (!trimmed.isEmpty())
            answer = QuizAttemptUserAnswer::text(trimmed);
    }
    if (!answer)
        return std::nullopt;
    // The submission id is drawn anew at each call, so building the same answer twice gives two
    // different ids.
    return QuizAttemptAnswerSubmission{.submissionId = randomUuidText(*model.inputs().random).toLower(),
                                       .question = *found,
                                       .answer = std::move(*answer),
                                       .telemetry = telemetry(model, id)};
}

// Keeps the order of ids and leaves out those without a submission: q1, q2, q3 with q2 blank gives
// two entries. A repeated id would be submitted twice.
QList<QuizAttemptAnswerSubmission> QuizAttemptProgress::submissions(const QuizAttemptViewModel& model,
                                                                    const QList<QString>& ids)
{
    QList<QuizAttemptAnswerSubmission> submissions;
    for (const auto& id : ids)
        if (auto one = submission(model, id))
            submissions.append(std::move(*one));
    return submissions;
}

} // namespace sorvel
