#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"

namespace sorvel {

namespace {
constexpr std::chrono::seconds tickerPeriod{1};
constexpr qint64 idleCreditMs = 300'000;
constexpr double rangeEndProgress = 0.995;
constexpr double smallestProgressStep = 0.005;
} // namespace

qint64 PdfStudySessionViewModel::activeElapsedMs(const QDateTime& at) const
{
    qint64 total = accumulatedActiveMs_;
    if (activeSince_)
        total += activeSince_->msecsTo(at);
    return ActiveStudyTimer::clampMs(total);
}

qint64 PdfStudySessionViewModel::currentManualPausedMs(const QDateTime& at) const
{
    qint64 total = manualPausedMs_;
    if (manualPauseStartedAt_)
        total += std::max<qint64>(0, manualPauseStartedAt_->msecsTo(at));
    return ActiveStudyTimer::clampMs(total);
}

ActiveStudyTimerSnapshot PdfStudySessionViewModel::persistTimerSnapshot(bool write, const QDateTime& at)
{
    ActiveStudyTimerSnapshot snapshot{
        .elapsedMs = activeElapsedMs(at),
        .firstStartedAt = firstStartedAt_ ? std::optional(ActiveStudyTimer::formatInstant(*firstStartedAt_))
                                          : std::nullopt,
        .updatedAt = ActiveStudyTimer::formatInstant(at),
        .hadManualPause = hadManualPause_,
        .manualPausedMs = currentManualPausedMs(at)};
    if (!write || !planDependencies_.preferences)
        return snapshot;
    return saveActiveStudyTimerSnapshot(snapshot, timerStorageKey_, *planDependencies_.preferences, at);
}

void PdfStudySessionViewModel::restoreTimerSnapshot()
{
    if (!planDependencies_.preferences)
        return;
    const auto snapshot = loadActiveStudyTimerSnapshot(timerStorageKey_, *planDependencies_.preferences);
    if (!snapshot)
        return;
    accumulatedActiveMs_ = elapsedMs_ = snapshot->elapsedMs;
    manualPausedMs_ = snapshot->manualPausedMs;
    hadManualPause_ = snapshot->hadManualPause;
    firstStartedAt_ = ActiveStudyTimer::parseInstant(snapshot->firstStartedAt);
    const bool hasProgress = snapshot->elapsedMs >= 1 || firstStartedAt_ || snapshot->hadManualPause;
    if (hasProgress && task_.status.value != PlanTaskStatusCase::done) {
        const QDateTime at = now();
        hasStartedMeasuredSession_ = true;
        isPaused_ = false;
        activeSince_ = lastActivityAt_ = at;
        manualPauseStartedAt_.reset();
        lifecyclePauseStartedAt_.reset();
        pausedForIdle_ = pausedForLifecycle_ = false;
    }
}

void PdfStudySessionViewModel::bankRunningStretch(const QDateTime& at)
{
    if (activeSince_) {
        const qint64 stretch = activeSince_->msecsTo(at);
        if (stretch >= 1)
            accumulatedActiveMs_ = ActiveStudyTimer::clampMs(accumulatedActiveMs_ + stretch);
    }
    activeSince_.reset();
}

void PdfStudySessionViewModel::beginMeasuredSession()
{
    if (isCompleted_ || hasStartedMeasuredSession_)
        return;
    hasStartedMeasuredSession_ = true;
    isPaused_ = pausedForLifecycle_ = pausedForIdle_ = false;
    manualPauseStartedAt_.reset();
    const QDateTime at = now();
    if (!firstStartedAt_)
        firstStartedAt_ = at;
    lifecyclePauseStartedAt_.reset();
    lastActivityAt_ = activeSince_ = at;
    elapsedMs_ = activeElapsedMs(at);
    persistTimerSnapshot(true, at);
    emit changed();
}

void PdfStudySessionViewModel::registerActivity()
{
    beginMeasuredSession();
    const QDateTime at = now();
    lastActivityAt_ = at;
    if (isPaused_ && pausedForIdle_ && !isCompleted_) {
        activeSince_ = at;
        isPaused_ = pausedForIdle_ = pausedForLifecycle_ = false;
        lifecyclePauseStartedAt_.reset();
        persistTimerSnapshot(true, at);
        emit changed();
    }
}

bool PdfStudySessionViewModel::applyIdlePause(const QDateTime& at)
{
    if (!lastActivityAt_ || isPaused_ || lastActivityAt_->msecsTo(at) <= idleLimitMs)
        return false;
    const QDateTime cutoff = lastActivityAt_->addMSecs(idleCreditMs);
    if (activeSince_) {
        const qint64 stretch = activeSince_->msecsTo(std::min(cutoff, at));
        if (stretch > 0)
            accumulatedActiveMs_ = ActiveStudyTimer::clampMs(accumulatedActiveMs_ + stretch);
    }
    activeSince_.reset();
    elapsedMs_ = accumulatedActiveMs_;
    isPaused_ = pausedForIdle_ = true;
    pausedForLifecycle_ = false;
    lifecyclePauseStartedAt_.reset();
    manualPauseStartedAt_.reset();
    persistTimerSnapshot(true, at);
    emit changed();
    return true;
}

void PdfStudySessionViewModel::startTicker()
{
    tickerTask_.cancel();
    tickerTask_ = runTask(
        this, [clock = services_.clock] { clock->sleep(tickerPeriod); }, [this] { tickerPass(); },
        [this](std::exception_ptr) { startTicker(); });
}

void PdfStudySessionViewModel::tickerPass()
{
    if (!isPaused_) {
        const QDateTime at = now();
        if (!applyIdlePause(at)) {
            elapsedMs_ = activeSince_ ? ActiveStudyTimer::clampMs(accumulatedActiveMs_ + activeSince_->msecsTo(at))
                                      : accumulatedActiveMs_;
            persistTimerSnapshot(true, at);
            emit changed();
        }
    }
    startTicker();
}

void PdfStudySessionViewModel::toggleManualPause()
{
    if (!hasStartedMeasuredSession_) {
        beginMeasuredSession();
        return;
    }
    const QDateTime at = now();
    if (isPaused_) {
        if (!pausedForLifecycle_ && manualPauseStartedAt_)
            manualPausedMs_ = ActiveStudyTimer::clampMs(manualPausedMs_ + manualPauseStartedAt_->msecsTo(at));
        manualPauseStartedAt_.reset();
        activeSince_ = at;
        pausedForLifecycle_ = pausedForIdle_ = false;
        lifecyclePauseStartedAt_.reset();
        lastActivityAt_ = at;
    } else {
        bankRunningStretch(at);
        elapsedMs_ = accumulatedActiveMs_;
        hadManualPause_ = true;
        manualPauseStartedAt_ = at;
        pausedForIdle_ = false;
    }
    isPaused_ = !isPaused_;
    persistTimerSnapshot(true, at);
    emit changed();
}

void PdfStudySessionViewModel::pauseForLifecycle()
{
    if (!hasStartedMeasuredSession_ || isPaused_)
        return;
    const QDateTime at = now();
    bankRunningStretch(at);
    elapsedMs_ = accumulatedActiveMs_;
    isPaused_ = pausedForLifecycle_ = true;
    pausedForIdle_ = false;
    lifecyclePauseStartedAt_ = at;
    manualPauseStartedAt_.reset();
    persistTimerSnapshot(true, at);
    emit changed();
}

void PdfStudySessionViewModel::resumeFromLifecycle()
{
    if (!hasStartedMeasuredSession_ || !isPaused_ || !pausedForLifecycle_ || isCompleted_)
        return;
    const QDateTime at = now();
    if (lifecyclePauseStartedAt_) {
        const qint64 away = std::clamp<qint64>(lifecyclePauseStartedAt_->msecsTo(at), 0, mostTimeAwayCreditedMs);
        accumulatedActiveMs_ = ActiveStudyTimer::clampMs(accumulatedActiveMs_ + away);
    }
    activeSince_ = lastActivityAt_ = at;
    isPaused_ = pausedForLifecycle_ = false;
    lifecyclePauseStartedAt_.reset();
    elapsedMs_ = activeElapsedMs(at);
    persistTimerSnapshot(true, at);
    emit changed();
}

void PdfStudySessionViewModel::recordPageVisit(qint64 pageNumber)
{
    registerActivity();
    currentPage_ = pageNumber;
    emit changed();
    const auto fileHash = task_.primaryFileHash();
    if (isPaused_ || !fileHash || sentStartedPageNumbers_.contains(pageNumber) ||
        !planDependencies_.subjectPlanRepository)
        return;
    sentStartedPageNumbers_.insert(pageNumber);
    reportPageStart(pageNumber);
}

void PdfStudySessionViewModel::reportPageStart(qint64 pageNumber)
{
    const CoverageActivityRequest request{CoverageActivityPageView{
        .fileHash = *task_.primaryFileHash(),
        .pageNumber = pageNumber,
        .observedProgressResetGeneration = task_.observedProgressResetGeneration}};
    tasks_.add(runTask(
        this,
        [repository = planDependencies_.subjectPlanRepository, setId = setId_, request] {
            repository->reportCoverageActivity(setId, request);
        },
        [] {}, [this, pageNumber](std::exception_ptr) { sentStartedPageNumbers_.remove(pageNumber); }));
}

void PdfStudySessionViewModel::updateReadingProgress(double fraction)
{
    registerActivity();
    const double clamped = std::isnan(fraction) ? 1.0 : std::clamp(fraction, 0.0, 1.0);
    if (clamped >= rangeEndProgress && !didReachRangeEnd_) {
        didReachRangeEnd_ = true;
        markPagesSeen({});
    }
    if (std::abs(clamped - trackedProgress_) >= smallestProgressStep) {
        trackedProgress_ = clamped;
        narrationClock_.setTrackedProgress(clamped);
    }
}

void PdfStudySessionViewModel::markPagesSeen(const QList<qint64>& pageNumbers)
{
    const auto range = task_.pageRange();
    if (isAtFinishLine_ || !range)
        return;
    const qint64 start = std::max<qint64>(range->first, 0) + 1;
    const qint64 last = range->second + 1;
    for (const qint64 page : pageNumbers)
        seenRangePages_.insert(page);
    qint64 end = pdfPageCount_ ? std::min(*pdfPageCount_, std::max(start, last)) : last;
    end = std::max(start, end);
    QList<qint64> required;
    for (qint64 page = start; page <= end; ++page)
        if (contentMode_ == PlannedReadingContentMode::pdf || ocrNumbering_.pageNumbers.contains(page))
            required.append(page);
    if (!didReachRangeEnd_ || required.isEmpty())
        return;
    for (const qint64 page : required)
        if (!seenRangePages_.contains(page))
            return;
    isAtFinishLine_ = true;
    narrationClock_.setAtFinishLine(true);
    emit changed();
}

void PdfStudySessionViewModel::setPendingSelection(const std::optional<PdfSelectionExcerpt>& selection)
{
    if (selection)
        registerActivity();
    pendingSelection_ = selection;
    emit changed();
}

bool PdfStudySessionViewModel::isReadyToComplete() const
{
    return task_.pageRange() && isAtFinishLine_ && !isCompleted_;
}

} // namespace sorvel
