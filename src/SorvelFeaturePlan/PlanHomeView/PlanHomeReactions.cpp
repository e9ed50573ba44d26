/*
 * Turns model signals, the screen's coming and going and the application's phase into plan reads,
 * Book map loads and pauses of the live projection. Revision handlers do nothing while the screen
 * is hidden and leave the revision unhandled, so appear() catches up by calling them again.
 * Outdated work is ended in two ways: task handles are cancelled, while callbacks waiting for a
 * plan read compare the run number they captured with the current one.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"

namespace sorvel {

// With no read in progress `done` runs inside this call, so a caller must have its own state
// ready, such as its run number, before calling.
void whenPlanReadEnds(PlanHomeReads* reads, QObject* context, std::function<void()> done)
{
    whenCleared(reads, &PlanHomeReads::isLoading, &PlanHomeReads::changed, context, std::move(done));
}

PlanHomeReactions::PlanHomeReactions(PlanHomeModels models, std::shared_ptr<Clock> clock, bool hasDocuments,
                                     QObject* parent)
    : QObject(parent), models_(std::move(models)), clock_(std::move(clock)), hasDocuments_(hasDocuments)
{
    if (models_.focuses)
        connect(models_.focuses, &FocusesViewModel::changed, this, &PlanHomeReactions::focusRevisionChanged);
    if (models_.holds)
        connect(models_.holds, &SectionHoldsViewModel::changed, this, &PlanHomeReactions::holdRevisionChanged);
    if (models_.addAll)
        connect(models_.addAll, &AddAllToPlanModel::changed, this, &PlanHomeReactions::addAllRevisionChanged);
    if (models_.viewModel)
        onPartChanged(&models_.viewModel->tasks(), this, [tasks = &models_.viewModel->tasks()] { return tasks->readingTask(); },
                      [this] { readingChanged(); });
    if (models_.sectionMap)
        connect(models_.sectionMap, &SectionMapViewModel::changed, this, &PlanHomeReactions::readingChanged);
    // Taken as the starting point, so the first signal counts as a change only if a reading has
    // opened or closed since construction.
    readingOpen_ = readingOpen();
}

PlanHomeReactions::~PlanHomeReactions()
{
    // disappear() cancels the runs held in the handles here; cancelAll() also reaches re-reads
    // started through the public refreshAfterScheduleChange(), whose handles the callers hold.
    disappear();
    tasks_.cancelAll();
}

bool PlanHomeReactions::readingOpen() const
{
    if (!hasDocuments_)
        return false;
    return (models_.viewModel && models_.viewModel->tasks().readingTask()) || (models_.sectionMap && models_.sectionMap->reading());
}

void PlanHomeReactions::appear(bool applicationActive)
{
    // Set before the three handlers below, which return at once while it is false. With revision 2
    // handled and 4 saved meanwhile, the focus handler starts one re-read and records 4.
    shown_ = true;
    if (models_.viewModel && models_.viewModel->snapshot())
        models_.viewModel->reads().resumeLiveProjection();
    focusRevisionChanged();
    holdRevisionChanged();
    addAllRevisionChanged();
    // The build clock is keyed by the phase, so it starts with every appearance; the foreground
    // refresh follows only later changes of the phase.
    applicationActive_ = applicationActive;
    buildClock_.cancel();
    if (applicationActive && models_.viewModel)
        buildClock_ = models_.viewModel->build().runBuildClock();
}

void PlanHomeReactions::disappear()
{
    shown_ = false;
    focusRefresh_.cancel();
    holdRefresh_.cancel();
    buildClock_.cancel();
    // Moving the numbers on makes waiting callbacks drop the Book map load or the payload; the
    // plan read they wait for is not stopped here.
    ++addAllRun_;
    ++payloadRun_;
}

void PlanHomeReactions::setPayload(const std::optional<SubjectTabPayload>& payload, ConsumePayload onConsumePayload)
{
    // Counted even when there is nothing to wait for, so a newer payload displaces a waiting one:
    // the first call holds 1, the second makes it 2, and the first callback finds 1 != 2 and does
    // nothing.
    const qint64 run = ++payloadRun_;
    PlanHomeViewModel* viewModel = models_.viewModel;
    if (!viewModel)
        return;
    if (viewModel->snapshot()) {
        runPayload(payload, std::move(onConsumePayload));
        return;
    }
    // The screen's first load; the payload waits for its plan.
    viewModel->reads().loadPlan();
    // The end of the read is what counts, not its success: the payload is taken up even if no plan
    // came of it.
    whenPlanReadEnds(&viewModel->reads(), this, [this, run, payload, onConsumePayload = std::move(onConsumePayload)] {
        if (run == payloadRun_)
            runPayload(payload, onConsumePayload);
    });
}

// Takes the payload by value, so it stays readable should consuming it clear the caller's copy. A
// start-next request wins over a named task.
void PlanHomeReactions::runPayload(std::optional<SubjectTabPayload> payload, ConsumePayload onConsumePayload)
{
    PlanHomeViewModel* viewModel = models_.viewModel;
    if (!payload || !viewModel)
        return;
    if (payload->startNextTask) {
        viewModel->successor().openNextTaskAfterReset(*payload->startNextTask, payload->observedProgressResetGeneration);
        if (onConsumePayload)
            onConsumePayload();
        return;
    }
    // A missing id and one of blanks both end up empty and leave the payload unconsumed.
    const QString taskId = payload->planTaskId.value_or(QString()).trimmed();
    if (taskId.isEmpty())
        return;
    viewModel->tasks().launchTask(taskId, std::nullopt, payload->observedProgressResetGeneration, std::nullopt);
    if (onConsumePayload)
        onConsumePayload();
}

void PlanHomeReactions::setApplicationActive(bool active)
{
    // Compared before the new phase is stored. If active is reported twice while shown, the second
    // call restarts the build clock but brings no foreground refresh.
    const bool changed = active != applicationActive_;
    applicationActive_ = active;
    if (shown_) {
        // Keyed by the phase: leaving the foreground ends the clock, coming back starts it anew.
        buildClock_.cancel();
        if (active && models_.viewModel)
            buildClock_ = models_.viewModel->build().runBuildClock();
    }
    if (changed && active && shown_ && models_.viewModel)
        models_.viewModel->reads().refreshOnForeground();
}

void PlanHomeReactions::focusRevisionChanged()
{
    if (models_.focuses)
        reactToRevision(models_.focuses->savedRevision(), handledFocusRevision_, focusRefresh_);
}

void PlanHomeReactions::holdRevisionChanged()
{
    if (models_.holds)
        reactToRevision(models_.holds->refreshRevision(), handledHoldRevision_, holdRefresh_);
}

// `handled` and `run` are the caller's own fields for one source, so a focus change does not end a
// re-read begun for a hold.
void PlanHomeReactions::reactToRevision(int revision, int& handled, TaskHandle& run)
{
    if (!shown_ || handled >= revision)
        return;
    // A newer revision ends the re-read of the one before; the handled value is written first, so a
    // restart for another reason never acts on it twice.
    run.cancel();
    handled = revision;
    run = refreshAfterScheduleChange();
}

void PlanHomeReactions::addAllRevisionChanged()
{
    if (!shown_ || !models_.addAll || !models_.viewModel)
        return;
    const qint64 revision = models_.addAll->refreshRevision();
    // AddAllToPlanModel signals every change; only a new revision is a key change.
    if (handledAddAllRevision_ >= revision)
        return;
    // Recorded before the read starts, so further signals with the same revision stop at the test
    // above.
    handledAddAllRevision_ = revision;
    const qint64 run = ++addAllRun_;
    if (const auto& stored = models_.addAll->storedSchedules())
        models_.viewModel->build().setBuildSchedules(*stored);
    models_.viewModel->reads().loadPlan();
    // The Book map is loaded after the plan read has ended, and not at all if a newer revision or
    // disappear() has moved `addAllRun_` on.
    whenPlanReadEnds(&models_.viewModel->reads(), this, [this, run] {
        if (run == addAllRun_ && models_.sectionMap)
            models_.sectionMap->load();
    });
}

void PlanHomeReactions::readingChanged()
{
    const bool open = readingOpen();
    // Both sources signal for other reasons too, and their readings can overlap: if one closes
    // while the other is open, the result stays true and the projection stays as it is.
    if (open == readingOpen_)
        return;
    readingOpen_ = open;
    if (!models_.viewModel)
        return;
    PlanHomeReads* reads = &models_.viewModel->reads();
    if (open) {
        reads->setLiveProjectionPaused(true);
        return;
    }
    // Tested when it runs, not now: another path may have resumed the projection meanwhile.
    QMetaObject::invokeMethod(
        reads,
        [reads] {
            if (!reads->liveProjectionPaused())
                return;
            reads->setLiveProjectionPaused(false);
            reads->resumeLiveProjection();
        },
        Qt::QueuedConnection);
}

TaskHandle PlanHomeReactions::refreshAfterScheduleChange(std::function<void()> done)
{
    PlanHomeViewModel* viewModel = models_.viewModel;
    if (!viewModel)
        return {};
    // Repository and set id are fetched here, before the flow starts, so the flow itself goes to
    // the models just through onModel().
    auto repository = viewModel->dependencies().subjectPlanRepository;
    const QString setId = viewModel->setId();
    QPointer<PlanHomeReactions> self(this);
    QPointer<PlanHomeViewModel> model(viewModel);
    QPointer<SectionMapViewModel> sectionMap = models_.sectionMap;
    return spawnFlow(this, tasks_, [self, model, sectionMap, repository, setId, clock = clock_, done = std::move(done)] {
        const std::chrono::nanoseconds start = clock->uptime();
        for (std::size_t pass = 0; pass < rereadOffsets.size(); ++pass) {
            // Measured from the common start, so slow passes do not add up. If the first takes 2
            // s, the second waits 1 s; if it takes 4 s, the wait is -1 s and the second runs at
            // once, with the third still due at 7 s.
            const std::chrono::nanoseconds wait = start + rereadOffsets[pass] - clock->uptime();
            if (wait > std::chrono::nanoseconds::zero())
                clock->sleep(wait);
            checkCancellation();
            std::optional<SubjectPlanSnapshot> plan;
            // A failed read leaves `plan` empty and the shown plan untouched, and later passes
            // still run. The check inside the catch keeps a cancellation from being swallowed as a
            // failed read.
            try {
                if (repository)
                    plan = repository->fetchPlanWithBarrier(setId, false).snapshot;
            } catch (...) {
                checkCancellation();
            }
            if (plan)
                onModel(model, [&plan](PlanHomeViewModel& m) { m.applySnapshot(plan, false); });
            if (pass == 0 && sectionMap) {
                // The channel turns the load's callback into a wait, so the next pass does not
                // begin before the Book map has reported back. That time counts towards the next
                // offset.
                Channel<bool> loaded;
                onModel(sectionMap, [loaded](SectionMapViewModel& map) { map.load([loaded] { loaded.send(true); }); });
                loaded.next();
                checkCancellation();
            }
        }
        // Reached after the last pass even if every read failed, so `done` and the signal tell
        // that the passes are over, not that a new plan arrived.
        onModel(self, [&done](PlanHomeReactions& reactions) {
            if (done)
                done();
            emit reactions.scheduleRefreshFinished();
        });
    });
}

} // namespace sorvel

#include "moc_PlanHomeReactions.cpp"
