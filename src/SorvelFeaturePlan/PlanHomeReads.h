#pragma once

#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelFeaturePlan/PlanReadPresentation.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace sorvel {

class PlanHomePort;
class SubjectPlanRepository;
template <class Part>
struct PlanHomeFlowContext;

// The plan home's reads: the screen's loads with their generations (only the newest changes the
// screen), the loading-retry reveal, the recovery after a failed read, the poll while the plan is
// built, quiet refetches, foreground refreshes, recompute and progress reset, and the live
// projection of the plan watch.
//
// Owned by the plan home's model, whose plan it reads into through applySnapshot and whose tasks its
// flows are (they end with the model); it reaches the model and the other parts through the
// model's port. Lives on the GUI thread; changed() follows every change of its published values.
class PlanHomeReads : public QObject {
    Q_OBJECT
public:
    using FlowContext = PlanHomeFlowContext<PlanHomeReads>;

    PlanHomeReads(PlanHomePort& home, QObject* parent);
    ~PlanHomeReads() override;

    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const PlanReadPresentation& planReadPresentation() const { return planReadPresentation_; }
    bool showLoadingRetry() const { return showLoadingRetry_; }
    bool planStillConverging() const { return planStillConverging_; }
    bool planNotConfigured() const { return planNotConfigured_; }
    bool recomputePending() const { return recomputePending_; }
    bool resetProgressPending() const { return resetProgressPending_; }
    bool recomputeJustSucceeded() const { return recomputeJustSucceeded_; }
    bool resetProgressJustSucceeded() const { return resetProgressJustSucceeded_; }
    qint64 planReadGeneration() const { return planReadGeneration_; }
    bool liveProjectionRunning() const { return liveProjectionTask_.isValid() && !liveProjectionTask_.isCancelled(); }
    bool liveProjectionPaused() const { return liveProjectionPaused_; }

    void loadPlan();
    // `done` runs on this thread once the read has ended (not when the model went first).
    void refetchSnapshot(std::function<void()> done = {});
    void refreshOnForeground();
    void recomputePlan();
    void resetProgress();

    // ---- live projection ----
    void startLiveProjection();
    void resumeLiveProjection();
    // True stops the projection until the flag is cleared and resumeLiveProjection is called.
    void setLiveProjectionPaused(bool paused);

    // The model tells it that a snapshot reached the screen: the read state is settled (a
    // "building" one keeps the poll).
    void snapshotArrived(bool isBuilding);

    // A quiet read of the hydrated plan, applied when it brings one; a failed read is dropped.
    static void refetchFlow(const FlowContext& context);

signals:
    void changed();

private:
    // The shown plan while nothing about it is in doubt (no read state, no write in flight).
    std::optional<SubjectPlanSnapshot> steadySnapshot() const;
    void setPlanReadPresentation(PlanReadPresentation presentation);
    qint64 beginPlanRead(bool wasEmpty);
    void finishPlanRead(qint64 generation);
    void applyReadResult(const PlanSnapshotReadResult& result);
    void scheduleBuildingRecovery(std::optional<qint64> nextPollAfterMilliseconds);
    void handleReadFailure(const std::exception_ptr& error, qint64 generation);
    void startPlanRecovery();
    // A recompute or a progress reset: guarded by the pending flags, shown through them, its new
    // plan applied (or, for a reset without one, the plan cleared), a quiet read, a success pulse.
    struct PlanAction {
        std::function<std::optional<SubjectPlanSnapshot>(SubjectPlanRepository&, const QString&)> call;
        QString failureText;
        bool PlanHomeReads::*pending;
        bool PlanHomeReads::*succeeded;
        bool clearsWithoutPlan;
    };
    void runPlanAction(PlanAction action);
    void pulse(bool PlanHomeReads::*flag);
    qint64 startLoadPlan();
    // `stampForeground` records a successful read as the last foreground refresh.
    static void loadPlanFlow(const FlowContext& context, qint64 generation, bool stampForeground = false);
    static void projectionFlow(const FlowContext& context, Channel<SubjectPlanSnapshot> stream);

    PlanHomePort& home_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_{};
    PlanReadPresentation planReadPresentation_{};
    bool showLoadingRetry_ = false;
    bool planStillConverging_ = false;
    bool planNotConfigured_ = false;
    bool recomputePending_ = false;
    bool resetProgressPending_ = false;
    bool recomputeJustSucceeded_ = false;
    bool resetProgressJustSucceeded_ = false;
    TaskHandle liveProjectionTask_{};
    bool liveProjectionPaused_ = false;
    bool cachedPlanResumePending_ = false;
    TaskHandle planLoadingRetryTask_{};
    TaskHandle planRecoveryTask_{};
    qint64 planReadGeneration_ = 0;
    std::optional<QDateTime> lastForegroundRefreshAt_{};
};

} // namespace sorvel
