/*
 * Keeps plan and planner-home streams up to date from Firestore listeners. A listener event is
 * decoded into a beacon, a pacer decides when it is worth a read, and the read runs as a detached
 * task whose result goes to the stream's channel. A plan watch follows one document and outlives
 * its stream for a while, parked in a process-wide registry where the next stream for the same
 * user and set picks it up. A home watch follows the set collection plus one document per subject,
 * and each response decides which subjects are followed next. Session state sits behind the
 * session's mutex, and stopping is final.
 */
#include "SorvelData/Plan/PlanWatchSessions.h"

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentDatabase/Query.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include <QSet>
#include <vector>

namespace sorvel {

namespace {

const QString userSetsCollection = QStringLiteral("userFlashcardSets");
const QString setsCollection = QStringLiteral("flashcardSets");

// For uid u1 this is userFlashcardSets/u1/flashcardSets.
CollectionPath subjectCollectionPath(const QString& uid)
{
    return CollectionPath(userSetsCollection).document(uid).collection(setsCollection);
}

QString describe(const std::exception& error) { return replayErrorDescription(error); }

// A cancelled read (a stopped watch, or a newer read replacing it) is never reported.
bool isCancelledRead(const std::exception& error)
{
    // The second test catches a cancelled task whose read failed with some other exception type,
    // so that a stop does not show up in the log as an error.
    return dynamic_cast<const CancellationError*>(&error) || isCancelled();
}

// Installs the task of a new read unless the watch was stopped meanwhile (then the task is
// cancelled); the read it replaces is cancelled.
void replaceInFlightTask(std::mutex& mutex, const bool& terminated, TaskHandle& slot, TaskHandle task)
{
    // Receives the older task, so that it can be cancelled after the lock is released.
    TaskHandle replaced;
    {
        std::lock_guard lock(mutex);
        // The flag comes in by reference so that it is read here, under the mutex. Passed by value
        // it would be read before the lock, and a stop in between would leave the new task running
        // with nobody to cancel it.
        if (!terminated) {
            replaced = std::exchange(slot, std::move(task));
            // Resets the handle explicitly, because the check below takes a valid handle to mean
            // that the task was not installed.
            task = {};
        }
    }
    if (task.isValid())
        task.cancel();
    if (replaced.isValid())
        replaced.cancel();
}

// The parked plan watches, by uid + "/" + set id.
struct WatchRegistry {
    std::mutex mutex;
    // The map owns its watches: once the stream is gone, this entry keeps a parked session alive.
    // The registry mutex and a session's mutex are never held together; each method releases one
    // before taking the other, which rules out a deadlock between them.
    QHash<QString, std::shared_ptr<SubjectPlanWatchSession>> parked;

    static WatchRegistry& shared()
    {
        static WatchRegistry registry;
        return registry;
    }
};

} // namespace

std::shared_ptr<DocumentDatabase> PlanWatchContext::database() const
{
    // Null means there is nothing to listen to. The watch functions then hand back a stream that
    // is already closed.
    if (!hostedServices || !hostedServices->isConfigured() || uid.isEmpty())
        return nullptr;
    return hostedServices->firestore();
}

DocumentPath plannerStateDocumentPath(const QString& uid, const QString& setId)
{
    // For uid u1 and set s1 this is userFlashcardSets/u1/flashcardSets/s1/plannerState/current.
    return subjectCollectionPath(uid).document(setId).collection(QStringLiteral("plannerState")).document(QStringLiteral("current"));
}

PlannerStateBeacon decodePlannerStateBeacon(const DocumentSnapshot& snapshot)
{
    const auto read = [&](const char* name) { return firestoreIntValue(snapshot.field(QLatin1String(name))); };
    // Absent, zero and negative values all become 0, which keeps the notification number from
    // going negative: a missing field or -3 gives 0, while 7 stays 7.
    const auto atLeastOne = [](std::optional<qint64> value) { return value && *value >= 1 ? *value : 0; };
    PlannerStateBeacon beacon;
    beacon.notification = atLeastOne(read("projectionRevision"));
    beacon.resetGeneration = atLeastOne(read("progressResetGeneration"));
    const std::optional<qint64> planGeneration = read("authoritativePlanResetGeneration");
    const std::optional<qint64> planRevision = read("authoritativePlanInputsRevision");
    // Half a position cannot be compared, so both parts are required. They are taken as they
    // stand, without the clamping above: generation 0 with revision 5 gives {0, 5}, which orders
    // below {1, 0} because the generation is compared first.
    if (planGeneration && planRevision)
        beacon.plan = PlanTuple{*planGeneration, *planRevision};
    return beacon;
}

// False for the first call and true for each later one. A Firestore listener first delivers the
// current state, which is not a change; callers use the gate to skip that event. The exchange is
// done under the lock, so concurrent events cannot both count as the first.
bool FirstEventGate::pass()
{
    std::lock_guard lock(mutex_);
    return std::exchange(consumed_, true);
}

// ---- plan watch ----

SubjectPlanWatchSession::SubjectPlanWatchSession(PlanWatchContext context, QString setId,
                                                 Channel<SubjectPlanSnapshot>::Sender continuation)
    : context_(std::move(context)), setId_(std::move(setId)), continuation_(std::move(continuation))
{
}

SubjectPlanWatchSession::~SubjectPlanWatchSession() = default;

// Must stay the same string that watchPlan() and parked() build, or a parked watch would not be
// found again.
QString SubjectPlanWatchSession::key() const { return context_.uid + QLatin1Char('/') + setId_; }

// Revives the parked watch for this user and set if there is one, otherwise starts a new one.
// Either way the stream's termination handler owns the session, and the end of the stream parks it
// instead of stopping it.
Channel<SubjectPlanSnapshot> SubjectPlanWatchSession::watchPlan(const PlanWatchContext& context, const QString& setId)
{
    Channel<SubjectPlanSnapshot> stream;
    if (!context.database()) {
        stream.close();
        return stream;
    }
    std::shared_ptr<SubjectPlanWatchSession> watch;
    {
        WatchRegistry& registry = WatchRegistry::shared();
        std::lock_guard lock(registry.mutex);
        // Taking the entry out under the lock gives the watch to one caller only. A second stream
        // opened for the same set at that moment finds nothing and starts its own watch.
        watch = registry.parked.take(context.uid + QLatin1Char('/') + setId);
    }
    if (watch) {
        stream.onTermination([watch] { watch->park(); });
        watch->activate(stream.sender());
        return stream;
    }
    watch = std::make_shared<SubjectPlanWatchSession>(context, setId, stream.sender());
    // Installed before start(), which can already close the stream when listening fails. park()
    // does nothing on a stopped watch, so such a stream leaves nothing behind in the registry.
    stream.onTermination([watch] { watch->park(); });
    watch->start();
    return stream;
}

void SubjectPlanWatchSession::start()
{
    // The callbacks below end up in objects that this session owns, so a strong pointer in them
    // would form a cycle and the session would never be destroyed.
    const std::weak_ptr<SubjectPlanWatchSession> weak = weak_from_this();
    auto pacing = std::make_shared<PlanWatchPacing>(setId_, context_.ledger, context_.clock.now);
    // Weak for the same reason: the pacing owns the pacer, and the pacer owns the callback.
    const std::weak_ptr<PlanWatchPacing> weakPacing = pacing;
    pacing->setPacer(PlanBeaconReadPacer::make(context_.clock, [weak, weakPacing] {
        const auto pacing = weakPacing.lock();
        const auto watch = weak.lock();
        if (!pacing || !watch)
            return;
        // The block holds `watch` by reference and is valid only during this call. Going through
        // the pacing marks the announced positions as read before the read starts.
        pacing->beginPacedRead([&watch] { watch->startPacedRead(); });
    }));
    {
        std::lock_guard lock(mutex_);
        // Has to be in place before listening begins, since handleSnapshot() drops a beacon when
        // there is no pacing.
        pacing_ = pacing;
    }
    std::function<void()> stopFollowing;
    if (context_.completionPhases)
        stopFollowing = context_.completionPhases->observe(setId_, [weakPacing](PlannerCompletionPhase phase) {
            if (const auto pacing = weakPacing.lock())
                pacing->noteCompletionPhase(phase);
        });
    ListenerRegistration registration;
    if (const auto database = context_.database()) {
        try {
            registration = database->listen(
                plannerStateDocumentPath(context_.uid, setId_),
                [weak](const DocumentSnapshot& snapshot) {
                    if (const auto watch = weak.lock())
                        watch->handleSnapshot(&snapshot, nullptr);
                },
                [weak](const DocumentDatabaseError& error) {
                    if (const auto watch = weak.lock())
                        watch->handleSnapshot(nullptr, &error);
                });
        } catch (const DocumentDatabaseError& error) {
            // A set id that cannot name a document: the listener fails at once.
            handleSnapshot(nullptr, &error);
        }
    }
    {
        // The listener may have failed, and so stopped the session, before its registration
        // arrives here. stop() had nothing to remove in that case, so the registration and the
        // completion observer are only stored for a live session and are otherwise undone below.
        std::lock_guard lock(mutex_);
        if (!terminated_ && !listener_.isActive()) {
            listener_ = std::move(registration);
            stopFollowingCompletions_ = std::move(stopFollowing);
            return;
        }
    }
    registration.remove();
    if (stopFollowing)
        stopFollowing();
}

// Called with either a snapshot or an error, the other pointer being null. A listener error ends
// the watch for good and closes its stream; a snapshot only becomes a beacon, and the pacing
// decides whether a read follows.
void SubjectPlanWatchSession::handleSnapshot(const DocumentSnapshot* snapshot, const DocumentDatabaseError* error)
{
    if (error) {
        Log::error(QStringLiteral("planner.watch.listener.failed"),
                   {{QStringLiteral("setId"), setId_}, {QStringLiteral("error"), describe(*error)}});
        // Stops before closing: should closing run the stream's termination handler, park() finds
        // the watch terminated and does not register it. stop() itself leaves the stream open,
        // hence the close below.
        stop();
        Channel<SubjectPlanSnapshot>::Sender continuation;
        {
            std::lock_guard lock(mutex_);
            continuation = continuation_;
        }
        continuation.close();
        return;
    }
    if (!snapshot)
        return;
    std::shared_ptr<PlanWatchPacing> pacing;
    {
        std::lock_guard lock(mutex_);
        if (!terminated_)
            pacing = pacing_;
    }
    if (pacing)
        pacing->noteBeacon(decodePlannerStateBeacon(*snapshot));
}

// Runs the read in a detached task, so the pacer's callback returns without waiting for the
// network.
void SubjectPlanWatchSession::startPacedRead()
{
    std::shared_ptr<PlanWatchPacing> pacing;
    {
        std::lock_guard lock(mutex_);
        if (terminated_ || !pacing_)
            return;
        pacing = pacing_;
    }
    const std::weak_ptr<SubjectPlanWatchSession> weak = weak_from_this();
    TaskHandle task = runDetached([weak, pacing] {
        // Even if the session is gone by the time the task runs, the pacer must hear that the read
        // ended, because it allows one read at a time and would otherwise wait for this one.
        if (const auto watch = weak.lock())
            watch->refetch(pacing);
        else if (const auto pacer = pacing->pacer())
            pacer->readDidFinish();
    });
    // A stop after the check above is noticed here, and the new task is cancelled.
    replaceInFlightTask(mutex_, terminated_, inFlightTask_, std::move(task));
}

// Fetches the plan and reports the end of the read once on each path. A cancelled or terminated
// read is reported to the pacer alone, since it says nothing about the plan; a success or a real
// failure goes through the pacing, which is told which of the two it was.
void SubjectPlanWatchSession::refetch(const std::shared_ptr<PlanWatchPacing>& pacing)
{
    std::optional<SubjectPlanSnapshot> snapshot;
    try {
        snapshot = context_.api.fetchPlan(setId_, true).snapshot;
    } catch (const std::exception& error) {
        if (isCancelledRead(error)) {
            if (const auto pacer = pacing->pacer())
                pacer->readDidFinish();
            return;
        }
        Log::error(QStringLiteral("planner.watch.refetch.failed"),
                   {{QStringLiteral("setId"), setId_}, {QStringLiteral("error"), describe(error)}});
        pacing->readDidFinish(false);
        return;
    }
    // A response without a snapshot counts as a failed read, as there is nothing to hand on.
    if (!snapshot) {
        pacing->readDidFinish(false);
        return;
    }
    Channel<SubjectPlanSnapshot>::Sender continuation;
    bool terminated = false;
    {
        std::lock_guard lock(mutex_);
        terminated = terminated_;
        // Fetched only after the read, because activate() may have put in a new consumer while it
        // ran. The result then goes to the current stream rather than the ended one.
        continuation = continuation_;
    }
    if (terminated) {
        if (const auto pacer = pacing->pacer())
            pacer->readDidFinish();
        return;
    }
    continuation.send(std::move(*snapshot));
    // Comes after the send, because success means that a snapshot was handed on.
    pacing->readDidFinish(true);
}

// Called when the stream ends. The listener stays on and beacons still move the watermark, until a
// new stream activates the watch or parkedLifetime runs out.
void SubjectPlanWatchSession::park()
{
    std::shared_ptr<PlanWatchPacing> pacing;
    {
        std::lock_guard lock(mutex_);
        // A set cancelExpiry_ doubles as the mark of a parked watch, so a second call neither arms
        // a second timer nor registers again.
        if (terminated_ || cancelExpiry_)
            return;
        const std::weak_ptr<SubjectPlanWatchSession> weak = weak_from_this();
        // Arming the timer under the lock is possible because the clock never runs the block
        // inside the call. It also means that activate() and stop() cannot miss the cancel
        // function.
        cancelExpiry_ = context_.clock.after(parkedLifetime, [weak] {
            if (const auto watch = weak.lock())
                watch->expire();
        });
        pacing = pacing_;
    }
    if (pacing)
        pacing->park();
    std::shared_ptr<SubjectPlanWatchSession> replaced;
    {
        WatchRegistry& registry = WatchRegistry::shared();
        std::lock_guard lock(registry.mutex);
        // Two streams open on one set have a watch each. When the first ends its watch is parked;
        // when the second ends, its watch takes that place and the first is stopped, so one watch
        // per key remains.
        replaced = registry.parked.take(key());
        registry.parked.insert(key(), shared_from_this());
    }
    // Done after the registry lock is released, because stop() calls unregister(), which takes
    // that same non-recursive mutex.
    if (replaced && replaced.get() != this)
        replaced->stop();
}

// Hands a watch taken from the registry to a new stream, keeping its listener and watermark.
void SubjectPlanWatchSession::activate(Channel<SubjectPlanSnapshot>::Sender continuation)
{
    std::function<void()> cancelExpiry;
    std::shared_ptr<PlanWatchPacing> pacing;
    {
        std::unique_lock lock(mutex_);
        // A listener error can stop the watch between its removal from the registry and this
        // point. The new stream is then closed, and the lock is released first because closing may
        // run the termination handler, whose park() takes the same mutex.
        if (terminated_) {
            lock.unlock();
            continuation.close();
            return;
        }
        continuation_ = std::move(continuation);
        // Emptying the member also clears the parked mark, without which the next park() would
        // return early.
        cancelExpiry = std::exchange(cancelExpiry_, {});
        pacing = pacing_;
    }
    if (cancelExpiry)
        cancelExpiry();
    // Comes after the new sender is stored, so that reads started by beacons from here on reach
    // the new stream.
    if (pacing)
        pacing->unpark();
}

// The timer can fire just as watchPlan() takes the watch back into use. Whoever removes the
// registry entry wins: if it is already gone, the watch is in use and must not be stopped.
void SubjectPlanWatchSession::expire()
{
    if (unregister())
        stop();
}

bool SubjectPlanWatchSession::unregister()
{
    WatchRegistry& registry = WatchRegistry::shared();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.parked.find(key());
    // The key alone is not enough: another session may have taken this place, and its entry must
    // stay.
    if (it == registry.parked.end() || it->get() != this)
        return false;
    registry.parked.erase(it);
    return true;
}

// Ends the watch for good; further calls return at once. Everything to be shut down is moved out
// under the lock and shut down after it, so callbacks that take the mutex cannot deadlock with
// this call.
void SubjectPlanWatchSession::stop()
{
    ListenerRegistration listener;
    TaskHandle task;
    std::function<void()> stopFollowing;
    std::function<void()> cancelExpiry;
    std::shared_ptr<PlanWatchPacing> pacing;
    {
        std::lock_guard lock(mutex_);
        if (terminated_)
            return;
        terminated_ = true;
        listener = std::move(listener_);
        task = std::exchange(inFlightTask_, {});
        stopFollowing = std::exchange(stopFollowingCompletions_, {});
        cancelExpiry = std::exchange(cancelExpiry_, {});
        pacing = pacing_;
    }
    unregister();
    if (cancelExpiry)
        cancelExpiry();
    listener.remove();
    if (stopFollowing)
        stopFollowing();
    // The pacer is stopped before the task is cancelled. The cancelled read still reports its end,
    // and a pacer that was still running could answer that by starting a queued read.
    if (pacing)
        if (const auto pacer = pacing->pacer())
            pacer->stop();
    if (task.isValid())
        task.cancel();
}

bool SubjectPlanWatchSession::isTerminated() const
{
    std::lock_guard lock(mutex_);
    return terminated_;
}

// Answers for parked watches only: a set whose watch is serving a stream, or that has no watch,
// gives false.
bool SubjectPlanWatchSession::hasFreshCoverage(const QString& uid, const QString& setId)
{
    const std::shared_ptr<SubjectPlanWatchSession> watch = parked(uid, setId);
    if (!watch)
        return false;
    std::shared_ptr<PlanWatchPacing> pacing;
    {
        std::lock_guard lock(watch->mutex_);
        if (!watch->terminated_)
            pacing = watch->pacing_;
    }
    return pacing && pacing->hasFreshCoverage();
}

std::shared_ptr<SubjectPlanWatchSession> SubjectPlanWatchSession::parked(const QString& uid, const QString& setId)
{
    WatchRegistry& registry = WatchRegistry::shared();
    std::lock_guard lock(registry.mutex);
    // Leaves the entry in place, unlike the take() in watchPlan(), and gives null when the key is
    // absent.
    return registry.parked.value(uid + QLatin1Char('/') + setId);
}

// ---- beacon stream ----

Channel<std::monostate> SubjectPlanWatchSession::watchBeacons(const PlanWatchContext& context, const QString& setId)
{
    Channel<std::monostate> stream;
    const auto database = context.database();
    if (!database) {
        stream.close();
        return stream;
    }
    // Swallows the listener's first event, which describes the current document, so the stream
    // speaks only of later changes.
    auto gate = std::make_shared<FirstEventGate>();
    const Channel<std::monostate>::Sender continuation = stream.sender();
    try {
        auto registration = std::make_shared<ListenerRegistration>(database->listen(
            plannerStateDocumentPath(context.uid, setId),
            [gate, continuation](const DocumentSnapshot&) {
                if (gate->pass())
                    continuation.sendKeepingNewest(std::monostate{});
            },
            [setId, continuation](const DocumentDatabaseError& error) {
                Log::error(QStringLiteral("planner.beacons.listener.failed"),
                           {{QStringLiteral("setId"), setId}, {QStringLiteral("error"), describe(error)}});
                continuation.close();
            }));
        // There is no session object here. After this function returns the handler holds the
        // registration, and it ends the listening together with the stream.
        stream.onTermination([registration] { registration->remove(); });
    } catch (const DocumentDatabaseError& error) {
        Log::error(QStringLiteral("planner.beacons.listener.failed"),
                   {{QStringLiteral("setId"), setId}, {QStringLiteral("error"), describe(error)}});
        stream.close();
    }
    return stream;
}

// ---- planner home watch ----

PlannerHomeWatchSession::PlannerHomeWatchSession(PlanWatchContext context, std::optional<QString> date,
                                                 std::optional<QString> timeZone,
                                                 Channel<PlannerHomeResponse>::Sender continuation)
    : context_(std::move(context)), pinnedDate_(nonEmptyTrimmed(date)), pinnedTimeZone_(nonEmptyTrimmed(timeZone)),
      continuation_(std::move(continuation))
{
}

PlannerHomeWatchSession::~PlannerHomeWatchSession() = default;

// The termination handler owns the session and stops it, so a home watch is not parked: a new
// stream begins with a new session.
Channel<PlannerHomeResponse> PlannerHomeWatchSession::watch(const PlanWatchContext& context, const std::optional<QString>& date,
                                                            const std::optional<QString>& timeZone,
                                                            const std::optional<PlannerHomeResponse>& initial)
{
    Channel<PlannerHomeResponse> stream;
    if (!context.database()) {
        stream.close();
        return stream;
    }
    auto watch = std::make_shared<PlannerHomeWatchSession>(context, date, timeZone, stream.sender());
    stream.onTermination([watch] { watch->stop(); });
    watch->start(initial);
    return stream;
}

std::shared_ptr<PlanBeaconReadPacer> PlannerHomeWatchSession::pacer() const
{
    std::lock_guard lock(mutex_);
    return pacer_;
}

void PlannerHomeWatchSession::start(const std::optional<PlannerHomeResponse>& initial)
{
    const std::weak_ptr<PlannerHomeWatchSession> weak = weak_from_this();
    auto pacer = PlanBeaconReadPacer::make(context_.clock, [weak] {
        if (const auto watch = weak.lock())
            watch->startPacedRead();
    });
    {
        std::lock_guard lock(mutex_);
        pacer_ = std::move(pacer);
    }
    // Listening starts before the first fetch, so a membership change reported while that fetch
    // runs still leads to a read.
    listenToSubjectSets();
    // Without a first response the subjects are unknown, so their listeners wait until
    // initialFetch() has one.
    if (!initial) {
        TaskHandle task = runDetached([weak] {
            if (const auto watch = weak.lock())
                watch->initialFetch();
        });
        replaceInFlightTask(mutex_, terminated_, inFlightTask_, std::move(task));
        return;
    }
    // The response passed in is not sent on the stream. It only tells which subjects to follow.
    QStringList subjects;
    for (const PlannerHomeSubjectSummary& subject : initial->subjects)
        subjects.append(subject.subjectId);
    updateSetListeners(subjects);
}

void PlannerHomeWatchSession::listenToSubjectSets()
{
    const auto database = context_.database();
    if (!database)
        return;
    auto gate = std::make_shared<FirstEventGate>();
    const std::weak_ptr<PlannerHomeWatchSession> weak = weak_from_this();
    ListenerRegistration registration;
    try {
        registration = database->listen(
            Query(subjectCollectionPath(context_.uid)),
            [weak, gate](const QuerySnapshot&) {
                if (const auto watch = weak.lock())
                    watch->handleSubjectSetsSnapshot(gate, nullptr);
            },
            [weak, gate](const DocumentDatabaseError& error) {
                if (const auto watch = weak.lock())
                    watch->handleSubjectSetsSnapshot(gate, &error);
            });
    } catch (const DocumentDatabaseError& error) {
        // A user id that cannot name a document: the listener fails at once.
        handleSubjectSetsSnapshot(gate, &error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // The session may have been stopped while the listener was being set up; the registration
        // is then removed below, as stop() can no longer do it.
        if (!terminated_ && !membershipListener_.isActive()) {
            membershipListener_ = std::move(registration);
            return;
        }
    }
    registration.remove();
}

void PlannerHomeWatchSession::finishStream()
{
    Channel<PlannerHomeResponse>::Sender continuation;
    {
        std::lock_guard lock(mutex_);
        // Copied out so that the close happens without the lock, because closing may run the
        // termination handler, and stop() takes the same mutex.
        continuation = continuation_;
    }
    continuation.close();
}

void PlannerHomeWatchSession::handleSubjectSetsSnapshot(const std::shared_ptr<FirstEventGate>& gate,
                                                        const DocumentDatabaseError* error)
{
    if (error) {
        Log::error(QStringLiteral("planner.homeWatch.listener.failed"),
                   {{QStringLiteral("listener"), QStringLiteral("membership")}, {QStringLiteral("error"), describe(*error)}});
        stop();
        finishStream();
        return;
    }
    // The first event is the present membership, not a change to it.
    if (!gate->pass())
        return;
    // A membership change carries no plan position, so it is paced as an ordinary beacon rather
    // than an urgent one.
    if (const auto pacer = this->pacer())
        pacer->noteBeacon(PlanBeaconDecision::newer);
}

// Brings the per-subject listeners in line with the latest response. With listeners on a and b and
// a response naming b and c, a is removed, b is left alone and c is added. The set also folds
// duplicate ids into one.
void PlannerHomeWatchSession::updateSetListeners(const QStringList& subjectIds)
{
    const QSet<QString> wanted(subjectIds.begin(), subjectIds.end());
    std::vector<ListenerRegistration> removed;
    QStringList added;
    {
        std::lock_guard lock(mutex_);
        if (terminated_)
            return;
        for (auto it = listenersBySubjectId_.begin(); it != listenersBySubjectId_.end();) {
            if (wanted.contains(it->first)) {
                ++it;
                continue;
            }
            // The watermark goes with its listener, so a subject that comes back later starts
            // afresh with an initial beacon.
            watermarksBySubjectId_.remove(it->first);
            removed.push_back(std::move(it->second));
            it = listenersBySubjectId_.erase(it);
        }
        for (const QString& subject : wanted)
            if (!listenersBySubjectId_.contains(subject))
                added.append(subject);
    }
    for (ListenerRegistration& registration : removed)
        registration.remove();
    // Runs without the lock, because listenToPlannerState() takes it to store the registration.
    for (const QString& subject : std::as_const(added))
        listenToPlannerState(subject);
}

void PlannerHomeWatchSession::listenToPlannerState(const QString& subjectId)
{
    const auto database = context_.database();
    if (!database)
        return;
    const std::weak_ptr<PlannerHomeWatchSession> weak = weak_from_this();
    ListenerRegistration registration;
    try {
        registration = database->listen(
            plannerStateDocumentPath(context_.uid, subjectId),
            [weak, subjectId](const DocumentSnapshot& snapshot) {
                if (const auto watch = weak.lock())
                    watch->handlePlannerStateSnapshot(subjectId, &snapshot, nullptr);
            },
            [weak, subjectId](const DocumentDatabaseError& error) {
                if (const auto watch = weak.lock())
                    watch->handlePlannerStateSnapshot(subjectId, nullptr, &error);
            });
    } catch (const DocumentDatabaseError& error) {
        // A subject id that cannot name a document is not listened to.
        Log::error(QStringLiteral("planner.homeWatch.listener.failed"),
                   {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("error"), describe(error)}});
        // One bad id does not end the home watch. The subject stays without a listener, and the
        // next response that names it tries again.
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Checked again because the lock was free while listening was set up: the session may have
        // stopped, or another call may have added the same subject. The surplus registration is
        // removed below.
        if (!terminated_ && !listenersBySubjectId_.contains(subjectId)) {
            listenersBySubjectId_.emplace(subjectId, std::move(registration));
            return;
        }
    }
    registration.remove();
}

void PlannerHomeWatchSession::handlePlannerStateSnapshot(const QString& subjectId, const DocumentSnapshot* snapshot,
                                                         const DocumentDatabaseError* error)
{
    if (error) {
        Log::error(QStringLiteral("planner.homeWatch.listener.failed"),
                   {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("error"), describe(*error)}});
        // A failed subject listener costs only that subject. It is dropped first, then an urgent
        // read is asked for; if the response still names the subject, updateSetListeners() finds
        // it missing and listens again.
        dropSubject(subjectId);
        if (const auto pacer = this->pacer())
            pacer->noteBeacon(PlanBeaconDecision::behind, subjectId);
        return;
    }
    if (snapshot)
        noteSetBeacon(subjectId, decodePlannerStateBeacon(*snapshot));
}

void PlannerHomeWatchSession::noteSetBeacon(const QString& subjectId, const PlannerStateBeacon& beacon)
{
    PlanBeaconDecision decision;
    std::shared_ptr<PlanBeaconReadPacer> pacer;
    {
        std::lock_guard lock(mutex_);
        // The subscript creates an empty watermark for a subject's first beacon, which is
        // therefore classified as initial. The pacer is called only after the lock is released.
        decision = watermarksBySubjectId_[subjectId].noteNotification(beacon);
        pacer = pacer_;
    }
    if (pacer)
        pacer->noteBeacon(decision, subjectId);
}

void PlannerHomeWatchSession::dropSubject(const QString& subjectId)
{
    ListenerRegistration registration;
    {
        std::lock_guard lock(mutex_);
        watermarksBySubjectId_.remove(subjectId);
        const auto it = listenersBySubjectId_.find(subjectId);
        if (it != listenersBySubjectId_.end()) {
            registration = std::move(it->second);
            listenersBySubjectId_.erase(it);
        }
    }
    registration.remove();
}

void PlannerHomeWatchSession::startPacedRead()
{
    std::shared_ptr<PlanBeaconReadPacer> pacer;
    {
        std::lock_guard lock(mutex_);
        if (terminated_)
            return;
        // One home read covers every subject, so all watermarks are marked together. This happens
        // before the fetch starts: a higher position announced while it runs is then still seen as
        // unread and leads to another read.
        for (PlanBeaconWatermark& watermark : watermarksBySubjectId_)
            watermark.markSeenAsRead();
        pacer = pacer_;
    }
    const std::weak_ptr<PlannerHomeWatchSession> weak = weak_from_this();
    TaskHandle task = runDetached([weak, pacer] {
        if (const auto watch = weak.lock())
            watch->refetch(pacer);
        else if (pacer)
            pacer->readDidFinish();
    });
    replaceInFlightTask(mutex_, terminated_, inFlightTask_, std::move(task));
}

PlannerHomeResponse PlannerHomeWatchSession::fetchHome() const
{
    // A pinned zone is used for each fetch. Otherwise the zone is asked for anew each time, so a
    // change of the device's zone shows in the next read.
    return context_.api.fetchPlannerHome(pinnedDate_, pinnedTimeZone_ ? pinnedTimeZone_ : context_.api.currentTimeZoneId());
}

namespace {
QStringList subjectIdsOf(const PlannerHomeResponse& home)
{
    QStringList ids;
    for (const PlannerHomeSubjectSummary& subject : home.subjects)
        ids.append(subject.subjectId);
    return ids;
}
} // namespace

// Delivers the first home and starts the subject listeners. A failure here ends the watch and
// closes the stream, whereas a failed refetch() is only logged and leaves the watch running.
void PlannerHomeWatchSession::initialFetch()
{
    try {
        PlannerHomeResponse home = fetchHome();
        Channel<PlannerHomeResponse>::Sender continuation;
        {
            std::lock_guard lock(mutex_);
            if (terminated_)
                return;
            continuation = continuation_;
        }
        // Taken before `home` is moved into the channel.
        const QStringList subjects = subjectIdsOf(home);
        continuation.send(std::move(home));
        updateSetListeners(subjects);
    } catch (const std::exception& error) {
        // A paced read that starts meanwhile replaces this fetch and cancels it. That read then
        // sends the home and sets up the listeners, so the watch must go on.
        if (isCancelledRead(error))
            return;
        Log::error(QStringLiteral("planner.homeWatch.initialFetch.failed"), {{QStringLiteral("error"), describe(error)}});
        stop();
        finishStream();
    }
}

void PlannerHomeWatchSession::refetch(const std::shared_ptr<PlanBeaconReadPacer>& pacer)
{
    try {
        PlannerHomeResponse home = fetchHome();
        Channel<PlannerHomeResponse>::Sender continuation;
        bool terminated = false;
        {
            std::lock_guard lock(mutex_);
            terminated = terminated_;
            continuation = continuation_;
        }
        if (!terminated) {
            const QStringList subjects = subjectIdsOf(home);
            continuation.send(std::move(home));
            updateSetListeners(subjects);
        }
    } catch (const std::exception& error) {
        if (!isCancelledRead(error))
            Log::error(QStringLiteral("planner.homeWatch.refetch.failed"), {{QStringLiteral("error"), describe(error)}});
    }
    // The single exit for success, failure, cancellation and a stopped watch: the pacer has to
    // hear of each end before it can start another read.
    if (pacer)
        pacer->readDidFinish();
}

void PlannerHomeWatchSession::stop()
{
    std::vector<ListenerRegistration> listeners;
    TaskHandle task;
    std::shared_ptr<PlanBeaconReadPacer> pacer;
    {
        std::lock_guard lock(mutex_);
        if (terminated_)
            return;
        // Set under the same lock that empties the listener map, so a registration arriving later
        // sees the flag and is removed by the method that made it.
        terminated_ = true;
        for (auto& [subject, listener] : listenersBySubjectId_)
            listeners.push_back(std::move(listener));
        listenersBySubjectId_.clear();
        listeners.push_back(std::move(membershipListener_));
        task = std::exchange(inFlightTask_, {});
        pacer = pacer_;
    }
    for (ListenerRegistration& listener : listeners)
        listener.remove();
    // As in the plan watch, the pacer stops first, so the end of the cancelled read cannot start a
    // queued one.
    if (pacer)
        pacer->stop();
    if (task.isValid())
        task.cancel();
}

// A copy taken under the lock; subjects whose listener failed or was dropped are not in it.
QStringList PlannerHomeWatchSession::listenedSubjects() const
{
    std::lock_guard lock(mutex_);
    QStringList subjects;
    for (const auto& entry : listenersBySubjectId_)
        subjects.append(entry.first);
    return subjects;
}

} // namespace sorvel
