#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

namespace sorvel {

// The lock one running app holds on its profile (its preferences, data and caches) for as long as
// it runs: a second app on the same profile would overwrite what the first wrote. The system ends
// the lock with the process, so an app that crashed leaves nothing to clean up.
class ProfileLock {
public:
    enum class State { held, heldByAnother, unavailable };

    explicit ProfileLock(QString path) : path_(std::move(path)) {}
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    const QString& path() const { return path_; }
    // Takes the lock when nobody holds it, making its folder when needed; `unavailable` when the
    // file cannot be made (a read-only folder). Holding it already, it is still held.
    State tryLock();
    bool isHeld() const { return descriptor_ >= 0; }
    void unlock();
    // Held, but its file removed from the path (by a cleaner, or by hand): takes a new file there,
    // with the same note, so that later starts find the lock again; the old one goes once the new
    // one is held. False when the new one cannot be had (the old one is kept then).
    bool keepAtPath();
    // Held, the file's text becomes `note` (where later starts reach the app); false when it could
    // not be written. Read by anyone through noteAt(), held or not.
    bool writeNote(const QByteArray& note);
    static QByteArray noteAt(const QString& path);

private:
    QString path_;
    int descriptor_ = -1;
    QByteArray note_;
};

} // namespace sorvel
