#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

namespace sorvel {

// The audio player under the narration controller: one item at a time, positions in whole
// milliseconds. It reports its position once per second of playback, its time control (what it is
// doing now), the end of the item, a failure of the item and stalls. Lives on the GUI thread.
class NarrationAudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class TimeControl { paused, waiting, playing };

    using QObject::QObject;
    ~NarrationAudioPlayer() override = default;

    // Replaces the item; a remote stream may buffer ahead. Playback does not start.
    virtual void setSource(const QUrl& url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Exactly there (no tolerance); negative counts as 0.
    virtual void seek(qint64 positionMs) = 0;
    // Negative or unusable times read as 0.
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    virtual double rate() const = 0;

    // The real player (QtMultimedia).
    static std::unique_ptr<NarrationAudioPlayer> makeDefault();

signals:
    void ticked(qint64 positionMs);
    void timeControlChanged(sorvel::NarrationAudioPlayer::TimeControl control);
    void finished();
    void itemFailed(const QString& message);
    void failedToPlayToEnd(const QString& message);
    void stalled();
};

} // namespace sorvel
