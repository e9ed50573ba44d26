/*
 * Works through a daily-time change in two stages inside one spawned task: the other planned
 * subjects first, then repeated reads of this plan. Repository calls and sleeps run in the task
 * itself, while everything that touches the home goes through onPart steps. Repository errors are
 * swallowed so that the remaining work goes on, but each handler calls checkCancellation first so
 * that a cancelled task still ends there.
 */
#include "SorvelFeaturePlan/PlanDailyTimeFollowUp.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeaturePlan/PlanProjectionKey.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"

namespace sorvel {

namespace {

// The current projection of the shown plan, none without one.
std::optional<PlanProjectionKey> shownProjection(const PlanHomePort& home)
{
    return home.snapshot() ? std::optional(PlanProjectionKey::of(*home.snapshot())) : std::nullopt;
}

// Re-reads the plan after each delay until its projection moved past `baseline`. `home` is reached
// only in steps, while the context's part lives.
void rereadUntilMoved(const PlanHomeFlowContext<QObject>& context, PlanHomePort* home,
                      const std::vector<std::chrono::nanoseconds>& delays, const std::optional<PlanProjectionKey>& baseline)
{
    for (const std::chrono::nanoseconds delay : delays) {
        // The wait comes before the read, so delays of 3 s and 7 s give reads about 3 s and 10 s
        // after the recomputes finish.
        context.clock->sleep(delay);
        checkCancellation();
        std::optional<SubjectPlanSnapshot> plan;
        try {
            plan = context.repository->fetchPlanWithBarrier(context.setId, false).snapshot;
        } catch (...) {
            checkCancellation();
        }
        // The projection is compared even after a failed read, since the shown plan may have moved
        // by another route.
        const std::optional<PlanProjectionKey> shown = onPart(context, [home, plan](QObject&) {
            if (plan)
                home->applySnapshot(plan, false);
            return shownProjection(*home);
        });
        if (!shown)
            continue;
        // Without a baseline, the first projection shown is enough to stop.
        if (!baseline || *shown > *baseline)
            return;
    }
}

} // namespace

PlanDailyTimeFollowUp::PlanDailyTimeFollowUp(PlanHomePort& home, QObject& part) : home_(home), part_(part) {}

PlanDailyTimeFollowUp::~PlanDailyTimeFollowUp() { task_.cancel(); }

void PlanDailyTimeFollowUp::start()
{
    // Taken before the task starts, so a move during the recomputes already counts as progress.
    const std::optional<PlanProjectionKey> baseline = shownProjection(home_);
    task_.cancel();
    task_ = home_.spawn([context = home_.flowContext(&part_), home = &home_, delays = delays_, baseline] {
        recomputeOtherSubjects(context, home);
        rereadUntilMoved(context, home, delays, baseline);
    });
}

void PlanDailyTimeFollowUp::recomputeOtherSubjects(const FlowContext& context, PlanHomePort* home)
{
    const auto subjects = onPart(context, [home](QObject&) { return home->dependencies().flashcardSetsRepository; });
    if (!subjects)
        return;
    QList<FlashcardSet> sets;
    try {
        sets = subjects->fetchFlashcardSets();
    } catch (...) {
        checkCancellation();
        return;
    }
    for (const FlashcardSet& set : sets) {
        if (set.id == context.setId || !set.learningPlanConfig)
            continue;
        // The cached plan is dropped before the recompute, so it is gone even if that call fails.
        onPart(context, [home, id = set.id](QObject&) {
            const PlanFeatureDependencies& dependencies = home->dependencies();
            if (dependencies.preferences)
                removeCachedPlanSnapshot(*dependencies.preferences, id, dependencies.userId);
        });
        try {
            context.repository->recompute(set.id, true, true);
        } catch (...) {
            checkCancellation();
        }
    }
}

} // namespace sorvel
