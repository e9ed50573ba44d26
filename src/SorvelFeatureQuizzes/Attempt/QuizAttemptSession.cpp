/*
 * Holds an attempt's setup (session id, mode, shuffling, timer length) and drives its start and
 * restart. start() checks the questions, fixes the session id and question order, then has the
 * other parts drop the old run and open the first question. restart() asks the repository for a
 * reset and changes the attempt only on success, ending in preparation instead of review.
 * decideAutoStart() sets fixed defaults and goes through start(). The order of calls to the other
 * parts matters, since later steps read what earlier ones wrote.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCredit.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptImport.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPhotoAnswer.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString noRestartsText() { return QCoreApplication::translate("Quizzes", "No restarts remaining for this quiz."); }

std::optional<QuizAttemptRestartLimit> restartLimitOf(const std::exception_ptr& error)
{
    // The cast crosses from the caught std::exception to the limit interface. A failure that
    // doesn't implement it leaves the limit empty, and restart() reports it as an ordinary error.
    std::optional<QuizAttemptRestartLimit> limit;
    inspectError(error, [&limit](const std::exception& e) {
        if (const auto* limited = dynamic_cast<const QuizAttemptRestartLimitProviding*>(&e))
            limit = limited->restartLimitRemaining();
    });
    return limit;
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Bounds the count that offerImportPractice() proposes; setImportPracticeCount() does not apply
// it.
constexpr qint64 largestImportPracticeCount = 20;

} // namespace

QuizAttemptSession::QuizAttemptSession(const QuizAttemptContext& context, QuizAttemptSetup& setup)
    : QuizAttemptPart(context), setup_(setup)
{
    // A planned attempt already has its session. Taking the id here keeps ensureSessionId() from
    // making one up from the time.
    if (const auto& planned = inputs_.plannedQuizContext; planned && planned->attachment)
        setup_.sessionId = planned->attachment->attemptSessionId;
}

// The handlers of a reset under way hold this, so the task is cancelled before the object goes.
QuizAttemptSession::~QuizAttemptSession() { restartTask_.cancel(); }

// Planned attempts are turned away before anything is sent. The remaining work is asynchronous: on
// return the reset is only under way, with isRestarting_ set until one of the handlers clears it.
void QuizAttemptSession::restart()
{
    if (inputs_.planTaskId) {
        model_.setError(QCoreApplication::translate(
            "Quizzes", "Open the next study occurrence from the plan. A planned attempt cannot be reset here."));
        notify();
        return;
    }
    // Only a known 0 counts as used up; with an unknown count the request goes out. A repeated
    // call during a restart is dropped without a message unless the count is 0.
    if (isRestarting_ || restartsRemaining_ == 0) {
        if (restartsRemaining_ == 0) {
            model_.setError(noRestartsText());
            notify();
        }
        return;
    }
    FeatureLog::info(QStringLiteral("quiz.attempt.restart.requested"), QuizAttemptLogFields::progress(model_));
    const auto& generation = inputs_.sessionProgressResetGeneration;
    QuizAttemptResetCommand command;
    // An epoch of -1 or none is sent as 0. A missing generation is passed on as missing, not as 0.
    command.authority = QuizAttemptAuthorityContext(
        std::max<qint64>(0, state_.currentAttemptResetEpoch.value_or(0)),
        generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt);
    command.resetCommandId = QStringLiteral("ios_reset_") + randomUuidText(*inputs_.random).toLower();
    command.restartReason = QuizAttemptRestartReason::userRetake;
    isRestarting_ = true;
    model_.setError(std::nullopt);
    notify();
    // The request works on copies made now, so later changes to the inputs or the model do not
    // alter it.
    restartTask_ = runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         command] { return repository->resetAttempt(setId, quizId, command); },
        [this](const QuizAttemptResetResult& result) {
            // Without a reported count the known one is lowered by hand: 2 becomes 1, and it never
            // falls below 0. If no count was known, none is invented.
            if (result.restartsRemaining)
                restartsRemaining_ = result.restartsRemaining;
            else if (restartsRemaining_)
                restartsRemaining_ = std::max<qint64>(0, *restartsRemaining_ - 1);
            resetAttemptState(result.attemptResetEpoch);
        },
        [this](const std::exception_ptr& error) {
            isRestarting_ = false;
            restartTask_ = {};
            if (const auto limit = restartLimitOf(error)) {
                // A stored 0 makes the next restart() stop at its guard instead of asking again.
                restartsRemaining_ = limit->restartsRemaining;
                model_.setError(noRestartsText());
                FeatureLog::warn(QStringLiteral("quiz.attempt.restart.limit"), QuizAttemptLogFields::progress(model_));
            } else {
                model_.setError(FeatureLog::userMessage(error));
                FeatureLog::error(QStringLiteral("quiz.attempt.restart.failed"),
                                  QuizAttemptLogFields::of(model_, {{QStringLiteral("error"), FeatureLog::errorText(error)}}));
            }
            notify();
        });
    tasks_.add(restartTask_);
}

// Runs only after the repository has accepted the reset, so a failed restart keeps the learner's
// answers. Clearing the saved progress comes near the end, followed by the flag and the final
// notify.
void QuizAttemptSession::resetAttemptState(qint64 attemptResetEpoch)
{
    FeatureLog::info(QStringLiteral("quiz.attempt.restart.succeeded"),
                     QuizAttemptLogFields::progress(
                         model_, {{QStringLiteral("attemptResetEpoch"), QString::number(attemptResetEpoch)}}));
    // Auto start and timer stop before the clocks are reset, so that neither acts on values being
    // cleared.
    model_.loading().stopAutoStart();
    model_.clocks().stopTimer();
    model_.clocks().reset();
    setup_.selectedMode = QuizReviewMode::quiz;
    setup_.selectedTimerDurationMinutes = 30;
    setup_.shuffleQuestions = false;
    setup_.shuffleAnswers = true;
    model_.setPhase(QuizAttemptPhase::preparation);
    model_.completion().resetTab();

    model_.navigation().clearPosition();
    model_.answers().setSelectedOptions({});
    model_.answers().setLongAnswerText(QString());

    model_.answers().clearSheet();

    // Released, not cancelled: a credit post under way runs to its end.
    model_.credit().release();

    model_.cursorSync().restartAt(attemptResetEpoch);
    // There is no attachment to pass, because restart() does not let planned attempts get this
    // far.
    model_.completion().beginAttempt(std::nullopt);

    model_.photoAnswer().stopRefresh();
    model_.answers().stopGrading(true);

    inputs_.dependencies.progressRepository->clearPlanTaskProgress(inputs_.setId, inputs_.quizId, inputs_.planTaskId,
                                                                   model_.progressArtifactHash());
    isRestarting_ = false;
    restartTask_ = {};
    notify();
}

// The member pointer picks the field, so the setters share one write and one notify, which is sent
// even if the value is unchanged. T is deduced from both arguments, so the value must have exactly
// the field's type.
template <class T>
void QuizAttemptSession::changeOption(T QuizAttemptSetup::*option, T value)
{
    setup_.*option = value;
    notify();
}

void QuizAttemptSession::setSelectedMode(QuizReviewMode mode) { changeOption(&QuizAttemptSetup::selectedMode, mode); }

void QuizAttemptSession::setShuffleQuestions(bool shuffle)
{
    changeOption(&QuizAttemptSetup::shuffleQuestions, shuffle);
}

void QuizAttemptSession::setShuffleAnswers(bool shuffle) { changeOption(&QuizAttemptSetup::shuffleAnswers, shuffle); }

void QuizAttemptSession::setSelectedTimerDurationMinutes(qint64 minutes)
{
    changeOption(&QuizAttemptSetup::selectedTimerDurationMinutes, minutes);
}

void QuizAttemptSession::setImportPracticeCount(qint64 count)
{
    changeOption(&QuizAttemptSetup::importPracticeCount, count);
}

// With 0 playable questions the offer is 1, with 12 it is 12 and with 50 it is 20. Unlike the
// setters, this doesn't notify.
void QuizAttemptSession::offerImportPractice(qint64 playable)
{
    setup_.importPracticeCount = playable == 0 ? 1 : std::min<qint64>(playable, largestImportPracticeCount);
}

// An id of blanks counts as missing. A new one is the attempt's start time, or the current time if
// that is below 1; after that, repeated calls return the same id.
QString QuizAttemptSession::ensureSessionId()
{
    if (text::trimmed(setup_.sessionId).isEmpty())
        setup_.sessionId = QString::number(state_.startedAtMs >= 1 ? state_.startedAtMs : nowMs());
    return setup_.sessionId;
}

// Replaces an id already set, unlike ensureSessionId(). An attached attempt gets its attachment's
// id back; otherwise a start at 1000 is named "1000".
void QuizAttemptSession::nameFreshSession(qint64 startedAtMs)
{
    const auto& context = inputs_.plannedQuizContext;
    setup_.sessionId
        = context && context->attachment ? context->attachment->attemptSessionId : QString::number(startedAtMs);
}

// The timing must be restored before this, as the start time stands in for an empty session id. A
// saved test mode becomes quiz mode when the quiz doesn't allow tests, and a missing timer length
// becomes 30.
void QuizAttemptSession::restoreSetup(const QuizProgressSnapshot& snapshot)
{
    setup_.sessionId = snapshot.sessionId.isEmpty() ? QString::number(state_.startedAtMs) : snapshot.sessionId;
    setup_.selectedMode = allowsTestMode() ? snapshot.mode : QuizReviewMode::quiz;
    setup_.shuffleQuestions = snapshot.shuffleQuestions;
    setup_.shuffleAnswers = snapshot.shuffleAnswers;
    setup_.selectedTimerDurationMinutes = snapshot.timerDurationMinutes.value_or(30);
}

// An explicit policy wins even when it is false, so an imported quiz with such a policy may be
// shuffled. Without one, imported quizzes, verbatim copies and practice sets keep their order.
// With no quiz loaded the answer is false.
bool QuizAttemptSession::keepsAnswerOrder() const
{
    const auto& quiz = state_.quiz;
    if (!quiz)
        return false;
    if (quiz->attemptPolicy && quiz->attemptPolicy->preserveAnswerOrder)
        return *quiz->attemptPolicy->preserveAnswerOrder;
    return model_.isImportedQuiz() || quiz->settings.copyVerbatim.value_or(false) || quiz->isPracticeSet();
}

// Until a quiz is loaded, test mode counts as allowed, so a chosen mode is not dropped too early.
bool QuizAttemptSession::allowsTestMode() const
{
    return !state_.quiz || state_.quiz->allowsTestMode();
}

// The checks come first, and a blocked start leaves the previous run as it was, apart from the
// error phase set for invalid question ids.
void QuizAttemptSession::start()
{
    // The questions may still change while an import retry is under way.
    if (model_.imports().importRetryPosting() || model_.imports().importRequestId())
        return;
    FeatureLog::info(
        QStringLiteral("quiz.attempt.start.requested"),
        QuizAttemptLogFields::progress(model_,
                                       {{QStringLiteral("selectedMode"), toRaw(setup_.selectedMode)},
                                        {QStringLiteral("shuffleQuestions"), flag(setup_.shuffleQuestions)},
                                        {QStringLiteral("shuffleAnswers"), flag(setup_.shuffleAnswers)}}));
    const QList<QuizQuestion> questions = model_.orderedQuestions();
    if (questions.isEmpty()) {
        FeatureLog::warn(
            QStringLiteral("quiz.attempt.start.blocked"),
            QuizAttemptLogFields::progress(model_, {{QStringLiteral("reason"), QStringLiteral("empty_questions")}}));
        return;
    }
    if (!model_.integrity().validateQuestionIds()) {
        model_.setPhase(QuizAttemptPhase::error);
        FeatureLog::warn(QStringLiteral("quiz.attempt.start.blocked"),
                         QuizAttemptLogFields::progress(
                             model_, {{QStringLiteral("reason"), QStringLiteral("invalid_question_ids")}}));
        return;
    }
    model_.loading().stopAutoStart();

    const qint64 now = nowMs();
    model_.clocks().startAttempt(now);
    const auto& context = inputs_.plannedQuizContext;
    // Set before the shuffle because the question seed is derived from it. An attached attempt
    // reuses its id and so gets the same seed on each start, while any other start draws a new id.
    setup_.sessionId = context && context->attachment ? context->attachment->attemptSessionId
                                                      : randomUuidText(*inputs_.random);
    QList<QString> order;
    for (const auto& question : questions)
        order.append(question.id());
    if (setup_.shuffleQuestions)
        order = QuizAttemptOrder::seededOrder(order, QuizAttemptOrder::questionSeed(setup_.sessionId));
    // Cut after the shuffle, so the practice questions come from the whole quiz. With 40 questions
    // and a count of 5, the first five of the shuffled order stay; a count below 1 is raised to 1.
    if (model_.isImportedQuiz())
        order = order.mid(0, std::max<qint64>(1, setup_.importPracticeCount));
    // Options the quiz rules out are corrected in the setup itself, so the steps below and the
    // final log entry see the values in force.
    if (keepsAnswerOrder())
        setup_.shuffleAnswers = false;
    if (!allowsTestMode())
        setup_.selectedMode = QuizReviewMode::quiz;

    model_.navigation().beginRun(order);

    model_.answers().clearSheet();

    // A credit post already under way keeps running; the new attempt only lets go of it.
    model_.credit().release();

    // A planned attempt keeps the revision already known; any other one counts from 0 again.
    if (!context)
        model_.cursorSync().setCurrentAttemptRevision(0);
    model_.completion().beginAttempt(context ? context->attachment : std::nullopt);
    // Writes still queued belong to the run being replaced.
    model_.cursorSync().dropQueuedWrites();

    model_.photoAnswer().stopRefresh();
    model_.answers().stopGrading(true);

    model_.setPhase(QuizAttemptPhase::reviewing);
    // Uses the same moment as startAttempt(), so the first question's time begins with the
    // attempt. The current question must be in place by now.
    model_.clocks().switchQuestionTiming(state_.currentQuestionId, now);
    model_.answers().loadDraft();
    model_.clocks().startTimer();
    model_.persistProgress();
    FeatureLog::info(QStringLiteral("quiz.attempt.start.entered_review"),
                     QuizAttemptLogFields::progress(model_,
                                                    {{QStringLiteral("selectedMode"), toRaw(setup_.selectedMode)},
                                                     {QStringLiteral("sessionId"), setup_.sessionId}}));
    notify();
}

// Starts only if either flag asks for it, the phase is still preparation and there are questions.
// An attempt already restored into review or completion is left alone, and the skip is just
// logged.
void QuizAttemptSession::decideAutoStart(bool openDirectlyBecausePreviouslyOpened)
{
    const bool hasQuestions = !model_.orderedQuestions().isEmpty();
    if ((inputs_.autoStartOnLoad || openDirectlyBecausePreviouslyOpened) &&
        state_.phase == QuizAttemptPhase::preparation && hasQuestions) {
        FeatureLog::info(
            QStringLiteral("quiz.attempt.autostart.begin"),
            QuizAttemptLogFields::progress(
                model_,
                {{QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)},
                 {QStringLiteral("openDirectlyBecausePreviouslyOpened"), flag(openDirectlyBecausePreviouslyOpened)}}));
        // These defaults must be in place before start() reads them. start() may still correct
        // them: answer shuffling goes back to false for a quiz that keeps its answer order.
        setup_.selectedMode = QuizReviewMode::quiz;
        setup_.shuffleQuestions = false;
        setup_.shuffleAnswers = true;
        setup_.selectedTimerDurationMinutes = 30;
        start();
        return;
    }
    FeatureLog::info(QStringLiteral("quiz.attempt.autostart.skipped"),
                     QuizAttemptLogFields::progress(model_,
                                                    {{QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)},
                                                     {QStringLiteral("openDirectlyBecausePreviouslyOpened"),
                                                      flag(openDirectlyBecausePreviouslyOpened)},
                                                     {QStringLiteral("hasQuestions"), flag(hasQuestions)}}));
}

} // namespace sorvel

