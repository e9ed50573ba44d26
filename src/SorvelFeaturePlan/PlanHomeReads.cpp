/*
 * Runs the plan's reads as flows on the worker pool and brings their results back in onPart steps,
 * where the published state changes. A screen load takes a number from beginPlanRead, reads in
 * loadPlanFlow and ends in finishPlanRead, applyReadResult and scheduleBuildingRecovery, or in
 * handleReadFailure; once a newer load has begun, its result is ignored. The building poll and the
 * recovery after a failure share planRecoveryTask_, so starting one cancels the other, and both go
 * on only while planReadPresentation_ still shows the state they were started for. Live projection
 * and quiet refetches pass their snapshots to the model's applySnapshot without taking a number.
 */
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeaturePlan/PlanProjectionKey.h"
#include "SorvelFeaturePlan/StatusCards/PlanBuildSteps.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto loadingRetryReveal = 8s;
constexpr auto recoveryInterval = 30s;
// With a 30 s wait before each attempt, ten attempts cover about five minutes (10 x 30 s) plus the
// time of the reads; after that the recovery ends and the error state stays until something else
// reads the plan.
constexpr int recoveryAttempts = 10;
constexpr auto buildingPollDefault = 30s;
// Bounds for the server's poll hint: a hint of 100 ms waits 500 ms, one of 90,000 ms waits 60,000
// ms, and no hint at all waits buildingPollDefault.
constexpr qint64 buildingPollMinimumMs = 500;
constexpr qint64 buildingPollMaximumMs = 60'000;
constexpr auto foregroundRefreshSpacing = 300s;

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

// The plan reads of the screen never ask for the hydrated plan; the quiet ones do.
PlanSnapshotReadResult readPlan(const std::shared_ptr<SubjectPlanRepository>& repository, const QString& setId,
                                bool hydrate)
{
    // The repository's flag has the opposite sense, so hydrate = true goes out as false.
    return repository->fetchPlanWithBarrier(setId, !hydrate);
}

// The result stays false unless inspectError hands the callback an exception that the predicate
// accepts.
template <class Predicate>
bool errorIs(const std::exception_ptr& error, Predicate predicate)
{
    bool matches = false;
    inspectError(error, [&](const std::exception& failure) { matches = predicate(failure); });
    return matches;
}

// A cancelled read can surface in two forms, the task's own CancellationError or a transport error
// with the cancelled code; both must count, or a cancelled read would be shown as a failed one.
bool isCancellation(const std::exception_ptr& error)
{
    return errorIs(error, [](const std::exception& failure) {
        if (dynamic_cast<const CancellationError*>(&failure))
            return true;
        const auto* transport = dynamic_cast<const TransportErrorProviding*>(&failure);
        return transport && transport->transportErrorCode() == TransportErrorCode::cancelled;
    });
}

bool isReadError(const std::exception_ptr& error, SubjectPlanReadError::Case which)
{
    return errorIs(error, [which](const std::exception& failure) {
        const auto* read = dynamic_cast<const SubjectPlanReadError*>(&failure);
        return read && read->errorCase() == which;
    });
}

} // namespace

PlanHomeReads::PlanHomeReads(PlanHomePort& home, QObject* parent) : QObject(parent), home_(home) {}

// Cancels the flows whose handles are kept. The others, such as a load or a pulse, hold this
// object weakly and end at their next onPart step.
PlanHomeReads::~PlanHomeReads()
{
    liveProjectionTask_.cancel();
    planLoadingRetryTask_.cancel();
    planRecoveryTask_.cancel();
}

void PlanHomeReads::setPlanReadPresentation(PlanReadPresentation presentation)
{
    setPublished(*this, planReadPresentation_, std::move(presentation));
}

// A "building" snapshot must leave planRecoveryTask_ alone, since the poll that brought it may be
// that very task and still has to ask again.
void PlanHomeReads::snapshotArrived(bool isBuilding)
{
    if (!isBuilding)
        planRecoveryTask_.cancel();
    setPlanReadPresentation(PlanReadPresentation::idle());
    setPublished(*this, errorMessage_, std::nullopt);
    setPublished(*this, planStillConverging_, false);
    setPublished(*this, planNotConfigured_, false);
}

// Empty as soon as one condition fails. projectionFlow then has nothing to compare with and
// applies the incoming snapshot.
std::optional<SubjectPlanSnapshot> PlanHomeReads::steadySnapshot() const
{
    const bool steady = planReadPresentation_ == PlanReadPresentation::idle() && !errorMessage_ && !planStillConverging_
        && !planNotConfigured_ && !home_.hasWritesInFlight();
    return steady ? home_.snapshot() : std::nullopt;
}

// Raising the generation makes the results of earlier loads stale at once, even those whose read
// is still under way. The caller must carry the returned number to finishPlanRead or
// handleReadFailure, which end the loading state.
qint64 PlanHomeReads::beginPlanRead(bool wasEmpty)
{
    const qint64 generation = ++planReadGeneration_;
    planLoadingRetryTask_.cancel();
    planRecoveryTask_.cancel();
    setPublished(*this, isLoading_, true);
    setPublished(*this, errorMessage_, std::optional<QString>());
    setPublished(*this, showLoadingRetry_, false);
    setPlanReadPresentation(PlanReadPresentation::refreshing());
    // Only an empty screen gets the delayed retry offer. After 8 s the state is checked again: if
    // load 4 was followed by load 5 in the meantime, the timer of load 4 finds generation 5 and
    // reveals nothing.
    if (wasEmpty) {
        planLoadingRetryTask_ = home_.spawn([context = home_.flowContext(this), generation] {
            context.clock->sleep(loadingRetryReveal);
            onPart(context, [generation](PlanHomeReads& reads) {
                if (reads.planReadGeneration_ == generation && !reads.home_.snapshot() && reads.isLoading_)
                    setPublished(reads, reads.showLoadingRetry_, true);
            });
        });
    }
    return generation;
}

// Has to run before applyReadResult: it sets the presentation to idle and would otherwise wipe the
// unavailable state that applyReadResult sets.
void PlanHomeReads::finishPlanRead(qint64 generation)
{
    if (generation != planReadGeneration_)
        return;
    setPublished(*this, isLoading_, false);
    setPublished(*this, showLoadingRetry_, false);
    planLoadingRetryTask_.cancel();
    setPlanReadPresentation(PlanReadPresentation::idle());
    setPublished(*this, errorMessage_, std::optional<QString>());
}

void PlanHomeReads::applyReadResult(const PlanSnapshotReadResult& result)
{
    const std::optional<SubjectPlanSnapshot>& shown = home_.snapshot();
    // A result from before a progress reset is dropped whole, before any state changes: with
    // generation 3 on screen, a result of generation 2 returns here. When either side has no
    // generation, nothing is compared and the result goes on.
    if (result.progressResetGeneration && shown && shown->progressResetGeneration
        && *result.progressResetGeneration < *shown->progressResetGeneration)
        return;
    const bool building = result.availability == PlanReadAvailability::building;
    // Worked out before applySnapshot, because shown refers to the model's own snapshot and may
    // change with that call.
    const bool firstArrival = !shown && result.snapshot;
    setPublished(*this, planNotConfigured_, result.availability == PlanReadAvailability::setupRequired);
    setPublished(*this, planStillConverging_, building);
    if (result.snapshot) {
        home_.applySnapshot(result.snapshot, building);
    } else if (building) {
        // While the server builds and sends no snapshot, the old plan stays unless the result
        // belongs to a later reset: shown 3 and result 3 keeps it, shown 3 and result 4 clears it.
        // A missing generation counts as 0.
        const qint64 shownGeneration = shown ? shown->progressResetGeneration.value_or(0) : 0;
        if (result.progressResetGeneration.value_or(0) > shownGeneration)
            home_.clearShownPlan();
    } else {
        home_.clearShownPlan();
    }
    // The screen is asked again because the model decides whether an applied snapshot is shown.
    if (firstArrival && home_.snapshot())
        home_.refreshWarmupCredit();
    // Comes after applySnapshot, since a snapshot reaching the screen sets the presentation back
    // to idle through snapshotArrived, and the building poll needs to find it unavailable here.
    // Any availability other than building also stops the live projection.
    if (result.availability) {
        setPlanReadPresentation(PlanReadPresentation::unavailable(*result.availability));
        setPublished(*this, errorMessage_, std::optional<QString>());
        home_.advanceBuildClock();
        if (!building)
            liveProjectionTask_.cancel();
    }
}

// Call it after applyReadResult, whose presentation decides whether there is anything to poll for.
void PlanHomeReads::scheduleBuildingRecovery(std::optional<qint64> nextPollAfterMilliseconds)
{
    if (!planReadPresentation_.isUnavailable(PlanReadAvailability::building))
        return;
    planRecoveryTask_.cancel();
    planRecoveryTask_ = home_.spawn([context = home_.flowContext(this), hint = nextPollAfterMilliseconds]() mutable {
        for (;;) {
            const auto wait = hint ? std::chrono::milliseconds(std::clamp(*hint, buildingPollMinimumMs, buildingPollMaximumMs))
                                   : std::chrono::milliseconds(buildingPollDefault);
            context.clock->sleep(wait);
            // Asked again after the wait, because a new load or an arrived snapshot may have
            // settled the state while this flow slept.
            const bool stillBuilding = onPart(context, [](PlanHomeReads& reads) {
                return reads.planReadPresentation_.isUnavailable(PlanReadAvailability::building);
            });
            if (!stillBuilding)
                return;
            PlanSnapshotReadResult result;
            try {
                result = readPlan(context.repository, context.setId, false);
            } catch (...) {
                const auto error = std::current_exception();
                // The poll has no number of its own, so it passes the current one and the failure
                // is handled as that of the newest load. That may start the recovery, which takes
                // over planRecoveryTask_, so this flow returns.
                onPart(context, [error](PlanHomeReads& reads) {
                    reads.handleReadFailure(error, reads.planReadGeneration_);
                });
                return;
            }
            // A poll cancelled during its read stops here, before an outdated result can be
            // applied.
            checkCancellation();
            onPart(context, [result](PlanHomeReads& reads) { reads.applyReadResult(result); });
            if (result.availability != PlanReadAvailability::building)
                return;
            // The latest answer sets the next wait; without a hint in it the wait falls back to 30
            // s rather than keeping the previous hint.
            hint = result.nextPollAfterMilliseconds;
        }
    });
}

// Loading ends before the cancellation test, so a cancelled read of the current generation takes
// the loading state down but shows no error and starts no recovery.
void PlanHomeReads::handleReadFailure(const std::exception_ptr& error, qint64 generation)
{
    if (generation != planReadGeneration_)
        return;
    setPublished(*this, isLoading_, false);
    setPublished(*this, showLoadingRetry_, false);
    planLoadingRetryTask_.cancel();
    if (isCancellation(error))
        return;
    setPublished(*this, planNotConfigured_, isReadError(error, SubjectPlanReadError::Case::notConfigured));
    setPublished(*this, planStillConverging_, isReadError(error, SubjectPlanReadError::Case::refreshing));
    home_.advanceBuildClock();
    setPlanReadPresentation(PlanReadPresentation::persistentError());
    // The text appears only when there is no plan to look at. With a plan on screen, or a plan
    // that isn't configured, the empty message clears an earlier one.
    std::optional<QString> message;
    if (!home_.snapshot() && !planNotConfigured_)
        message = planTr("We couldn't load your study plan.");
    setPublished(*this, errorMessage_, message);
    if (!planNotConfigured_)
        startPlanRecovery();
}

void PlanHomeReads::startPlanRecovery()
{
    planRecoveryTask_.cancel();
    planRecoveryTask_ = home_.spawn([context = home_.flowContext(this)] {
        for (int attempt = 0; attempt < recoveryAttempts; ++attempt) {
            context.clock->sleep(recoveryInterval);
            // Leaves as soon as something else has moved the screen on, for example a new load,
            // which sets the presentation to refreshing.
            const bool failing = onPart(context, [](PlanHomeReads& reads) {
                return reads.planReadPresentation_ == PlanReadPresentation::persistentError();
            });
            if (!failing)
                return;
            try {
                const PlanSnapshotReadResult result = readPlan(context.repository, context.setId, false);
                onPart(context, [result](PlanHomeReads& reads) {
                    // Idle is set first so that a result without an availability leaves the error
                    // state, while one with an availability replaces idle in applyReadResult.
                    reads.setPlanReadPresentation(PlanReadPresentation::idle());
                    reads.applyReadResult(result);
                    // For a plan being built this replaces planRecoveryTask_, the handle of the
                    // flow running now, so nothing but the return may follow this step.
                    reads.scheduleBuildingRecovery(result.nextPollAfterMilliseconds);
                    setPublished(reads, reads.errorMessage_, std::optional<QString>());
                });
                return;
            } catch (...) {
                const auto error = std::current_exception();
                // Lets a cancelled flow leave instead of counting the cancellation as a failed
                // attempt.
                checkCancellation();
                const bool finished = onPart(context, [error](PlanHomeReads& reads) {
                    const bool notConfigured = isReadError(error, SubjectPlanReadError::Case::notConfigured);
                    setPublished(reads, reads.planNotConfigured_, notConfigured);
                    setPublished(reads, reads.planStillConverging_, isReadError(error, SubjectPlanReadError::Case::refreshing));
                    if (notConfigured)
                        setPublished(reads, reads.errorMessage_, std::optional<QString>());
                    // A plan that isn't configured ends the recovery, as waiting is not expected
                    // to change it; other failures, the refreshing one included, go on to the next
                    // attempt.
                    return notConfigured;
                });
                if (finished)
                    return;
            }
        }
    });
}

qint64 PlanHomeReads::startLoadPlan()
{
    const qint64 generation = beginPlanRead(!home_.snapshot());
    startLiveProjection();
    home_.loadBuildFiles();
    return generation;
}

void PlanHomeReads::loadPlanFlow(const FlowContext& context, qint64 generation, bool stampForeground)
{
    try {
        const PlanSnapshotReadResult result = readPlan(context.repository, context.setId, false);
        // Ending the load and applying its result happen in one step, so no other GUI work sees
        // loading finished with the new availability not yet set.
        onPart(context, [generation, result, stampForeground](PlanHomeReads& reads) {
            if (generation != reads.planReadGeneration_)
                return;
            // Stamped after the generation check, so a superseded load doesn't count as a refresh.
            // Loads from loadPlan leave the stamp alone and don't delay the next foreground
            // refresh.
            if (stampForeground)
                reads.lastForegroundRefreshAt_ = reads.home_.platform().clock->now();
            reads.finishPlanRead(generation);
            reads.applyReadResult(result);
            reads.scheduleBuildingRecovery(result.nextPollAfterMilliseconds);
        });
    } catch (...) {
        const auto error = std::current_exception();
        onPart(context, [error, generation](PlanHomeReads& reads) { reads.handleReadFailure(error, generation); });
    }
}

void PlanHomeReads::loadPlan()
{
    const qint64 generation = startLoadPlan();
    home_.spawn([context = home_.flowContext(this), generation] { loadPlanFlow(context, generation); });
}

void PlanHomeReads::refetchFlow(const FlowContext& context)
{
    std::optional<SubjectPlanSnapshot> snapshot;
    try {
        snapshot = readPlan(context.repository, context.setId, true).snapshot;
    } catch (...) {
        // Separates the flow's own cancellation from a failed read. After a failed read it returns
        // normally, so runPlanAction still reports success and projectionFlow keeps watching.
        checkCancellation();
        return;
    }
    if (snapshot)
        onPart(context, [snapshot](PlanHomeReads& reads) { reads.home_.applySnapshot(snapshot, false); });
}

void PlanHomeReads::refetchSnapshot(std::function<void()> done)
{
    home_.spawn([context = home_.flowContext(this), done = std::move(done)] {
        refetchFlow(context);
        if (done)
            onPart(context, [&done](PlanHomeReads&) { done(); });
    });
}

void PlanHomeReads::refreshOnForeground()
{
    if (isLoading_)
        return;
    // With no plan shown, or during a build, the full load runs, build files included, and the 300
    // s spacing is not applied.
    if (!home_.snapshot() || home_.buildStage() == PlanBuildStage::building) {
        const qint64 generation = startLoadPlan();
        // Stamped as the read ends, in the same step that ends the loading: a foreground coming
        // just after must see it, whichever thread runs first.
        home_.spawn([context = home_.flowContext(this), generation] { loadPlanFlow(context, generation, true); });
        return;
    }
    // A return 299 s after the last stamped read is skipped, one at 300 s reads again; without a
    // stamp it reads at once.
    if (lastForegroundRefreshAt_
        && lastForegroundRefreshAt_->msecsTo(home_.platform().clock->now()) < std::chrono::milliseconds(foregroundRefreshSpacing).count())
        return;
    const qint64 generation = beginPlanRead(false);
    startLiveProjection();
    home_.spawn([context = home_.flowContext(this), generation] { loadPlanFlow(context, generation, true); });
}

void PlanHomeReads::runPlanAction(PlanAction action)
{
    // Raised before the flow is spawned, so a second tap already finds the guards in recomputePlan
    // and resetProgress closed.
    setPublished(*this, this->*action.pending, true);
    home_.setPlanSettingsError(std::nullopt);
    // A recompute or reset the learner asked for is sent to its end; the plan on screen follows
    // only while it shows.
    home_.spawnOutliving([context = home_.flowContext(this), action] {
        std::optional<SubjectPlanSnapshot> plan;
        try {
            plan = action.call(*context.repository, context.setId);
        } catch (...) {
            checkCancellation();
            onPart(context, [action, text = FeatureLog::refusalOr(std::current_exception(), action.failureText)](PlanHomeReads& reads) {
                reads.home_.setPlanSettingsError(text);
                setPublished(reads, reads.*action.pending, false);
            });
            return;
        }
        // If this object is gone, the flow ends at this step, after the server call was made and
        // before the extra read.
        onPart(context, [plan, action](PlanHomeReads& reads) {
            if (plan)
                reads.home_.applySnapshot(plan, false);
            else if (action.clearsWithoutPlan)
                reads.home_.clearShownPlan();
        });
        refetchFlow(context);
        // The pending flag stays up through the quiet read, so neither action can start again
        // until the screen has had its chance to catch up.
        onPart(context, [action](PlanHomeReads& reads) {
            reads.pulse(action.succeeded);
            setPublished(reads, reads.*action.pending, false);
        });
    });
}

void PlanHomeReads::recomputePlan()
{
    if (home_.buildStage() == PlanBuildStage::building || recomputePending_ || resetProgressPending_
        || home_.scheduleUpdatePending())
        return;
    runPlanAction({
        .call = [](SubjectPlanRepository& repository, const QString& setId) { return repository.recomputePlan(setId); },
        .failureText = planTr("Couldn't recompute plan right now."),
        .pending = &PlanHomeReads::recomputePending_,
        .succeeded = &PlanHomeReads::recomputeJustSucceeded_,
        .clearsWithoutPlan = false,
    });
}

// Unlike recomputePlan, this is allowed while the plan is being built. If the server returns no
// plan, the shown one is cleared, as it describes progress that no longer exists.
void PlanHomeReads::resetProgress()
{
    if (recomputePending_ || resetProgressPending_ || home_.scheduleUpdatePending())
        return;
    runPlanAction({
        .call = [](SubjectPlanRepository& repository, const QString& setId) { return repository.resetProgress(setId); },
        .failureText = planTr("Couldn't reset progress right now."),
        .pending = &PlanHomeReads::resetProgressPending_,
        .succeeded = &PlanHomeReads::resetProgressJustSucceeded_,
        .clearsWithoutPlan = true,
    });
}

void PlanHomeReads::pulse(bool PlanHomeReads::*flag)
{
    setPublished(*this, this->*flag, true);
    home_.spawn([context = home_.flowContext(this), flag] {
        context.clock->sleep(PlanHomePort::successFlash);
        onPart(context, [flag](PlanHomeReads& reads) { setPublished(reads, reads.*flag, false); });
    });
}

// Cancelling the previous task first keeps a single projection per screen. The first watch is
// opened here and handed to the flow; later ones are opened inside projectionFlow.
void PlanHomeReads::startLiveProjection()
{
    if (liveProjectionPaused_)
        return;
    liveProjectionTask_.cancel();
    Channel<SubjectPlanSnapshot> stream = home_.dependencies().subjectPlanRepository->watchPlan(home_.setId());
    liveProjectionTask_ = home_.spawn([context = home_.flowContext(this), stream] { projectionFlow(context, stream); });
}

// Has no exit of its own: it ends by cancellation, or at an onPart step once the object is gone.
void PlanHomeReads::projectionFlow(const FlowContext& context, Channel<SubjectPlanSnapshot> stream)
{
    StreamResubscribeBackoff backoff;
    auto opened = context.clock->uptime();
    for (;;) {
        while (const std::optional<SubjectPlanSnapshot> incoming = stream.next()) {
            checkCancellation();
            const std::optional<SubjectPlanSnapshot> shown =
                onPart(context, [](PlanHomeReads& reads) { return reads.steadySnapshot(); });
            bool unchanged = false;
            // Only the copy is stamped and given the shown times; the incoming snapshot goes to
            // applySnapshot as it came.
            if (shown) {
                // Compared here, off the GUI thread: equal but for the times means nothing to show.
                SubjectPlanSnapshot candidate = stampResetGeneration(*incoming);
                candidate.asOf = shown->asOf;
                candidate.serverGeneratedAt = shown->serverGeneratedAt;
                unchanged = candidate == *shown;
            }
            onPart(context, [incoming, shown, unchanged](PlanHomeReads& reads) {
                // The screen may have changed between the comparison and this step. If A was
                // compared but B is shown by now, the incoming A is applied and not skipped.
                if (unchanged && reads.steadySnapshot() == shown)
                    return;
                reads.home_.applySnapshot(incoming, false);
            });
        }
        checkCancellation();
        // The backoff is told how long the stream lasted: opened at uptime 100 s and ended at 130
        // s gives 30 s. opened is taken anew after the sleep, so the wait itself isn't counted.
        const std::chrono::duration<double> attached = context.clock->uptime() - opened;
        context.clock->sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(backoff.nextDelay(attached)));
        opened = context.clock->uptime();
        stream = context.repository->watchPlan(context.setId);
        // The quiet read picks up changes made while no watch was attached. It follows the new
        // watch, so there is no gap between the read and the subscription.
        refetchFlow(context);
    }
}

void PlanHomeReads::resumeLiveProjection()
{
    if (liveProjectionPaused_ || cachedPlanResumePending_ || liveProjectionRunning())
        return;
    // A plan the repository calls current needs no read, just the watch; otherwise a hydrated read
    // comes first.
    if (home_.dependencies().subjectPlanRepository->planReadIsCurrent(home_.setId())) {
        startLiveProjection();
        return;
    }
    cachedPlanResumePending_ = true;
    // Takes the current generation without raising it, so a load begun during this read wins and
    // this result is dropped.
    home_.spawn([context = home_.flowContext(this), generation = planReadGeneration_] {
        try {
            const PlanSnapshotReadResult result = readPlan(context.repository, context.setId, true);
            onPart(context, [generation, result](PlanHomeReads& reads) {
                if (generation == reads.planReadGeneration_) {
                    // Started before the result is applied, because applyReadResult may have to
                    // cancel it, for example when setup is required.
                    reads.startLiveProjection();
                    reads.applyReadResult(result);
                    reads.scheduleBuildingRecovery(result.nextPollAfterMilliseconds);
                }
                reads.cachedPlanResumePending_ = false;
            });
        } catch (...) {
            const auto error = std::current_exception();
            onPart(context, [error, generation](PlanHomeReads& reads) {
                // A failed read still starts the projection, a cancelled one doesn't. Both lower
                // the pending flag, or later resumes would return early for good.
                if (!isCancellation(error)) {
                    reads.startLiveProjection();
                    reads.handleReadFailure(error, generation);
                }
                reads.cachedPlanResumePending_ = false;
            });
        }
    });
}

// While paused, startLiveProjection returns early too, so loads still read the plan but open no
// watch. Clearing the flag starts nothing by itself.
void PlanHomeReads::setLiveProjectionPaused(bool paused)
{
    liveProjectionPaused_ = paused;
    if (paused)
        liveProjectionTask_.cancel();
}

} // namespace sorvel
