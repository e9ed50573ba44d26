#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace sorvel {

// The lock a quiz drain holds across its requests, so that at most one delivery of quiz work runs
// at a time. Waiters are served strictly in arrival order: a release hands the lock straight to the
// longest waiter, so nobody can take it in between. Blocking, for worker threads only.
//
// Locks have a rank and are taken in ascending rank (the attempt sync's before the answer
// replay's). Debug builds report, on the thread that takes it, a lock taken while one of the same
// or a higher rank is held ("quiz.drainLock.order"); release a lock on the thread that took it.
class QuizDrainLock {
public:
    enum class Rank { attemptSync = 1, answerReplay = 2 };

    QuizDrainLock(Rank rank, QString name);
    QuizDrainLock(const QuizDrainLock&) = delete;
    QuizDrainLock& operator=(const QuizDrainLock&) = delete;

    // Returns once the caller holds the lock. Throws CancellationError once stopped, or when the
    // caller's task is cancelled while it waits.
    void acquire();
    // Hands the lock to the longest waiter, or frees it.
    void release();
    // Fails the waiters and every later acquire; a holder keeps the lock until it releases.
    void stop();

    Rank rank() const { return rank_; }
    const QString& name() const { return name_; }
    bool isHeld() const;
    int waiterCount() const;

    // Holds the lock while it lives (the constructor throws as acquire() does).
    class Holder {
    public:
        explicit Holder(QuizDrainLock& lock) : lock_(lock) { lock_.acquire(); }
        ~Holder() { lock_.release(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        QuizDrainLock& lock_;
    };

private:
    struct Waiter {
        bool granted = false;
    };
    void noteTaken();
    void noteReleased();

    const Rank rank_;
    const QString name_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool stopped_ = false;
    std::deque<std::shared_ptr<Waiter>> waiters_;
};

} // namespace sorvel
