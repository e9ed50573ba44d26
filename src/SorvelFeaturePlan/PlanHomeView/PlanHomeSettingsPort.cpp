#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSettingsPort.h"

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

namespace sorvel {

PlanHomeSettingsPort::PlanHomeSettingsPort(PlanHomeViewModel* viewModel, QObject* parent)
    : PlanSettingsPort(parent), viewModel_(viewModel)
{
    if (!viewModel)
        return;
    for (auto signal : {&PlanHomeViewModel::snapshotChanged, &PlanHomeViewModel::learningPlanSettingsChanged,
                        &PlanHomeViewModel::learningPlanSettingsLoadPendingChanged,
                        &PlanHomeViewModel::learningPlanSettingsConflictDetectedChanged,
                        &PlanHomeViewModel::scheduleUpdatePendingChanged, &PlanHomeViewModel::scheduleUpdateJustSucceededChanged,
                        &PlanHomeViewModel::recomputePendingChanged, &PlanHomeViewModel::resetProgressPendingChanged,
                        &PlanHomeViewModel::resetProgressJustSucceededChanged, &PlanHomeViewModel::planSettingsErrorChanged,
                        &PlanHomeViewModel::studyBudgetMinutesChanged})
        connect(viewModel, signal, this, &PlanSettingsPort::changed);
}

std::optional<SubjectPlanSnapshot> PlanHomeSettingsPort::snapshot() const
{
    return viewModel_ ? viewModel_->snapshot() : std::nullopt;
}

std::optional<LearningPlanSettingsSnapshot> PlanHomeSettingsPort::learningPlanSettings() const
{
    return viewModel_ ? viewModel_->learningPlanSettings() : std::nullopt;
}

bool PlanHomeSettingsPort::learningPlanSettingsLoadPending() const
{
    return viewModel_ && viewModel_->learningPlanSettingsLoadPending();
}

bool PlanHomeSettingsPort::learningPlanSettingsConflictDetected() const
{
    return viewModel_ && viewModel_->learningPlanSettingsConflictDetected();
}

bool PlanHomeSettingsPort::scheduleUpdatePending() const
{
    return viewModel_ && viewModel_->scheduleUpdatePending();
}

bool PlanHomeSettingsPort::scheduleUpdateJustSucceeded() const
{
    return viewModel_ && viewModel_->scheduleUpdateJustSucceeded();
}

bool PlanHomeSettingsPort::recomputePending() const
{
    return viewModel_ && viewModel_->recomputePending();
}

bool PlanHomeSettingsPort::resetProgressPending() const
{
    return viewModel_ && viewModel_->resetProgressPending();
}

bool PlanHomeSettingsPort::resetProgressJustSucceeded() const
{
    return viewModel_ && viewModel_->resetProgressJustSucceeded();
}

std::optional<QString> PlanHomeSettingsPort::planSettingsError() const
{
    return viewModel_ ? viewModel_->planSettingsError() : std::nullopt;
}

std::optional<qint64> PlanHomeSettingsPort::studyBudgetMinutes() const
{
    return viewModel_ ? viewModel_->studyBudgetMinutes() : std::nullopt;
}

void PlanHomeSettingsPort::refetchSnapshot(Done done)
{
    if (viewModel_)
        viewModel_->refetchSnapshot(std::move(done));
}

void PlanHomeSettingsPort::loadStudyBudget(Done done)
{
    if (viewModel_)
        viewModel_->loadStudyBudget(std::move(done));
}

void PlanHomeSettingsPort::loadPlanSettings(Done done)
{
    if (!viewModel_)
        return;
    // A load already running is joined: `done` follows its end.
    viewModel_->loadPlanSettings();
    whenCleared(viewModel_.data(), &PlanHomeViewModel::learningPlanSettingsLoadPending,
                &PlanHomeViewModel::learningPlanSettingsLoadPendingChanged, this, std::move(done));
}

void PlanHomeSettingsPort::loadAccountOnboarding(const std::optional<LearningPlanConfig>& config, OnboardingResult done)
{
    if (!viewModel_)
        return;
    viewModel_->loadAccountOnboarding(config, [done = std::move(done)](const std::optional<QString>& examDate,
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
    viewModel_->resetProgress();
    whenCleared(viewModel_.data(), &PlanHomeViewModel::resetProgressPending, &PlanHomeViewModel::resetProgressPendingChanged,
                this, std::move(done));
}

void PlanHomeSettingsPort::saveNewCardsPerDay(qint64 target, Result done)
{
    if (viewModel_)
        viewModel_->saveNewCardsPerDay(target, std::move(done));
}

void PlanHomeSettingsPort::updateStudyBudget(qint64 minutes, bool refreshAfter, Result done)
{
    if (viewModel_)
        viewModel_->updateStudyBudget(minutes, refreshAfter, std::move(done));
}

void PlanHomeSettingsPort::savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, Result done)
{
    if (viewModel_)
        viewModel_->savePlanSettings(update, preserveTodayTasks, std::move(done));
}

} // namespace sorvel

#include "moc_PlanHomeSettingsPort.cpp"
