/*
 * Turns a quiz that has finished loading into a running attempt, either at the learner's request
 * or straight from the load. decideAutoStart sets fixed options and then goes through start(), so
 * both routes pass the same checks. start() refuses before it touches the old attempt, then picks
 * the session id, derives the order from it, clears the per-question records, and only then enters
 * the reviewing phase and saves. keepsAnswerOrder and allowsTestMode have the last word over the
 * options chosen earlier.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"

namespace sorvel {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// An explicit attempt policy wins in both directions: a policy value of false lets answers shuffle
// even in an imported quiz. Without one, imported quizzes, verbatim copies and practice sets keep
// their order. With no quiz loaded the answer is false.
bool QuizAttemptViewModel::keepsAnswerOrder() const
{
    const auto& quiz = state_.quiz;
    if (!quiz)
        return false;
    if (quiz->attemptPolicy && quiz->attemptPolicy->preserveAnswerOrder)
        return *quiz->attemptPolicy->preserveAnswerOrder;
    return isImportedQuiz() || quiz->settings.copyVerbatim.value_or(false) || quiz->isPracticeSet();
}

bool QuizAttemptViewModel::allowsTestMode() const
{
    return !state_.quiz || state_.quiz->allowsTestMode();
}

void QuizAttemptViewModel::start()
{
    // The questions may still change while an import retry is under way.
    if (state_.importRetryPosting || importRequestId())
        return;
    // Logged before the checks, so a refused start leaves a requested entry followed by a blocked
    // one; a start stopped by an import retry leaves neither.
    FeatureLog::info(QStringLiteral("quiz.attempt.start.requested"),
                     progressLogMetadata({{QStringLiteral("selectedMode"), toRaw(state_.selectedMode)},
                                          {QStringLiteral("shuffleQuestions"), flag(state_.shuffleQuestions)},
                                          {QStringLiteral("shuffleAnswers"), flag(state_.shuffleAnswers)}}));
    const QList<QuizQuestion> questions = orderedQuestions();
    if (questions.isEmpty()) {
        FeatureLog::warn(QStringLiteral("quiz.attempt.start.blocked"),
                         progressLogMetadata({{QStringLiteral("reason"), QStringLiteral("empty_questions")}}));
        return;
    }
    // Answers, grades and timings are all keyed by question id, so a quiz whose ids fail this
    // check goes to the error phase instead of starting.
    if (!validateQuestionIds()) {
        setPhase(QuizAttemptPhase::error);
        FeatureLog::warn(QStringLiteral("quiz.attempt.start.blocked"),
                         progressLogMetadata({{QStringLiteral("reason"), QStringLiteral("invalid_question_ids")}}));
        return;
    }
    // Reached only once the start is certain, so a refused start leaves a pending auto-start task
    // alone.
    autoStartTask_.cancel();
    autoStartTask_ = {};

    const qint64 now = nowMs();
    // One clock reading serves the start, the active timing and the first question's timing below,
    // so they share the same origin.
    state_.startedAtMs = now;
    state_.activeDurationMs = 0;
    state_.activeTimingStartedAtMs = now;
    state_.activeLastActivityAtMs = now;
    const auto& context = inputs_.plannedQuizContext;
    // A planned attempt keeps the session id of its attachment; otherwise a random one is made. It
    // must be settled before the shuffle, which is seeded from it: the same id and questions give
    // the same order again.
    state_.sessionId = context && context->attachment ? context->attachment->attemptSessionId
                                                      : randomUuidText(*inputs_.random);
    QList<QString> order;
    for (const auto& question : questions)
        order.append(question.id());
    if (state_.shuffleQuestions)
        order = QuizAttemptOrder::seededOrder(order, QuizAttemptOrder::questionSeed(state_.sessionId));
    // Cutting after the shuffle makes a shorter practice a mix of the whole quiz: with 35
    // questions and a count of 20, the first 20 of the shuffled order stay. A count of 0 or less
    // still leaves one question.
    if (isImportedQuiz())
        order = order.mid(0, std::max<qint64>(1, state_.importPracticeCount));
    state_.orderedQuestionIds = order;
    // The quiz's own rules override the chosen options here, at the last moment, so it doesn't
    // matter which route set them.
    if (keepsAnswerOrder())
        state_.shuffleAnswers = false;
    if (!allowsTestMode())
        state_.selectedMode = QuizReviewMode::quiz;

    // The first question becomes current and the rest wait in the queue: an order of q3, q1, q2
    // gives q3 as current and q1, q2 queued.
    setCurrentQuestionId(order.isEmpty() ? std::nullopt : std::optional<QString>(order.first()));
    state_.queueIds = order.mid(1);
    state_.answeredIds.clear();
    state_.reviewIndex.reset();
    setShowingAnswer(false);

    state_.selectedByQuestionId.clear();
    state_.eliminatedByQuestionId.clear();
    state_.longAnswerByQuestionId.clear();
    state_.gradeByQuestionId.clear();
    state_.gradingErrorByQuestionId.clear();
    state_.confidenceByQuestionId.clear();
    state_.elapsedMsByQuestionId.clear();
    state_.hintsUsedByQuestionId.clear();
    state_.imageAnswerQuestionIds.clear();
    state_.skippedQuestionIds.clear();
    state_.hintRevealedQuestionIds.clear();

    // Marks of an earlier completion must go too, or the new attempt would begin with an old
    // score, seal or persisted flag.
    state_.scorePct.reset();
    state_.durationMs.reset();
    state_.planCompletionError.reset();
    state_.completionSeal.reset();
    state_.didPersistCompletion = false;
    state_.completionPendingSync = false;
    state_.didCompletePlanTask = false;
    // A credit post already under way keeps running; the new attempt only lets go of it.
    adHocCreditTask_ = {};

    // Without a planned context the attempt counts its revisions from 0. With one, the revision
    // already known is kept, and the queue reset below continues from it.
    if (!context) {
        state_.currentAttemptRevision = 0;
        cursorQueue_.noteRevision(0);
    }
    state_.planAttemptAttachment = context ? context->attachment : std::nullopt;
    state_.confirmedCompletionReceipt.reset();
    cursorQueue_.reset(state_.currentAttemptRevision);

    // Photo and grading work belongs to the answers just cleared, so it is cancelled before the
    // new attempt is shown.
    photoAnswerRefreshTask_.cancel();
    photoAnswerRefreshTask_ = {};
    for (const auto& task : std::as_const(gradingTasks_))
        task.cancel();
    gradingTasks_.clear();
    state_.isGradingQuestionIds.clear();

    // Entering the phase emits changed(), so it waits until the order, the current question and
    // the cleared records are in place.
    setPhase(QuizAttemptPhase::reviewing);
    switchQuestionTiming(state_.currentQuestionId, now);
    loadDraft();
    startTimer();
    // Saved last, so the first snapshot already holds the new session, order and timing.
    persistProgress();
    FeatureLog::info(QStringLiteral("quiz.attempt.start.entered_review"),
                     progressLogMetadata({{QStringLiteral("selectedMode"), toRaw(state_.selectedMode)},
                                          {QStringLiteral("sessionId"), state_.sessionId}}));
    notify();
}

// Starts only from the preparation phase with at least one question, when either the inputs or an
// earlier opening asks for it. Otherwise only a log entry is written and the phase stays as it is.
void QuizAttemptViewModel::decideAutoStart(bool openDirectlyBecausePreviouslyOpened)
{
    const bool hasQuestions = !orderedQuestions().isEmpty();
    if ((inputs_.autoStartOnLoad || openDirectlyBecausePreviouslyOpened) &&
        state_.phase == QuizAttemptPhase::preparation && hasQuestions) {
        FeatureLog::info(QStringLiteral("quiz.attempt.autostart.begin"),
                         progressLogMetadata({{QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)},
                                              {QStringLiteral("openDirectlyBecausePreviouslyOpened"),
                                               flag(openDirectlyBecausePreviouslyOpened)}}));
        // These values replace whatever the preparation options held. They are requests like the
        // learner's own: start() still turns answer shuffling off for a quiz that keeps its answer
        // order.
        state_.selectedMode = QuizReviewMode::quiz;
        state_.shuffleQuestions = false;
        state_.shuffleAnswers = true;
        state_.selectedTimerDurationMinutes = 30;
        start();
        return;
    }
    FeatureLog::info(QStringLiteral("quiz.attempt.autostart.skipped"),
                     progressLogMetadata({{QStringLiteral("autoStartOnLoad"), flag(inputs_.autoStartOnLoad)},
                                          {QStringLiteral("openDirectlyBecausePreviouslyOpened"),
                                           flag(openDirectlyBecausePreviouslyOpened)},
                                          {QStringLiteral("hasQuestions"), flag(hasQuestions)}}));
}

} // namespace sorvel
