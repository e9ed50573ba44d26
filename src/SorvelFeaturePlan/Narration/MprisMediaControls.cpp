/*
 * Offers the narration to the desktop's media controls over D-Bus, as an MPRIS player. Two
 * adaptors, children of MprisMediaControls, answer the bus: they read its state at the time of
 * each request and pass commands to the handlers given to install(). In the other direction the
 * setters store the new state and announce it as a property change. Storing works at any time, but
 * announcements go out only between a successful install() and remove().
 */
#include "SorvelFeaturePlan/Narration/MprisMediaControls.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace sorvel {

namespace {
// MPRIS fixes this path; clients look for the player here.
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// One id serves for every narration, so it tells "a track of ours" from others but not one
// narration from the next.
const QString trackPath = QStringLiteral("/app/sorvel/narration/track");
} // namespace

// Q_CLASSINFO sets the interface name clients see. As the class is declared in a .cpp file, its
// Q_OBJECT needs the .moc include at the end.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    explicit MprisRootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Sorvel"); }
    // Shared by both list properties; empty, in keeping with OpenUri, which does nothing.
    QStringList none() const { return {}; }
public slots:
    // The interface requires both methods; canRaise and canQuit tell clients not to expect
    // anything from them.
    void Raise() {}
    void Quit() {}
};

// Holds no playback state of its own, so a property read gives what the controls hold at that
// moment.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canControl)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    MprisPlayerAdaptor(QObject* parent, MprisMediaControls* controls) : QDBusAbstractAdaptor(parent), controls_(controls) {}
    QString playbackStatus() const { return controls_->playbackStatus(); }
    QVariantMap metadata() const { return controls_->metadata(); }
    qlonglong position() const
    {
        // MPRIS counts in microseconds: 12.5 s becomes 12500000. The value is the one from the
        // last setNowPlaying() and does not advance by itself between calls.
        return controls_->nowPlaying_ ? qlonglong(controls_->nowPlaying_->elapsedSeconds * 1e6) : 0;
    }
    // Also serves as the minimum and maximum, which tells clients that the speed can't be changed.
    double rate() const { return 1.0; }
    double volume() const { return 1.0; }
    bool canGoNext() const { return controls_->canNext_; }
    bool canGoPrevious() const { return controls_->canPrevious_; }
    bool canControl() const { return controls_->registered_; }
public slots:
    void Play() { call(controls_->handlers_.play); }
    void Pause() { call(controls_->handlers_.pause); }
    void PlayPause() { call(controls_->handlers_.toggle); }
    // Stop does the same as Pause.
    void Stop() { call(controls_->handlers_.pause); }
    void Next() { call(controls_->handlers_.next); }
    void Previous() { call(controls_->handlers_.previous); }
    // The offset may be negative. At 5 s an offset of -8000000 gives -3000000, which seekTo raises
    // to 0.
    void Seek(qlonglong offsetMicroseconds) { seekTo(position() + offsetMicroseconds); }
    void SetPosition(const QDBusObjectPath& track, qlonglong positionMicroseconds)
    {
        // Ignores requests made for some other track id. A negative position is dropped here,
        // whereas Seek stops at the start.
        if (track.path() == trackPath && positionMicroseconds >= 0)
            seekTo(positionMicroseconds);
    }
    void OpenUri(const QString&) {}
signals:
    void Seeked(qlonglong position);

private:
    static void call(const std::function<void()>& handler)
    {
        if (handler)
            handler();
    }
    void seekTo(qlonglong microseconds)
    {
        // The handler takes milliseconds: 1500000 microseconds arrive as 1500.
        if (controls_->handlers_.seekTo)
            controls_->handlers_.seekTo(std::max<qlonglong>(0, microseconds) / 1000);
        // MPRIS does not report Position through PropertiesChanged, so this signal is how clients
        // learn of a jump.
        emit Seeked(std::max<qlonglong>(0, microseconds));
    }
    MprisMediaControls* controls_;
};

MprisMediaControls::MprisMediaControls(QDBusConnection connection, QString serviceSuffix)
    : connection_(std::move(connection))
{
    // The process id keeps two running copies from claiming the same bus name. The word in front
    // is needed because a part of a bus name can't begin with a digit; process 4321 gets
    // "instance4321".
    if (serviceSuffix.isEmpty())
        serviceSuffix = QStringLiteral("instance") + QString::number(QCoreApplication::applicationPid());
    serviceName_ = QStringLiteral("org.mpris.MediaPlayer2.sorvel.") + serviceSuffix;
    // Qt exports the adaptors it finds as children of the registered object, so they must exist
    // before install(). The parent also deletes them.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this, this);
}

MprisMediaControls::~MprisMediaControls() { remove(); }

void MprisMediaControls::install(Handlers handlers)
{
    // Replaced before the check, so calling install() again swaps the handlers without registering
    // twice.
    handlers_ = std::move(handlers);
    if (registered_ || !connection_.isConnected())
        return;
    // The object comes before the name, so a client that reacts to the name finds the player
    // already there.
    if (!connection_.registerObject(objectPath, this, QDBusConnection::ExportAdaptors))
        return;
    if (!connection_.registerService(serviceName_)) {
        // Undone when the name can't be had, so that registered_ being false means nothing is
        // exported and install() can be tried again.
        connection_.unregisterObject(objectPath);
        return;
    }
    registered_ = true;
}

void MprisMediaControls::remove()
{
    // Dropped even when nothing was registered, which releases whatever the handlers captured.
    handlers_ = {};
    if (!registered_)
        return;
    // The reverse of install(): the name goes first, so clients see the player leave before its
    // object does.
    connection_.unregisterService(serviceName_);
    connection_.unregisterObject(objectPath);
    registered_ = false;
}

void MprisMediaControls::setSegmentCommandsEnabled(bool previous, bool next)
{
    if (canPrevious_ == previous && canNext_ == next)
        return;
    canPrevious_ = previous;
    canNext_ = next;
    announce({{QStringLiteral("CanGoPrevious"), previous}, {QStringLiteral("CanGoNext"), next}});
}

void MprisMediaControls::setNowPlaying(const std::optional<NowPlaying>& nowPlaying)
{
    nowPlaying_ = nowPlaying;
    // Sent on each call without comparing, unlike the other two setters.
    announce({{QStringLiteral("Metadata"), metadata()}});
}

void MprisMediaControls::setPlaybackState(PlaybackState state)
{
    // exchange stores the new state and returns the old one, so playbackStatus() already gives the
    // new text.
    if (std::exchange(state_, state) != state)
        announce({{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

QVariantMap MprisMediaControls::metadata() const
{
    // MPRIS reserves this path for "no track".
    if (!nowPlaying_)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
    // The length is in microseconds, and the artist is a list because the field is defined as one.
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackPath))},
            {QStringLiteral("mpris:length"), qlonglong(nowPlaying_->durationSeconds * 1e6)},
            {QStringLiteral("xesam:title"), nowPlaying_->title},
            {QStringLiteral("xesam:artist"), QStringList{nowPlaying_->artist}}};
}

QString MprisMediaControls::playbackStatus() const
{
    switch (state_) {
    case PlaybackState::playing:
        return QStringLiteral("Playing");
    case PlaybackState::paused:
        return QStringLiteral("Paused");
    case PlaybackState::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

void MprisMediaControls::announce(const QVariantMap& changed)
{
    // The setters have stored their values by now, so a client that reads the properties after a
    // later install() still gets the current ones.
    if (!registered_)
        return;
    // Qt's adaptors do not send PropertiesChanged by themselves, so the message is built by hand.
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The order is fixed by the signal: interface, changed values, then names of properties
    // without a value. The last list is empty because the values are sent along.
    signal << playerInterface << changed << QStringList();
    connection_.send(signal);
}

} // namespace sorvel

#include "MprisMediaControls.moc"

#include "moc_MprisMediaControls.cpp"
