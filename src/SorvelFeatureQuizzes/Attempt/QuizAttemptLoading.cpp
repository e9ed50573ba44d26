#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QScopeGuard>
#include <array>
#include <chrono>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A quiz can arrive before its generated questions: three re-reads, 5 s in all, then it is refused.
constexpr std::array<std::chrono::nanoseconds, 3> pendingQuestionWaits{500ms, 1500ms, 3000ms};
constexpr qint64 largestImportPracticeCount = 20;

} // namespace

void QuizAttemptViewModel::load(std::function<void()> done)
{
    autoStartTask_.cancel();
    autoStartTask_ = {};
    setPhase(QuizAttemptPhase::loading);
    state_.isLoading = true;
    state_.errorMessage.reset();
    const bool hasOpenedBefore = inputs_.dependencies.progressRepository->hasOpenedQuiz(inputs_.setId, inputs_.quizId);
    FeatureLog::info(QStringLiteral("quiz.attempt.load.start"),
                     logMetadata({{QStringLiteral("hasOpenedBefore"), flag(hasOpenedBefore)},
                                  {QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)},
                                  {QStringLiteral("hasPlannedContext"), flag(inputs_.plannedQuizContext.has_value())}}));
    const std::optional<Quiz> preloaded = state_.preloadedQuiz;
    std::optional<PrefetchOperation> prefetch = preloaded ? std::nullopt : makeAttemptPrefetch();
    notify();

    spawnFlow(this, tasks_, [model = QPointer(this), repository = inputs_.dependencies.quizzesRepository,
                             activity = inputs_.dependencies.studyActivityRepository, clock = inputs_.clock,
                             setId = inputs_.setId, quizId = inputs_.quizId, preloaded, prefetch = std::move(prefetch),
                             hasOpenedBefore, done = std::move(done)] {
        std::optional<ChildTask<QuizAttemptPrefetch>> child;
        if (prefetch)
            child.emplace([operation = *prefetch] { return prefetchAttempt(operation); });
        // Every way out finishes the attempt read first, so no read outlives its load.
        const auto finish = qScopeGuard([&] {
            child.reset();
            postToModel(model, [done](QuizAttemptViewModel& m) {
                m.endLoad();
                if (done)
                    done();
            });
        });

        try {
            const Quiz quiz = preloaded ? *preloaded : repository->readQuiz(setId, quizId);
            onModel(model, [&quiz](QuizAttemptViewModel& m) {
                m.takeQuiz(quiz);
                m.state_.preloadedQuiz.reset();
            });
            for (const auto wait : pendingQuestionWaits) {
                if (!onModel(model, [](QuizAttemptViewModel& m) { return m.isAwaitingQuestions(); }))
                    continue;
                clock->sleep(wait);
                const Quiz reread = repository->readQuiz(setId, quizId);
                onModel(model, [&reread](QuizAttemptViewModel& m) { m.takeQuiz(reread); });
            }
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            onModel(model, [&error](QuizAttemptViewModel& m) { m.failLoad(error); });
            return;
        }

        const LoadGate gate = onModel(model, [](QuizAttemptViewModel& m) { return m.checkLoadedQuiz(); });
        if (gate == LoadGate::stop)
            return;
        std::optional<QuizAttemptPrefetch> taken;
        if (gate == LoadGate::resumeWithPrefetch && child) {
            taken = child->get();
            child.reset();
        }
        ResumePlan plan = onModel(model, [&taken](QuizAttemptViewModel& m) { return m.beginResume(std::move(taken)); });
        if (!plan.settled) {
            if (plan.readNeeded) {
                try {
                    plan.read = repository->readQuizAttempt(setId, quizId, plan.authority, plan.earlier);
                } catch (const CancellationError&) {
                    throw;
                } catch (...) {
                    // A failed read leaves the decision to this device's progress.
                }
            }
            onModel(model, [&plan](QuizAttemptViewModel& m) { m.finishResume(plan); });
        }
        const auto openEvent =
            onModel(model, [hasOpenedBefore](QuizAttemptViewModel& m) { return m.finishLoadedAttempt(hasOpenedBefore); });
        if (openEvent)
            bestEffort("quiz.attempt.open.record", [&] { activity->recordEvent(*openEvent); });
    });
}

std::optional<QuizAttemptViewModel::PrefetchOperation> QuizAttemptViewModel::makeAttemptPrefetch()
{
    if (state_.quiz || state_.preloadedAttempt)
        return std::nullopt;
    std::optional<QuizProgressSnapshot> local = loadLocalProgress();
    const qint64 epoch = local && local->attemptResetEpoch ? *local->attemptResetEpoch
                                                           : state_.currentAttemptResetEpoch.value_or(0);
    return PrefetchOperation{.repository = inputs_.dependencies.quizzesRepository,
                             .setId = inputs_.setId,
                             .quizId = inputs_.quizId,
                             .authority = QuizAttemptAuthorityContext(epoch, inputs_.sessionProgressResetGeneration),
                             .localSnapshot = std::move(local)};
}

QuizAttemptPrefetch QuizAttemptViewModel::prefetchAttempt(const PrefetchOperation& operation)
{
    QuizAttemptPrefetch prefetch{.localSnapshot = operation.localSnapshot};
    try {
        prefetch.read = operation.repository->readQuizAttempt(operation.setId, operation.quizId, operation.authority,
                                                              std::nullopt);
    } catch (...) {
        prefetch.failure = errorDescription(std::current_exception());
    }
    return prefetch;
}

void QuizAttemptViewModel::takeQuiz(const Quiz& quiz)
{
    state_.quiz = quiz;
    state_.verbatimRepeatIds = computeVerbatimRepeatIds();
    notify();
}

void QuizAttemptViewModel::failLoad(const std::exception_ptr& error)
{
    const QString message = FeatureLog::userMessage(error);
    state_.errorMessage = message;
    setPhase(QuizAttemptPhase::error);
    FeatureLog::error(QStringLiteral("quiz.attempt.load.failed"),
                      logMetadata({{QStringLiteral("error"), errorDescription(error)},
                                   {QStringLiteral("userMessage"), message}}));
}

QuizAttemptViewModel::LoadGate QuizAttemptViewModel::checkLoadedQuiz()
{
    const Quiz& quiz = *state_.quiz;
    state_.restartsRemaining = quiz.restartsRemaining;
    Fields read = loadedQuizLogMetadata(quiz);
    read.insert(logMetadata());
    FeatureLog::info(QStringLiteral("quiz.attempt.load.read_success"), read);
    const auto blocked = [this](const QString& reason) {
        FeatureLog::warn(QStringLiteral("quiz.attempt.load.blocked"), logMetadata({{QStringLiteral("reason"), reason}}));
        setPhase(QuizAttemptPhase::error);
        return LoadGate::stop;
    };

    if (quiz.generationError) {
        state_.errorMessage = *quiz.generationError;
        clearQuestionRun();
        setPhase(QuizAttemptPhase::error);
        return LoadGate::stop;
    }
    const qsizetype playable = orderedQuestions().size();
    if (playable == 0 && questionsWithoutSourceAnswer().isEmpty()) {
        state_.errorMessage =
            isAwaitingQuestions()
                ? QCoreApplication::translate("Quizzes", "This quiz's questions are still loading. Try again in a moment.")
                : QCoreApplication::translate("Quizzes", "This quiz has no questions. ") + recoveryHint();
        clearQuestionRun();
        return blocked(QStringLiteral("empty_questions"));
    }
    if (!validateQuestionIds())
        return blocked(QStringLiteral("invalid_question_ids"));
    if (isImportedQuiz())
        state_.importPracticeCount = playable == 0 ? 1 : std::min<qint64>(playable, largestImportPracticeCount);
    if (!validatePlannedQuiz())
        return blocked(QStringLiteral("planned_identity_invalid"));
    FeatureLog::info(QStringLiteral("quiz.attempt.load.restore.start"), logMetadata());
    notify();
    return playable == 0 ? LoadGate::resumeAlone : LoadGate::resumeWithPrefetch;
}

std::optional<StudyActivityEvent> QuizAttemptViewModel::finishLoadedAttempt(bool hasOpenedBefore)
{
    FeatureLog::info(QStringLiteral("quiz.attempt.load.restore.done"), progressLogMetadata());
    if (state_.phase == QuizAttemptPhase::completed)
        recordCompletion();
    inputs_.dependencies.progressRepository->markQuizOpened(inputs_.setId, inputs_.quizId);
    decideAutoStart(hasOpenedBefore);
    FeatureLog::info(QStringLiteral("quiz.attempt.load.ready"),
                     progressLogMetadata({{QStringLiteral("hasOpenedBefore"), flag(hasOpenedBefore)},
                                          {QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)}}));
    if (state_.didRecordOpen)
        return std::nullopt;
    state_.didRecordOpen = true;
    const auto item = StudyActivityItem::quizzes(inputs_.setId, inputs_.quizId, state_.quiz ? state_.quiz->name : std::nullopt);
    return StudyActivityEvent{.id = randomUuidText(*inputs_.random),
                              .at = nowMs(),
                              .type = StudyActivityEventType::open,
                              .item = item,
                              .meta = std::nullopt};
}

void QuizAttemptViewModel::endLoad()
{
    state_.isLoading = false;
    notify();
}

bool QuizAttemptViewModel::isAwaitingQuestions() const
{
    const auto& quiz = state_.quiz;
    return quiz && orderedQuestions().isEmpty() && questionsWithoutSourceAnswer().isEmpty() &&
           quiz->questionCount.value_or(0) > 0 && !quiz->generationError;
}

QList<QuizQuestion> QuizAttemptViewModel::orderedQuestions() const
{
    QList<QuizQuestion> questions = playableQuestions();
    if (!isImportedQuiz() || state_.phase == QuizAttemptPhase::preparation || state_.orderedQuestionIds.isEmpty())
        return questions;
    const QSet<QString> selected(state_.orderedQuestionIds.cbegin(), state_.orderedQuestionIds.cend());
    questions.removeIf([&selected](const QuizQuestion& question) { return !selected.contains(question.id()); });
    return questions;
}

void QuizAttemptViewModel::cancelAutoStart()
{
    FeatureLog::info(QStringLiteral("quiz.attempt.autostart.cancel"), progressLogMetadata());
    autoStartTask_.cancel();
    autoStartTask_ = {};
    if (state_.phase == QuizAttemptPhase::autoStarting) {
        state_.autoStartSecondsRemaining = autoStartDurationSeconds;
        setPhase(QuizAttemptPhase::preparation);
    }
}

} // namespace sorvel
