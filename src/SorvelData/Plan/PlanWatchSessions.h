#pragma once

#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/DocumentDatabase/DocumentDatabase.h"
#include "SorvelData/Plan/PlanReadPacing.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QHash>
#include <QStringList>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

// The live watches of the planner state the server keeps per subject in the document database
// (userFlashcardSets/<uid>/flashcardSets/<set>/plannerState/current): the plan watch of one subject,
// its beacon stream, and the planner home watch over every subject. Their changes lead to paced
// re-reads through the plan API; the watches themselves read nothing from the documents but the
// plan positions.
namespace sorvel {

class HostedServices;

// What a watch is built from: the live repository's plan API and user, and the services around.
struct PlanWatchContext {
    PlanAPI api;
    // Trimmed of whitespace by whoever fills it; empty: nothing is watched.
    QString uid;
    // The document database and whether it is configured.
    const HostedServices* hostedServices = nullptr;
    // The session's completion phases; none: no watch follows completions.
    std::shared_ptr<PlannerCompletionPhaseRegistry> completionPhases{};
    PlanBeaconReadPacer::Clock clock;
    std::shared_ptr<PlanReadLedger> ledger = PlanReadLedger::shared();

    // Configured and signed in: the database to listen to; otherwise null.
    std::shared_ptr<DocumentDatabase> database() const;
};

// The planner-state document's path for a user and subject.
DocumentPath plannerStateDocumentPath(const QString& uid, const QString& setId);
// "projectionRevision" and "progressResetGeneration" (0 unless at least 1) and the authoritative plan
// position (only with both of its fields); a missing document reads as all fields missing.
PlannerStateBeacon decodePlannerStateBeacon(const DocumentSnapshot& snapshot);

// Drops the first event offered (a listener's report of the state it found); passes the rest.
class FirstEventGate {
public:
    bool pass();

private:
    std::mutex mutex_;
    bool consumed_ = false;
};

// The plan watch of one subject. A new stream reuses the watch parked under the same user and
// subject (its consumer went away less than 30 s ago), else starts one: listener, pacing, completion
// observer. It yields the snapshot of every paced projection-only read; when its stream ends it
// parks, and 30 s later it stops unless a stream took it again.
class SubjectPlanWatchSession : public std::enable_shared_from_this<SubjectPlanWatchSession> {
public:
    static constexpr double parkedLifetime = 30.0;

    // The stream of plan snapshots; finished at once when the services are not configured or
    // there is no user.
    static Channel<SubjectPlanSnapshot> watchPlan(const PlanWatchContext& context, const QString& setId);
    // One tick per change of the subject's planner state after the first; only the newest is held.
    static Channel<std::monostate> watchBeacons(const PlanWatchContext& context, const QString& setId);
    // A parked watch of the subject still vouches for the plan it last read.
    static bool hasFreshCoverage(const QString& uid, const QString& setId);
    // The parked watch of the user and subject, if any (for inspection).
    static std::shared_ptr<SubjectPlanWatchSession> parked(const QString& uid, const QString& setId);

    SubjectPlanWatchSession(PlanWatchContext context, QString setId, Channel<SubjectPlanSnapshot>::Sender continuation);
    ~SubjectPlanWatchSession();

    // Final: listener, completion observer, pacer and running read go; the stream is left as it is.
    void stop();
    bool isTerminated() const;

private:
    QString key() const;
    void start();
    void activate(Channel<SubjectPlanSnapshot>::Sender continuation);
    void park();
    void expire();
    bool unregister();
    void handleSnapshot(const DocumentSnapshot* snapshot, const DocumentDatabaseError* error);
    void startPacedRead();
    void refetch(const std::shared_ptr<PlanWatchPacing>& pacing);

    const PlanWatchContext context_;
    const QString setId_;
    mutable std::mutex mutex_;
    Channel<SubjectPlanSnapshot>::Sender continuation_;
    ListenerRegistration listener_;
    TaskHandle inFlightTask_;
    std::shared_ptr<PlanWatchPacing> pacing_;
    std::function<void()> stopFollowingCompletions_;
    std::function<void()> cancelExpiry_;
    bool terminated_ = false;
};

// The planner home of one day kept current: one listener on the user's subject collection (any
// change: an ordinary re-read), one on the planner state of every subject the last home listed
// (changed after every read), and one pacer for all. Never parked; it stops when its stream ends.
class PlannerHomeWatchSession : public std::enable_shared_from_this<PlannerHomeWatchSession> {
public:
    // With an initial home: no first read; the listeners follow its subjects and it is not yielded.
    static Channel<PlannerHomeResponse> watch(const PlanWatchContext& context, const std::optional<QString>& date,
                                              const std::optional<QString>& timeZone,
                                              const std::optional<PlannerHomeResponse>& initial);

    PlannerHomeWatchSession(PlanWatchContext context, std::optional<QString> date, std::optional<QString> timeZone,
                            Channel<PlannerHomeResponse>::Sender continuation);
    ~PlannerHomeWatchSession();

    void stop();
    // The subjects whose planner state is listened to (for inspection).
    QStringList listenedSubjects() const;

private:
    void start(const std::optional<PlannerHomeResponse>& initial);
    void listenToSubjectSets();
    void handleSubjectSetsSnapshot(const std::shared_ptr<FirstEventGate>& gate, const DocumentDatabaseError* error);
    void updateSetListeners(const QStringList& subjectIds);
    void listenToPlannerState(const QString& subjectId);
    void handlePlannerStateSnapshot(const QString& subjectId, const DocumentSnapshot* snapshot,
                                    const DocumentDatabaseError* error);
    void noteSetBeacon(const QString& subjectId, const PlannerStateBeacon& beacon);
    void dropSubject(const QString& subjectId);
    void startPacedRead();
    void initialFetch();
    void refetch(const std::shared_ptr<PlanBeaconReadPacer>& pacer);
    PlannerHomeResponse fetchHome() const;
    std::shared_ptr<PlanBeaconReadPacer> pacer() const;
    void finishStream();

    const PlanWatchContext context_;
    const std::optional<QString> pinnedDate_;
    const std::optional<QString> pinnedTimeZone_;
    mutable std::mutex mutex_;
    Channel<PlannerHomeResponse>::Sender continuation_;
    ListenerRegistration membershipListener_;
    std::map<QString, ListenerRegistration> listenersBySubjectId_;
    QHash<QString, PlanBeaconWatermark> watermarksBySubjectId_;
    TaskHandle inFlightTask_;
    std::shared_ptr<PlanBeaconReadPacer> pacer_;
    bool terminated_ = false;
};

} // namespace sorvel
