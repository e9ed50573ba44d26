/*
 * Builds the parts of an attempt around one shared record, and answers the questions that the
 * screen and the parts ask of that record. The constructor hands each writing part a reference to
 * its own slice of the state, and each part's change signal is passed on as the model's. What can
 * be played is derived afresh on each call: the quiz's questions are filtered to the playable
 * ones, then to an imported quiz's run, and the order, position and next question follow from
 * that. Saving goes through one snapshot routine, with the cursor sync after it. The destructor
 * stops the tasks before it deletes the parts.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCredit.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptFigures.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptImport.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptObjectives.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPhotoAnswer.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptRestore.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"

namespace sorvel {

namespace {

const QString missingOrigin = QStringLiteral("missing");

std::optional<QString> nonBlankTrimmed(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    QString trimmed = text::trimmed(*value);
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

// Makes a part of `model` whose changed() the model passes on; `owned` is the record it keeps.
template <class Part, class... Owned>
Part* makePart(QuizAttemptViewModel& model, const QuizAttemptContext& context, Owned&... owned)
{
    auto* part = new Part(context, owned...);
    QObject::connect(part, &QuizAttemptPart::changed, &model, &QuizAttemptViewModel::changed);
    return part;
}

} // namespace

QuizAttemptViewModel::QuizAttemptViewModel(QuizAttemptInputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), tasks_(std::make_unique<TaskBag>())
{
    // The clock and the random source are required; the assertion checks this in debug builds
    // only.
    Q_ASSERT(inputs_.clock && inputs_.random);
    std::optional<Quiz> preloadedQuiz;
    std::optional<QuizAttemptReadResult> preloadedAttempt;
    // A preloaded quiz counts only when its id matches the requested one, and the preloaded
    // attempt is taken only along with it.
    if (inputs_.preloadedQuiz && inputs_.preloadedQuiz->id == inputs_.quizId) {
        preloadedQuiz = std::move(inputs_.preloadedQuiz);
        preloadedAttempt = std::move(inputs_.preloadedAttempt);
    }
    // Clears both in either case: a mismatched preload is dropped, and a moved-from optional would
    // still report a value.
    inputs_.preloadedQuiz.reset();
    inputs_.preloadedAttempt.reset();
    // A blank task id becomes none, so later tests for its presence can tell a planned attempt
    // from a free one.
    if (inputs_.planTaskId) {
        const QString trimmed = text::trimmed(*inputs_.planTaskId);
        inputs_.planTaskId = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    std::optional<PlanTaskAttemptAttachment> attachment;
    if (const auto& context = inputs_.plannedQuizContext) {
        // A reset generation observed by the plan replaces the one passed in with the inputs,
        // before any part is made.
        if (context->observedProgressResetGeneration)
            inputs_.sessionProgressResetGeneration = context->observedProgressResetGeneration;
        attachment = context->attachment;
    }

    // Each record of the attempt has one writer: the part it is handed to.
    QuizAttemptSetup& setup = state_;
    // These references bind to base classes of the one state object, so nothing is copied: a
    // part's write shows at once through state().
    QuizAttemptAnswerSheet& sheet = state_;
    QuizAttemptTiming& timing = state_;
    QuizAttemptCompletionRecord& completionRecord = state_;
    QuizAttemptPosition& position = state_;
    QuizAttemptServerMark& serverMark = state_;
    const QuizAttemptContext context{*this, inputs_, *tasks_};
    loading_ = makePart<QuizAttemptLoading>(*this, context);
    integrity_ = makePart<QuizAttemptIntegrity>(*this, context);
    restore_ = makePart<QuizAttemptRestore>(*this, context);
    session_ = makePart<QuizAttemptSession>(*this, context, setup);
    answers_ = makePart<QuizAttemptAnswers>(*this, context, sheet);
    navigation_ = makePart<QuizAttemptNavigation>(*this, context, position);
    figures_ = makePart<QuizAttemptFigures>(*this, context);
    photoAnswer_ = makePart<QuizAttemptPhotoAnswer>(*this, context);
    clocks_ = makePart<QuizAttemptClocks>(*this, context, timing);
    completion_ = makePart<QuizAttemptCompletion>(*this, context, completionRecord);
    credit_ = makePart<QuizAttemptCredit>(*this, context);
    objectives_ = makePart<QuizAttemptObjectives>(*this, context);
    cursorSync_ = makePart<QuizAttemptCursorSync>(*this, context, serverMark);
    imports_ = makePart<QuizAttemptImport>(*this, context);
    // Comes after the last part is made, because parts reach each other through the model, whose
    // pointers are null until then.
    loading_->takePreloaded(std::move(preloadedQuiz), std::move(preloadedAttempt));
    completion_->beginAttempt(attachment);
}

QuizAttemptViewModel::~QuizAttemptViewModel()
{
    // Every flow and call stops first, while all it reaches still stands; then the parts go (each
    // cancelling its own tasks), newest first, before the record and the inputs they reach.
    tasks_->cancelAll();
    // The exact reverse of the order of creation; a new part needs its place both here and in the
    // constructor. Leaving deletion to the QObject base would be too late, since the model's
    // members are destroyed before the base destructor deletes children.
    QObject* const parts[] = {imports_, cursorSync_, objectives_, credit_,   completion_, clocks_,    photoAnswer_,
                              figures_, navigation_, answers_,    session_, restore_,    integrity_, loading_};
    for (QObject* part : parts)
        delete part;
}

qint64 QuizAttemptViewModel::nowMilliseconds() const { return inputs_.clock->now().toMSecsSinceEpoch(); }

// In preparation an imported quiz offers all its playable questions, so a start can choose from
// the full set. Once a run is fixed only its questions remain, still in quiz order: a run of q4,
// q2 gives q2, q4. Use questionOrderIds() for the order in which they are asked.
QList<QuizQuestion> QuizAttemptViewModel::orderedQuestions() const
{
    QList<QuizQuestion> questions = playableQuestions();
    if (!isImportedQuiz() || state_.phase == QuizAttemptPhase::preparation || state_.orderedQuestionIds.isEmpty())
        return questions;
    const QSet<QString> selected(state_.orderedQuestionIds.cbegin(), state_.orderedQuestionIds.cend());
    questions.removeIf([&selected](const QuizQuestion& question) { return !selected.contains(question.id()); });
    return questions;
}

std::optional<QuizProgressSnapshot> QuizAttemptViewModel::saveSnapshot()
{
    if (QuizAttemptProgress::savesNothing(*this))
        return std::nullopt;
    // The clocks are brought up to this moment before the snapshot is taken, so the saved time
    // includes the stretch since the last count. The same reading is used throughout.
    const qint64 now = nowMilliseconds();
    clocks().markStartedIfUnset(now);
    clocks().accumulateActiveTime(now);
    QuizProgressSnapshot snapshot = QuizAttemptProgress::snapshot(*this, now);
    inputs_.dependencies.progressRepository->saveProgress(snapshot);
    return snapshot;
}

void QuizAttemptViewModel::saveProgressLocally() { saveSnapshot(); }

// The cursor is sent only after the local save, and from that very snapshot; when there was
// nothing to save, nothing is sent.
void QuizAttemptViewModel::persistProgress()
{
    if (const auto snapshot = saveSnapshot())
        cursorSync().syncCursor(*snapshot);
}

// A quiz without questions gives an empty list. Relies on verbatimRepeatIds being current, which
// setQuiz and forgetQuizImportRetry see to.
QList<QuizQuestion> QuizAttemptViewModel::playableQuestions() const
{
    QList<QuizQuestion> playable;
    if (!state_.quiz || !state_.quiz->questions)
        return playable;
    for (const auto& question : *state_.quiz->questions)
        if (question.answerOrigin() != missingOrigin && !state_.verbatimRepeatIds.contains(question.id()))
            playable.append(question);
    return playable;
}

// Repeats are looked for only in a verbatim copy taken outside a plan task; everywhere else the
// set is empty and no question is dropped as a repeat.
QSet<QString> QuizAttemptViewModel::computeVerbatimRepeatIds() const
{
    const auto& quiz = state_.quiz;
    if (!quiz || !quiz->settings.copyVerbatim.value_or(false) || inputs_.planTaskId || !quiz->questions)
        return {};
    // Questions without an answer stay out of the comparison, so they can't cause an answerable
    // twin to be dropped. playableQuestions() wouldn't do here, as it already filters by the
    // previous result.
    QList<QuizQuestion> answered;
    for (const auto& question : *quiz->questions)
        if (question.answerOrigin() != missingOrigin)
            answered.append(question);
    return QuizQuestion::verbatimRepeatIds(answered);
}

// The planned context's hash comes first, and a blank one falls through to the quiz's own. Both
// are trimmed, so stray spaces don't lead to a different place for the same progress.
std::optional<QString> QuizAttemptViewModel::progressArtifactHash() const
{
    if (inputs_.plannedQuizContext)
        if (auto hash = nonBlankTrimmed(inputs_.plannedQuizContext->artifactSpecHash))
            return hash;
    return state_.quiz ? nonBlankTrimmed(state_.quiz->planTaskArtifactSpecHash) : std::nullopt;
}

void QuizAttemptViewModel::setPhase(QuizAttemptPhase phase)
{
    const QuizAttemptPhase old = state_.phase;
    state_.phase = phase;
    // Only the move into reviewing counts, not setting it again. The change signal below is
    // emitted even when the phase stays the same.
    if (phase == QuizAttemptPhase::reviewing && old != QuizAttemptPhase::reviewing)
        logLaunchMilestone(QStringLiteral("quiz.launch.question_ready"));
    emit changed();
}

void QuizAttemptViewModel::setError(std::optional<QString> message) { state_.errorMessage = std::move(message); }

void QuizAttemptViewModel::setQuiz(const Quiz& quiz)
{
    // The quiz must be stored first, because the repeats are computed from the stored one.
    state_.quiz = quiz;
    state_.verbatimRepeatIds = computeVerbatimRepeatIds();
}

void QuizAttemptViewModel::forgetQuizImportRetry()
{
    if (state_.quiz)
        state_.quiz->importRetryRequestId.reset();
    state_.verbatimRepeatIds = computeVerbatimRepeatIds();
}

void QuizAttemptViewModel::setSelectedMode(QuizReviewMode mode) { session_->setSelectedMode(mode); }

void QuizAttemptViewModel::setShuffleQuestions(bool shuffle) { session_->setShuffleQuestions(shuffle); }

void QuizAttemptViewModel::setShuffleAnswers(bool shuffle) { session_->setShuffleAnswers(shuffle); }

void QuizAttemptViewModel::setSelectedTimerDurationMinutes(qint64 minutes)
{
    session_->setSelectedTimerDurationMinutes(minutes);
}

void QuizAttemptViewModel::setImportPracticeCount(qint64 count) { session_->setImportPracticeCount(count); }

void QuizAttemptViewModel::setSelectedOptions(const QSet<QString>& options) { answers_->setSelectedOptions(options); }

void QuizAttemptViewModel::setLongAnswerText(const QString& text) { answers_->setLongAnswerText(text); }

// Positions count from 0 and the shown number from 1. The answer review uses its own index,
// otherwise the current question's place in the order. With neither, the number is estimated from
// the answers: 3 answered of 10 gives 4, and 10 of 10 stays at 10.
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

// Needs an unlocked current question that still belongs to the attempt. A long answer must hold
// more than white space; other questions need at least one chosen option.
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
    // With no answers the right side is -1, because Qt sizes are signed, so an empty review has no
    // next question.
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

// An event is remembered only when it is really logged; without a launch time nothing is recorded.
void QuizAttemptViewModel::logLaunchMilestone(const QString& event)
{
    if (!inputs_.launchStartedAt || state_.loggedLaunchMilestones.contains(event))
        return;
    state_.loggedLaunchMilestones.insert(event);
    const qint64 elapsed = inputs_.launchStartedAt->msecsTo(inputs_.clock->now());
    FeatureLog::info(event, QuizAttemptLogFields::of(*this, {{QStringLiteral("elapsedMs"), QString::number(elapsed)}}));
}

bool QuizAttemptViewModel::isImportedQuiz() const
{
    return state_.quiz && state_.quiz->settings.intent == QStringLiteral("import");
}

// Reads the quiz's full list rather than the playable one, which has already left these questions
// out.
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
    return inputs_.planTaskId
        ? QCoreApplication::translate("Quizzes", "Skip this task in the plan.")
        : QCoreApplication::translate("Quizzes", "Make a new one with Make Quizzes in the Quiz tab.");
}

// Looks only among the attempt's own questions, so an id outside an imported quiz's run gives none
// even though the quiz contains it.
std::optional<QuizQuestion> QuizAttemptViewModel::question(const QString& id) const
{
    for (const auto& question : orderedQuestions())
        if (question.id() == id)
            return question;
    return std::nullopt;
}

// Before an order is fixed this is the quiz's order. Afterwards it is the stored order without ids
// that no longer belong to the attempt: a stored q3, q9, q1 in a quiz of q1 to q3 gives q3, q1.
// Here q2 isn't added, so the run never grows.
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

// None when there is no current question or when it has dropped out of the order; callers then use
// their own fallback.
std::optional<qint64> QuizAttemptViewModel::currentOrderIndex() const
{
    if (!state_.currentQuestionId)
        return std::nullopt;
    const qsizetype index = questionOrderIds().indexOf(*state_.currentQuestionId);
    return index < 0 ? std::nullopt : std::optional<qint64>(index);
}

// Tries four sources in turn: the queue, the place after the current question in the order, the
// place after it in the quiz, and the first unanswered question. It only reads the record; moving
// on is left to the caller.
std::optional<QString> QuizAttemptViewModel::resolveNextQuestion() const
{
    const QList<QString> order = questionOrderIds();
    const auto& current = state_.currentQuestionId;
    // The queue may still hold the current question or ids no longer in the order, so both are
    // passed over: with q2 current, a queue of q2, q3 gives q3.
    for (const auto& id : state_.queueIds)
        if (id != current && order.contains(id))
            return id;
    // A current question found in the order settles the matter here. On the last one the result is
    // none, with no search back for unanswered questions.
    if (const auto index = currentOrderIndex())
        return *index + 1 < order.size() ? std::optional<QString>(order.at(*index + 1)) : std::nullopt;
    // The current question is missing from the stored order but may still be in the quiz; then the
    // question following it there is taken.
    if (current) {
        const QList<QuizQuestion> questions = orderedQuestions();
        for (qsizetype i = 0; i < questions.size(); ++i)
            if (questions.at(i).id() == *current) {
                if (i + 1 < questions.size())
                    return questions.at(i + 1).id();
                break;
            }
    }
    // Reached without a current question, or when the quiz offers nothing after one outside the
    // order.
    for (const auto& id : order)
        if (id != current && !state_.answeredIds.contains(id))
            return id;
    return std::nullopt;
}

} // namespace sorvel

#include "moc_QuizAttemptViewModel.cpp"

#include <QCoreApplication>
#include <algorithm>
