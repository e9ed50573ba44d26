/*
 * Measures reading time as a banked total plus one open stretch, which runs from activeSince_ to
 * the moment asked about. Pausing folds the stretch into the bank and clears activeSince_, and
 * resuming opens a new one, so no time is counted twice. Manual, idle and lifecycle pauses share
 * isPaused_ and differ in their flags and in the time they credit. A one-second ticker looks for
 * idleness, moves the displayed figure and stores a snapshot, from which restore() can take the
 * session up again.
 */
#include "SorvelFeaturePlan/Reading/PdfStudySessionTimer.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <algorithm>

namespace sorvel {

namespace {
constexpr std::chrono::seconds tickerPeriod{1};
// Credit granted after the last activity once idleness is noticed. It equals idleLimitMs, so an
// idle pause takes back just the time past the limit.
constexpr qint64 idleCreditMs = 300'000;
} // namespace

PdfStudySessionTimer::PdfStudySessionTimer(Inputs inputs, QObject* parent) : QObject(parent), inputs_(std::move(inputs)) {}

PdfStudySessionTimer::~PdfStudySessionTimer() { tickerTask_.cancel(); }

QDateTime PdfStudySessionTimer::now() const { return inputs_.clock->now(); }

void PdfStudySessionTimer::stopTicker() { tickerTask_.cancel(); }

qint64 PdfStudySessionTimer::activeElapsedMs(const QDateTime& at) const
{
    qint64 total = accumulatedActiveMs_;
    if (activeSince_)
        total += activeSince_->msecsTo(at);
    return ActiveStudyTimer::clampMs(total);
}

qint64 PdfStudySessionTimer::currentManualPausedMs(const QDateTime& at) const
{
    qint64 total = manualPausedMs_;
    // A manual pause still running is measured up to `at` but not folded into manualPausedMs_, so
    // repeated snapshots do not add it again. A clock set back counts as 0.
    if (manualPauseStartedAt_)
        total += std::max<qint64>(0, manualPauseStartedAt_->msecsTo(at));
    return ActiveStudyTimer::clampMs(total);
}

ActiveStudyTimerSnapshot PdfStudySessionTimer::persistTimerSnapshot(bool write, const QDateTime& at)
{
    ActiveStudyTimerSnapshot snapshot{
        .elapsedMs = activeElapsedMs(at),
        .firstStartedAt = firstStartedAt_ ? std::optional(ActiveStudyTimer::formatInstant(*firstStartedAt_))
                                          : std::nullopt,
        .updatedAt = ActiveStudyTimer::formatInstant(at),
        .hadManualPause = hadManualPause_,
        .manualPausedMs = currentManualPausedMs(at)};
    if (!write || !inputs_.preferences)
        return snapshot;
    return saveActiveStudyTimerSnapshot(snapshot, inputs_.storageKey, *inputs_.preferences, at);
}

void PdfStudySessionTimer::restore(bool taskDone)
{
    if (!inputs_.preferences)
        return;
    const auto snapshot = loadActiveStudyTimerSnapshot(inputs_.storageKey, *inputs_.preferences);
    if (!snapshot)
        return;
    accumulatedActiveMs_ = elapsedMs_ = snapshot->elapsedMs;
    manualPausedMs_ = snapshot->manualPausedMs;
    hadManualPause_ = snapshot->hadManualPause;
    firstStartedAt_ = ActiveStudyTimer::parseInstant(snapshot->firstStartedAt);
    // A first start or a manual pause marks progress even when the stored time is 0.
    const bool hasProgress = snapshot->elapsedMs >= 1 || firstStartedAt_ || snapshot->hadManualPause;
    if (hasProgress && !taskDone) {
        const QDateTime at = now();
        // Counting as started keeps the next registerActivity() from beginning the session anew.
        // The stretch opens now, so the time since the snapshot was stored is not counted.
        hasStartedMeasuredSession_ = true;
        isPaused_ = false;
        activeSince_ = lastActivityAt_ = at;
        manualPauseStartedAt_.reset();
        lifecyclePauseStartedAt_.reset();
        pausedForIdle_ = pausedForLifecycle_ = false;
    }
}

void PdfStudySessionTimer::bankRunningStretch(const QDateTime& at)
{
    if (activeSince_) {
        const qint64 stretch = activeSince_->msecsTo(at);
        if (stretch >= 1)
            accumulatedActiveMs_ = ActiveStudyTimer::clampMs(accumulatedActiveMs_ + stretch);
    }
    activeSince_.reset();
}

void PdfStudySessionTimer::beginMeasuredSession()
{
    if (inputs_.isCompleted() || hasStartedMeasuredSession_)
        return;
    hasStartedMeasuredSession_ = true;
    isPaused_ = pausedForLifecycle_ = pausedForIdle_ = false;
    manualPauseStartedAt_.reset();
    const QDateTime at = now();
    // A first start taken up from a snapshot stays, so the session keeps its original beginning.
    if (!firstStartedAt_)
        firstStartedAt_ = at;
    lifecyclePauseStartedAt_.reset();
    lastActivityAt_ = activeSince_ = at;
    elapsedMs_ = activeElapsedMs(at);
    persistTimerSnapshot(true, at);
    emit changed();
}

void PdfStudySessionTimer::registerActivity()
{
    beginMeasuredSession();
    const QDateTime at = now();
    lastActivityAt_ = at;
    // Activity ends an idle pause but not a manual or lifecycle one; during those it just moves
    // lastActivityAt_.
    if (isPaused_ && pausedForIdle_ && !inputs_.isCompleted()) {
        activeSince_ = at;
        isPaused_ = pausedForIdle_ = pausedForLifecycle_ = false;
        lifecyclePauseStartedAt_.reset();
        persistTimerSnapshot(true, at);
        emit changed();
    }
}

bool PdfStudySessionTimer::applyIdlePause(const QDateTime& at)
{
    // With the stretch opened at 0 s and the last activity at 60 s, a tick at 360 s changes
    // nothing, as exactly 300 s is not past the limit. A tick at 361 s pauses with the cutoff at
    // 360 s, so 360 s are banked and the last second is dropped.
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

void PdfStudySessionTimer::startTicker()
{
    // The task sleeps once and tickerPass() starts the next, so cancelling first keeps a second
    // call from running two tickers side by side.
    tickerTask_.cancel();
    tickerTask_ = runTask(
        this, [clock = inputs_.clock] { clock->sleep(tickerPeriod); }, [this] { tickerPass(); },
        [this](std::exception_ptr) { startTicker(); });
}

void PdfStudySessionTimer::tickerPass()
{
    if (!isPaused_) {
        const QDateTime at = now();
        // An idle pause has already set the figure, stored it and emitted changed(), so the pass
        // skips its own update.
        if (!applyIdlePause(at)) {
            elapsedMs_ = activeSince_ ? ActiveStudyTimer::clampMs(accumulatedActiveMs_ + activeSince_->msecsTo(at))
                                      : accumulatedActiveMs_;
            persistTimerSnapshot(true, at);
            emit changed();
        }
    }
    startTicker();
}

void PdfStudySessionTimer::toggleManualPause()
{
    if (!hasStartedMeasuredSession_) {
        beginMeasuredSession();
        return;
    }
    const QDateTime at = now();
    if (isPaused_) {
        // Only a manual pause has a start to measure from here; applyIdlePause() cleared it, so
        // resuming from idleness adds no manual time.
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

void PdfStudySessionTimer::pauseForLifecycle()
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

void PdfStudySessionTimer::resumeFromLifecycle()
{
    if (!hasStartedMeasuredSession_ || !isPaused_ || !pausedForLifecycle_ || inputs_.isCompleted())
        return;
    const QDateTime at = now();
    if (lifecyclePauseStartedAt_) {
        // Time away counts as reading up to ten minutes: 3 minutes away add 3, 25 minutes add 10.
        const qint64 away = std::clamp<qint64>(lifecyclePauseStartedAt_->msecsTo(at), 0, mostTimeAwayCreditedMs);
        accumulatedActiveMs_ = ActiveStudyTimer::clampMs(accumulatedActiveMs_ + away);
    }
    // Activity restarts here too, or the next tick would see the time away as idleness and pause
    // again.
    activeSince_ = lastActivityAt_ = at;
    isPaused_ = pausedForLifecycle_ = false;
    lifecyclePauseStartedAt_.reset();
    elapsedMs_ = activeElapsedMs(at);
    persistTimerSnapshot(true, at);
    emit changed();
}

ActiveStudyTimerSnapshot PdfStudySessionTimer::closeForCompletion(const QDateTime& at)
{
    if (isPaused_ && !pausedForLifecycle_ && manualPauseStartedAt_) {
        manualPausedMs_ = ActiveStudyTimer::clampMs(manualPausedMs_ + manualPauseStartedAt_->msecsTo(at));
        // The pause is now inside manualPausedMs_; left running, the snapshot below would count it
        // a second time.
        manualPauseStartedAt_.reset();
    }
    return persistTimerSnapshot(true, at);
}

QDateTime PdfStudySessionTimer::startedAt(const ActiveStudyTimerSnapshot& snapshot, const QDateTime& at) const
{
    if (const auto first = ActiveStudyTimer::parseInstant(snapshot.firstStartedAt))
        return *first;
    // Without a stored first start, a stretch opened at 10:00 with 20 minutes banked gives 09:40.
    return activeSince_.value_or(at).addMSecs(-accumulatedActiveMs_);
}

void PdfStudySessionTimer::removeStoredEntry(PreferencesStore* preferences, const std::optional<QString>& storageKey)
{
    if (storageKey && preferences)
        preferences->remove(PreferenceKey{*storageKey});
}

} // namespace sorvel

#include "moc_PdfStudySessionTimer.cpp"
