#pragma once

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

private:
    QString path_;
    int descriptor_ = -1;
};

} // namespace sorvel
