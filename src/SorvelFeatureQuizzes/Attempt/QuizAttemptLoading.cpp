/*
 * Takes a quiz from opening to an attempt that is ready to use. load sets the loading state, then
 * starts a flow that does the slow reads and goes through onModel for each step that touches the
 * model: take the quiz, check it, resume the attempt, finish. The attempt read may run beside the
 * quiz read, but its result is used only if the checks allow it. A failed quiz read or check
 * leaves the phase at error, and a scope guard ends the load on every way out.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptRestore.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

using namespace std::chrono_literals;

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A quiz can arrive before its generated questions: three re-reads, 5 s in all, then it is refused.
constexpr std::array<std::chrono::nanoseconds, 3> pendingQuestionWaits{500ms, 1500ms, 3000ms};

} // namespace

QuizAttemptLoading::QuizAttemptLoading(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptLoading::~QuizAttemptLoading() { autoStartTask_.cancel(); }

void QuizAttemptLoading::load(std::function<void()> done)
{
    // A countdown left from an earlier load must not start the attempt while the quiz is being
    // read again.
    autoStartTask_.cancel();
    autoStartTask_ = {};
    model_.setPhase(QuizAttemptPhase::loading);
    isLoading_ = true;
    model_.setError(std::nullopt);
    // Read before the flow starts, because finishLoadedAttempt marks the quiz as opened and the
    // answer would then be yes for every load.
    const bool hasOpenedBefore = inputs_.dependencies.progressRepository->hasOpenedQuiz(inputs_.setId, inputs_.quizId);
    FeatureLog::info(QStringLiteral("quiz.attempt.load.start"),
                     QuizAttemptLogFields::of(
                         model_,
                         {{QStringLiteral("hasOpenedBefore"), flag(hasOpenedBefore)},
                          {QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)},
                          {QStringLiteral("hasPlannedContext"), flag(inputs_.plannedQuizContext.has_value())}}));
    // The flow works on its own copy, so the member can be reset once the quiz has been taken.
    const std::optional<Quiz> preloaded = preloadedQuiz_;
    std::optional<PrefetchOperation> prefetch = preloaded ? std::nullopt : makeAttemptPrefetch();
    notify();

    spawnFlow(&model_, tasks_, [model = QPointer(&model_), repository = inputs_.dependencies.quizzesRepository,
                             activity = inputs_.dependencies.studyActivityRepository, clock = inputs_.clock,
                             setId = inputs_.setId, quizId = inputs_.quizId, preloaded, prefetch = std::move(prefetch),
                             hasOpenedBefore, done = std::move(done)] {
        // Declared ahead of the scope guard, so it is destroyed after the guard has run and can
        // still be reset there.
        std::optional<ChildTask<QuizAttemptPrefetch>> child;
        if (prefetch)
            child.emplace([operation = *prefetch] { return prefetchAttempt(operation); });
        // Every way out finishes the attempt read first, so no read outlives its load.
        const auto finish = qScopeGuard([&] {
            child.reset();
            postToModel(model, [done](QuizAttemptViewModel& m) {
                m.loading().endLoad();
                if (done)
                    done();
            });
        });

        try {
            const Quiz quiz = preloaded ? *preloaded : repository->readQuiz(setId, quizId);
            onModel(model, [&quiz](QuizAttemptViewModel& m) {
                m.loading().takeQuiz(quiz);
                // A preloaded quiz serves one load; the next one reads the quiz from the
                // repository.
                m.loading().preloadedQuiz_.reset();
            });
            for (const auto wait : pendingQuestionWaits) {
                // Once questions are there, the remaining rounds pass without a wait or a read, so
                // a quiz that arrives complete is not delayed. If they never come, the loop simply
                // ends and checkLoadedQuiz refuses the quiz.
                if (!onModel(model, [](QuizAttemptViewModel& m) { return m.loading().isAwaitingQuestions(); }))
                    continue;
                clock->sleep(wait);
                const Quiz reread = repository->readQuiz(setId, quizId);
                onModel(model, [&reread](QuizAttemptViewModel& m) { m.loading().takeQuiz(reread); });
            }
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            onModel(model, [&error](QuizAttemptViewModel& m) { m.loading().failLoad(error); });
            return;
        }

        const LoadGate gate = onModel(model, [](QuizAttemptViewModel& m) { return m.loading().checkLoadedQuiz(); });
        // The check has already set the error and the phase, so only the guard's clean-up remains.
        if (gate == LoadGate::stop)
            return;
        std::optional<QuizAttemptPrefetch> taken;
        // A quiz with no playable question resumes without the early read, which the guard then
        // finishes unused. Otherwise get waits for the read if it is still running.
        if (gate == LoadGate::resumeWithPrefetch && child) {
            taken = child->get();
            child.reset();
        }
        // The plan is either settled at once or goes on to finishResume, with a server read in
        // between only if it asks for one.
        QuizAttemptRestore::ResumePlan plan
            = onModel(model, [&taken](QuizAttemptViewModel& m) { return m.restore().beginResume(std::move(taken)); });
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
            onModel(model, [&plan](QuizAttemptViewModel& m) { m.restore().finishResume(plan); });
        }
        const auto openEvent = onModel(model, [hasOpenedBefore](QuizAttemptViewModel& m) {
            return m.loading().finishLoadedAttempt(hasOpenedBefore);
        });
        // Comes last, when the attempt is already ready, so recording the activity does not hold
        // up the learner.
        if (openEvent)
            bestEffort("quiz.attempt.open.record", [&] { activity->recordEvent(*openEvent); });
    });
}

std::optional<QuizAttemptLoading::PrefetchOperation> QuizAttemptLoading::makeAttemptPrefetch()
{
    // With a quiz already in the state, as on a reload, or an attempt handed over by the opener,
    // no early read is started.
    if (state_.quiz || preloadedAttempt_)
        return std::nullopt;
    std::optional<QuizProgressSnapshot> local = model_.restore().loadLocalProgress();
    // The epoch saved with this device's progress comes first, then the one in the state, then 0.
    const qint64 epoch = local && local->attemptResetEpoch ? *local->attemptResetEpoch
                                                           : state_.currentAttemptResetEpoch.value_or(0);
    return PrefetchOperation{.repository = inputs_.dependencies.quizzesRepository,
                             .setId = inputs_.setId,
                             .quizId = inputs_.quizId,
                             .authority = QuizAttemptAuthorityContext(epoch, inputs_.sessionProgressResetGeneration),
                             .localSnapshot = std::move(local)};
}

// Works from the operation alone and does not touch the model, so it can run beside the flow. A
// failed read is returned as text in failure instead of being thrown, which lets the load go on
// without it.
QuizAttemptPrefetch QuizAttemptLoading::prefetchAttempt(const PrefetchOperation& operation)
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

void QuizAttemptLoading::takeQuiz(const Quiz& quiz)
{
    model_.setQuiz(quiz);
    notify();
}

// Handles a failed quiz read only; a failed attempt read does not come here and does not stop the
// load.
void QuizAttemptLoading::failLoad(const std::exception_ptr& error)
{
    const QString message = FeatureLog::userMessage(error);
    model_.setError(message);
    model_.setPhase(QuizAttemptPhase::error);
    FeatureLog::error(QStringLiteral("quiz.attempt.load.failed"),
                      QuizAttemptLogFields::of(model_, {{QStringLiteral("error"), FeatureLog::errorText(error)},
                                   {QStringLiteral("userMessage"), FeatureLog::aboutError(message, error)}}));
}

// Requires a quiz in the state, so it runs only after takeQuiz. The order of the checks matters: a
// generation error explains missing questions better than the empty-quiz message, and the planner
// check counts questions and compares ids, which means little until the ids are known to be unique
// and trimmed. Each stop leaves an error message and the error phase behind.
QuizAttemptLoading::LoadGate QuizAttemptLoading::checkLoadedQuiz()
{
    const Quiz& quiz = *state_.quiz;
    model_.session().setRestartsRemaining(quiz.restartsRemaining);
    Fields read = QuizAttemptLogFields::loadedQuiz(quiz);
    read.insert(QuizAttemptLogFields::of(model_));
    FeatureLog::info(QStringLiteral("quiz.attempt.load.read_success"), read);
    const auto blocked = [this](const QString& reason) {
        FeatureLog::warn(QStringLiteral("quiz.attempt.load.blocked"),
                         QuizAttemptLogFields::of(model_, {{QStringLiteral("reason"), reason}}));
        model_.setPhase(QuizAttemptPhase::error);
        return LoadGate::stop;
    };

    if (quiz.generationError) {
        model_.setError(*quiz.generationError);
        model_.integrity().clearQuestionRun();
        model_.setPhase(QuizAttemptPhase::error);
        return LoadGate::stop;
    }
    const qsizetype playable = model_.orderedQuestions().size();
    // A quiz whose questions all lack a source answer is not empty: it passes here and resumes
    // alone, so the learner can still reach those questions.
    if (playable == 0 && model_.questionsWithoutSourceAnswer().isEmpty()) {
        model_.setError(isAwaitingQuestions()
                            ? QCoreApplication::translate(
                                  "Quizzes", "This quiz's questions are still loading. Try again in a moment.")
                            : QCoreApplication::translate("Quizzes", "This quiz has no questions. ")
                                  + model_.recoveryHint());
        model_.integrity().clearQuestionRun();
        return blocked(QStringLiteral("empty_questions"));
    }
    if (!model_.integrity().validateQuestionIds())
        return blocked(QStringLiteral("invalid_question_ids"));
    if (model_.isImportedQuiz())
        model_.session().offerImportPractice(playable);
    if (!model_.integrity().validatePlannedQuiz())
        return blocked(QStringLiteral("planned_identity_invalid"));
    FeatureLog::info(QStringLiteral("quiz.attempt.load.restore.start"), QuizAttemptLogFields::of(model_));
    notify();
    return playable == 0 ? LoadGate::resumeAlone : LoadGate::resumeWithPrefetch;
}

std::optional<StudyActivityEvent> QuizAttemptLoading::finishLoadedAttempt(bool hasOpenedBefore)
{
    FeatureLog::info(QStringLiteral("quiz.attempt.load.restore.done"), QuizAttemptLogFields::progress(model_));
    // The restored attempt may already be complete, in which case its completion is recorded now.
    if (state_.phase == QuizAttemptPhase::completed)
        model_.completion().recordCompletion();
    inputs_.dependencies.progressRepository->markQuizOpened(inputs_.setId, inputs_.quizId);
    model_.session().decideAutoStart(hasOpenedBefore);
    FeatureLog::info(QStringLiteral("quiz.attempt.load.ready"),
                     QuizAttemptLogFields::progress(model_, {{QStringLiteral("hasOpenedBefore"), flag(hasOpenedBefore)},
                                          {QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)}}));
    // Reloading in the same screen counts as one opening, so later loads return no event.
    if (didRecordOpen_)
        return std::nullopt;
    didRecordOpen_ = true;
    const auto item
        = StudyActivityItem::quizzes(inputs_.setId, inputs_.quizId, state_.quiz ? state_.quiz->name : std::nullopt);
    return StudyActivityEvent{.id = randomUuidText(*inputs_.random),
                              .at = nowMs(),
                              .type = StudyActivityEventType::open,
                              .item = item,
                              .meta = std::nullopt};
}

void QuizAttemptLoading::endLoad()
{
    isLoading_ = false;
    notify();
}

// True when the quiz promises questions but has none of either kind. With a count of 10 and both
// lists empty it is waiting; with a count of 0, no count or a generation error it is not, and
// rereading would not help.
bool QuizAttemptLoading::isAwaitingQuestions() const
{
    const auto& quiz = state_.quiz;
    return quiz && model_.orderedQuestions().isEmpty() && model_.questionsWithoutSourceAnswer().isEmpty() &&
           quiz->questionCount.value_or(0) > 0 && !quiz->generationError;
}

void QuizAttemptLoading::cancelAutoStart()
{
    FeatureLog::info(QStringLiteral("quiz.attempt.autostart.cancel"), QuizAttemptLogFields::progress(model_));
    autoStartTask_.cancel();
    autoStartTask_ = {};
    // The countdown is reset and preparation shown only if the countdown was on; in any other
    // phase the call leaves the attempt where it is.
    if (state_.phase == QuizAttemptPhase::autoStarting) {
        autoStartSecondsRemaining_ = QuizAttemptViewModel::autoStartDurationSeconds;
        model_.setPhase(QuizAttemptPhase::preparation);
    }
}

// Holds under the same conditions as isAwaitingQuestions, so the two should change together.
// Without a quiz in the state it is false.
bool QuizAttemptLoading::canRetryLoad() const
{
    const auto& quiz = state_.quiz;
    return model_.orderedQuestions().isEmpty() && model_.questionsWithoutSourceAnswer().isEmpty() && quiz
        && quiz->questionCount && *quiz->questionCount > 0 && !quiz->generationError;
}

} // namespace sorvel

#include "moc_QuizAttemptLoading.cpp"

#include <QCoreApplication>
#include <QScopeGuard>
#include <array>
#include <chrono>
