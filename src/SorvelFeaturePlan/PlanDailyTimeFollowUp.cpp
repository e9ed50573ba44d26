#include "SorvelFeaturePlan/PlanDailyTimeFollowUp.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

namespace sorvel {

namespace {

using ProjectionKey = PlanHomeViewModel::ProjectionKey;

// The current projection of the shown plan, none without one.
std::optional<ProjectionKey> shownProjection(const PlanHomeViewModel& model)
{
    return model.snapshot() ? std::optional(ProjectionKey::of(*model.snapshot())) : std::nullopt;
}

// Re-reads the plan after each delay until its projection moved past `baseline`.
void rereadUntilMoved(const PlanHomeFlowContext& context, const std::vector<std::chrono::nanoseconds>& delays,
                      const std::optional<ProjectionKey>& baseline)
{
    for (const std::chrono::nanoseconds delay : delays) {
        context.clock->sleep(delay);
        checkCancellation();
        std::optional<SubjectPlanSnapshot> plan;
        try {
            plan = context.repository->fetchPlanWithBarrier(context.setId, false).snapshot;
        } catch (...) {
            checkCancellation();
        }
        const std::optional<ProjectionKey> shown = onModel(context.model, [plan](PlanHomeViewModel& model) {
            if (plan)
                model.applySnapshot(plan, false);
            return shownProjection(model);
        });
        if (!shown)
            continue;
        if (!baseline || *shown > *baseline)
            return;
    }
}

} // namespace

PlanDailyTimeFollowUp::PlanDailyTimeFollowUp(PlanHomeViewModel& owner) : owner_(owner) {}

PlanDailyTimeFollowUp::~PlanDailyTimeFollowUp() { task_.cancel(); }

void PlanDailyTimeFollowUp::start()
{
    const std::optional<ProjectionKey> baseline = shownProjection(owner_);
    task_.cancel();
    task_ = owner_.spawn([context = owner_.flowContext(), delays = delays_, baseline] {
        recomputeOtherSubjects(context);
        rereadUntilMoved(context, delays, baseline);
    });
}

void PlanDailyTimeFollowUp::recomputeOtherSubjects(const PlanHomeFlowContext& context)
{
    const auto subjects =
        onModel(context.model, [](PlanHomeViewModel& model) { return model.dependencies().flashcardSetsRepository; });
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
        onModel(context.model, [id = set.id](PlanHomeViewModel& model) {
            const PlanFeatureDependencies& dependencies = model.dependencies();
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
