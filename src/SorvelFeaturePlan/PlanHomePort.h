#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeaturePlan/PlanHomePlatform.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class QuizzesRepository;
enum class PlanBuildStage;
struct PlanReadPresentation;
struct Quiz;
struct SetFile;
struct SubjectBuildMetadata;
struct UploadIngestProgress;
template <class Part>
struct PlanHomeFlowContext;

// Flows of other parts that a part's flow runs within its own. They are made on the GUI thread and
// run on the worker pool, each holding its own part weakly like any flow.
struct PlanHomeFlows {
    // A quiet read of the hydrated plan, applied when it brings one; a failed read is dropped.
    std::function<void()> refetch;
    // Asks the server for the next task; the task to open, none when there is nothing to open.
    std::function<std::optional<SubjectPlanTask>(const QString& clientSource)> startNextTask;
    // Keeps a new successor request and sends it, with its retries.
    std::function<void()> startSuccessor;
    // Reads the objective overview and the objectives of today's open tasks' page spans.
    std::function<void(bool force)> refreshObjectives;
    // The warm-up pass of a build-files load over the subject's listed quizzes.
    std::function<void(const std::shared_ptr<QuizzesRepository>& quizzes, const std::optional<QList<Quiz>>& listed)>
        warmupPass;
};

// What a part of the plan home reaches of the rest of it, handed to the part's constructor by the
// model that implements it: the fixed inputs, the plan on screen and the toast (the model's), the
// model's tasks, and the few values and actions of the other parts that a part reads or starts.
// So a part includes neither the model's header nor another part's, and each part alone writes its
// own state. Every call is made on the GUI thread; a flow reaches the port only in an onPart step.
class PlanHomePort {
public:
    // How long a success flag (recompute, reset, settings saved) stays up.
    static constexpr std::chrono::milliseconds successFlash{1200};

    // ---- fixed inputs ----
    virtual const PlanFeatureDependencies& dependencies() const = 0;
    virtual const QString& setId() const = 0;
    virtual const PlanHomePlatform& platform() const = 0;
    // The host's way to other tabs of the subject; empty when it gave none.
    virtual const PlanHomeOpenTab& onOpenTab() const = 0;

    // ---- the plan on screen and the toast ----
    virtual const std::optional<SubjectPlanSnapshot>& snapshot() const = 0;
    virtual QList<SubjectPlanTask> todoTasks() const = 0;
    // The one door through which read snapshots reach the screen (see the model).
    virtual void applySnapshot(const std::optional<SubjectPlanSnapshot>& snapshot, bool isBuilding) = 0;
    // Shows a plan the tasks part changed itself (an optimistic write, its rollback) as it is.
    virtual void setSnapshot(std::optional<SubjectPlanSnapshot> snapshot) = 0;
    // No plan on screen, none cached.
    virtual void clearShownPlan() = 0;
    virtual void showToast(const QString& text) = 0;

    // ---- the model's tasks ----
    // Runs `flow` on the worker pool as a task of the model, cancelled when the model goes.
    virtual TaskHandle spawn(std::function<void()> flow) = 0;
    // The same for a write the learner asked for (a settings save, a recompute): releasing the
    // model does not cancel it, so what it sends is settled; its steps on a part that is gone do
    // nothing (whilePart) or end it (onPart).
    virtual TaskHandle spawnOutliving(std::function<void()> flow) = 0;
    virtual PlanHomeFlows flows() = 0;
    // The context of a flow of `part` (PlanHomeFlowContext.h).
    template <class Part>
    PlanHomeFlowContext<Part> flowContext(Part* part) const
    {
        return {QPointer<Part>(part), dependencies().subjectPlanRepository, setId(), platform().clock, platform().random};
    }

    // ---- the reads part ----
    virtual bool isLoading() const = 0;
    virtual const PlanReadPresentation& planReadPresentation() const = 0;
    virtual bool planStillConverging() const = 0;
    virtual bool planNotConfigured() const = 0;
    virtual bool recomputePending() const = 0;
    virtual bool resetProgressPending() const = 0;

    // ---- the tasks part ----
    virtual bool hasWritesInFlight() const = 0;
    virtual QString noTaskMessage() const = 0;
    virtual void handleTaskLaunchOutcome(const SubjectPlanTask& task, const std::optional<QDateTime>& tappedAt) = 0;
    virtual void clearReadingTask() = 0;

    // ---- the build part ----
    virtual PlanBuildStage buildStage() const = 0;
    virtual const std::optional<QList<SetFile>>& buildFiles() const = 0;
    // Ingest progress by file hash of the files still being read.
    virtual const QMap<QString, UploadIngestProgress>& buildIngest() const = 0;
    virtual const std::optional<SubjectBuildMetadata>& buildMetadata() const = 0;
    virtual void loadBuildFiles() = 0;
    virtual void advanceBuildClock() = 0;

    // ---- the objectives part ----
    virtual bool objectivesAwaitingOverview() const = 0;
    virtual void refreshWarmupCredit() = 0;

    // ---- the settings part ----
    virtual bool scheduleUpdatePending() const = 0;
    virtual void setPlanSettingsError(std::optional<QString> text) = 0;

protected:
    ~PlanHomePort() = default;
};

} // namespace sorvel
