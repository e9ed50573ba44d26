#pragma once

#include "SorvelFeaturePlan/Narration/NarrationMediaControls.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>

namespace sorvel {

// The narration on the desktop's media controls through MPRIS (the freedesktop media player
// interface on the session bus): keyboard media keys and the desktop's media widget play, pause,
// seek and skip between segments, and show the title and source. Registered on the bus only while
// commands are installed. GUI thread only.
class MprisMediaControls final : public QObject, public NarrationMediaControls {
    Q_OBJECT
public:
    // `serviceSuffix` tells instances apart ("org.mpris.MediaPlayer2.sorvel.<suffix>").
    explicit MprisMediaControls(QDBusConnection connection = QDBusConnection::sessionBus(),
                                QString serviceSuffix = {});
    ~MprisMediaControls() override;

    void install(Handlers handlers) override;
    void remove() override;
    void setSegmentCommandsEnabled(bool previous, bool next) override;
    void setNowPlaying(const std::optional<NowPlaying>& nowPlaying) override;
    void setPlaybackState(PlaybackState state) override;

    QString serviceName() const { return serviceName_; }
    bool isRegistered() const { return registered_; }

private:
    friend class MprisPlayerAdaptor;
    friend class MprisRootAdaptor;
    void announce(const QVariantMap& changed);
    QVariantMap metadata() const;
    QString playbackStatus() const;

    QDBusConnection connection_;
    QString serviceName_;
    bool registered_ = false;
    Handlers handlers_;
    std::optional<NowPlaying> nowPlaying_;
    PlaybackState state_ = PlaybackState::stopped;
    bool canPrevious_ = false;
    bool canNext_ = false;
};

} // namespace sorvel
