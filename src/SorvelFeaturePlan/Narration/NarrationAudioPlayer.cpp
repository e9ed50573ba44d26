/*
 * Plays narration through the shared ReadingMedia, which may be absent. The constructor asks it
 * for a playback object and hands over callbacks that become this class's signals, with the ticker
 * following the play state. When there is no media, playback_ stays null for the object's whole
 * life: queries answer 0, setSource, pause and seek do nothing, and play reports a failed item.
 */
#include "SorvelFeaturePlan/Narration/NarrationAudioPlayer.h"

#include "SorvelFeatureContracts/Media/ReadingMedia.h"

#include <QCoreApplication>
#include <QTimer>

namespace sorvel {

namespace {

// QtMultimedia (GStreamer underneath), from the reading media plugin. Position reports are paced
// to one a second of playback by a timer while playing; the backend's own position signal is far
// more frequent.
class MultimediaNarrationPlayer final : public NarrationAudioPlayer {
public:
    MultimediaNarrationPlayer()
    {
        ticker_.setInterval(1000);
        connect(&ticker_, &QTimer::timeout, this, [this] { emit ticked(positionMs()); });
        ReadingMedia* media = ReadingMedia::shared();
        // The ticker needs no handling here, because only the state callback below starts it.
        if (!media)
            return;
        // The status and failure callbacks read playback_, which is assigned once this call
        // returns, so they are meant to run after it.
        playback_ = media->makeAudioPlayback({
            .stateChanged =
                [this](AudioPlayback::State state) {
                    if (state == AudioPlayback::State::playing) {
                        ticker_.start();
                        emit timeControlChanged(TimeControl::playing);
                    } else {
                        // Every state other than playing counts as paused, since the interface has
                        // no stopped value.
                        ticker_.stop();
                        emit timeControlChanged(TimeControl::paused);
                    }
                },
            .statusChanged =
                [this](AudioPlayback::Status status) {
                    if (status == AudioPlayback::Status::ended)
                        emit finished();
                    else if (status == AudioPlayback::Status::stalled)
                        emit stalled();
                    else if (status == AudioPlayback::Status::buffering && playback_->state() == AudioPlayback::State::playing)
                        emit timeControlChanged(TimeControl::waiting);
                    else if (status == AudioPlayback::Status::invalid)
                        emit itemFailed(playback_->errorString());
                },
            .failed =
                [this](const QString& message) {
                    // An error at position 0 is a failed item; one at 5000 ms is a playback that
                    // did not reach its end.
                    if (playback_->position() > 0)
                        emit failedToPlayToEnd(message);
                    else
                        emit itemFailed(message);
                },
        });
    }

    void setSource(const QUrl& url) override
    {
        if (playback_)
            playback_->setSource(url);
    }

    void play() override
    {
        // The controller's play() announces "playing" after this call returns. A failure emitted
        // inside the call would be overwritten by that; the queued one comes afterwards and has
        // the last word. With this as context, the queued call is dropped if the player is
        // destroyed first.
        if (playback_)
            playback_->play();
        else // as a backend reports a failure: later, not inside the call
            QMetaObject::invokeMethod(
                this, [this] { emit itemFailed(QCoreApplication::translate("Plan", "Audio playback is not available.")); },
                Qt::QueuedConnection);
    }

    void pause() override
    {
        if (playback_)
            playback_->pause();
    }

    void seek(qint64 positionMs) override
    {
        if (playback_)
            playback_->setPosition(std::max<qint64>(0, positionMs));
    }

    qint64 positionMs() const override { return playback_ ? std::max<qint64>(0, playback_->position()) : 0; }
    qint64 durationMs() const override { return playback_ ? std::max<qint64>(0, playback_->duration()) : 0; }

    double rate() const override
    {
        // Only the playing state has a rate; otherwise, and without a playback object, it is 0.0.
        return playback_ && playback_->state() == AudioPlayback::State::playing ? playback_->playbackRate() : 0.0;
    }

private:
    QTimer ticker_;
    std::unique_ptr<AudioPlayback> playback_; // last: goes first, while the ticker it drives is alive
};

} // namespace

std::unique_ptr<NarrationAudioPlayer> NarrationAudioPlayer::makeDefault()
{
    return std::make_unique<MultimediaNarrationPlayer>();
}

} // namespace sorvel
