#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sorvel::testing {

// A named pipe nobody writes to (made with mkfifo): a file that never answers, as a share gone
// quiet is. Whoever opens it to read waits for good; after `cap` the pipe lets such a reader go
// (it then reads nothing), and says so in hadToRelease(), so a fault ends the test instead of
// hanging it. It lets a reader still waiting go when it goes, too.
class UnansweredPipe {
public:
    explicit UnansweredPipe(QString path, std::chrono::seconds cap = std::chrono::seconds(30));
    ~UnansweredPipe();
    UnansweredPipe(const UnansweredPipe&) = delete;
    UnansweredPipe& operator=(const UnansweredPipe&) = delete;

    const QString& path() const { return path_; }
    bool made() const { return made_; }
    // Someone was still waiting on the pipe when the cap passed.
    bool hadToRelease() const;

private:
    // Opens the writing end when a reader waits on the other; true when one did.
    bool releaseReader();

    QString path_;
    bool made_ = false;
    mutable std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    bool released_ = false;
    std::thread watchdog_;
};

// Picks named like files that are none, in `folder`: a named pipe (`pipeName`), a link to nothing
// (`danglingName`) and a link to /dev/zero (`deviceName`), which reads without end.
class PicksThatAreNoFiles {
public:
    PicksThatAreNoFiles(const QString& folder, const QString& pipeName, const QString& danglingName, const QString& deviceName);

    UnansweredPipe pipe;
    QString dangling;
    QString device;
    bool made() const { return made_; }

private:
    bool made_ = false;
};

} // namespace sorvel::testing
