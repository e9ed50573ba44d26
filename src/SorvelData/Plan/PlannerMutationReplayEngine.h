#pragma once

#include "SorvelData/Journal/DrainLock.h"
#include "SorvelData/Journal/ReplayBackoff.h"
#include "SorvelData/Journal/ReplayPacing.h"
#include "SorvelData/Journal/ReplayThreads.h"
#include "SorvelData/Journal/StoredOutcomes.h"
#include "SorvelData/Plan/PlannerMutationReplay.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/PlannerMutationJournalRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

class PlannerCanonicalSnapshotStore;
class PlannerMutationJournal;
class PlannerQuizWork;
class SessionTokenProvider;
class SubjectPlanRepository;

struct PlannerMutationReplayEngineEnvironment {
    // Its monotonic time paces the back-off. Required.
    std::shared_ptr<Clock> clock;
    // Hears the sending and confirmation of completions; none: nobody is told.
    std::shared_ptr<PlannerCompletionPhaseRegistry> completionPhases{};
    // The token provider of the session the engine serves (the one its base sends with); ended by
    // stop(), so nothing of this session leaves after it.
    std::shared_ptr<SessionTokenProvider> sessionTokens{};
    ReplayBackoff backoff{};
};

// Sends the plan actions of one signed-in user, journalled first, to the server through `base`.
// The actions of one subject (set id) go strictly one after another in journal order: a drain of a
// subject holds that subject's lock (a DrainLock keyed by set id: first come, first served; never a
// lock held across I/O by anybody else) and replays its pending records in sequence; callers of
// submit wait for their own record's outcome, and callers of the same action share one outcome.
// The subject's quiz work (`quizWork`, which the replay coordinator gives; none: there is none)
// goes before its records, and a quiz's answers before its plan task's finalize.
//
// A failure is classified: final failures drop the record, retryable ones leave it pending. A
// record that keeps failing (or a start the server keeps not starting) waits out a growing pause
// before the next drain sends it again, and the records after it wait with it, so nothing is
// reordered; after a few failures in a row it shows in stuckRecords().
//
// Drains run on the calling thread (never the GUI thread); background replays and plan watch
// work run on threads the engine owns. stop() (also the destructor) ends the session's work: the
// in-flight requests are cancelled, waiters and later calls get CancellationError, the session's
// tokens are ended and the engine's threads joined.
class PlannerMutationReplayEngine {
public:
    using Record = PlannerMutationJournalRecord;
    using Payload = PlannerMutationJournalRecord::Payload;
    using Value = PlannerMutationReplayValue;
    using Environment = PlannerMutationReplayEngineEnvironment;

    PlannerMutationReplayEngine(std::shared_ptr<SubjectPlanRepository> base, std::shared_ptr<PlannerMutationJournal> journal,
                                std::shared_ptr<PlannerQuizWork> quizWork,
                                std::shared_ptr<PlannerCanonicalSnapshotStore> snapshotStore, Environment environment);
    ~PlannerMutationReplayEngine();
    PlannerMutationReplayEngine(const PlannerMutationReplayEngine&) = delete;
    PlannerMutationReplayEngine& operator=(const PlannerMutationReplayEngine&) = delete;

    PlannerMutationJournal& journal() const { return *journal_; }
    const std::shared_ptr<SubjectPlanRepository>& base() const { return base_; }

    // ---- actions ----

    // Journals the record (unless a caller already waits on its id), drains its subject and
    // returns this record's value: the server's, or the placeholder of an action still pending.
    Value submit(const Record& record);
    // Sends a journalled progress reset under its saved operation id and drops what it voids. The
    // caller holds the subject's drain.
    PlanProgressResetResult replayReset(const Record& record, PlannerCanonicalSnapshotStore* store);

    // ---- replays that serve no single caller ----

    // Everything pending for the subject, under its drain. Failures are logged; only CancellationError
    // (the engine stopped, or the caller's task was cancelled) leaves it.
    void replayPending(const QString& setId);
    // Every subject with pending plan records or pending quiz work; fails as replayPending.
    void replayAllPending();
    // A replayPending of the subject on an engine thread, unless one is running already.
    void scheduleBackgroundReplay(const QString& setId);
    // The snapshot with the subject's pending completions and skips painted on (none: none).
    std::optional<SubjectPlanSnapshot> overlayPendingMutations(const std::optional<SubjectPlanSnapshot>& snapshot,
                                                               const QString& setId);

    // ---- the subject's drain ----

    // Returns once the caller holds the subject's drain. Throws CancellationError when the engine
    // stops or the caller's task is cancelled while waiting.
    void acquireDrain(const QString& setId);
    // Hands the drain to the longest waiting caller, or frees it.
    void releaseDrain(const QString& setId);

    // Holds the subject's drain while it lives: acquired by the constructor (which throws as
    // acquireDrain does), released by the destructor.
    class DrainLock {
    public:
        DrainLock(PlannerMutationReplayEngine& engine, QString setId) : engine_(engine), setId_(std::move(setId))
        {
            engine_.acquireDrain(setId_);
        }
        ~DrainLock() { engine_.releaseDrain(setId_); }
        DrainLock(const DrainLock&) = delete;
        DrainLock& operator=(const DrainLock&) = delete;

    private:
        PlannerMutationReplayEngine& engine_;
        QString setId_;
    };

    // ---- the session ----

    // Runs `work` on an engine thread under the session's cancellation; joined by stop(). False
    // (and nothing runs) once stopped.
    bool runOwned(std::function<void()> work);
    void stop();
    bool isStopped() const;

    // A record that failed `failures` times in a row and waits until the next attempt.
    struct StuckRecord {
        QString recordId;
        QString setId;
        int failures = 0;
        std::optional<QString> lastError;
    };
    QList<StuckRecord> stuckRecords() const;

    // ---- inspection ----

    bool isDraining(const QString& setId) const;
    int drainWaiterCount(const QString& setId) const;
    int awaitingResultCount(const QString& recordId) const;
    bool hasOutcome(const QString& recordId) const;
    int backgroundReplayCount() const;

    // ---- rules ----

    // What a caller receives for an action that is journalled but not confirmed yet; throws for a
    // reset, which has none.
    static Value placeholderValue(const Payload& payload);
    static std::optional<PlannerMutationAcknowledgement> acknowledgementFromValue(const Value& value);
    // Whether the record stays pending (true) or is ended (false) after this failure.
    static bool isRetryableReplayError(const std::exception& error);
    static bool isCompletionPredatingReset(const std::exception& error);

private:
    struct Outcome {
        std::optional<Value> success;
        std::optional<QString> failure;
    };
    class WorkScope;

    std::optional<Value> drain(const QString& setId, const std::optional<QString>& awaited, const Payload* submitted);
    Value replay(const Record& record, bool announceSending);
    Value replayRecord(const Payload& payload, bool announceSending);
    Value acceptCompletion(const std::optional<PlanTaskCompletionResult>& result, const QString& setId);
    bool noteResultResetGeneration(const std::optional<PlanTaskCompletionResult>& result, const QString& setId);
    void replaySubject(const QString& setId);
    void announce(const QString& setId, PlannerCompletionPhase phase) const;

    void recordOutcome(const Outcome& outcome, const QString& recordId);
    Value takeStoredOutcome(const QString& recordId);

    std::shared_ptr<SubjectPlanRepository> base_;
    std::shared_ptr<PlannerMutationJournal> journal_;
    std::shared_ptr<PlannerQuizWork> quizWork_;
    std::shared_ptr<PlannerCanonicalSnapshotStore> snapshotStore_;
    Environment environment_;
    ReplayPacing pacing_;
    // Cancelled by stop(); every piece of the engine's work runs under it.
    std::shared_ptr<CancellationToken> session_ = CancellationToken::make();
    sorvel::DrainLock drainLock_{sorvel::DrainLock::Rank::subject, QStringLiteral("planSubjects")};
    StoredOutcomes<Outcome> outcomes_;

    mutable std::mutex mutex_;
    bool stopped_ = false;
    QSet<QString> backgroundReplays_;

    // Last: joined before the rest goes.
    ReplayThreads threads_;
};

} // namespace sorvel
