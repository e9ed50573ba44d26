/*
 * Drives one audio player along a narration manifest, mirrors it on the desktop's media controls
 * and reports to its owner through optional callbacks. load() replaces the player and wires its
 * signals; play, pause and seek then come from the owner or from remote commands, and ticks find
 * the segment being spoken. playbackRequested_ records what was asked for, not what the player is
 * doing, and so decides whether a pause or a wait is an interruption. Interruptions start a
 * bounded series of retries that ends in progress, cancellation or a reported failure.
 */
#include "SorvelFeaturePlan/Narration/ReadingNarrationController.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelFeaturePlan/Narration/NarrationRecords.h"

#include <QCoreApplication>
#include <cmath>
#include <QPointer>

namespace sorvel {

namespace {

using Timeline = std::chrono::milliseconds;
constexpr std::chrono::seconds stallRetryWait{4};
// Serves as the measure of real progress both in tick() and in the check after a stall retry.
constexpr qint64 progressMs = 500;

} // namespace

// Null controls are replaced by the inert ones, so controls_ can be used unchecked. The clock has
// no such substitute and must be given, since the stall wait calls it directly.
ReadingNarrationController::ReadingNarrationController(PlayerFactory makePlayer,
                                                       std::shared_ptr<NarrationMediaControls> controls,
                                                       std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), makePlayer_(std::move(makePlayer)),
      controls_(controls ? std::move(controls) : NarrationMediaControls::none()), clock_(std::move(clock)),
      title_(QCoreApplication::translate("Plan", "Reading narration"))
{
}

ReadingNarrationController::~ReadingNarrationController()
{
    cancelStallRecovery();
    // The controls are shared and may outlive this object, so its commands are withdrawn here.
    if (didInstallRemoteCommands_)
        controls_->remove();
}

qint64 ReadingNarrationController::currentPositionMs() const { return player_ ? std::max<qint64>(0, player_->positionMs()) : 0; }

void ReadingNarrationController::load(const QUrl& audio, const PlanTaskNarrationManifest& manifest, const QString& title)
{
    // The old player lives on until it is replaced below; disconnected, it cannot report into the
    // new narration's state.
    if (player_)
        player_->disconnect(this);
    manifest_ = manifest;
    title_ = title;
    playbackRequested_ = false;
    // Allows one failure report for the new item.
    didReportPlaybackFailure_ = false;
    didPlayToEnd_ = false;
    lastObservedElapsedMs_ = 0;
    lastRemoteCommandSegmentId_.reset();
    cancelStallRecovery();

    auto player = makePlayer_();
    if (!player)
        throw Error(QCoreApplication::translate("Plan", "Narration audio item failed to load."));
    player->setSource(audio);
    player_ = std::move(player);
    NarrationAudioPlayer* raw = player_.get();
    connect(raw, &NarrationAudioPlayer::ticked, this, [this](qint64 ms) { tick(ms); });
    connect(raw, &NarrationAudioPlayer::timeControlChanged, this,
            [this](NarrationAudioPlayer::TimeControl control) { handleTimeControl(control); });
    connect(raw, &NarrationAudioPlayer::finished, this, [this] {
        // Makes the next play() start from 0. With the request cleared as well, a remote toggle
        // after the end plays instead of pausing.
        didPlayToEnd_ = true;
        playbackRequested_ = false;
        cancelStallRecovery();
        if (onPlaybackStateChanged)
            onPlaybackStateChanged(false);
        refreshNowPlaying(player_ ? double(player_->durationMs()) / 1000.0 : 0, 0);
    });
    connect(raw, &NarrationAudioPlayer::itemFailed, this, [this](const QString& message) {
        reportFailure(QStringLiteral("narration.playback.item_failed"),
                      message.isEmpty() ? QCoreApplication::translate("Plan", "Narration audio item failed to load.") : message);
    });
    connect(raw, &NarrationAudioPlayer::failedToPlayToEnd, this, [this](const QString& message) {
        reportFailure(QStringLiteral("narration.playback.failed_to_end"),
                      message.isEmpty() ? QCoreApplication::translate("Plan", "Narration playback failed.") : message);
    });
    connect(raw, &NarrationAudioPlayer::stalled, this, [this] {
        // A stall while paused needs no recovery, as nobody is waiting for sound.
        if (!playbackRequested_)
            return;
        logNarrationWarning(QStringLiteral("narration.playback.stalled"));
        startStallRecovery();
    });
    if (!didInstallRemoteCommands_)
        installRemoteCommands();
    refreshSegmentCommands(0);
    refreshNowPlaying(0, 0);
}

void ReadingNarrationController::play()
{
    if (!player_) {
        logNarrationWarning(QStringLiteral("narration.playback.play_without_player"));
        return;
    }
    // Set before the player is called, because a signal emitted inside play() reaches
    // handleTimeControl(), which reads it.
    playbackRequested_ = true;
    // Only an item that ran out starts over. A seek clears the flag, so going back to 30 s after
    // the end and pressing play continues from 30 s.
    if (didPlayToEnd_) {
        didPlayToEnd_ = false;
        player_->seek(0);
    }
    player_->play();
    if (onPlaybackStateChanged)
        onPlaybackStateChanged(true);
    refreshNowPlaying(double(currentPositionMs()) / 1000.0, 1.0);
}

void ReadingNarrationController::pause()
{
    // Cleared before the player is paused, so the resulting signal counts as intended and a
    // pending stall retry gives up.
    playbackRequested_ = false;
    cancelStallRecovery();
    if (player_) {
        player_->pause();
        if (onPlaybackStateChanged)
            onPlaybackStateChanged(false);
        refreshNowPlaying(double(currentPositionMs()) / 1000.0, 0);
    } else if (onPlaybackStateChanged) {
        onPlaybackStateChanged(false);
    }
}

void ReadingNarrationController::stop()
{
    // Comes first, while the player and manifest still exist, so the owner hears of the pause.
    pause();
    if (player_) {
        player_->disconnect(this);
        player_.reset();
    }
    // Must precede removeRemoteCommands(), whose refresh switches both segment commands off when
    // there is no manifest.
    manifest_.reset();
    playbackRequested_ = false;
    didReportPlaybackFailure_ = false;
    lastObservedElapsedMs_ = 0;
    lastRemoteCommandSegmentId_.reset();
    cancelStallRecovery();
    removeRemoteCommands();
    // Comes after pause(), which has just published a paused entry that would otherwise remain on
    // the desktop.
    controls_->setNowPlaying(std::nullopt);
    controls_->setPlaybackState(NarrationMediaControls::PlaybackState::stopped);
}

void ReadingNarrationController::seek(qint64 positionMs)
{
    if (!player_)
        return;
    const qint64 target = std::max<qint64>(0, positionMs);
    didPlayToEnd_ = false;
    cancelStallRecovery();
    // Progress is measured from the new place. After a jump from 60000 back to 10000, an old mark
    // would keep ticks from counting as progress until 60500.
    lastObservedElapsedMs_ = target;
    player_->seek(target);
    // Run at once, since the player's own ticks come only during playback and a seek while paused
    // must move the highlight too.
    tick(target);
    // tick() refreshes the commands only when the segment changes, but previous and next are
    // looked up by position.
    refreshSegmentCommands(target);
    // The player is checked again because the onTick callback may have called stop().
    refreshNowPlaying(double(target) / 1000.0, player_ ? player_->rate() : 0);
}

void ReadingNarrationController::tick(qint64 elapsedMs)
{
    if (!manifest_)
        return;
    const qint64 elapsed = std::max<qint64>(0, elapsedMs);
    // Small steps add up, because the mark moves only on progress. From 2000, a tick at 2400
    // changes nothing and one at 2500 counts, which also ends a running stall recovery.
    if (elapsed >= lastObservedElapsedMs_ && elapsed - lastObservedElapsedMs_ >= progressMs) {
        lastObservedElapsedMs_ = elapsed;
        cancelStallRecovery();
    }
    const auto segment = PlanTaskNarrationSegmentTimeline::activeSegment(manifest_->segments, Timeline(elapsed));
    if (onTick)
        onTick(elapsed, segment);
    const std::optional<QString> id = segment ? std::optional(segment->id) : std::nullopt;
    // Keeps the controls from being updated on every tick; moving to a place without an active
    // segment counts as a change too.
    if (id != lastRemoteCommandSegmentId_) {
        lastRemoteCommandSegmentId_ = id;
        refreshSegmentCommands(elapsed);
    }
}

void ReadingNarrationController::refreshSegmentCommands(qint64 positionMs)
{
    if (!manifest_) {
        controls_->setSegmentCommandsEnabled(false, false);
        return;
    }
    const Timeline at(positionMs);
    controls_->setSegmentCommandsEnabled(PlanTaskNarrationSegmentTimeline::previousSegment(manifest_->segments, at).has_value(),
                                         PlanTaskNarrationSegmentTimeline::nextSegment(manifest_->segments, at).has_value());
}

void ReadingNarrationController::refreshNowPlaying(double elapsedSeconds, double rate)
{
    if (!manifest_)
        return;
    // NaN, infinite and negative times are shown as 0.
    const bool usable = std::isfinite(elapsedSeconds) && elapsedSeconds >= 0;
    // The duration comes from the manifest, so it is right before the player knows its own: 90500
    // ms gives 90.5 s.
    controls_->setNowPlaying(NarrationMediaControls::NowPlaying{
        .title = title_,
        .artist = manifest_->source.sourceTitle.value_or(QStringLiteral("Sorvel")),
        .durationSeconds = double(manifest_->audio.totalDurationMs) / 1000.0,
        .elapsedSeconds = usable ? elapsedSeconds : 0,
        .rate = rate});
    // The state follows from the rate alone, so a player waiting for data is shown as paused.
    controls_->setPlaybackState(rate > 0 ? NarrationMediaControls::PlaybackState::playing
                                         : NarrationMediaControls::PlaybackState::paused);
}

void ReadingNarrationController::reportFailure(const QString& event, const QString& message)
{
    // One fault can arrive through several signals. Only the first is reported, until load() or
    // stop() resets the flag.
    if (didReportPlaybackFailure_)
        return;
    didReportPlaybackFailure_ = true;
    playbackRequested_ = false;
    cancelStallRecovery();
    if (player_)
        player_->pause();
    logNarrationError(event, {{QStringLiteral("detail"), message}});
    if (onPlaybackStateChanged)
        onPlaybackStateChanged(false);
    refreshNowPlaying(double(currentPositionMs()) / 1000.0, 0);
    // Last on purpose: the owner may call stop() or load() from here, and nothing after it touches
    // the state.
    if (onPlaybackFailed)
        onPlaybackFailed(message);
}

void ReadingNarrationController::handleTimeControl(NarrationAudioPlayer::TimeControl control)
{
    const double now = double(currentPositionMs()) / 1000.0;
    switch (control) {
    case NarrationAudioPlayer::TimeControl::paused:
        // A pause nobody asked for is not passed on, so the owner keeps showing playback while
        // recovery may still succeed. The desktop entry does change to paused.
        if (!playbackRequested_ && onPlaybackStateChanged)
            onPlaybackStateChanged(false);
        refreshNowPlaying(now, 0);
        break;
    case NarrationAudioPlayer::TimeControl::waiting:
        if (playbackRequested_)
            startStallRecovery();
        refreshNowPlaying(now, 0);
        break;
    case NarrationAudioPlayer::TimeControl::playing:
        if (playbackRequested_ && onPlaybackStateChanged)
            onPlaybackStateChanged(true);
        refreshNowPlaying(now, 1.0);
        break;
    }
}

void ReadingNarrationController::startStallRecovery()
{
    // A valid handle means a recovery is under way; further stalled or waiting signals must not
    // restart its count.
    if (!playbackRequested_ || stallRecovery_.isValid())
        return;
    stallAttempt(1, currentPositionMs());
}

// Each attempt asks the player to play, waits four seconds and then checks. The anchor stays at
// the position where the stall began, so progress made over several attempts adds up. With n
// attempts allowed, it gives up after about 4n seconds.
void ReadingNarrationController::stallAttempt(int attempt, qint64 anchorMs)
{
    if (!playbackRequested_) {
        cancelStallRecovery();
        return;
    }
    logNarrationWarning(QStringLiteral("narration.playback.stall_retry"),
                        {{QStringLiteral("attempt"), QString::number(attempt)},
                         {QStringLiteral("maximum"), QString::number(maximumStallRetries)}});
    if (player_)
        player_->play();
    // The wait holds its own reference to the clock, so it does not reach through this object.
    stallRecovery_ = runTask(
        this, [clock = clock_] { clock->sleep(stallRetryWait); },
        [this, attempt, anchorMs] {
            // The learner may have paused during the wait.
            if (!playbackRequested_) {
                stallRecovery_ = {};
                return;
            }
            // For a stall at 10000 ms, reaching 10500 ms counts as recovered.
            if (player_ && player_->positionMs() >= anchorMs + progressMs) {
                stallRecovery_ = {};
                return;
            }
            if (attempt < maximumStallRetries) {
                stallAttempt(attempt + 1, anchorMs);
                return;
            }
            // Cleared before the failure is reported, since reportFailure() cancels any valid
            // handle and this task is the one now completing.
            stallRecovery_ = {};
            reportFailure(QStringLiteral("narration.playback.stall_recovery_exhausted"),
                          QCoreApplication::translate("Plan", "Narration stopped because the audio stream could not continue. Check your connection "
                             "and try again."));
        },
        [this](std::exception_ptr) { stallRecovery_ = {}; });
}

void ReadingNarrationController::cancelStallRecovery()
{
    if (stallRecovery_.isValid())
        stallRecovery_.cancel();
    // The empty handle is what lets a later stall start a new recovery.
    stallRecovery_ = {};
}

void ReadingNarrationController::installRemoteCommands()
{
    // The pointer turns null when the controller is destroyed, so a handler still held by the
    // controls then does nothing.
    QPointer<ReadingNarrationController> self(this);
    controls_->install({
        .play = [self] { if (self) self->play(); },
        .pause = [self] { if (self) self->pause(); },
        .toggle =
            [self] {
                if (!self)
                    return;
                if (!self->player_) {
                    logNarrationWarning(QStringLiteral("narration.playback.toggle_without_player"));
                    return;
                }
                // Goes by the request, not the player's state: a toggle during buffering pauses
                // instead of asking to play again.
                self->playbackRequested_ ? self->pause() : self->play();
            },
        .previous = [self] { if (self) self->skipToSegment(false); },
        .next = [self] { if (self) self->skipToSegment(true); },
        .seekTo =
            [self](qint64 ms) {
                if (!self)
                    return;
                self->seek(ms);
                // seek() itself does not call this, so the owner can tell a jump made on the
                // desktop from its own.
                if (self->onRemoteSeek)
                    self->onRemoteSeek();
            },
    });
    didInstallRemoteCommands_ = true;
}

void ReadingNarrationController::removeRemoteCommands()
{
    if (didInstallRemoteCommands_)
        controls_->remove();
    didInstallRemoteCommands_ = false;
    refreshSegmentCommands(currentPositionMs());
}

void ReadingNarrationController::skipToSegment(bool forward)
{
    const Timeline at(currentPositionMs());
    if (manifest_) {
        const auto target = forward ? PlanTaskNarrationSegmentTimeline::nextSegment(manifest_->segments, at)
                                    : PlanTaskNarrationSegmentTimeline::previousSegment(manifest_->segments, at);
        if (target) {
            // Seeking first clears the end-of-item flag; otherwise play() would go back to 0.
            // Playback starts even if the narration was paused.
            seek(target->startMs);
            play();
        }
    }
    // Called even when there was no segment to go to.
    if (onRemoteSeek)
        onRemoteSeek();
}

} // namespace sorvel

#include "moc_ReadingNarrationController.cpp"
