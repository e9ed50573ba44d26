/*
 * Runs the repository reads behind the plan screen and turns replies and failures into the state
 * the view shows. A screen load takes a new generation, reads inside a spawned flow, and comes
 * back through onModel, where a result from an older generation is dropped. A current reply goes
 * through finishPlanRead, applyReadResult and scheduleBuildingRecovery in that order, because the
 * later steps read or replace the presentation set before them. Failures go to handleReadFailure,
 * which may start timed retries. Quiet refetches and the plan watch skip this path and hand
 * snapshots straight to applySnapshot.
 */
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

// Plan reads: the screen's loads with their generations, the loading-retry reveal, the recovery
// after a failed read, the poll while the plan is built, quiet refetches, foreground refreshes,
// recompute, and the live projection of the plan watch.
namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto loadingRetryReveal = 8s;
// With ten attempts, each after a 30 s wait, recovery goes on for about five minutes plus the time
// of the reads, then stops until another load fails.
constexpr auto recoveryInterval = 30s;
constexpr int recoveryAttempts = 10;
// Used when a reply carries no hint for the next poll. The two limits below apply only to hints.
constexpr auto buildingPollDefault = 30s;
constexpr qint64 buildingPollMinimumMs = 500;
constexpr qint64 buildingPollMaximumMs = 60'000;
constexpr auto foregroundRefreshSpacing = 300s;

// The context "Plan" and the source text together are the lookup key, so rewording a text here
// detaches it from its translation and Qt returns the source text instead.
QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

// The plan reads of the screen never ask for the hydrated plan; the quiet ones do.
PlanSnapshotReadResult readPlan(const std::shared_ptr<SubjectPlanRepository>& repository, const QString& setId,
                                bool hydrate)
{
    // The repository's flag has the opposite sense of hydrate: a quiet read passes hydrate true
    // and so sends false.
    return repository->fetchPlanWithBarrier(setId, !hydrate);
}

// Rethrows the stored error to reach its dynamic type, since an exception_ptr can't be inspected
// directly. An error not derived from std::exception counts as no match. The pointer must not be
// null.
template <class Predicate>
bool errorIs(const std::exception_ptr& error, Predicate predicate)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return predicate(failure);
    } catch (...) {
        return false;
    }
}

bool isCancellation(const std::exception_ptr& error)
{
    // A cancellation comes in two shapes: CancellationError itself, or a transport error whose
    // code says cancelled. The second is found by a cast across to the TransportErrorProviding
    // interface, so the error's class needn't be known here.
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

// ---- loads ----

qint64 PlanHomeViewModel::beginPlanRead(bool wasEmpty)
{
    // Raising the counter is what makes reads already under way stale: they still finish, but
    // their generation no longer matches and the model ignores them.
    const qint64 generation = ++planReadGeneration_;
    // Timers of the previous read must not act on this one: a late reveal or a recovery attempt
    // would change state that now belongs to the new generation.
    planLoadingRetryTask_.cancel();
    planRecoveryTask_.cancel();
    assign(isLoading_, true, &PlanHomeViewModel::isLoadingChanged);
    assign(errorMessage_, std::optional<QString>(), &PlanHomeViewModel::errorMessageChanged);
    assign(showLoadingRetry_, false, &PlanHomeViewModel::showLoadingRetryChanged);
    setPlanReadPresentation(PlanReadPresentation::refreshing());
    // The retry offer is armed only for an empty screen. With a plan on show, a slow read has
    // nothing to offer a retry for.
    if (wasEmpty) {
        planLoadingRetryTask_ = spawn([context = flowContext(), generation] {
            context.clock->sleep(loadingRetryReveal);
            onModel(context.model, [generation](PlanHomeViewModel& model) {
                // Three things may have changed during the 8 s: a newer read started, a snapshot
                // arrived by another way such as the watch, or this read ended. In any of these
                // cases the offer stays hidden.
                if (model.planReadGeneration_ == generation && !model.snapshot_ && model.isLoading_)
                    model.assign(model.showLoadingRetry_, true, &PlanHomeViewModel::showLoadingRetryChanged);
            });
        });
    }
    return generation;
}

void PlanHomeViewModel::finishPlanRead(qint64 generation)
{
    // A stale read must not switch off the loading state of the read that replaced it.
    if (generation != planReadGeneration_)
        return;
    assign(isLoading_, false, &PlanHomeViewModel::isLoadingChanged);
    assign(showLoadingRetry_, false, &PlanHomeViewModel::showLoadingRetryChanged);
    planLoadingRetryTask_.cancel();
    // Idle is the starting point for applyReadResult, which sets a presentation only when the
    // reply names an availability. Calling this afterwards would wipe an unavailable state.
    setPlanReadPresentation(PlanReadPresentation::idle());
    assign(errorMessage_, std::optional<QString>(), &PlanHomeViewModel::errorMessageChanged);
}

void PlanHomeViewModel::applyReadResult(const PlanSnapshotReadResult& result)
{
    // A reply from before a progress reset is dropped whole: with generation 4 on show, a reply of
    // 3 is ignored, while 4, 5 or a reply without a generation goes on.
    if (result.progressResetGeneration && snapshot_ && snapshot_->progressResetGeneration
        && *result.progressResetGeneration < *snapshot_->progressResetGeneration)
        return;
    const bool building = result.availability == PlanReadAvailability::building;
    // Must be worked out before applySnapshot or clearShownPlan changes snapshot_.
    const bool firstArrival = !snapshot_ && result.snapshot;
    assign(planNotConfigured_, result.availability == PlanReadAvailability::setupRequired,
           &PlanHomeViewModel::planNotConfiguredChanged);
    assign(planStillConverging_, building, &PlanHomeViewModel::planStillConvergingChanged);
    if (result.snapshot) {
        applySnapshot(result.snapshot, building);
    } else if (building) {
        // While the plan is being built, a reply without a snapshot leaves the shown plan in place
        // unless progress was reset since. With 2 on show, a reply of 3 clears it, and a reply of
        // 2 or none, counted as 0, keeps it.
        const qint64 shown = snapshot_ ? snapshot_->progressResetGeneration.value_or(0) : 0;
        if (result.progressResetGeneration.value_or(0) > shown)
            clearShownPlan();
    } else {
        // No snapshot and no build going on means there is no plan to show, so the old one goes.
        clearShownPlan();
    }
    // snapshot_ is checked again because the credit refresh is wanted only if applying the reply
    // really left a plan in the model.
    if (firstArrival && snapshot_)
        startWarmupCreditRefresh();
    if (result.availability) {
        setPlanReadPresentation(PlanReadPresentation::unavailable(*result.availability));
        assign(errorMessage_, std::optional<QString>(), &PlanHomeViewModel::errorMessageChanged);
        advanceBuildClock();
        // The watch goes on while the plan is being built, so that it can deliver the result. For
        // other availabilities it is stopped, which is why callers start the watch before they
        // apply a reply.
        if (!building)
            liveProjectionTask_.cancel();
    }
}

void PlanHomeViewModel::scheduleBuildingRecovery(std::optional<qint64> nextPollAfterMilliseconds)
{
    // Reads the presentation left by applyReadResult, so it has to be called after it. For a reply
    // that isn't building it does nothing and leaves a running task alone.
    if (!planReadPresentation_.isUnavailable(PlanReadAvailability::building))
        return;
    planRecoveryTask_.cancel();
    planRecoveryTask_ = spawn([context = flowContext(), hint = nextPollAfterMilliseconds]() mutable {
        for (;;) {
            // The hint is held between 500 ms and 60 s: 100 becomes 500, 5000 stays, and 90000
            // becomes 60000. This keeps a tiny or negative hint from making the loop spin.
            const auto wait = hint ? std::chrono::milliseconds(std::clamp(*hint, buildingPollMinimumMs, buildingPollMaximumMs))
                                   : std::chrono::milliseconds(buildingPollDefault);
            context.clock->sleep(wait);
            // Asked again after the wait, because another read may have changed the presentation
            // while this flow slept.
            const bool stillBuilding = onModel(context.model, [](PlanHomeViewModel& model) {
                return model.planReadPresentation_.isUnavailable(PlanReadAvailability::building);
            });
            if (!stillBuilding)
                return;
            PlanSnapshotReadResult result;
            try {
                result = readPlan(context.repository, context.setId, false);
            } catch (...) {
                const auto error = std::current_exception();
                // The generation is taken from the model at this moment, so the failure counts as
                // current. handleReadFailure then starts the slower recovery in place of this
                // poll, which is why the flow ends here.
                onModel(context.model, [error](PlanHomeViewModel& model) {
                    model.handleReadFailure(error, model.planReadGeneration_);
                });
                return;
            }
            checkCancellation();
            onModel(context.model, [result](PlanHomeViewModel& model) { model.applyReadResult(result); });
            // Also ends the poll when the reply has no availability, as with a plan that is ready.
            if (result.availability != PlanReadAvailability::building)
                return;
            // The newest reply sets the pace. If it has no hint, the next wait goes back to 30 s.
            hint = result.nextPollAfterMilliseconds;
        }
    });
}

void PlanHomeViewModel::handleReadFailure(const std::exception_ptr& error, qint64 generation)
{
    // A late failure of a replaced read would otherwise put an error over the newer one.
    if (generation != planReadGeneration_)
        return;
    assign(isLoading_, false, &PlanHomeViewModel::isLoadingChanged);
    assign(showLoadingRetry_, false, &PlanHomeViewModel::showLoadingRetryChanged);
    planLoadingRetryTask_.cancel();
    // A cancelled read has switched the loading flags off by now, but it brings no error text and
    // starts no recovery.
    if (isCancellation(error))
        return;
    assign(planNotConfigured_, isReadError(error, SubjectPlanReadError::Case::notConfigured),
           &PlanHomeViewModel::planNotConfiguredChanged);
    assign(planStillConverging_, isReadError(error, SubjectPlanReadError::Case::refreshing),
           &PlanHomeViewModel::planStillConvergingChanged);
    advanceBuildClock();
    setPlanReadPresentation(PlanReadPresentation::persistentError());
    std::optional<QString> message;
    // The text is for an empty screen only. With a plan on show it stays on show, and the failure
    // is visible through the presentation alone; a plan that isn't configured has its own flag.
    if (!snapshot_ && !planNotConfigured_)
        message = planTr("We couldn't load your study plan.");
    assign(errorMessage_, message, &PlanHomeViewModel::errorMessageChanged);
    // Waiting doesn't configure a plan, so that case isn't retried.
    if (!planNotConfigured_)
        startPlanRecovery();
}

void PlanHomeViewModel::startPlanRecovery()
{
    planRecoveryTask_.cancel();
    planRecoveryTask_ = spawn([context = flowContext()] {
        for (int attempt = 0; attempt < recoveryAttempts; ++attempt) {
            context.clock->sleep(recoveryInterval);
            // Another load may have succeeded or begun during the wait. Recovery goes on only
            // while the presentation is still the persistent error.
            const bool failing = onModel(context.model, [](PlanHomeViewModel& model) {
                return model.planReadPresentation_ == PlanReadPresentation::persistentError();
            });
            if (!failing)
                return;
            try {
                const PlanSnapshotReadResult result = readPlan(context.repository, context.setId, false);
                onModel(context.model, [result](PlanHomeViewModel& model) {
                    // The error must be cleared first, since applyReadResult leaves the
                    // presentation alone when the reply names no availability. If the plan is
                    // being built, scheduleBuildingRecovery then puts its poll into
                    // planRecoveryTask_ in place of this flow, which returns right after.
                    model.setPlanReadPresentation(PlanReadPresentation::idle());
                    model.applyReadResult(result);
                    model.scheduleBuildingRecovery(result.nextPollAfterMilliseconds);
                    model.assign(model.errorMessage_, std::optional<QString>(), &PlanHomeViewModel::errorMessageChanged);
                });
                return;
            } catch (...) {
                const auto error = std::current_exception();
                // Tells a cancelled flow from a failed attempt, so that a cancellation isn't
                // recorded as a read error.
                checkCancellation();
                const bool finished = onModel(context.model, [error](PlanHomeViewModel& model) {
                    const bool notConfigured = isReadError(error, SubjectPlanReadError::Case::notConfigured);
                    model.assign(model.planNotConfigured_, notConfigured, &PlanHomeViewModel::planNotConfiguredChanged);
                    model.assign(model.planStillConverging_, isReadError(error, SubjectPlanReadError::Case::refreshing),
                                 &PlanHomeViewModel::planStillConvergingChanged);
                    // A plan that turns out not to be configured ends the retries and takes the
                    // error text away. Other failures keep the persistent error, so the loop goes
                    // round again.
                    if (notConfigured)
                        model.assign(model.errorMessage_, std::optional<QString>(), &PlanHomeViewModel::errorMessageChanged);
                    return notConfigured;
                });
                if (finished)
                    return;
            }
        }
    });
}

qint64 PlanHomeViewModel::startLoadPlan()
{
    // Runs on the model before any flow is spawned, so the loading state is set as soon as the
    // caller returns. The generation returned has to be handed to loadPlanFlow.
    const qint64 generation = beginPlanRead(!snapshot_);
    startLiveProjection();
    loadBuildFiles();
    return generation;
}

void PlanHomeViewModel::loadPlanFlow(const FlowContext& context, qint64 generation, bool stampForeground)
{
    try {
        const PlanSnapshotReadResult result = readPlan(context.repository, context.setId, false);
        onModel(context.model, [generation, result, stampForeground](PlanHomeViewModel& model) {
            // finishPlanRead checks the generation itself, but applyReadResult doesn't, so this
            // check protects the whole step.
            if (generation != model.planReadGeneration_)
                return;
            // Stamped only for a current read that succeeded. After a failure the next return to
            // the foreground may try again at once.
            if (stampForeground)
                model.lastForegroundRefreshAt_ = model.platform_.clock->now();
            model.finishPlanRead(generation);
            model.applyReadResult(result);
            model.scheduleBuildingRecovery(result.nextPollAfterMilliseconds);
        });
    } catch (...) {
        const auto error = std::current_exception();
        onModel(context.model, [error, generation](PlanHomeViewModel& model) { model.handleReadFailure(error, generation); });
    }
}

void PlanHomeViewModel::loadPlan()
{
    const qint64 generation = startLoadPlan();
    spawn([context = flowContext(), generation] { loadPlanFlow(context, generation); });
}

void PlanHomeViewModel::refetchFlow(const FlowContext& context)
{
    std::optional<SubjectPlanSnapshot> snapshot;
    try {
        // Only the snapshot of the reply is used. Availability, loading flags and errors stay
        // untouched, so callers may run this at any time without disturbing a visible load.
        snapshot = readPlan(context.repository, context.setId, true).snapshot;
    } catch (...) {
        // Failures are swallowed on purpose of the quiet read: what is on show stays.
        checkCancellation();
        return;
    }
    if (snapshot)
        onModel(context.model, [snapshot](PlanHomeViewModel& model) { model.applySnapshot(snapshot, false); });
}

void PlanHomeViewModel::refetchSnapshot(std::function<void()> done)
{
    spawn([context = flowContext(), done = std::move(done)] {
        refetchFlow(context);
        // Also reached after a failed refetch, since refetchFlow swallows the failure; done can't
        // take the call as proof of new data.
        if (done)
            onModel(context.model, [&done](PlanHomeViewModel&) { done(); });
    });
}

void PlanHomeViewModel::refreshOnForeground()
{
    if (isLoading_)
        return;
    // Without a finished plan the spacing doesn't apply: this branch makes a full load each time,
    // build files included.
    if (!snapshot_ || buildStage() == PlanBuildStage::building) {
        const qint64 generation = startLoadPlan();
        spawn([context = flowContext(), generation] {
            loadPlanFlow(context, generation);
            onModel(context.model, [](PlanHomeViewModel& model) { model.lastForegroundRefreshAt_ = model.platform_.clock->now(); });
        });
        return;
    }
    // Spacing holds for a plan already on show: after 299 s nothing is read, after 300 s it is. If
    // no stamp exists yet, the read goes ahead.
    if (lastForegroundRefreshAt_
        && lastForegroundRefreshAt_->msecsTo(platform_.clock->now()) < std::chrono::milliseconds(foregroundRefreshSpacing).count())
        return;
    const qint64 generation = beginPlanRead(false);
    startLiveProjection();
    spawn([context = flowContext(), generation] { loadPlanFlow(context, generation, true); });
}

void PlanHomeViewModel::runPlanAction(PlanAction action)
{
    // Set before the flow is spawned, so a second press already finds the action pending.
    assign(this->*action.pending, true, action.pendingChanged);
    settings_->setPlanSettingsError(std::nullopt);
    spawn([context = flowContext(), action] {
        std::optional<SubjectPlanSnapshot> plan;
        try {
            plan = action.call(*context.repository, context.setId);
        } catch (...) {
            checkCancellation();
            onModel(context.model, [action](PlanHomeViewModel& model) {
                // Failures of plan actions are shown through the settings error. Pending ends in
                // the same step, so the view never sees one without the other.
                model.settings_->setPlanSettingsError(action.failureText);
                model.assign(model.*action.pending, false, action.pendingChanged);
            });
            return;
        }
        onModel(context.model, [plan, action](PlanHomeViewModel& model) {
            // An answer without a plan means different things: after a reset the shown plan is
            // outdated and goes, after a recompute it stays.
            if (plan)
                model.applySnapshot(plan, false);
            else if (action.clearsWithoutPlan)
                model.clearShownPlan();
        });
        // Pending lasts until this read ends. A failure in it is swallowed, so the action still
        // counts as successful.
        refetchFlow(context);
        onModel(context.model, [action](PlanHomeViewModel& model) {
            model.pulse(action.succeeded, action.succeededChanged);
            model.assign(model.*action.pending, false, action.pendingChanged);
        });
    });
}

void PlanHomeViewModel::recomputePlan()
{
    // Recompute, reset and settings writes shut each other out through their pending flags. Unlike
    // a reset, a recompute is also refused while the plan is being built.
    if (buildStage() == PlanBuildStage::building || recomputePending_ || resetProgressPending_ || settings_->scheduleUpdatePending())
        return;
    runPlanAction({
        .call = [](SubjectPlanRepository& repository, const QString& setId) { return repository.recomputePlan(setId); },
        .failureText = planTr("Couldn't recompute plan right now."),
        .pending = &PlanHomeViewModel::recomputePending_,
        .pendingChanged = &PlanHomeViewModel::recomputePendingChanged,
        .succeeded = &PlanHomeViewModel::recomputeJustSucceeded_,
        .succeededChanged = &PlanHomeViewModel::recomputeJustSucceededChanged,
        .clearsWithoutPlan = false,
    });
}

void PlanHomeViewModel::resetProgress()
{
    if (recomputePending_ || resetProgressPending_ || settings_->scheduleUpdatePending())
        return;
    runPlanAction({
        .call = [](SubjectPlanRepository& repository, const QString& setId) { return repository.resetProgress(setId); },
        .failureText = planTr("Couldn't reset progress right now."),
        .pending = &PlanHomeViewModel::resetProgressPending_,
        .pendingChanged = &PlanHomeViewModel::resetProgressPendingChanged,
        .succeeded = &PlanHomeViewModel::resetProgressJustSucceeded_,
        .succeededChanged = &PlanHomeViewModel::resetProgressJustSucceededChanged,
        .clearsWithoutPlan = true,
    });
}

void PlanHomeViewModel::pulse(bool PlanHomeViewModel::*flag, void (PlanHomeViewModel::*changed)())
{
    // Takes the flag and its signal as member pointers, so recompute, reset and settings saves
    // share one flash.
    assign(this->*flag, true, changed);
    spawn([context = flowContext(), flag, changed] {
        context.clock->sleep(successFlash);
        onModel(context.model, [flag, changed](PlanHomeViewModel& model) { model.assign(model.*flag, false, changed); });
    });
}

// ---- live projection ----

void PlanHomeViewModel::startLiveProjection()
{
    if (liveProjectionPaused_)
        return;
    // Cancelling first keeps a single projection task, so two watches don't both apply snapshots.
    liveProjectionTask_.cancel();
    Channel<SubjectPlanSnapshot> stream = dependencies_.subjectPlanRepository->watchPlan(setId_);
    liveProjectionTask_ = spawn([context = flowContext(), stream] { projectionFlow(context, stream); });
}

void PlanHomeViewModel::projectionFlow(const FlowContext& context, Channel<SubjectPlanSnapshot> stream)
{
    StreamResubscribeBackoff backoff;
    auto opened = context.clock->uptime();
    for (;;) {
        // The inner loop ends when the stream has no more values; the outer one then subscribes
        // again, until the flow is cancelled.
        while (const std::optional<SubjectPlanSnapshot> incoming = stream.next()) {
            checkCancellation();
            const std::optional<SubjectPlanSnapshot> shown =
                onModel(context.model, [](PlanHomeViewModel& model) { return model.steadySnapshot(); });
            bool unchanged = false;
            if (shown) {
                // Compared here, off the GUI thread: equal but for the times means nothing to show.
                SubjectPlanSnapshot candidate = stampResetGeneration(*incoming);
                // The two times are copied from the shown plan so that they can't make a
                // difference. A snapshot that differs only in asOf is unchanged; one with another
                // task isn't.
                candidate.asOf = shown->asOf;
                candidate.serverGeneratedAt = shown->serverGeneratedAt;
                unchanged = candidate == *shown;
            }
            onModel(context.model, [incoming, shown, unchanged](PlanHomeViewModel& model) {
                // The comparison took place outside the model step, so the plan on show may have
                // changed since. Only if it is still the one compared against can the incoming
                // snapshot be skipped.
                if (unchanged && model.steadySnapshot() == shown)
                    return;
                model.applySnapshot(incoming, false);
            });
        }
        checkCancellation();
        // How long the last watch held is given to the backoff, which picks the wait before the
        // next one.
        const std::chrono::duration<double> attached = context.clock->uptime() - opened;
        context.clock->sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(backoff.nextDelay(attached)));
        opened = context.clock->uptime();
        // The new watch is opened before the refetch. The refetch then picks up what changed while
        // no watch was open, without leaving a second gap.
        stream = context.repository->watchPlan(context.setId);
        refetchFlow(context);
    }
}

void PlanHomeViewModel::resumeLiveProjection()
{
    if (liveProjectionPaused_ || cachedPlanResumePending_ || liveProjectionRunning())
        return;
    // If the repository calls its read current, the watch alone is enough and no request is made.
    if (dependencies_.subjectPlanRepository->planReadIsCurrent(setId_)) {
        startLiveProjection();
        return;
    }
    // Keeps a second resume from starting another read while this one is under way.
    cachedPlanResumePending_ = true;
    // The generation is only noted, not raised: this read is quiet, and a screen load that starts
    // meanwhile wins over it.
    spawn([context = flowContext(), generation = planReadGeneration_] {
        try {
            const PlanSnapshotReadResult result = readPlan(context.repository, context.setId, true);
            onModel(context.model, [generation, result](PlanHomeViewModel& model) {
                if (generation == model.planReadGeneration_) {
                    // The watch comes first because applyReadResult may cancel it for an
                    // unavailable plan. In the other order a watch would be left running for a
                    // plan that can't be shown.
                    model.startLiveProjection();
                    model.applyReadResult(result);
                    model.scheduleBuildingRecovery(result.nextPollAfterMilliseconds);
                }
                model.cachedPlanResumePending_ = false;
            });
        } catch (...) {
            const auto error = std::current_exception();
            onModel(context.model, [error, generation](PlanHomeViewModel& model) {
                // A failed read doesn't keep the watch from starting. handleReadFailure drops the
                // error by itself if a newer load has begun.
                if (!isCancellation(error)) {
                    model.startLiveProjection();
                    model.handleReadFailure(error, generation);
                }
                model.cachedPlanResumePending_ = false;
            });
        }
    });
}

void PlanHomeViewModel::setLiveProjectionPaused(bool paused)
{
    // Unpausing only clears the flag; the watch comes back with resumeLiveProjection or the next
    // load.
    liveProjectionPaused_ = paused;
    if (paused)
        liveProjectionTask_.cancel();
}

} // namespace sorvel
