#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <algorithm>

namespace sorvel {

namespace {

template <class Map>
QMap<QString, QList<QString>> listsOf(const Map& sets)
{
    QMap<QString, QList<QString>> lists;
    for (auto it = sets.cbegin(); it != sets.cend(); ++it)
        lists.insert(it.key(), QList<QString>(it.value().cbegin(), it.value().cend()));
    return lists;
}

bool savesNothing(const QuizAttemptState& state)
{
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

} // namespace

QuizProgressSnapshot QuizAttemptViewModel::makeProgressSnapshot(qint64 now) const
{
    const QuizAttemptState& s = state_;
    QuizProgressSnapshot snapshot;
    snapshot.v = 2;
    snapshot.savedAt = now;
    snapshot.startedAt = s.startedAtMs;
    snapshot.activeDurationMs = activeDuration(now);
    snapshot.activeStartedAt = s.activeTimingStartedAtMs;
    snapshot.durationMs = s.durationMs;
    snapshot.setId = inputs_.setId;
    snapshot.quizId = inputs_.quizId;
    snapshot.planTaskId = inputs_.planTaskId;
    snapshot.artifactSpecHash = progressArtifactHash();
    snapshot.index = currentOrderIndex().value_or(0);
    snapshot.selectedOptionsByQuestionId = listsOf(s.selectedByQuestionId);
    snapshot.eliminatedOptionsByQuestionId = listsOf(s.eliminatedByQuestionId);
    snapshot.longAnswerByQuestionId = s.longAnswerByQuestionId;
    snapshot.gradeByQuestionId = s.gradeByQuestionId;
    snapshot.phase = s.didPersistCompletion || s.completionPendingSync ? QStringLiteral("completed") : toRaw(s.phase);
    snapshot.mode = s.selectedMode;
    snapshot.sessionId = s.sessionId;
    snapshot.questionOrderIds = questionOrderIds();
    snapshot.queueIds = s.queueIds;
    snapshot.answeredIds = s.answeredIds;
    snapshot.skippedQuestionIds = QList<QString>(s.skippedQuestionIds.cbegin(), s.skippedQuestionIds.cend());
    snapshot.hintRevealedQuestionIds = QList<QString>(s.hintRevealedQuestionIds.cbegin(), s.hintRevealedQuestionIds.cend());
    snapshot.confidenceByQuestionId = s.confidenceByQuestionId;
    snapshot.elapsedMsByQuestionId = s.elapsedMsByQuestionId;
    snapshot.hintsUsedByQuestionId = s.hintsUsedByQuestionId;
    snapshot.currentQuestionId = s.currentQuestionId;
    snapshot.showingAnswer = s.showingAnswer;
    snapshot.reviewIndex = s.reviewIndex;
    snapshot.shuffleQuestions = s.shuffleQuestions;
    snapshot.shuffleAnswers = s.shuffleAnswers;
    if (s.selectedMode == QuizReviewMode::test)
        snapshot.timerDurationMinutes = s.selectedTimerDurationMinutes;
    snapshot.attemptResetEpoch = s.currentAttemptResetEpoch;
    snapshot.observedProgressResetGeneration = inputs_.sessionProgressResetGeneration;
    snapshot.acknowledgedRevision = s.currentAttemptRevision;
    return QuizProgressSnapshot::make(std::move(snapshot));
}

void QuizAttemptViewModel::saveProgressLocally()
{
    if (savesNothing(state_))
        return;
    const qint64 now = nowMs();
    if (state_.startedAtMs == 0)
        state_.startedAtMs = now;
    accumulateActiveTime(now);
    inputs_.dependencies.progressRepository->saveProgress(makeProgressSnapshot(now));
}

void QuizAttemptViewModel::persistProgress()
{
    if (savesNothing(state_))
        return;
    const qint64 now = nowMs();
    if (state_.startedAtMs == 0)
        state_.startedAtMs = now;
    accumulateActiveTime(now);
    const QuizProgressSnapshot snapshot = makeProgressSnapshot(now);
    inputs_.dependencies.progressRepository->saveProgress(snapshot);
    syncCursor(snapshot);
}

QuizAnswerTelemetry QuizAttemptViewModel::answerTelemetry(const QString& id) const
{
    const qint64 hints = state_.hintsUsedByQuestionId.contains(id) ? state_.hintsUsedByQuestionId.value(id)
                         : state_.hintRevealedQuestionIds.contains(id) ? 1
                                                                       : 0;
    const auto confidence = state_.confidenceByQuestionId.constFind(id);
    return QuizAnswerTelemetry(std::max<qint64>(0, hints),
                               confidence == state_.confidenceByQuestionId.cend()
                                   ? std::nullopt
                                   : std::optional<QuizAnswerConfidence>(*confidence),
                               std::max<qint64>(0, state_.elapsedMsByQuestionId.value(id, 0)));
}

std::optional<QuizAttemptAnswerSubmission> QuizAttemptViewModel::answerSubmission(const QString& id) const
{
    const auto found = question(id);
    if (!found || state_.imageAnswerQuestionIds.contains(id))
        return std::nullopt;
    std::optional<QuizAttemptUserAnswer> answer;
    const QSet<QString> selected = state_.selectedByQuestionId.value(id);
    if (found->mcqSingle()) {
        if (!selected.isEmpty())
            answer = QuizAttemptUserAnswer::text(*selected.cbegin());
    } else if (found->mcqMultiple()) {
        QList<QString> sorted(selected.cbegin(), selected.cend());
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.isEmpty())
            answer = QuizAttemptUserAnswer::options(sorted);
    } else if (const auto text = state_.longAnswerByQuestionId.constFind(id);
               text != state_.longAnswerByQuestionId.cend()) {
        const QString trimmed = text::trimmed(*text);
        if (!trimmed.isEmpty())
            answer = QuizAttemptUserAnswer::text(trimmed);
    }
    if (!answer)
        return std::nullopt;
    return QuizAttemptAnswerSubmission{.submissionId = randomUuidText(*inputs_.random).toLower(),
                                       .question = *found,
                                       .answer = std::move(*answer),
                                       .telemetry = answerTelemetry(id)};
}

QList<QuizAttemptAnswerSubmission> QuizAttemptViewModel::answerSubmissions(const QList<QString>& ids) const
{
    QList<QuizAttemptAnswerSubmission> submissions;
    for (const auto& id : ids)
        if (auto submission = answerSubmission(id))
            submissions.append(std::move(*submission));
    return submissions;
}

void QuizAttemptViewModel::startGrading(const QuizQuestion& question, const QString& answer)
{
    const QuizQuestion::LongAnswer* longAnswer = question.longAnswer();
    const QString id = question.id();
    if (!longAnswer || state_.isGradingQuestionIds.contains(id))
        return;
    state_.isGradingQuestionIds.insert(id);
    state_.gradingErrorByQuestionId.remove(id);
    gradingTasks_.value(id).cancel();
    gradingTasks_.insert(id, spawnFlow(this, tasks_, [model = QPointer(this), repository = inputs_.dependencies.quizzesRepository,
                                                      request = *longAnswer, answer, id] {
        std::exception_ptr failure;
        LongAnswerGrade grade;
        try {
            grade = repository->gradeLongAnswer(request.question, answer, request.scoreCount, request.modelAnswer,
                                                request.rubric);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        onModel(model, [&](QuizAttemptViewModel& m) {
            if (failure)
                m.applyLongAnswerGradingError(id, failure);
            else
                m.applyLongAnswerGrade(id, grade);
        });
    }));
    notify();
}

void QuizAttemptViewModel::applyLongAnswerGrade(const QString& id, const LongAnswerGrade& grade)
{
    state_.gradeByQuestionId.insert(id, grade);
    state_.isGradingQuestionIds.remove(id);
    gradingTasks_.remove(id);
    persistProgress();
    if (state_.phase == QuizAttemptPhase::completed)
        resumeCompletionIfNeeded();
    notify();
}

void QuizAttemptViewModel::applyLongAnswerGradingError(const QString& id, const std::exception_ptr& error)
{
    state_.isGradingQuestionIds.remove(id);
    gradingTasks_.remove(id);
    state_.gradingErrorByQuestionId.insert(id, FeatureLog::userMessage(error));
    persistProgress();
    notify();
}

} // namespace sorvel
