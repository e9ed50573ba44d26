#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

QuizAttemptViewModel::QuizAttemptViewModel(QuizAttemptInputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), cursorQueue_(inputs_.random)
{
    Q_ASSERT(inputs_.clock && inputs_.random);
    if (inputs_.preloadedQuiz && inputs_.preloadedQuiz->id == inputs_.quizId) {
        state_.preloadedQuiz = std::move(inputs_.preloadedQuiz);
        state_.preloadedAttempt = std::move(inputs_.preloadedAttempt);
    }
    inputs_.preloadedQuiz.reset();
    inputs_.preloadedAttempt.reset();
    if (inputs_.planTaskId) {
        const QString trimmed = text::trimmed(*inputs_.planTaskId);
        inputs_.planTaskId = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    if (const auto& context = inputs_.plannedQuizContext) {
        if (context->observedProgressResetGeneration)
            inputs_.sessionProgressResetGeneration = context->observedProgressResetGeneration;
        state_.planAttemptAttachment = context->attachment;
    }
    if (const auto& attachment = state_.planAttemptAttachment) {
        state_.currentAttemptResetEpoch = attachment->attemptResetEpoch;
        state_.sessionId = attachment->attemptSessionId;
    }
    state_.completionObjectivesState.run = randomUuidText(*inputs_.random);
}

QuizAttemptViewModel::~QuizAttemptViewModel()
{
    autoStartTask_.cancel();
    timerTask_.cancel();
    photoAnswerRefreshTask_.cancel();
    restartTask_.cancel();
    for (const auto& task : std::as_const(gradingTasks_))
        task.cancel();
    tasks_.cancelAll();
}

qint64 QuizAttemptViewModel::nowMs() const { return inputs_.clock->now().toMSecsSinceEpoch(); }

void QuizAttemptViewModel::setPhase(QuizAttemptPhase phase)
{
    const QuizAttemptPhase old = state_.phase;
    state_.phase = phase;
    if (phase == QuizAttemptPhase::reviewing && old != QuizAttemptPhase::reviewing)
        logLaunchMilestone(QStringLiteral("quiz.launch.question_ready"));
    notify();
}

void QuizAttemptViewModel::setCurrentQuestionId(const std::optional<QString>& id)
{
    const std::optional<QString> old = std::exchange(state_.currentQuestionId, id);
    if (old != id)
        switchQuestionTiming(id, nowMs());
}

void QuizAttemptViewModel::setShowingAnswer(bool showing)
{
    if (std::exchange(state_.showingAnswer, showing) == showing)
        return;
    const qint64 now = nowMs();
    if (showing) {
        if (state_.questionTimingStartedAtMs) {
            state_.questionTimingAccumulatedMs += std::max<qint64>(0, now - *state_.questionTimingStartedAtMs);
            state_.questionTimingStartedAtMs.reset();
        }
    } else {
        startQuestionTimingIfNeeded(now);
    }
}

void QuizAttemptViewModel::setSelectedMode(QuizReviewMode mode)
{
    state_.selectedMode = mode;
    notify();
}

void QuizAttemptViewModel::setCompletionTab(QuizCompletionTab tab)
{
    if (state_.completionTab == tab)
        return;
    state_.completionTab = tab;
    notify();
}

void QuizAttemptViewModel::setShuffleQuestions(bool shuffle)
{
    state_.shuffleQuestions = shuffle;
    notify();
}

void QuizAttemptViewModel::setShuffleAnswers(bool shuffle)
{
    state_.shuffleAnswers = shuffle;
    notify();
}

void QuizAttemptViewModel::setSelectedTimerDurationMinutes(qint64 minutes)
{
    state_.selectedTimerDurationMinutes = minutes;
    notify();
}

void QuizAttemptViewModel::setImportPracticeCount(qint64 count)
{
    state_.importPracticeCount = count;
    notify();
}

void QuizAttemptViewModel::setSelectedOptions(const QSet<QString>& options)
{
    if (state_.selectedOptions == options)
        return;
    state_.selectedOptions = options;
    touchActivity(nowMs());
    storeDraft();
    persistProgress();
    notify();
}

void QuizAttemptViewModel::setLongAnswerText(const QString& text)
{
    if (state_.longAnswerText == text)
        return;
    state_.longAnswerText = text;
    touchActivity(nowMs());
    storeDraft();
    persistProgress();
    notify();
}

qint64 QuizAttemptViewModel::displayQuestionNumber() const
{
    if (state_.phase == QuizAttemptPhase::reviewingAnswers && state_.reviewIndex)
        return *state_.reviewIndex + 1;
    if (const auto index = currentOrderIndex())
        return *index + 1;
    const qint64 total = orderedQuestions().size();
    if (total < 2)
        return 1;
    return std::min<qint64>(total, state_.answeredIds.size() + 1);
}

bool QuizAttemptViewModel::canGoBack() const
{
    if (state_.phase == QuizAttemptPhase::reviewingAnswers)
        return state_.reviewIndex && *state_.reviewIndex > 0;
    if (state_.phase == QuizAttemptPhase::reviewing) {
        const auto index = currentOrderIndex();
        return index && *index > 0;
    }
    return false;
}

bool QuizAttemptViewModel::canSubmitAnswer() const
{
    if (!state_.currentQuestionId || state_.phase != QuizAttemptPhase::reviewing || state_.showingAnswer)
        return false;
    const auto current = question(*state_.currentQuestionId);
    if (!current)
        return false;
    if (current->isLongAnswer())
        return !text::trimmed(state_.longAnswerText).isEmpty();
    return !state_.selectedOptions.isEmpty();
}

bool QuizAttemptViewModel::hasNextQuestion() const
{
    if (state_.phase == QuizAttemptPhase::reviewingAnswers)
        return state_.reviewIndex.value_or(0) < state_.answeredIds.size() - 1;
    if (state_.phase == QuizAttemptPhase::reviewing)
        return resolveNextQuestion().has_value();
    return false;
}

bool QuizAttemptViewModel::canSkipQuestion() const
{
    return state_.phase == QuizAttemptPhase::reviewing && !state_.showingAnswer && hasNextQuestion();
}

void QuizAttemptViewModel::logLaunchMilestone(const QString& event)
{
    if (!inputs_.launchStartedAt || state_.loggedLaunchMilestones.contains(event))
        return;
    state_.loggedLaunchMilestones.insert(event);
    const qint64 elapsed = inputs_.launchStartedAt->msecsTo(inputs_.clock->now());
    FeatureLog::info(event, logMetadata({{QStringLiteral("elapsedMs"), QString::number(elapsed)}}));
}

bool QuizAttemptViewModel::isImportedQuiz() const
{
    return state_.quiz && state_.quiz->settings.intent == QStringLiteral("import");
}

std::optional<QString> QuizAttemptViewModel::importRequestId() const
{
    std::optional<QString> id = state_.importRetryRequestId;
    if (!id && state_.quiz)
        id = state_.quiz->importRetryRequestId;
    if (!id)
        return std::nullopt;
    if (state_.quiz && state_.quiz->importSummary && state_.quiz->importSummary->completedRetryIds &&
        state_.quiz->importSummary->completedRetryIds->contains(*id))
        return std::nullopt;
    return id;
}

QList<QuizQuestion> QuizAttemptViewModel::questionsWithoutSourceAnswer() const
{
    QList<QuizQuestion> missing;
    if (state_.quiz && state_.quiz->questions)
        for (const auto& question : *state_.quiz->questions)
            if (question.answerOrigin() == QStringLiteral("missing"))
                missing.append(question);
    return missing;
}

QString QuizAttemptViewModel::recoveryHint() const
{
    return inputs_.planTaskId ? QCoreApplication::translate("Quizzes", "Skip this task in the plan.")
                              : QCoreApplication::translate("Quizzes", "Make a new one with Make Quizzes in the Quiz tab.");
}

std::optional<QuizQuestion> QuizAttemptViewModel::question(const QString& id) const
{
    for (const auto& question : orderedQuestions())
        if (question.id() == id)
            return question;
    return std::nullopt;
}

QList<QString> QuizAttemptViewModel::questionOrderIds() const
{
    const QList<QuizQuestion> questions = orderedQuestions();
    QSet<QString> known;
    QList<QString> order;
    for (const auto& question : questions) {
        known.insert(question.id());
        if (state_.orderedQuestionIds.isEmpty())
            order.append(question.id());
    }
    if (order.isEmpty())
        for (const auto& id : state_.orderedQuestionIds)
            if (known.contains(id))
                order.append(id);
    return order;
}

std::optional<qint64> QuizAttemptViewModel::currentOrderIndex() const
{
    if (!state_.currentQuestionId)
        return std::nullopt;
    const qsizetype index = questionOrderIds().indexOf(*state_.currentQuestionId);
    return index < 0 ? std::nullopt : std::optional<qint64>(index);
}

std::optional<QString> QuizAttemptViewModel::resolveNextQuestion() const
{
    const QList<QString> order = questionOrderIds();
    const auto& current = state_.currentQuestionId;
    for (const auto& id : state_.queueIds)
        if (id != current && order.contains(id))
            return id;
    if (const auto index = currentOrderIndex())
        return *index + 1 < order.size() ? std::optional<QString>(order.at(*index + 1)) : std::nullopt;
    if (current) {
        const QList<QuizQuestion> questions = orderedQuestions();
        for (qsizetype i = 0; i < questions.size(); ++i)
            if (questions.at(i).id() == *current) {
                if (i + 1 < questions.size())
                    return questions.at(i + 1).id();
                break;
            }
    }
    for (const auto& id : order)
        if (id != current && !state_.answeredIds.contains(id))
            return id;
    return std::nullopt;
}

void QuizAttemptViewModel::rebuildQueue()
{
    const auto index = currentOrderIndex();
    state_.queueIds = index ? questionOrderIds().mid(*index + 1) : QList<QString>();
}

} // namespace sorvel

#include "moc_QuizAttemptViewModel.cpp"
