/*
 * Handles what the learner does with the current question and derives what the screen shows for
 * it. submitAnswer() copies the draft, saves it in a spawned task and posts finishSubmit() back to
 * the model, which grades a choice on the spot or starts grading a long answer, then moves on or
 * shows the answer. isAnswerInFlight is set while the save runs, and the methods that select,
 * submit or move return early as long as it is. Figure loads follow the same pattern of a task
 * whose result is applied on the model, and the first one also triggers a prefetch for the whole
 * quiz.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

// Returns the sorted union of both lists, so {5, 3} and {3, 4} give {3, 4, 5}. The sort has to
// come first because std::unique drops just neighbouring duplicates.
QList<qint64> mergedPages(QList<qint64> a, const QList<qint64>& b)
{
    a.append(b);
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

} // namespace

// A figure that is loaded or on its way calls done at once and starts nothing. A hash that failed
// earlier is not stopped here, so another call tries it again.
void QuizAttemptViewModel::loadFigure(const QString& hash, std::function<void()> done)
{
    if (state_.figureURLByHash.contains(hash) || state_.loadingFigureHashes.contains(hash)) {
        if (done)
            done();
        return;
    }
    // Has to be worked out before the hash is inserted below; after that the loading set is never
    // empty and no load would count as the first.
    const bool firstLoad = state_.figureURLByHash.isEmpty() && state_.failedFigureHashes.isEmpty() &&
                           state_.loadingFigureHashes.isEmpty();
    state_.loadingFigureHashes.insert(hash);
    // The QPointer lets the task notice that the model was destroyed while the figure was being
    // resolved.
    spawnFlow(this, tasks_, [model = QPointer(this), repository = inputs_.dependencies.quizzesRepository,
                             setId = inputs_.setId, hash, firstLoad, done = std::move(done)] {
        std::optional<QString> url;
        try {
            url = repository->figureImageURL(setId, hash);
        } catch (const CancellationError&) {
            // Passed on so that a cancelled load is not recorded as a failed figure.
            throw;
        } catch (...) {
            // A figure that does not resolve shows the screen's placeholder; nothing to report.
        }
        onModel(model, [&](QuizAttemptViewModel& m) {
            m.finishFigureLoad(hash, url, firstLoad);
            if (done)
                done();
        });
    });
}

void QuizAttemptViewModel::finishFigureLoad(const QString& hash, const std::optional<QString>& url, bool firstLoad)
{
    // A missing, malformed or relative address counts as failed. "figures/a.png", for example,
    // parses well but has no scheme, so it goes to the failed set.
    const QUrl parsed = url ? QUrl(*url, QUrl::StrictMode) : QUrl();
    if (parsed.isValid() && !parsed.isRelative())
        state_.figureURLByHash.insert(hash, parsed);
    else
        state_.failedFigureHashes.insert(hash);
    // Runs after the result is recorded, so this hash is already known to the prefetch and is not
    // requested again.
    if (firstLoad)
        prefetchQuizFigures();
    state_.loadingFigureHashes.remove(hash);
    notify();
}

// Gathers the figures of the whole quiz in question order, the stimulus before the question's own,
// and hands the unknown ones to the repository in one call.
void QuizAttemptViewModel::prefetchQuizFigures()
{
    QSet<QString> known(state_.failedFigureHashes);
    for (auto it = state_.figureURLByHash.cbegin(); it != state_.figureURLByHash.cend(); ++it)
        known.insert(it.key());
    QList<QString> wanted;
    const auto want = [&](const QString& hash) {
        // Adding the hash to known as soon as it is wanted keeps a figure shared by several
        // questions from being listed twice. known is a local set, so the state is not changed.
        if (!known.contains(hash)) {
            known.insert(hash);
            wanted.append(hash);
        }
    };
    for (const auto& question : orderedQuestions()) {
        if (const auto stimulus = stimulusForQuestion(question))
            for (const auto& figure : QuizFigure::displayableFigures(stimulus->figures))
                want(*figure.hash);
        for (const auto& figure : QuizFigure::displayableFigures(question.figures()))
            want(*figure.hash);
        // The hash is lowered before it is compared because the sets are case-sensitive: "AB" and
        // "ab" would otherwise be two entries.
        if (const auto occlusion = question.occlusion(); occlusion && !occlusion->figure.hash.isEmpty())
            want(occlusion->figure.hash.toLower());
    }
    if (wanted.isEmpty())
        return;
    // No model pointer is captured because no result comes back.
    spawnFlow(this, tasks_, [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, wanted] {
        repository->prewarmFigureImages(setId, wanted);
    });
}

// The question's own stimulus wins. If it has none, or its id matches no stimulus of the quiz, the
// question's group is asked instead.
std::optional<QuizStimulus> QuizAttemptViewModel::stimulusForQuestion(const QuizQuestion& question) const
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

QList<QString> QuizAttemptViewModel::shuffledOptions(const QuizQuestion& question) const
{
    const QList<QString> options = question.options().value_or(QList<QString>());
    if (!state_.shuffleAnswers)
        return options;
    // The seed depends on session and question alone: session 1700 and question q1 give
    // "1700:q1:answers". Repeated calls therefore pass the same seed, while another question or
    // session passes a different one.
    return QuizAttemptOrder::seededOrder(options, state_.sessionId + QLatin1Char(':') + question.id() +
                                                      QStringLiteral(":answers"));
}

// Before the lock an option is eliminated, selected or normal. After it, elimination no longer
// counts and the picks are compared with the key: with A and C correct and A and B chosen, A is
// correct, B wrong, C missed and D normal.
QuizOptionVisualState QuizAttemptViewModel::optionVisualState(const QString& option, const QuizQuestion& question) const
{
    const QString& id = question.id();
    // contains() tells a stored empty selection from no entry at all. The visible selection stands
    // in just when nothing is stored for this question.
    const QSet<QString> selected = state_.selectedByQuestionId.contains(id) ? state_.selectedByQuestionId.value(id)
                                                                            : state_.selectedOptions;
    const bool chosen = selected.contains(option);
    if (!isAnswerLocked(id)) {
        if (state_.eliminatedByQuestionId.value(id).contains(option))
            return QuizOptionVisualState::eliminated;
        return chosen ? QuizOptionVisualState::selected : QuizOptionVisualState::normal;
    }
    // Stays false for a question that is neither single nor multiple choice.
    bool correct = false;
    if (const auto* single = question.mcqSingle())
        correct = single->correctAnswer == option;
    else if (const auto* multiple = question.mcqMultiple())
        correct = multiple->correctAnswers.contains(option);
    if (correct)
        return chosen ? QuizOptionVisualState::correct : QuizOptionVisualState::missed;
    return chosen ? QuizOptionVisualState::wrong : QuizOptionVisualState::normal;
}

// Gives the explanation of an option once the answer is locked, and nothing when the option has no
// text. An unpicked wrong option is still marked wrong, but in a neutral tone, since the learner
// did not fall for it.
std::optional<QuizOptionNote> QuizAttemptViewModel::optionNote(const QString& option, const QuizQuestion& question) const
{
    if (!isAnswerLocked(question.id()))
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
    case QuizOptionVisualState::normal:
        return Note{Note::Verdict::wrong, Note::Tone::neutral, *reason};
    // Selected and eliminated end up here; optionVisualState() does not return them for a locked
    // question.
    default:
        return std::nullopt;
    }
}

// Needs a current question, which both callers check before they call. The entry is edited in
// place, and a question without one is left without one.
void QuizAttemptViewModel::restoreEliminatedOption(const QString& option)
{
    const QString& id = *state_.currentQuestionId;
    if (auto found = state_.eliminatedByQuestionId.find(id); found != state_.eliminatedByQuestionId.end())
        found->remove(option);
}

// Replaces the whole selection by this one option, whereas toggleOption() adds or removes a single
// option.
void QuizAttemptViewModel::selectOption(const QString& option)
{
    if (state_.isAnswerInFlight || !state_.currentQuestionId || isAnswerLocked(state_.currentQuestionId))
        return;
    restoreEliminatedOption(option);
    setSelectedOptions({option});
    notify();
}

void QuizAttemptViewModel::toggleOption(const QString& option)
{
    if (state_.isAnswerInFlight || !state_.currentQuestionId || isAnswerLocked(state_.currentQuestionId))
        return;
    restoreEliminatedOption(option);
    QSet<QString> selected = state_.selectedOptions;
    // remove() returns false when the option was not in the set, which is the case where it has to
    // be added.
    if (!selected.remove(option))
        selected.insert(option);
    setSelectedOptions(selected);
    notify();
}

// Eliminating an option also deselects it, and picking one restores it, so an option is not chosen
// and struck out at once. Undoing an elimination does not select the option again.
void QuizAttemptViewModel::toggleOptionElimination(const QString& option)
{
    if (state_.isAnswerInFlight || !state_.currentQuestionId || isAnswerLocked(state_.currentQuestionId))
        return;
    touchActivity(nowMs());
    const QString id = *state_.currentQuestionId;
    QSet<QString> eliminated = state_.eliminatedByQuestionId.value(id);
    if (!eliminated.remove(option)) {
        eliminated.insert(option);
        QSet<QString> selected = state_.selectedOptions;
        selected.remove(option);
        setSelectedOptions(selected);
    }
    state_.eliminatedByQuestionId.insert(id, eliminated);
    loadDraft();
    persistProgress();
    notify();
}

void QuizAttemptViewModel::recordAnswerTelemetry(const QString& id, QuizAnswerConfidence confidence, qint64 now)
{
    // The time stored earlier stands unless the question timer belongs to this question.
    qint64 elapsed = state_.elapsedMsByQuestionId.value(id, 0);
    if (state_.questionTimingQuestionId == id) {
        if (const auto started = state_.questionTimingStartedAtMs) {
            // Closes the running stretch: 4000 ms accumulated, a start at 10000 and now at 12500
            // give 6500. A clock that went backwards adds 0 rather than a negative time.
            state_.questionTimingAccumulatedMs += std::max<qint64>(0, now - *started);
            // Without the reset the same stretch would be added again by the next call.
            state_.questionTimingStartedAtMs.reset();
        }
        elapsed = state_.questionTimingAccumulatedMs;
    }
    state_.confidenceByQuestionId.insert(id, confidence);
    state_.elapsedMsByQuestionId.insert(id, std::max<qint64>(0, elapsed));
    // Hints are recorded as 0 or 1, whether or not a hint was revealed for the question.
    state_.hintsUsedByQuestionId.insert(id, state_.hintRevealedQuestionIds.contains(id) ? 1 : 0);
}

// Gathers everything the save needs into one value, so that the task does not have to read the
// model's state from its own flow.
QuizAttemptViewModel::DurableSave QuizAttemptViewModel::prepareDurableSave(const QString& id)
{
    saveProgressLocally();
    const QuizProgressSnapshot snapshot = makeProgressSnapshot(nowMs());
    const auto& epoch = state_.currentAttemptResetEpoch;
    const auto& generation = inputs_.sessionProgressResetGeneration;
    // A missing or non-positive epoch becomes 0. The generation keeps the difference between
    // absent and 0: unset stays unset, and -3 becomes 0.
    return DurableSave{.repository = inputs_.dependencies.quizzesRepository,
                       .setId = inputs_.setId,
                       .quizId = inputs_.quizId,
                       .submissions = answerSubmissions({id}),
                       .authority = QuizAttemptAuthorityContext(
                           epoch && *epoch > 0 ? *epoch : 0,
                           generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt),
                       .cursor = remoteCursor(snapshot)};
}

void QuizAttemptViewModel::submitAnswer(QuizAnswerConfidence confidence, std::function<void()> done)
{
    const auto current = state_.currentQuestionId ? question(*state_.currentQuestionId) : std::nullopt;
    if (state_.isAnswerInFlight || !current || state_.phase != QuizAttemptPhase::reviewing || state_.showingAnswer) {
        // A rejected submit still calls done, so a caller waiting for it is not left hanging.
        if (done)
            done();
        return;
    }
    const QString id = current->id();
    const qint64 now = nowMs();
    touchActivity(now);
    // Draft and telemetry have to be in the state before prepareDurableSave(), because
    // answerSubmissions() is given just the question id.
    storeDraft();
    recordAnswerTelemetry(id, confidence, now);
    // What counts is what was submitted: the draft is taken before the save suspends.
    const SubmittedDraft draft{.questionId = id, .selected = state_.selectedOptions, .longAnswer = state_.longAnswerText};
    DurableSave save = prepareDurableSave(id);
    // Set before the task starts, so a second tap on submit is turned away by the check at the
    // top.
    state_.isAnswerInFlight = true;
    notify();
    spawnFlow(this, tasks_, [model = QPointer(this), save = std::move(save), draft, done = std::move(done)] {
        bool saved = true;
        try {
            save.repository->saveQuizAttemptAnswers(save.setId, save.quizId, save.submissions, save.authority,
                                                    save.cursor);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            saved = false;
        }
        // Posted, not awaited: the guard is released even when this task is cancelled on the way.
        postToModel(model, [draft, saved, done](QuizAttemptViewModel& m) {
            m.finishSubmit(draft, saved);
            if (done)
                done();
        });
    });
}

void QuizAttemptViewModel::finishSubmit(const SubmittedDraft& draft, bool saved)
{
    // Cleared first, so that each early return below leaves the question open for input again.
    state_.isAnswerInFlight = false;
    if (!saved) {
        // Nothing is marked as answered and the draft stays, which is what makes another submit
        // possible.
        state_.errorMessage = QCoreApplication::translate(
            "Quizzes", "Your answer could not be saved on this device. Try submitting it again.");
        notify();
        return;
    }
    const auto submitted = question(draft.questionId);
    if (!submitted) {
        notify();
        return;
    }
    if (submitted->isLongAnswer()) {
        const QString text = text::trimmed(draft.longAnswer);
        // A blank long answer is neither marked nor graded, and the attempt stays on the question.
        if (text.isEmpty()) {
            notify();
            return;
        }
        // advance() can end the attempt when this was the last question, so the answer is marked
        // and its grading started before it.
        markAnswered(draft.questionId);
        startGrading(*submitted, text);
        advance();
        notify();
        return;
    }
    // Graded from the copy taken at submit time, not from the visible fields, which may have
    // changed since.
    state_.gradeByQuestionId.insert(draft.questionId, localChoiceGrade(*submitted, draft.selected));
    markAnswered(draft.questionId);
    // Test mode goes straight on. Quiz mode stays on the question and shows its answer, so the
    // queue is rebuilt here rather than in advance().
    if (state_.selectedMode == QuizReviewMode::test) {
        advance();
    } else {
        rebuildQueue();
        setShowingAnswer(true);
        loadDraft();
        persistProgress();
    }
    notify();
}

// Skipping needs another question to go to; without one the call does nothing.
void QuizAttemptViewModel::skipQuestion()
{
    if (state_.isAnswerInFlight || state_.phase != QuizAttemptPhase::reviewing || state_.showingAnswer ||
        !resolveNextQuestion())
        return;
    touchActivity(nowMs());
    if (state_.currentQuestionId)
        state_.skippedQuestionIds.insert(*state_.currentQuestionId);
    advance();
    notify();
}

// In the review this steps through the answered questions, during the attempt it goes to the next
// open one, and in other phases it just notifies.
void QuizAttemptViewModel::goToNextQuestion()
{
    if (state_.isAnswerInFlight)
        return;
    if (state_.phase == QuizAttemptPhase::reviewingAnswers) {
        moveReviewIndex(1);
    } else if (state_.phase == QuizAttemptPhase::reviewing) {
        touchActivity(nowMs());
        advance();
    }
    notify();
}

// Goes back by question order and not by queue, so questions already answered can be reached.
// moveInOrder() checks the phase itself.
void QuizAttemptViewModel::goToPreviousQuestion()
{
    if (state_.isAnswerInFlight)
        return;
    if (state_.phase == QuizAttemptPhase::reviewingAnswers) {
        moveReviewIndex(-1);
    } else {
        touchActivity(nowMs());
        moveInOrder(-1);
    }
    notify();
}

void QuizAttemptViewModel::startAnswerReview(const std::optional<QString>& questionId)
{
    if (state_.isAnswerInFlight || state_.answeredIds.isEmpty())
        return;
    touchActivity(nowMs());
    pauseTiming();
    setPhase(QuizAttemptPhase::reviewingAnswers);
    // No id, or one that was not answered, starts at the first entry: with answers q3, q1, asking
    // for q1 gives index 1 and asking for q9 gives 0.
    const qsizetype found = questionId ? state_.answeredIds.indexOf(*questionId) : -1;
    const qsizetype index = found < 0 ? 0 : found;
    state_.reviewIndex = index;
    setCurrentQuestionId(state_.answeredIds.at(index));
    setShowingAnswer(true);
    loadDraft();
    persistProgress();
    notify();
}

std::optional<QString> QuizAttemptViewModel::savedLongAnswer(const QString& id) const
{
    const auto found = state_.longAnswerByQuestionId.constFind(id);
    return found == state_.longAnswerByQuestionId.cend() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<LongAnswerGrade> QuizAttemptViewModel::savedGrade(const QString& id) const
{
    const auto found = state_.gradeByQuestionId.constFind(id);
    return found == state_.gradeByQuestionId.cend() ? std::nullopt : std::optional<LongAnswerGrade>(*found);
}

// Running grading wins over a stored grade, so an answer graded anew shows as pending. A long
// answer that is stored but has no grade is pending too, while a choice question without a grade
// is unanswered.
QuizQuestionOutcome QuizAttemptViewModel::questionOutcome(const QString& id) const
{
    const auto found = question(id);
    if (!found)
        return QuizQuestionOutcome::unanswered;
    const auto grade = savedGrade(id);
    if (found->isLongAnswer()) {
        if (state_.isGradingQuestionIds.contains(id))
            return QuizQuestionOutcome::pending;
        if (grade)
            return quizQuestionOutcome(*found, *grade).first;
        if (state_.imageAnswerQuestionIds.contains(id) || state_.longAnswerByQuestionId.contains(id))
            return QuizQuestionOutcome::pending;
        return QuizQuestionOutcome::unanswered;
    }
    return grade ? quizQuestionOutcome(*found, *grade).first : QuizQuestionOutcome::unanswered;
}

// Works the outcome out for every question on each call; the comparison adds 1 or 0.
qint64 QuizAttemptViewModel::correctCount() const
{
    qint64 count = 0;
    for (const auto& question : orderedQuestions())
        count += questionOutcome(question.id()) == QuizQuestionOutcome::correct;
    return count;
}

qint64 QuizAttemptViewModel::partialCount() const
{
    qint64 count = 0;
    for (const auto& question : orderedQuestions())
        count += questionOutcome(question.id()) == QuizQuestionOutcome::partial;
    return count;
}

qint64 QuizAttemptViewModel::incorrectCount() const
{
    qint64 count = 0;
    for (const auto& question : orderedQuestions())
        count += questionOutcome(question.id()) == QuizQuestionOutcome::incorrect;
    return count;
}

// Turns zero-based page indices into page numbers and drops negative ones: {4, 0, -1} gives {1,
// 5}. Merging with an empty list is used to sort the pages and remove duplicates.
QList<qint64> QuizAttemptViewModel::pageNumbers(const std::optional<QList<qint64>>& indices)
{
    QList<qint64> pages;
    if (indices)
        for (const qint64 index : *indices)
            if (index + 1 > 0)
                pages.append(index + 1);
    return mergedPages(pages, {});
}

QString QuizAttemptViewModel::pageRangeLabel(qint64 startPage, qint64 endPage)
{
    if (startPage == endPage)
        return QCoreApplication::translate("Quizzes", "Page ") + QString::number(startPage);
    return QCoreApplication::translate("Quizzes", "Pages ") + QString::number(startPage) + QLatin1Char('-') +
           QString::number(endPage);
}

// Finds the pages of the source PDF that belong to the current question. Without a file hash, or
// when no page is known from any source, there is no request.
std::optional<QuizPdfSourceRequest> QuizAttemptViewModel::pdfSourceRequest() const
{
    const auto& quiz = state_.quiz;
    if (!quiz || !quiz->fileHash)
        return std::nullopt;
    const QString fileHash = text::trimmed(*quiz->fileHash);
    if (fileHash.isEmpty())
        return std::nullopt;
    const auto current = state_.currentQuestionId ? question(*state_.currentQuestionId) : std::nullopt;
    const QList<qint64> own = current ? pageNumbers(current->sourcePageIndices()) : QList<qint64>();
    QList<qint64> pages = own;
    if (current)
        if (const auto stimulus = stimulusForQuestion(*current))
            pages = mergedPages(pages, pageNumbers(stimulus->sourcePageIndices));
    // Just when neither question nor stimulus names a page do the planned context and the quiz's
    // own generation pages step in.
    if (pages.isEmpty()) {
        if (const auto& context = inputs_.plannedQuizContext)
            pages = pageNumbers(context->pageIndices);
        pages = mergedPages(pages, pageNumbers(quiz->generation ? quiz->generation->pageIndices : std::nullopt));
    }
    if (pages.isEmpty())
        return std::nullopt;
    // Verbatim quizzes get two extra pages on each side, with the start held at 1: pages 1 to 4
    // become 1 to 6.
    const qint64 padding = quiz->settings.copyVerbatim.value_or(false) ? 2 : 0;
    const qint64 start = std::max<qint64>(1, pages.first() - padding);
    const qint64 end = std::max(start, pages.last() + padding);
    // Opens at the question's own first page even when the stimulus begins earlier: own {7} and
    // stimulus {5} give the range 5 to 7 with target 7.
    const qint64 target = std::clamp(own.isEmpty() ? pages.first() : own.first(), start, end);
    return QuizPdfSourceRequest{.fileHash = fileHash,
                                .startPage = start,
                                .endPage = end,
                                .targetPage = target,
                                .questionId = current ? std::optional<QString>(current->id()) : std::nullopt,
                                .label = pageRangeLabel(start, end)};
}

} // namespace sorvel
