/*
 * Keeps the learner's answers in sheet_ and takes each from draft to saved to graded. A change of
 * a visible field goes through draftChanged(), which stores it under the current question and
 * persists it. Submitting copies the draft, saves it in a task that is not tied to the screen and
 * posts finishSubmit() back. Long answers then get a grading task per question, whose grade or
 * error is written under the question's id. Clocks, navigation, completion and cursor sync are
 * reached through model_, and while isAnswerInFlight is set the methods that select, submit or
 * move return early.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

// Joins two page lists into one that is sorted and free of duplicates: {2, 9} and {9, 4} give {2,
// 4, 9}. Sorting first is needed because std::unique compares neighbours.
QList<qint64> mergedPages(QList<qint64> a, const QList<qint64>& b)
{
    a.append(b);
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

} // namespace

QuizAttemptAnswers::QuizAttemptAnswers(const QuizAttemptContext& context, QuizAttemptAnswerSheet& sheet)
    : QuizAttemptPart(context), sheet_(sheet)
{
}

// Cancels the gradings still running. Answer saves are not in this map, so they are not stopped
// here. std::as_const keeps the loop from detaching the Qt container.
QuizAttemptAnswers::~QuizAttemptAnswers()
{
    for (const auto& task : std::as_const(gradingTasks_))
        task.cancel();
}

void QuizAttemptAnswers::setSelectedOptions(const QSet<QString>& options)
{
    // An unchanged selection must not count as activity or cause another save.
    if (sheet_.selectedOptions == options)
        return;
    sheet_.selectedOptions = options;
    draftChanged();
}

// Same path as the selection: compare, set, then run the draft hook once.
void QuizAttemptAnswers::setLongAnswerText(const QString& text)
{
    if (sheet_.longAnswerText == text)
        return;
    sheet_.longAnswerText = text;
    draftChanged();
}

void QuizAttemptAnswers::loadDraft()
{
    // Both fields change before the draft hook runs once: run per field, it would store the text
    // of the question being left under the new question's id.
    const auto& current = state_.currentQuestionId;
    // value() gives an empty set or string for a question without an entry, so a question never
    // touched starts blank instead of keeping the fields of the last one.
    QSet<QString> selected = current ? sheet_.selectedByQuestionId.value(*current) : QSet<QString>();
    QString text = current ? sheet_.longAnswerByQuestionId.value(*current) : QString();
    // Equal fields skip the hook, so callers that rely on a save or a notification make those
    // calls themselves.
    if (selected == sheet_.selectedOptions && text == sheet_.longAnswerText)
        return;
    sheet_.selectedOptions = std::move(selected);
    sheet_.longAnswerText = std::move(text);
    draftChanged();
}

// The draft is stored before persistProgress(), so that what is persisted already includes the
// change.
void QuizAttemptAnswers::draftChanged()
{
    model_.clocks().touchActivity(nowMs());
    storeDraft();
    model_.persistProgress();
    notify();
}

void QuizAttemptAnswers::storeDraft()
{
    const auto& current = state_.currentQuestionId;
    if (!current)
        return;
    // An empty selection is stored as well, so taking back the last option overwrites the earlier
    // choice.
    sheet_.selectedByQuestionId.insert(*current, sheet_.selectedOptions);
    // A blank field keeps the answer stored before; a typed answer replaces a photo answer.
    if (!text::trimmed(sheet_.longAnswerText).isEmpty()) {
        sheet_.longAnswerByQuestionId.insert(*current, sheet_.longAnswerText);
        sheet_.imageAnswerQuestionIds.remove(*current);
    }
}

// Empties the per-question records. The two visible fields stay as they are until loadDraft()
// refreshes them, and running gradings and their errors are left to stopGrading().
void QuizAttemptAnswers::clearSheet()
{
    sheet_.selectedByQuestionId.clear();
    sheet_.eliminatedByQuestionId.clear();
    sheet_.longAnswerByQuestionId.clear();
    sheet_.gradeByQuestionId.clear();
    sheet_.confidenceByQuestionId.clear();
    sheet_.elapsedMsByQuestionId.clear();
    sheet_.hintsUsedByQuestionId.clear();
    sheet_.imageAnswerQuestionIds.clear();
    sheet_.skippedQuestionIds.clear();
    sheet_.hintRevealedQuestionIds.clear();
    model_.clocks().forgetQuestionTiming();
}

// Replaces the records with those of the snapshot, turning its lists into sets. The photo answers
// are not part of this; adoptServerAnswers() sets them.
void QuizAttemptAnswers::restoreSheet(const QuizProgressSnapshot& snapshot)
{
    sheet_.selectedByQuestionId.clear();
    for (auto it = snapshot.selectedOptionsByQuestionId.cbegin(); it != snapshot.selectedOptionsByQuestionId.cend();
         ++it)
        sheet_.selectedByQuestionId.insert(it.key(), QSet<QString>(it.value().cbegin(), it.value().cend()));
    sheet_.eliminatedByQuestionId.clear();
    for (auto it = snapshot.eliminatedOptionsByQuestionId.cbegin(); it != snapshot.eliminatedOptionsByQuestionId.cend();
         ++it) {
        QSet<QString> eliminated(it.value().cbegin(), it.value().cend());
        const QList<QString> selected = snapshot.selectedOptionsByQuestionId.value(it.key());
        // Selection wins over elimination, which keeps the rule of the toggles for restored data
        // too: selected {A} and eliminated {A, B} leave {B} eliminated.
        for (const auto& option : selected)
            eliminated.remove(option);
        sheet_.eliminatedByQuestionId.insert(it.key(), eliminated);
    }
    sheet_.longAnswerByQuestionId = snapshot.longAnswerByQuestionId;
    sheet_.gradeByQuestionId = snapshot.gradeByQuestionId;
    sheet_.confidenceByQuestionId = snapshot.confidenceByQuestionId;
    sheet_.elapsedMsByQuestionId = snapshot.elapsedMsByQuestionId;
    sheet_.hintsUsedByQuestionId = snapshot.hintsUsedByQuestionId;
    sheet_.skippedQuestionIds = QSet<QString>(snapshot.skippedQuestionIds.cbegin(), snapshot.skippedQuestionIds.cend());
    sheet_.hintRevealedQuestionIds =
        QSet<QString>(snapshot.hintRevealedQuestionIds.cbegin(), snapshot.hintRevealedQuestionIds.cend());
    model_.clocks().forgetQuestionTiming();
}

void QuizAttemptAnswers::setAnswerInFlight(bool inFlight) { sheet_.isAnswerInFlight = inFlight; }

// Ends the wait for a photo answer and records it. Without a grade the question counts as pending,
// unless an earlier grade is still stored.
void QuizAttemptAnswers::acceptPhotoAnswer(const QString& id, const std::optional<LongAnswerGrade>& grade)
{
    sheet_.isAnswerInFlight = false;
    sheet_.imageAnswerQuestionIds.insert(id);
    // A photo replaces a typed answer of the question.
    sheet_.longAnswerByQuestionId.remove(id);
    // The visible text has to go as well: otherwise the next storeDraft() would put it back into
    // the sheet and remove the photo mark set above.
    sheet_.longAnswerText.clear();
    if (grade)
        sheet_.gradeByQuestionId.insert(id, *grade);
}

// Replaces the three collections and does not merge: an id known here but absent from the
// arguments is dropped. Local grading tasks are not touched.
void QuizAttemptAnswers::adoptServerAnswers(QSet<QString> imageAnswers, QSet<QString> grading,
                                            QMap<QString, QString> errors)
{
    sheet_.imageAnswerQuestionIds = std::move(imageAnswers);
    isGradingQuestionIds_ = std::move(grading);
    gradingErrorByQuestionId_ = std::move(errors);
}

// Cancels before the handles are dropped, since afterwards nothing here could reach the tasks.
// Error messages survive unless errors is true.
void QuizAttemptAnswers::stopGrading(bool errors)
{
    for (const auto& task : std::as_const(gradingTasks_))
        task.cancel();
    gradingTasks_.clear();
    isGradingQuestionIds_.clear();
    if (errors)
        gradingErrorByQuestionId_.clear();
}

// Looks for the stimulus under the question's own id first and falls back to its group, also when
// the own id matches nothing in the quiz.
std::optional<QuizStimulus> QuizAttemptAnswers::stimulusForQuestion(const QuizQuestion& question) const
{
    const auto& quiz = state_.quiz;
    if (!quiz)
        return std::nullopt;
    const auto stimulusWithId = [&](const QString& id) -> std::optional<QuizStimulus> {
        if (quiz->stimuli)
            for (const auto& stimulus : *quiz->stimuli)
                if (stimulus.id == id)
                    return stimulus;
        return std::nullopt;
    };
    if (const auto id = question.stimulusId())
        if (auto found = stimulusWithId(*id))
            return found;
    if (const auto groupId = question.groupId(); groupId && quiz->questionGroups)
        for (const auto& group : *quiz->questionGroups)
            if (group.id == *groupId)
                return group.stimulusId ? stimulusWithId(*group.stimulusId) : std::nullopt;
    return std::nullopt;
}

// Session id and question id go in with the options, so a repeated call for the same question
// passes the same input. A question without options gives an empty list.
QList<QString> QuizAttemptAnswers::shuffledOptions(const QuizQuestion& question) const
{
    return QuizAttemptOrder::optionOrder(question.options().value_or(QList<QString>()), state_.sessionId, question.id(),
                                         state_.shuffleAnswers);
}

// The lock decides which states are possible. An open question shows eliminated, selected or
// normal; a locked one compares picks with the key, so for correct B and chosen A, A is wrong, B
// missed and the others normal.
QuizOptionVisualState QuizAttemptAnswers::optionVisualState(const QString& option, const QuizQuestion& question) const
{
    const QString& id = question.id();
    // A stored empty selection is respected; the visible one is used just when the question has no
    // entry.
    const QSet<QString> selected = sheet_.selectedByQuestionId.contains(id) ? sheet_.selectedByQuestionId.value(id)
                                                                            : sheet_.selectedOptions;
    const bool chosen = selected.contains(option);
    if (!model_.navigation().isAnswerLocked(id)) {
        if (sheet_.eliminatedByQuestionId.value(id).contains(option))
            return QuizOptionVisualState::eliminated;
        return chosen ? QuizOptionVisualState::selected : QuizOptionVisualState::normal;
    }
    bool correct = false;
    if (const auto* single = question.mcqSingle())
        correct = single->correctAnswer == option;
    else if (const auto* multiple = question.mcqMultiple())
        correct = multiple->correctAnswers.contains(option);
    // A correct option is told apart by whether it was picked, which lets the screen point out
    // what the learner overlooked.
    if (correct)
        return chosen ? QuizOptionVisualState::correct : QuizOptionVisualState::missed;
    return chosen ? QuizOptionVisualState::wrong : QuizOptionVisualState::normal;
}

// Explanations are held back until the answer is locked, as they would give the solution away. A
// missed option has the same note as a correct pick, since the verdict is about the option and not
// the choice.
std::optional<QuizOptionNote> QuizAttemptAnswers::optionNote(const QString& option, const QuizQuestion& question) const
{
    if (!model_.navigation().isAnswerLocked(question.id()))
        return std::nullopt;
    const auto reason = question.optionText(option);
    if (!reason)
        return std::nullopt;
    using Note = QuizOptionNote;
    switch (optionVisualState(option, question)) {
    case QuizOptionVisualState::correct:
    case QuizOptionVisualState::missed:
        return Note{Note::Verdict::right, Note::Tone::success, *reason};
    case QuizOptionVisualState::wrong:
        return Note{Note::Verdict::wrong, Note::Tone::danger, *reason};
    // A wrong option that was not picked keeps its verdict but gets the neutral tone.
    case QuizOptionVisualState::normal:
        return Note{Note::Verdict::wrong, Note::Tone::neutral, *reason};
    default:
        return std::nullopt;
    }
}

// Dereferences the current id without a check; both callers make sure that it is set.
void QuizAttemptAnswers::restoreEliminatedOption(const QString& option)
{
    const QString& id = *state_.currentQuestionId;
    if (auto found = sheet_.eliminatedByQuestionId.find(id); found != sheet_.eliminatedByQuestionId.end())
        found->remove(option);
}

// Single choice: the new option replaces the old selection, and an elimination of it is lifted
// first.
void QuizAttemptAnswers::selectOption(const QString& option)
{
    if (sheet_.isAnswerInFlight || !state_.currentQuestionId
        || model_.navigation().isAnswerLocked(state_.currentQuestionId))
        return;
    restoreEliminatedOption(option);
    setSelectedOptions({option});
    notify();
}

// Multiple choice: works on a copy, because setSelectedOptions() compares the new set with the one
// in the sheet to detect a change.
void QuizAttemptAnswers::toggleOption(const QString& option)
{
    if (sheet_.isAnswerInFlight || !state_.currentQuestionId
        || model_.navigation().isAnswerLocked(state_.currentQuestionId))
        return;
    restoreEliminatedOption(option);
    QSet<QString> selected = sheet_.selectedOptions;
    if (!selected.remove(option))
        selected.insert(option);
    setSelectedOptions(selected);
    notify();
}

void QuizAttemptAnswers::toggleOptionElimination(const QString& option)
{
    if (sheet_.isAnswerInFlight || !state_.currentQuestionId
        || model_.navigation().isAnswerLocked(state_.currentQuestionId))
        return;
    model_.clocks().touchActivity(nowMs());
    const QString id = *state_.currentQuestionId;
    QSet<QString> eliminated = sheet_.eliminatedByQuestionId.value(id);
    // remove() returns true when the option was struck out, and then it is just restored.
    // Otherwise it is struck out and taken from the selection, so that it is never both.
    if (!eliminated.remove(option)) {
        eliminated.insert(option);
        QSet<QString> selected = sheet_.selectedOptions;
        selected.remove(option);
        setSelectedOptions(selected);
    }
    // The set was built as a copy, so it counts from here on; persistProgress() has to follow this
    // line to include it.
    sheet_.eliminatedByQuestionId.insert(id, eliminated);
    loadDraft();
    model_.persistProgress();
    notify();
}

void QuizAttemptAnswers::recordAnswerTelemetry(const QString& id, QuizAnswerConfidence confidence, qint64 now)
{
    qint64 elapsed = sheet_.elapsedMsByQuestionId.value(id, 0);
    // A time from the clocks replaces the stored one. If they have none for this question, the
    // time recorded earlier is kept.
    if (const auto timed = model_.clocks().stopQuestionTime(id, now))
        elapsed = *timed;
    sheet_.confidenceByQuestionId.insert(id, confidence);
    sheet_.elapsedMsByQuestionId.insert(id, std::max<qint64>(0, elapsed));
    sheet_.hintsUsedByQuestionId.insert(id, sheet_.hintRevealedQuestionIds.contains(id) ? 1 : 0);
}

// Takes several ids so that one save can carry a single submitted answer or all those handed in
// together. The result holds its own data, which lets the save go on without the model.
QuizAttemptAnswers::DurableSave QuizAttemptAnswers::prepareDurableSave(const QList<QString>& ids)
{
    model_.saveProgressLocally();
    const QuizProgressSnapshot snapshot = QuizAttemptProgress::snapshot(model_, nowMs());
    const auto& epoch = state_.currentAttemptResetEpoch;
    const auto& generation = inputs_.sessionProgressResetGeneration;
    // The epoch falls back to 0 when unset or not positive. An unset generation stays unset, while
    // a negative one becomes 0.
    return DurableSave{.repository = inputs_.dependencies.quizzesRepository,
                       .setId = inputs_.setId,
                       .quizId = inputs_.quizId,
                       .submissions = QuizAttemptProgress::submissions(model_, ids),
                       .authority = QuizAttemptAuthorityContext(
                           epoch && *epoch > 0 ? *epoch : 0,
                           generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt),
                       .cursor = model_.cursorSync().remoteCursor(snapshot)};
}

// Saves the answer to the current question and continues in finishSubmit(). A call that is not
// allowed now does nothing except run done, so each rejected caller hears back.
void QuizAttemptAnswers::submitAnswer(QuizAnswerConfidence confidence, std::function<void()> done)
{
    const auto current = state_.currentQuestionId ? model_.question(*state_.currentQuestionId) : std::nullopt;
    if (sheet_.isAnswerInFlight || !current || state_.phase != QuizAttemptPhase::reviewing || state_.showingAnswer) {
        if (done)
            done();
        return;
    }
    const QString id = current->id();
    // One reading serves both activity and question time, so the two agree on when the answer was
    // given.
    const qint64 now = nowMs();
    model_.clocks().touchActivity(now);
    // Draft and telemetry go into the sheet first, because the submissions are built from the
    // model and the ids alone.
    storeDraft();
    recordAnswerTelemetry(id, confidence, now);
    // What counts is what was submitted: the draft is taken before the save suspends.
    const SubmittedDraft draft{
        .questionId = id, .selected = sheet_.selectedOptions, .longAnswer = sheet_.longAnswerText};
    DurableSave save = prepareDurableSave({id});
    // Raised before the flow starts; until finishSubmit() lowers it, another submit or a move is
    // turned away.
    sheet_.isAnswerInFlight = true;
    notify();
    // The learner's answer is saved whether or not the screen still lives: no bag of the model holds it.
    spawnOutlivingFlow(&model_, [model = QPointer(&model_), save = std::move(save), draft, done = std::move(done)] {
        const bool saved = save.run();
        // Posted, not awaited: the guard is released even when this task is cancelled on the way.
        postToModel(model, [draft, saved, done](QuizAttemptViewModel& m) {
            m.answers().finishSubmit(draft, saved);
            if (done)
                done();
        });
    });
}

// Turns a failed save into false, so the caller can post the outcome to the model. Cancellation is
// no failure and is passed on.
bool QuizAttemptAnswers::DurableSave::run() const
{
    try {
        repository->saveQuizAttemptAnswers(setId, quizId, submissions, authority, cursor);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return false;
    }
    return true;
}

// Hands in the long answers that were typed but not submitted, in one save. done must hold a
// callable, as it is called here without the test that submitAnswer() makes.
void QuizAttemptAnswers::handInTypedAnswers(std::function<void()> done)
{
    // Brings the text still in the field into the sheet, so that the question on screen is
    // collected as well.
    storeDraft();
    QList<QString> ids;
    QHash<QString, QString> typed;
    for (const QString& id : state_.orderedQuestionIds) {
        const auto question = model_.question(id);
        const QString text = text::trimmed(sheet_.longAnswerByQuestionId.value(id));
        // Left out are blank texts and questions already answered, graded or answered by photo, so
        // no answer is handed in twice.
        if (!question || !question->isLongAnswer() || text.isEmpty() || state_.answeredIds.contains(id) ||
            sheet_.gradeByQuestionId.contains(id) || sheet_.imageAnswerQuestionIds.contains(id))
            continue;
        ids.append(id);
        // Keeps the text as it is now, so that what gets graded is what was saved even if the
        // field changes meanwhile.
        typed.insert(id, text);
    }
    // With nothing to hand in, or with another save under way, the caller goes on at once.
    if (ids.isEmpty() || sheet_.isAnswerInFlight) {
        done();
        return;
    }
    const qint64 now = nowMs();
    // No confidence was asked for, so each of these answers is recorded as sure, with one common
    // time.
    for (const QString& id : ids)
        recordAnswerTelemetry(id, QuizAnswerConfidence::sure, now);
    DurableSave save = prepareDurableSave(ids);
    sheet_.isAnswerInFlight = true;
    notify();
    spawnOutlivingFlow(&model_, [model = QPointer(&model_), save = std::move(save), ids, typed, done = std::move(done)] {
        const bool saved = save.run();
        postToModel(model, [ids, typed, saved, done](QuizAttemptViewModel& m) {
            QuizAttemptAnswers& answers = m.answers();
            // Lowered before done runs, so that what done starts is not turned away by the guard.
            answers.sheet_.isAnswerInFlight = false;
            // Unsaved, they stay typed drafts: the attempt ends all the same, its time being up.
            if (saved)
                for (const QString& id : ids)
                    if (const auto question = m.question(id)) {
                        m.navigation().markAnswered(id);
                        answers.startGrading(*question, typed.value(id));
                    }
            // Runs after the gradings have started, and also when the save failed.
            done();
        });
    });
}

// Second half of submitAnswer(). The guard is lowered first, then a failed save, a question that
// is gone or a blank text each end the call before anything is marked as answered.
void QuizAttemptAnswers::finishSubmit(const SubmittedDraft& draft, bool saved)
{
    sheet_.isAnswerInFlight = false;
    if (!saved) {
        model_.setError(QCoreApplication::translate(
            "Quizzes", "Your answer could not be saved on this device. Try submitting it again."));
        notify();
        return;
    }
    const auto submitted = model_.question(draft.questionId);
    if (!submitted) {
        notify();
        return;
    }
    if (submitted->isLongAnswer()) {
        const QString text = text::trimmed(draft.longAnswer);
        if (text.isEmpty()) {
            notify();
            return;
        }
        // Marking and grading come before advance(), which moves to another question and can end
        // the attempt.
        model_.navigation().markAnswered(draft.questionId);
        startGrading(*submitted, text);
        model_.navigation().advance();
        notify();
        return;
    }
    // Uses the selection frozen at submit time. A choice needs no task: its grade is in the sheet
    // before the attempt moves on.
    sheet_.gradeByQuestionId.insert(draft.questionId, localChoiceGrade(*submitted, draft.selected));
    model_.navigation().markAnswered(draft.questionId);
    if (state_.selectedMode == QuizReviewMode::test) {
        model_.navigation().advance();
    } else {
        // Quiz mode stays here to show the answer, so the queue is brought up to date without a
        // move.
        model_.navigation().rebuildQueue();
        model_.navigation().setShowingAnswer(true);
        loadDraft();
        model_.persistProgress();
    }
    notify();
}

// Marks the question as skipped and moves on. It refuses when there is no other question to go to
// or the answer is already showing.
void QuizAttemptAnswers::skipQuestion()
{
    if (sheet_.isAnswerInFlight || state_.phase != QuizAttemptPhase::reviewing || state_.showingAnswer ||
        !model_.resolveNextQuestion())
        return;
    model_.clocks().touchActivity(nowMs());
    if (state_.currentQuestionId)
        sheet_.skippedQuestionIds.insert(*state_.currentQuestionId);
    model_.navigation().advance();
    notify();
}

// The phase decides what next means: the following answered question in a review, or the next one
// of the running attempt. Other phases do not move.
void QuizAttemptAnswers::goToNextQuestion()
{
    if (sheet_.isAnswerInFlight)
        return;
    if (state_.phase == QuizAttemptPhase::reviewingAnswers) {
        model_.navigation().moveReviewIndex(1);
    } else if (state_.phase == QuizAttemptPhase::reviewing) {
        model_.clocks().touchActivity(nowMs());
        model_.navigation().advance();
    }
    notify();
}

// Steps back through the question order, not through the queue of open questions, so answered ones
// can be visited again.
void QuizAttemptAnswers::goToPreviousQuestion()
{
    if (sheet_.isAnswerInFlight)
        return;
    if (state_.phase == QuizAttemptPhase::reviewingAnswers) {
        model_.navigation().moveReviewIndex(-1);
    } else {
        model_.clocks().touchActivity(nowMs());
        model_.navigation().moveInOrder(-1);
    }
    notify();
}

void QuizAttemptAnswers::startAnswerReview(const std::optional<QString>& questionId)
{
    if (sheet_.isAnswerInFlight || state_.answeredIds.isEmpty())
        return;
    model_.clocks().touchActivity(nowMs());
    model_.clocks().pauseTiming();
    model_.setPhase(QuizAttemptPhase::reviewingAnswers);
    const qsizetype found = questionId ? state_.answeredIds.indexOf(*questionId) : -1;
    // indexOf() gives -1 for an id that was not answered, and the review then starts at the first
    // answer. The check above makes sure there is one.
    const qsizetype index = found < 0 ? 0 : found;
    model_.navigation().reviewAt(index);
    loadDraft();
    model_.persistProgress();
    notify();
}

// Tells a question without a typed answer, which gives nullopt, from one with stored text.
std::optional<QString> QuizAttemptAnswers::savedLongAnswer(const QString& id) const
{
    const auto found = sheet_.longAnswerByQuestionId.constFind(id);
    return found == sheet_.longAnswerByQuestionId.cend() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<LongAnswerGrade> QuizAttemptAnswers::savedGrade(const QString& id) const
{
    const auto found = sheet_.gradeByQuestionId.constFind(id);
    return found == sheet_.gradeByQuestionId.cend() ? std::nullopt : std::optional<LongAnswerGrade>(*found);
}

QuizQuestionOutcome QuizAttemptAnswers::questionOutcome(const QString& id) const
{
    const auto found = model_.question(id);
    if (!found)
        return QuizQuestionOutcome::unanswered;
    const auto grade = savedGrade(id);
    if (found->isLongAnswer()) {
        // Checked before the grade, so that an old grade is not shown while a new one is being
        // worked out.
        if (isGradingQuestionIds_.contains(id))
            return QuizQuestionOutcome::pending;
        if (grade)
            return quizQuestionOutcome(*found, *grade).first;
        // Text typed but never sent by a finished attempt (a test's time ran out on it) waits for
        // no grade: it is as unanswered as the score counts it.
        const bool finished = state_.phase == QuizAttemptPhase::completed || state_.phase == QuizAttemptPhase::reviewingAnswers;
        // The same typed text is pending while the attempt runs and unanswered once it is finished
        // without having been handed in. A photo answer is never taken for an unsent draft.
        const bool unsentDraft = finished && !state_.answeredIds.contains(id) && !sheet_.imageAnswerQuestionIds.contains(id);
        if (!unsentDraft && (sheet_.imageAnswerQuestionIds.contains(id) || sheet_.longAnswerByQuestionId.contains(id)))
            return QuizQuestionOutcome::pending;
        return QuizQuestionOutcome::unanswered;
    }
    return grade ? quizQuestionOutcome(*found, *grade).first : QuizQuestionOutcome::unanswered;
}

// This count and the two below come from the same result of timeAndScore(), so they agree with the
// score shown.
qint64 QuizAttemptAnswers::correctCount() const { return model_.completion().timeAndScore().correct; }

qint64 QuizAttemptAnswers::partialCount() const { return model_.completion().timeAndScore().partial; }

qint64 QuizAttemptAnswers::incorrectCount() const { return model_.completion().timeAndScore().wrong; }

// Indices count from 0 and pages from 1, so {2, 0, 2, -1} gives {1, 3}: the negative one is
// dropped, and the merge with an empty list sorts and removes the duplicate.
QList<qint64> QuizAttemptAnswers::pageNumbers(const std::optional<QList<qint64>>& indices)
{
    QList<qint64> pages;
    if (indices)
        for (const qint64 index : *indices)
            if (index + 1 > 0)
                pages.append(index + 1);
    return mergedPages(pages, {});
}

QString QuizAttemptAnswers::pageRangeLabel(qint64 startPage, qint64 endPage)
{
    if (startPage == endPage)
        return QCoreApplication::translate("Quizzes", "Page ") + QString::number(startPage);
    return QCoreApplication::translate("Quizzes", "Pages ") + QString::number(startPage) + QLatin1Char('-') +
           QString::number(endPage);
}

// Builds the request for the source pages of the current question from its own pages and those of
// its stimulus. It works without a current question too, using the wider page sources below.
std::optional<QuizPdfSourceRequest> QuizAttemptAnswers::pdfSourceRequest() const
{
    const auto& quiz = state_.quiz;
    if (!quiz || !quiz->fileHash)
        return std::nullopt;
    const QString fileHash = text::trimmed(*quiz->fileHash);
    if (fileHash.isEmpty())
        return std::nullopt;
    const auto current = state_.currentQuestionId ? model_.question(*state_.currentQuestionId) : std::nullopt;
    const QList<qint64> own = current ? pageNumbers(current->sourcePageIndices()) : QList<qint64>();
    QList<qint64> pages = own;
    if (current)
        if (const auto stimulus = stimulusForQuestion(*current))
            pages = mergedPages(pages, pageNumbers(stimulus->sourcePageIndices));
    // Pages of the planned context and of the quiz's generation are a fallback. Added without this
    // check, they would widen the range of a question that names its own pages.
    if (pages.isEmpty()) {
        if (const auto& context = inputs_.plannedQuizContext)
            pages = pageNumbers(context->pageIndices);
        pages = mergedPages(pages, pageNumbers(quiz->generation ? quiz->generation->pageIndices : std::nullopt));
    }
    if (pages.isEmpty())
        return std::nullopt;
    const qint64 padding = quiz->settings.copyVerbatim.value_or(false) ? 2 : 0;
    // The padding must not lead below page 1: first page 2 with padding 2 gives max(1, 0) = 1.
    const qint64 start = std::max<qint64>(1, pages.first() - padding);
    const qint64 end = std::max(start, pages.last() + padding);
    // Prefers the question's own first page over that of the stimulus: own {8} and stimulus {6}
    // open the range 6 to 8 at page 8.
    const qint64 target = std::clamp(own.isEmpty() ? pages.first() : own.first(), start, end);
    return QuizPdfSourceRequest{.fileHash = fileHash,
                                .startPage = start,
                                .endPage = end,
                                .targetPage = target,
                                .questionId = current ? std::optional<QString>(current->id()) : std::nullopt,
                                .label = pageRangeLabel(start, end)};
}

// Grades one long answer in the background. Questions of another type and those already being
// graded are ignored, so at most one grading is started per question at a time.
void QuizAttemptAnswers::startGrading(const QuizQuestion& question, const QString& answer)
{
    const QuizQuestion::LongAnswer* longAnswer = question.longAnswer();
    const QString id = question.id();
    if (!longAnswer || isGradingQuestionIds_.contains(id))
        return;
    // Set before the task starts, so that questionOutcome() reports pending at once. Removing the
    // old error makes a retry look like a fresh grading.
    isGradingQuestionIds_.insert(id);
    gradingErrorByQuestionId_.remove(id);
    gradingTasks_.value(id).cancel();
    // The task gets copies of the question's long answer part and of the text, so later edits do
    // not reach it.
    gradingTasks_.insert(id,
                         spawnFlow(&model_, tasks_,
                                   [model = QPointer(&model_), repository = inputs_.dependencies.quizzesRepository,
                                    request = *longAnswer, answer, id] {
                                       // Carries an error out of the catch block, so that it can
                                       // be turned into a message on the model.
                                       std::exception_ptr failure;
                                       LongAnswerGrade grade;
                                       try {
                                           grade = repository->gradeLongAnswer(request.question, answer,
                                                                               request.scoreCount, request.modelAnswer,
                                                                               request.rubric);
                                       } catch (const CancellationError&) {
                                           // A cancelled grading leaves no grade and no error
                                           // message; the code that cancels it clears the marks.
                                           throw;
                                       } catch (...) {
                                           failure = std::current_exception();
                                       }
                                       onModel(model, [&](QuizAttemptViewModel& m) {
                                           if (failure)
                                               m.answers().applyLongAnswerGradingError(id, failure);
                                           else
                                               m.answers().applyLongAnswerGrade(id, grade);
                                       });
                                   }));
    notify();
}

// Stores the grade and frees the question for another grading, then persists both. A grade from
// before is overwritten.
void QuizAttemptAnswers::applyLongAnswerGrade(const QString& id, const LongAnswerGrade& grade)
{
    sheet_.gradeByQuestionId.insert(id, grade);
    isGradingQuestionIds_.remove(id);
    gradingTasks_.remove(id);
    model_.persistProgress();
    // The score was computed when the attempt ended, perhaps without this grade, so it has to be
    // taken in afterwards.
    if (state_.phase == QuizAttemptPhase::completed) {
        // One attempt, one score: the results already shown count the grade that came after them.
        model_.completion().takeLateGrade();
    }
    notify();
}

// Removes the running mark, so a later startGrading() for the question is accepted. The typed
// answer and any earlier grade stay; without a grade, a submitted answer remains pending.
void QuizAttemptAnswers::applyLongAnswerGradingError(const QString& id, const std::exception_ptr& error)
{
    isGradingQuestionIds_.remove(id);
    gradingTasks_.remove(id);
    gradingErrorByQuestionId_.insert(id, FeatureLog::userMessage(error));
    model_.persistProgress();
    notify();
}

} // namespace sorvel

#include "moc_QuizAttemptAnswers.cpp"

#include <QCoreApplication>
#include <algorithm>
