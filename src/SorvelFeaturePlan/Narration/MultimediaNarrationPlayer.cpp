/*
 * Adapts QMediaPlayer to the narration player interface. Calls pass straight through to the
 * player, and what comes of them arrives as the base class's signals, wired once in the
 * constructor. The playback state also drives the ticker, so position ticks flow only while the
 * player is in its playing state.
 */
#include "SorvelFeaturePlan/Narration/NarrationAudioPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <cmath>

namespace sorvel {

namespace {

// QtMultimedia (GStreamer underneath). Position reports are paced to one a second of playback by a
// timer while playing; the backend's own position signal is far more frequent.
class MultimediaNarrationPlayer final : public NarrationAudioPlayer {
public:
    MultimediaNarrationPlayer()
    {
        player_.setAudioOutput(&output_);
        ticker_.setInterval(1000);
        // The position is read when the timer fires, not counted up from ticks, so late timeouts
        // add no drift.
        connect(&ticker_, &QTimer::timeout, this, [this] { emit ticked(positionMs()); });
        connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            // StoppedState takes the else branch too, so an item that ends gives paused as well as
            // finished.
            if (state == QMediaPlayer::PlayingState) {
                ticker_.start();
                emit timeControlChanged(TimeControl::playing);
            } else {
                ticker_.stop();
                emit timeControlChanged(TimeControl::paused);
            }
        });
        connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // Buffering means waiting only in the playing state; filling up while paused must not
            // look like an interruption.
            if (status == QMediaPlayer::EndOfMedia)
                emit finished();
            else if (status == QMediaPlayer::StalledMedia)
                emit stalled();
            else if (status == QMediaPlayer::BufferingMedia && player_.playbackState() == QMediaPlayer::PlayingState)
                emit timeControlChanged(TimeControl::waiting);
            else if (status == QMediaPlayer::InvalidMedia)
                emit itemFailed(player_.errorString());
        });
        connect(&player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
            // The position tells the two failures apart: an error at 0 ms is an item that never
            // started, one at 5000 ms a playback that broke off.
            if (player_.position() > 0)
                emit failedToPlayToEnd(message);
            else
                emit itemFailed(message);
        });
    }

    void setSource(const QUrl& url) override { player_.setSource(url); }
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    void seek(qint64 positionMs) override { player_.setPosition(std::max<qint64>(0, positionMs)); }
    qint64 positionMs() const override { return std::max<qint64>(0, player_.position()); }
    qint64 durationMs() const override { return std::max<qint64>(0, player_.duration()); }
    double rate() const override
    {
        // playbackRate() keeps the configured rate while paused, so 0.0 is given instead.
        return player_.playbackState() == QMediaPlayer::PlayingState ? player_.playbackRate() : 0.0;
    }

private:
    QMediaPlayer player_;
    QAudioOutput output_;
    QTimer ticker_;
};

} // namespace

std::unique_ptr<NarrationAudioPlayer> NarrationAudioPlayer::makeDefault()
{
    return std::make_unique<MultimediaNarrationPlayer>();
}

} // namespace sorvel
