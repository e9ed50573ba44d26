#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanTaskNarration.h"
#include "SorvelFeaturePlan/Narration/NarrationAudioPlayer.h"
#include "SorvelFeaturePlan/Narration/NarrationMediaControls.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// Plays the narration of a reading (or a cited passage) from a WAV file or a remote stream for its
// one owner: reports the position once a second with the segment being spoken, publishes the
// narration to the desktop's media controls, where previous and next jump between segments, and
// retries a stalled stream three times, 4 s apart on the injected clock, before it reports a
// failure. At most one failure is reported per loaded item. GUI thread only.
class ReadingNarrationController : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<NarrationAudioPlayer>()>;

    static constexpr int maximumStallRetries = 3;

    ReadingNarrationController(PlayerFactory makePlayer, std::shared_ptr<NarrationMediaControls> controls,
                               std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~ReadingNarrationController() override;

    // The owner's callbacks.
    std::function<void(qint64 elapsedMs, const std::optional<PlanTaskNarrationSegment>& segment)> onTick;
    std::function<void(bool playing)> onPlaybackStateChanged;
    std::function<void(const QString& message)> onPlaybackFailed;
    std::function<void()> onRemoteSeek;

    // Replaces the loaded item; playback does not start.
    void load(const QUrl& audio, const PlanTaskNarrationManifest& manifest, const QString& title);
    void play();
    void pause();
    // Unloads everything and clears the media controls' entry; the title stays.
    void stop();
    void seek(qint64 positionMs);

    bool isLoaded() const { return player_ && manifest_; }
    bool playbackRequested() const { return playbackRequested_; }
    // 0 without a player.
    qint64 currentPositionMs() const;
    const QString& title() const { return title_; }
    const std::optional<PlanTaskNarrationManifest>& manifest() const { return manifest_; }
    bool isRecoveringFromStall() const { return stallRecovery_.isValid(); }

private:
    void tick(qint64 elapsedMs);
    void refreshSegmentCommands(qint64 positionMs);
    void refreshNowPlaying(double elapsedSeconds, double rate);
    void reportFailure(const QString& event, const QString& message);
    void handleTimeControl(NarrationAudioPlayer::TimeControl control);
    void startStallRecovery();
    void stallAttempt(int attempt, qint64 anchorMs);
    void cancelStallRecovery();
    void installRemoteCommands();
    void removeRemoteCommands();
    void skipToSegment(bool forward);

    PlayerFactory makePlayer_;
    std::shared_ptr<NarrationMediaControls> controls_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<NarrationAudioPlayer> player_;
    std::optional<PlanTaskNarrationManifest> manifest_;
    QString title_;
    bool didInstallRemoteCommands_ = false;
    bool playbackRequested_ = false;
    bool didReportPlaybackFailure_ = false;
    bool didPlayToEnd_ = false;
    TaskHandle stallRecovery_;
    qint64 lastObservedElapsedMs_ = 0;
    std::optional<QString> lastRemoteCommandSegmentId_;
};

} // namespace sorvel
