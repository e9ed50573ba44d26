#pragma once

#include <QHash>
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace sorvel {

// The lock a replay holds across its requests, so that at most one delivery of the work it guards
// runs at a time: one lock per key (the planner's per subject; the quiz engines' under the empty
// key, one for everything). Waiters are served strictly in arrival order: a release hands the lock
// straight to the longest waiter, so nobody can take it in between. Blocking, for worker threads
// only.
//
// Locks have a rank and are taken in ascending rank (a subject's before the attempt sync's, that one
// before the answer replay's). Debug builds report, on the thread that takes it, a lock taken while
// one of the same or a higher rank is held ("replay.drainLock.order"); release a lock on the
// thread that took it.
class DrainLock {
public:
    enum class Rank { subject = 0, attemptSync = 1, answerReplay = 2 };

    DrainLock(Rank rank, QString name);
    DrainLock(const DrainLock&) = delete;
    DrainLock& operator=(const DrainLock&) = delete;

    // Returns once the caller holds the key's lock. Throws CancellationError once stopped, or when
    // the caller's task is cancelled while it waits.
    void acquire(const QString& key = {});
    // Hands the key's lock to its longest waiter, or frees it.
    void release(const QString& key = {});
    // Fails the waiters and every later acquire; a holder keeps the lock until it releases.
    void stop();
    bool isStopped() const;

    Rank rank() const { return rank_; }
    const QString& name() const { return name_; }
    bool isHeld(const QString& key = {}) const;
    int waiterCount(const QString& key = {}) const;

    // Holds the key's lock while it lives (the constructor throws as acquire() does).
    class Holder {
    public:
        explicit Holder(DrainLock& lock, QString key = {}) : lock_(lock), key_(std::move(key)) { lock_.acquire(key_); }
        ~Holder() { lock_.release(key_); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        DrainLock& lock_;
        QString key_;
    };

private:
    struct Waiter {
        bool granted = false;
    };
    struct Key {
        bool held = false;
        std::deque<std::shared_ptr<Waiter>> waiters;
    };
    void noteTaken();
    void noteReleased();

    const Rank rank_;
    const QString name_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    // Only keys that are held (or waited for) are kept.
    QHash<QString, Key> keys_;
};

} // namespace sorvel
