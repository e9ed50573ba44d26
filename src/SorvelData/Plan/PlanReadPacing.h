#pragma once

#include "SorvelData/Plan/PlannerMutationReplay.h"

#include <QHash>
#include <QList>
#include <QString>
#include <compare>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// When the live watches re-read a plan. Every change of a subject's live planner-state document
// arrives as a beacon; reading on each one would flood the planner during bursts, reading late
// leaves the screens stale. Nothing here touches the network: the read is the owner's callback,
// and the owner reports its end. Time is seconds on one monotonic clock.
namespace sorvel {

// The position of the authoritative plan: its progress-reset generation, then the planner-inputs
// revision within it.
struct PlanTuple {
    qint64 resetGeneration = 0;
    qint64 inputsRevision = 0;

    auto operator<=>(const PlanTuple&) const = default;
    bool operator==(const PlanTuple&) const = default;
};

// What a finished plan read reflects; `plan` absent when the read returned no plan position.
struct PlanReadCoverage {
    qint64 resetGeneration = 0;
    std::optional<PlanTuple> plan{};

    bool operator==(const PlanReadCoverage&) const = default;
};

// One decoded planner-state document.
struct PlannerStateBeacon {
    // The projection revision; a rise means the projection changed. Never negative.
    qint64 notification = 0;
    qint64 resetGeneration = 0;
    // Absent unless the document carries both parts of the authoritative position.
    std::optional<PlanTuple> plan{};

    bool operator==(const PlannerStateBeacon&) const = default;
};

enum class PlanBeaconDecision {
    initial, // the first beacon this watermark saw
    behind,  // a generation or plan position was announced that no read covered
    newer,   // only the notification number rose
    covered, // nothing to read
};

// What beacons announced and what reads covered, for one watched subject.
struct PlanBeaconWatermark {
    std::optional<qint64> seenNotification{};
    qint64 seenResetGeneration = 0;
    std::optional<PlanTuple> seenPlan{};
    qint64 readResetGeneration = 0;
    std::optional<PlanTuple> readPlan{};

    PlanBeaconDecision noteNotification(const PlannerStateBeacon& beacon);
    // behind or covered.
    PlanBeaconDecision noteRead(qint64 resetGeneration, const std::optional<PlanTuple>& plan);
    // A read about to start is taken to cover everything seen so far.
    void markSeenAsRead();
};

// Turns classified beacons into at most one read at a time, with at most one more queued behind
// it: urgent beacons are read 0.4 s after the last of a burst, ordinary ones no sooner than 15 s
// after the previous read start while they come less than 5 s apart (2 s while a completion is
// followed). Thread-safe; nothing is called out under its lock except the clock's scheduling.
class PlanBeaconReadPacer : public std::enable_shared_from_this<PlanBeaconReadPacer> {
public:
    // The pacer's time and timers. `after` runs the block once after the delay (seconds) on some
    // other thread, never inside the call, and answers a function that keeps it from running.
    struct Clock {
        using Cancel = std::function<void()>;
        std::function<double()> now;
        std::function<Cancel(double seconds, std::function<void()> block)> after;

        // Boot time (counts through suspend) and one process-wide timer thread.
        static Clock system();
    };

    static constexpr double urgentDelay = 0.4;
    static constexpr double burstWindow = 5.0;
    static constexpr double burstSpacing = 15.0;
    static constexpr double completionSpacing = 2.0;
    static constexpr double completionFollowWindow = 10.0;

    // `startRead` begins one read; its owner calls readDidFinish exactly once when that read ends.
    // It must hold its owner weakly.
    static std::shared_ptr<PlanBeaconReadPacer> make(Clock clock, std::function<void()> startRead);

    // A beacon of that kind; `source` tells urgent beacons of different subjects apart (absent
    // in a plan watch).
    void noteBeacon(PlanBeaconDecision decision, const std::optional<QString>& source = std::nullopt);
    void followCompletion(PlannerCompletionPhase phase);
    void readDidFinish();
    // True when work was pending (a timer armed or a read running). A running read goes on; its
    // end starts nothing.
    bool pause();
    // Arms nothing by itself; the next beacon does.
    void resume();
    // Final: no read starts after it, not even a queued one.
    void stop();

    PlanBeaconReadPacer(Clock clock, std::function<void()> startRead);

private:
    void armTimerLocked(double delay);
    void timerFired(quint64 token);
    void cancelTimerLocked();

    const Clock clock_;
    const std::function<void()> startRead_;
    std::mutex mutex_;
    Clock::Cancel cancelTimer_;
    quint64 timerToken_ = 0;
    bool urgentPending_ = false;
    std::optional<QString> urgentSource_;
    bool reading_ = false;
    bool readAgain_ = false;
    std::optional<double> lastNotificationAt_;
    std::optional<double> lastReadStart_;
    double completionFollowUntil_;
    bool stopped_ = false;
    bool paused_ = false;
};

// The plan reads of the live repository, per subject: reads in flight, the coverage of the last
// one to finish and who waits for the next, so a watch can take in a screen's read instead of
// making its own. One per process (shared()); tests make their own.
class PlanReadLedger {
public:
    using Observer = std::function<void(const std::optional<PlanReadCoverage>&)>;
    static constexpr double joinWindow = 2.0;

    explicit PlanReadLedger(std::function<double()> now);
    static const std::shared_ptr<PlanReadLedger>& shared();

    void beginRead(const QString& setId);
    // Absent coverage: the read failed. Every waiter hears the first read that finishes.
    void finishRead(const QString& setId, const std::optional<PlanReadCoverage>& coverage);
    // A read in flight (the observer hears it later) or finished at most 2 s ago (at once): true.
    bool joinRead(const QString& setId, Observer observer);
    bool lastReadFailed(const QString& setId) const;

private:
    struct Entry {
        int inFlight = 0;
        std::optional<double> finishedAt{};
        std::optional<PlanReadCoverage> coverage{};
        QList<Observer> waiters{};
    };
    const std::function<double()> now_;
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

// The pacing of one subject's plan watch: its watermark, its pacer and the shared ledger, and
// whether the watch is parked (nobody consumes it: beacons only move the watermark).
class PlanWatchPacing : public std::enable_shared_from_this<PlanWatchPacing> {
public:
    static constexpr double freshCoverageAge = 30.0;

    PlanWatchPacing(QString setId, std::shared_ptr<PlanReadLedger> ledger, std::function<double()> now);
    // Set once, right after creation.
    void setPacer(std::shared_ptr<PlanBeaconReadPacer> pacer);
    std::shared_ptr<PlanBeaconReadPacer> pacer() const;

    void noteBeacon(const PlannerStateBeacon& beacon);
    void noteReadCoverage(const std::optional<PlanReadCoverage>& coverage);
    // The watch's own read ended; success: a snapshot was handed on.
    void readDidFinish(bool success);
    // Marks everything seen as read, then runs `startRead` (the watch's read).
    void beginPacedRead(const std::function<void()>& startRead);
    void noteCompletionPhase(PlannerCompletionPhase phase);
    void park();
    void unpark();
    // Parked, its last covering read less than 30 s old, and the last shared read did not fail.
    bool hasFreshCoverage() const;

private:
    void tellPacer(PlanBeaconDecision decision) const;
    PlanReadLedger::Observer coverageObserver();

    const QString setId_;
    const std::shared_ptr<PlanReadLedger> ledger_;
    const std::function<double()> now_;
    mutable std::mutex mutex_;
    PlanBeaconWatermark watermark_;
    std::shared_ptr<PlanBeaconReadPacer> pacer_;
    std::optional<double> coveredAt_;
    bool parked_ = false;
};

} // namespace sorvel
