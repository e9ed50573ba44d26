/*
 * Forwards the settings sheet's questions and commands to the view model's settings and reads,
 * keeping no copy of their state. The constructor folds changes from the view model, its reads and
 * its settings into the single `changed` signal, after which a listener asks the getters again.
 * Once the model is gone, getters answer empty or false, and commands return without calling their
 * callback. Two commands start work that takes no callback here, then wait for its pending flag to
 * clear.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSettingsPort.h"

#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

namespace sorvel {

PlanHomeSettingsPort::PlanHomeSettingsPort(PlanHomeViewModel* viewModel, QObject* parent)
    : PlanSettingsPort(parent), viewModel_(viewModel)
{
    // A port without a model connects nothing, so it never emits `changed` from here; its methods
    // still work through their own null checks.
    if (!viewModel)
        return;
    const auto tell = [this] { emit changed(); };
    onPartChanged(viewModel, this, [viewModel] { return viewModel->snapshot(); }, tell);
    PlanHomeReads* reads = &viewModel->reads();
    // The three flags are handed over as one tuple, so a single watcher covers both the recompute
    // and the reset.
    onPartChanged(reads, this,
                  [reads] { return std::tuple(reads->recomputePending(), reads->resetProgressPending(), reads->resetProgressJustSucceeded()); },
                  tell);
    // Connected signal to signal without picking out a part, so every change of the settings is
    // passed on, whichever value it concerns.
    connect(&viewModel->settings(), &PlanHomeSettings::changed, this, &PlanSettingsPort::changed);
}

std::optional<SubjectPlanSnapshot> PlanHomeSettingsPort::snapshot() const
{
    return viewModel_ ? viewModel_->snapshot() : std::nullopt;
}

std::optional<LearningPlanSettingsSnapshot> PlanHomeSettingsPort::learningPlanSettings() const
{
    return viewModel_ ? viewModel_->settings().learningPlanSettings() : std::nullopt;
}

bool PlanHomeSettingsPort::learningPlanSettingsLoadPending() const
{
    // A missing model reads as "nothing pending", so a caller that waits for this flag to clear is
    // not held up by it.
    return viewModel_ && viewModel_->settings().learningPlanSettingsLoadPending();
}

bool PlanHomeSettingsPort::learningPlanSettingsConflictDetected() const
{
    return viewModel_ && viewModel_->settings().learningPlanSettingsConflictDetected();
}

bool PlanHomeSettingsPort::scheduleUpdatePending() const
{
    return viewModel_ && viewModel_->settings().scheduleUpdatePending();
}

bool PlanHomeSettingsPort::scheduleUpdateJustSucceeded() const
{
    return viewModel_ && viewModel_->settings().scheduleUpdateJustSucceeded();
}

bool PlanHomeSettingsPort::recomputePending() const
{
    return viewModel_ && viewModel_->reads().recomputePending();
}

bool PlanHomeSettingsPort::resetProgressPending() const
{
    return viewModel_ && viewModel_->reads().resetProgressPending();
}

bool PlanHomeSettingsPort::resetProgressJustSucceeded() const
{
    return viewModel_ && viewModel_->reads().resetProgressJustSucceeded();
}

std::optional<QString> PlanHomeSettingsPort::planSettingsError() const
{
    return viewModel_ ? viewModel_->settings().planSettingsError() : std::nullopt;
}

std::optional<qint64> PlanHomeSettingsPort::studyBudgetMinutes() const
{
    return viewModel_ ? viewModel_->settings().studyBudgetMinutes() : std::nullopt;
}

void PlanHomeSettingsPort::refetchSnapshot(Done done)
{
    // `done` is moved on only when there is a model; otherwise it is destroyed uncalled, so a
    // caller cannot count on hearing back.
    if (viewModel_)
        viewModel_->reads().refetchSnapshot(std::move(done));
}

void PlanHomeSettingsPort::loadStudyBudget(Done done)
{
    if (viewModel_)
        viewModel_->settings().loadStudyBudget(std::move(done));
}

void PlanHomeSettingsPort::loadPlanSettings(Done done)
{
    if (!viewModel_)
        return;
    // A load already running is joined: `done` follows its end.
    viewModel_->settings().loadPlanSettings();
    // The wait looks at the pending flag, so the load has to be started first; before that call
    // the flag would say nothing about this load.
    whenCleared(&viewModel_->settings(), &PlanHomeSettings::learningPlanSettingsLoadPending, &PlanHomeSettings::changed,
                this, std::move(done));
}

void PlanHomeSettingsPort::loadAccountOnboarding(const std::optional<LearningPlanConfig>& config, OnboardingResult done)
{
    if (!viewModel_)
        return;
    // Turns a three-argument reply into one optional. A failure gives nullopt, while success with
    // both dates missing still gives an engaged OnboardingDays with two empty fields, so "failed"
    // and "no dates set" stay distinct.
    viewModel_->settings().loadAccountOnboarding(config, [done = std::move(done)](const std::optional<QString>& examDate,
                                                                         const std::optional<QString>& reviewStartDate,
                                                                         const std::exception_ptr& failure) {
        if (failure)
            done(std::nullopt);
        else
            done(OnboardingDays{examDate, reviewStartDate});
    });
}

void PlanHomeSettingsPort::resetProgress(Done done)
{
    if (!viewModel_)
        return;
    viewModel_->reads().resetProgress();
    // A cleared flag says only that the reset is no longer pending; whether it worked is answered
    // separately by resetProgressJustSucceeded().
    whenCleared(&viewModel_->reads(), &PlanHomeReads::resetProgressPending, &PlanHomeReads::changed, this, std::move(done));
}

void PlanHomeSettingsPort::saveNewCardsPerDay(qint64 target, Result done)
{
    // The target goes through unchanged: no range is checked at this level.
    if (viewModel_)
        viewModel_->settings().saveNewCardsPerDay(target, std::move(done));
}

void PlanHomeSettingsPort::updateStudyBudget(qint64 minutes, bool refreshAfter, Result done)
{
    if (viewModel_)
        viewModel_->settings().updateStudyBudget(minutes, refreshAfter, std::move(done));
}

void PlanHomeSettingsPort::savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, Result done)
{
    if (viewModel_)
        viewModel_->settings().savePlanSettings(update, preserveTodayTasks, std::move(done));
}

} // namespace sorvel

#include "moc_PlanHomeSettingsPort.cpp"
