/*
 * Runs one reading from opening to saved completion. The constructor builds the timer, narration
 * and document parts and forwards their change signals through its own, so the screen listens in
 * one place. Page visits and scroll progress feed a set of seen pages, and the finish line counts
 * as reached once the range's end was hit and its required pages were seen. Completion closes the
 * timer, shows the reading as done at once, sends the result and starts the next task, then either
 * settles on the answer or takes the done state back. State changes in the callbacks here, while
 * the sending works from copied values.
 */
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionDocument.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionNarration.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

QString lowercaseUuid(RandomSource& random) { return randomUuidText(random).toLower(); }

// Progress is a fraction from 0 to 1, and from 0.995 on the end of the range counts as reached, so
// the last half percent need not be scrolled.
constexpr double rangeEndProgress = 0.995;
constexpr double smallestProgressStep = 0.005;

// Carries only a launch state; the completion path fills in the snapshot, receipt or error when it
// has them.
PlanTaskStartResult emptyStartResult(PlanTaskLaunchStateCase state)
{
    PlanTaskStartResult result;
    result.launchState = PlanTaskLaunchState::of(state);
    return result;
}

} // namespace

PdfStudySessionViewModel::PdfStudySessionViewModel(QString setId, SubjectPlanTask task,
                                                   PlanFeatureDependencies planDependencies,
                                                   DocumentsFeatureDependencies documentsDependencies,
                                                   std::optional<MapSectionRead> mapSection,
                                                   ReadingSessionServices services, QObject* parent)
    : QObject(parent), setId_(std::move(setId)), task_(std::move(task)),
      planDependencies_(std::move(planDependencies)), documentsDependencies_(std::move(documentsDependencies)),
      services_(std::move(services))
{
    // Must come before the narration part is built, because its usable flag tests mapRead_. A map
    // read leaves timerStorageKey_ unset and prunes no stored timers; a plan task gets a key from
    // user, set and task.
    if (mapSection) {
        mapRead_ = std::make_unique<MapReadSession>(setId_, *mapSection, lowercaseUuid(*services_.random),
                                                    planDependencies_.subjectPlanRepository, now());
    } else {
        timerStorageKey_ = activeStudyTimerStorageKey(planDependencies_.userId, setId_, task_);
        if (planDependencies_.preferences)
            ActiveStudyTimer::prune(planDependencies_.userId, *planDependencies_.preferences, now());
    }
    // Built before the document part, whose mode-switch callback uses timer_. The timer asks
    // isCompleted_ through a callback, so it sees both the done state set early and its withdrawal
    // after a failure.
    timer_ = new PdfStudySessionTimer({.clock = services_.clock,
                                       .preferences = planDependencies_.preferences,
                                       .storageKey = timerStorageKey_,
                                       .isCompleted = [this] { return isCompleted_; }},
                                      this);
    connect(timer_, &PdfStudySessionTimer::changed, this, &PdfStudySessionViewModel::changed);
    // Narration is usable only for a read_section task that has a primary file and is not a map
    // read.
    narration_ = new PdfStudySessionNarration(
        {.setId = setId_,
         .taskId = task_.id,
         .taskTitle = task_.title,
         .usable = task_.kind.value == PlanTaskKindCase::read_section && task_.primaryFileHash() && !mapRead_,
         .repository = planDependencies_.subjectPlanRepository,
         .cache = services_.narrationCache,
         .clock = services_.clock,
         .makePlayer = services_.makePlayer,
         .mediaControls = services_.mediaControls,
         .readingActivity = planDependencies_.readingActivity,
         .undoWindow = services_.narrationUndoWindow},
        narrationClock_, this);
    connect(narration_, &PdfStudySessionNarration::changed, this, &PdfStudySessionViewModel::changed);
    // The error setter only stores the text and emits nothing, so the screen picks it up with the
    // next changed signal.
    document_ = new PdfStudySessionDocument(
        {.setId = setId_,
         .task = task_,
         .dependencies = documentsDependencies_,
         .clock = services_.clock,
         .random = services_.random,
         .pdfCacheDirectory = services_.pdfCacheDirectory,
         .setErrorMessage = [this](std::optional<QString> message) { errorMessage_ = std::move(message); },
         .onModeSwitch =
             [this] {
                 // Remembers the page on screen as a zero-based index, so the other mode can open
                 // at the same place: page 5 gives index 4. The selection is dropped because it
                 // belongs to the mode being left.
                 modeSwitchTargetPageIndex_ = std::max<qint64>(currentPage_ - 1, 0);
                 pendingSelection_.reset();
                 timer_->registerActivity();
             }},
        this);
    connect(document_, &PdfStudySessionDocument::changed, this, &PdfStudySessionViewModel::changed);
    const auto start = task_.startPage();
    // startPage is zero-based and currentPage_ is one-based. A start of 4 opens page 5, while a
    // missing, zero or negative start opens page 1.
    currentPage_ = (start && *start >= 1 ? *start : 0) + 1;
    timer_->restore(task_.status.value == PlanTaskStatusCase::done);
    timer_->startTicker();
}

PdfStudySessionViewModel::~PdfStudySessionViewModel()
{
    // The ticker stops and the session's tasks are cancelled before anything is deleted, so
    // neither works on a half-destroyed model.
    timer_->stopTicker();
    tasks_.cancelAll();
    // The parts stop their work (and playback, and the activity display) before the model's own
    // members go.
    delete document_;
    // Deleted by hand because QObject would delete its children only after this class's members
    // are gone, and narration was handed narrationClock_, which is one of them.
    delete narration_;
}

void PdfStudySessionViewModel::clearErrorMessage()
{
    errorMessage_.reset();
    emit changed();
}

// Lowers the flag raised when a completion finds its task gone or the plan reset. Until this is
// called the request stays up, and each later changed signal finds it still set.
void PdfStudySessionViewModel::acknowledgePlanConflictDismissal()
{
    planConflictDismissalRequested_ = false;
    emit changed();
}

// Only moves the page number. Unlike recordPageVisit it neither counts as activity for the timer
// nor reports the page.
void PdfStudySessionViewModel::setCurrentPage(qint64 page)
{
    currentPage_ = page;
    emit changed();
}

// Narration and the page on screen ----------------------------------------------------------------

std::optional<qint64> PdfStudySessionViewModel::narrationTargetPageIndex() const
{
    // The order is the priority: the segment being narrated wins, then the page kept from a mode
    // switch. With a manifest but no active segment there is no target, so the reader is not
    // moved; without a manifest the task's start page is used, or 0.
    if (const auto& active = narration_->activeNarrationSegment())
        return active->pageIndex;
    if (modeSwitchTargetPageIndex_)
        return modeSwitchTargetPageIndex_;
    if (narration_->narrationManifest())
        return std::nullopt;
    const auto start = task_.startPage();
    return start && *start >= 0 ? *start : 0;
}

qint64 PdfStudySessionViewModel::narrationDisplayPageNumber() const
{
    const auto& active = narration_->activeNarrationSegment();
    // Falls back to the page on screen, held at 1 or more, when no segment is active.
    return active ? active->pageNumber : std::max<qint64>(currentPage_, 1);
}


// Start ---------------------------------------------------------------------------------------------

void PdfStudySessionViewModel::startTask()
{
    // A map read has no plan task to start, so it sends nothing.
    if (mapRead_ || !planDependencies_.subjectPlanRepository)
        return;
    // Each call makes a fresh request id, so two calls are two separate requests. The observed
    // reset generation says which state of the learner's progress the task was read from.
    const StartPlanTaskInput input{.clientStartedAt = ActiveStudyTimer::formatInstant(now()),
                                   .clientSource = QStringLiteral("iosPdfStudySessionStart"),
                                   .clientRequestId = QStringLiteral("ios-plan-task-start-") +
                                                      lowercaseUuid(*services_.random),
                                   .observedProgressResetGeneration = task_.observedProgressResetGeneration};
    // Kept in tasks_, so closing the reading cancels it. Page reports are deliberately kept out of
    // that bag.
    tasks_.add(runTask(
        this,
        [repository = planDependencies_.subjectPlanRepository, setId = setId_, taskId = task_.id, input] {
            repository->startTask(setId, taskId, input);
        },
        [] {}, "reading.task.start"));
}

// Page visits and the finish line ------------------------------------------------------------------

void PdfStudySessionViewModel::recordPageVisit(qint64 pageNumber)
{
    timer_->registerActivity();
    currentPage_ = pageNumber;
    emit changed();
    const auto fileHash = task_.primaryFileHash();
    // The page on screen has already been updated here; only the report is skipped. A page visited
    // while paused is not marked as sent, so a later visit with the timer running still reports
    // it.
    if (timer_->isPaused() || !fileHash || sentStartedPageNumbers_.contains(pageNumber) ||
        !planDependencies_.subjectPlanRepository)
        return;
    // Marked before the request goes out, so returning to the page while it is under way sends no
    // second report. A failure removes the mark, and the next visit tries again.
    sentStartedPageNumbers_.insert(pageNumber);
    reportPageStart(pageNumber);
}

// Needs a primary file hash and a repository, both dereferenced without a test; recordPageVisit
// checks them first.
void PdfStudySessionViewModel::reportPageStart(qint64 pageNumber)
{
    const CoverageActivityRequest request{CoverageActivityPageView{
        .fileHash = *task_.primaryFileHash(),
        .pageNumber = pageNumber,
        .observedProgressResetGeneration = task_.observedProgressResetGeneration}};
    // Not in the session's bag: a page the learner saw is reported even when the reader closes
    // first; only a failure's retry needs the session.
    runTask(
        this,
        [repository = planDependencies_.subjectPlanRepository, setId = setId_, request] {
            repository->reportCoverageActivity(setId, request);
        },
        [] {}, [this, pageNumber](std::exception_ptr) { sentStartedPageNumbers_.remove(pageNumber); });
}

void PdfStudySessionViewModel::updateReadingProgress(double fraction)
{
    timer_->registerActivity();
    // NaN has to be caught before the clamp, which would pass it through. It counts as 1.0, which
    // marks the end of the range as reached.
    const double clamped = std::isnan(fraction) ? 1.0 : std::clamp(fraction, 0.0, 1.0);
    if (clamped >= rangeEndProgress && !didReachRangeEnd_) {
        // Set before markPagesSeen, which never reaches the finish line while this is false. The
        // empty list adds no page; it only reruns the check, for the case where the required pages
        // were seen before the end was hit.
        didReachRangeEnd_ = true;
        markPagesSeen({});
        // The end reached with pages still to see: the screen says which.
        if (!isAtFinishLine_ && task_.pageRange())
            emit changed();
    }
    // Measured against the last accepted value, not the last call, so slow scrolling still adds
    // up. From 0.400, a move to 0.404 is ignored and one to 0.406 is passed on to the narration
    // clock.
    if (std::abs(clamped - trackedProgress_) >= smallestProgressStep) {
        trackedProgress_ = clamped;
        narrationClock_.setTrackedProgress(clamped);
    }
}

// Turns the task's zero-based, inclusive range into the one-based pages that must be seen. A range
// of 4 to 9 gives pages 5 to 10, or 5 to 8 when the PDF has 8 pages. Without a range the list is
// empty.
QList<qint64> PdfStudySessionViewModel::requiredRangePages() const
{
    const auto range = task_.pageRange();
    if (!range)
        return {};
    const qint64 start = std::max<qint64>(range->first, 0) + 1;
    const qint64 last = range->second + 1;
    const auto pageCount = document_->pdfPageCount();
    qint64 end = pageCount ? std::min(*pageCount, std::max(start, last)) : last;
    // Keeps the end from falling below the start, so a reversed range such as 6 to 4 still asks
    // for page 7.
    end = std::max(start, end);
    QList<qint64> required;
    // Outside PDF mode, a page that the OCR numbering lacks cannot be shown, so it is not
    // required. The result therefore depends on the current mode and is worked out anew on each
    // call.
    for (qint64 page = start; page <= end; ++page)
        if (document_->contentMode() == PlannedReadingContentMode::pdf ||
            document_->ocrNumbering().pageNumbers.contains(page))
            required.append(page);
    return required;
}

// Empty both before the end is reached and after the finish line. With pages 5 to 8 required and
// 5, 6 and 8 seen at the end, it returns 7.
QList<qint64> PdfStudySessionViewModel::unseenPagesAtTheEnd() const
{
    QList<qint64> unseen;
    if (!didReachRangeEnd_ || isAtFinishLine_)
        return unseen;
    for (const qint64 page : requiredRangePages())
        if (!seenRangePages_.contains(page))
            unseen.append(page);
    return unseen;
}

// Two conditions must meet, in either order: the end of the range was reached and each required
// page was seen. Pages are collected even before the end is reached. Once the finish line is set,
// later calls return at once, so it is announced a single time.
void PdfStudySessionViewModel::markPagesSeen(const QList<qint64>& pageNumbers)
{
    if (isAtFinishLine_ || !task_.pageRange())
        return;
    const qsizetype seenBefore = seenRangePages_.size();
    for (const qint64 page : pageNumbers)
        seenRangePages_.insert(page);
    const QList<qint64> required = requiredRangePages();
    // An empty list must not pass as everything seen, or a range whose pages have no OCR text
    // would finish without a page being read.
    if (!didReachRangeEnd_ || required.isEmpty())
        return;
    for (const qint64 page : required)
        if (!seenRangePages_.contains(page)) {
            // What is still to see at the end of the range changed (the screen names it).
            if (seenRangePages_.size() != seenBefore)
                emit changed();
            return;
        }
    isAtFinishLine_ = true;
    narrationClock_.setAtFinishLine(true);
    emit changed();
}

void PdfStudySessionViewModel::setPendingSelection(const std::optional<PdfSelectionExcerpt>& selection)
{
    // Making a selection counts as activity; clearing one does not.
    if (selection)
        timer_->registerActivity();
    pendingSelection_ = selection;
    emit changed();
}

// A task without a page range is never ready here, since its finish line cannot be reached.
bool PdfStudySessionViewModel::isReadyToComplete() const
{
    return task_.pageRange() && isAtFinishLine_ && !isCompleted_;
}

// Completion ----------------------------------------------------------------------------------------

qint64 PdfStudySessionViewModel::trackedMinutes() const
{
    if (!timer_->hasStartedMeasuredSession())
        return std::max<qint64>(1, task_.recommendedMinutes);
    const qint64 ms = std::max<qint64>(0, timer_->activeElapsedMs(now()));
    // Rounds up to whole minutes, with at least 1: 60,000 ms gives 1 and 61,000 ms gives 2.
    // Without a measured session the recommended minutes stand in.
    return std::max<qint64>(1, (ms + 59'999) / 60'000);
}

// The minutes settled by the last completion attempt, or the recommended minutes, at least 1, when
// none were recorded.
qint64 PdfStudySessionViewModel::creditedMinutes() const
{
    return creditedMinutes_.value_or(std::max<qint64>(1, task_.recommendedMinutes));
}

bool PdfStudySessionViewModel::needsCompletionTimeConfirmation() const
{
    const auto snapshot = timer_->persistTimerSnapshot(false, now());
    const qint64 elapsed = snapshot.elapsedMs;
    const double planned = double(std::max<qint64>(1, task_.recommendedMinutes));
    const double minutes = double(elapsed) / 60'000.0;
    const bool confirmedBefore = planDependencies_.preferences && planDependencies_.preferences->boolValue(PreferenceKey{readingCompletionTimeConfirmedKey()});
    // Asks until a confirmed completion has once been saved, and whenever the time looks unlikely
    // for the plan. With 30 planned minutes, anything under 15 or over 60 asks; with 10 planned,
    // under 5 or over 30, because the 20-minute allowance outweighs doubling for short tasks.
    if (!confirmedBefore || elapsed < 60'000 || minutes < planned * 0.5 || minutes > std::max(2 * planned, planned + 20))
        return true;
    // A plausible time still needs a word when the learner paused by hand for at least five
    // minutes and for longer than they read: 12 minutes read with 15 paused asks, 20 read with 15
    // paused does not.
    return timer_->hadManualPause() && snapshot.manualPausedMs >= 300'000 && snapshot.manualPausedMs > elapsed;
}

void PdfStudySessionViewModel::completeReading(ReadingCompletionChoice choice, bool confirmed, CompletionDone done)
{
    // A second call during or after a completion sends nothing, yet done still hears an empty
    // answer, at once and before this method returns.
    if (isCompleting_ || isCompleted_ || !planDependencies_.subjectPlanRepository) {
        if (done)
            done(std::nullopt);
        return;
    }
    const QDateTime at = now();
    // One instant serves both the closing and the start time, so the two agree. The snapshot taken
    // here supplies the elapsed time sent below.
    const auto snapshot = timer_->closeForCompletion(at);
    isCompleting_ = true;

    const QString startedText = ActiveStudyTimer::formatInstant(timer_->startedAt(snapshot, at));
    const qint64 elapsed = snapshot.elapsedMs;
    // Rounds up to whole seconds, so 1,500 ms is sent as 2.
    const qint64 seconds = std::max<qint64>(0, (elapsed + 999) / 1000);

    CompletePlanTaskInput input;
    input.status = QStringLiteral("done");
    PlanTaskCompletionEvidence evidence;
    const auto measured = [&] {
        input.startedAt = startedText;
        input.actualDurationMs = evidence.actualDurationMs = elapsed;
        input.actualSeconds = evidence.actualSeconds = seconds;
    };
    // A timed choice takes the learner's minutes but still sends the measured duration beside
    // them. An automatic one counts as reliable only when a measured session was confirmed;
    // otherwise the evidence falls back to the recommended minutes and input.actualMinutes stays
    // unset. alreadyKnew adds no times at all.
    switch (choice.kind) {
    case ReadingCompletionChoice::Kind::timed:
        measured();
        input.actualMinutes = evidence.minutesSpent = std::max<qint64>(1, choice.minutes);
        evidence.timerSource = QStringLiteral("user_entered");
        evidence.timerReliability = QStringLiteral("reliable");
        break;
    case ReadingCompletionChoice::Kind::automatic:
        if (timer_->hasStartedMeasuredSession() && confirmed) {
            measured();
            input.actualMinutes = evidence.minutesSpent = trackedMinutes();
            evidence.timerSource = QStringLiteral("measured");
            evidence.timerReliability = QStringLiteral("reliable");
        } else if (timer_->hasStartedMeasuredSession()) {
            measured();
            evidence.minutesSpent = std::max<qint64>(1, task_.recommendedMinutes);
            evidence.timerSource = QStringLiteral("estimated");
            evidence.timerReliability = QStringLiteral("fallback");
        } else {
            evidence.minutesSpent = trackedMinutes();
            evidence.timerSource = QStringLiteral("estimated");
            evidence.timerReliability = QStringLiteral("fallback");
        }
        break;
    case ReadingCompletionChoice::Kind::alreadyKnew:
        break;
    }
    input.evidence = evidence;
    input.observedProgressResetGeneration = task_.observedProgressResetGeneration;
    creditedMinutes_ = input.actualMinutes ? input.actualMinutes : evidence.minutesSpent;

    // Shown as done before the answer arrives. isCompleting_ stays true meanwhile, and the
    // callbacks below lower it and take isCompleted_ back if the save fails or the plan was reset.
    isCompleted_ = true;
    errorMessage_.reset();
    emit changed();

    // The work gets copies of all it needs and does not touch the model; only the two callbacks
    // use it.
    runTask(
        this,
        [send = CompletionSend{.repository = planDependencies_.subjectPlanRepository,
                               .preferences = planDependencies_.preferences,
                               .setId = setId_,
                               .taskId = task_.id,
                               .input = input,
                               .timerStorageKey = timerStorageKey_,
                               .observedProgressResetGeneration = task_.observedProgressResetGeneration,
                               .confirmed = confirmed}] { return sendCompletion(send); },
        [this, done](const SettledCompletion& settled) { showCompletion(settled, done); },
        [this, done](std::exception_ptr error) {
            isCompleted_ = false;
            // When the task is gone a retry cannot help, so narration ends and the screen is asked
            // to dismiss. Any other failure keeps narration and leaves the reading open for
            // another attempt.
            if (isPlanTaskGoneError(error)) {
                errorMessage_ = QCoreApplication::translate("Plan", "This task is already completed — refreshing your plan.");
                planConflictDismissalRequested_ = true;
                narration_->teardownNarration();
            } else {
                errorMessage_ = QCoreApplication::translate("Plan", "Couldn't save completion. Try again.");
                ClientFailureReport::report(QStringLiteral("reading-session.complete"),
                                            QStringLiteral("PdfStudySessionView"), error, *errorMessage_, setId_,
                                            task_.id);
            }
            isCompleting_ = false;
            emit changed();
            if (done)
                done(std::nullopt);
        });
}

// Saves the completion, then tries to start the next task. An empty result means that a progress
// reset made the completion void. An error from the save itself is not caught, so the stored timer
// entry stays for a retry.
PdfStudySessionViewModel::SettledCompletion PdfStudySessionViewModel::sendCompletion(const CompletionSend& send)
{
    const std::optional<PlanTaskCompletionResult> result =
        send.repository->completeTaskWithReceipt(send.setId, send.taskId, send.input);
    const auto removeTimerEntry = [&send] {
        PdfStudySessionTimer::removeStoredEntry(send.preferences.get(), send.timerStorageKey);
    };
    if (result && result->progressResetInvalidated.value_or(false)) {
        removeTimerEntry();
        return std::nullopt;
    }
    PlanTaskStartResult handed;
    if (result && result->completionReceipt) {
        const PlannerCompletionReceipt& receipt = *result->completionReceipt;
        // The request id is built from the receipt, not from chance, so the same completion always
        // asks for its successor under the same id.
        const StartNextPlanTaskInput next{.clientSource = QStringLiteral("iosPdfStudySessionSuccessor"),
                                          .clientRequestId = QStringLiteral("ios-successor:") + receipt.id};
        try {
            const std::optional<PlanTaskStartResult> started = send.repository->startNextTask(send.setId, next);
            handed = started ? *started : emptyStartResult(PlanTaskLaunchStateCase::none);
            // A start that yields nothing still hands on the plan the completion returned.
            if (!started)
                handed.snapshot = result->snapshot;
        } catch (const CancellationError&) {
            // Must stand before the catch-all, which would otherwise turn a cancellation into a
            // failed start.
            throw;
        } catch (...) {
            // The completion stands: the hand-off says the successor did not start.
            handed = emptyStartResult(PlanTaskLaunchStateCase::start_failed);
            handed.snapshot = result->snapshot;
            handed.startError = PlanTaskStartError{.message = FeatureLog::userMessage(std::current_exception())};
        }
        handed.completionReceipt = receipt;
    } else {
        handed = emptyStartResult(PlanTaskLaunchStateCase::queued);
        if (result)
            handed.snapshot = result->snapshot;
    }
    // The tasks handed on need the generation of the newest plan known, or their own later
    // requests would carry an outdated one. The returned snapshot comes first, then the plan, then
    // the value sent with this completion.
    std::optional<qint64> generation;
    if (handed.snapshot && handed.snapshot->progressResetGeneration)
        generation = handed.snapshot->progressResetGeneration;
    else if (handed.plan)
        generation = handed.plan->progressResetGeneration;
    else
        generation = send.observedProgressResetGeneration;
    if (handed.task)
        handed.task->observedProgressResetGeneration = generation;
    if (handed.nextTask)
        handed.nextTask->observedProgressResetGeneration = generation;
    // Reached only once the completion stands, even if the next task did not start. The
    // confirmation preference is likewise stored only now, so a failed save does not stop the
    // question from being asked again.
    removeTimerEntry();
    if (send.confirmed && send.preferences)
        send.preferences->setBool(PreferenceKey{readingCompletionTimeConfirmedKey()}, true);
    return handed;
}

// Settles both outcomes of a request that got an answer. An empty one withdraws the done state and
// asks the screen to dismiss; narration ends either way. done runs last, so the opener finds the
// model already settled.
void PdfStudySessionViewModel::showCompletion(const SettledCompletion& settled, const CompletionDone& done)
{
    if (!settled) {
        isCompleted_ = false;
        errorMessage_ = QCoreApplication::translate("Plan", "Your plan was reset. Reopen the current task from the refreshed plan.");
        planConflictDismissalRequested_ = true;
    }
    narration_->teardownNarration();
    isCompleting_ = false;
    emit changed();
    if (done)
        done(settled);
}

} // namespace sorvel

#include "moc_PdfStudySessionViewModel.cpp"
