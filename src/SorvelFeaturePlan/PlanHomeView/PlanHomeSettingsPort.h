/*
 * Puts the view model behind the PlanSettingsPort interface, with const getters that read the
 * model at the moment of the call and commands that take a callback. The port holds no settings
 * values itself, so an answer may be outdated after the next `changed`.
 */
#pragma once

#include "SorvelFeaturePlan/Settings/PlanSettingsPort.h"

#include <QPointer>

namespace sorvel {

class PlanHomeViewModel;

// The plan settings sheet's way to the plan home's model: its published settings state, and its
// loads and writes reported back when they end.
class PlanHomeSettingsPort final : public PlanSettingsPort {
    Q_OBJECT
public:
    // Null is accepted for `viewModel`. A non-null `parent` owns the port in the usual Qt way.
    explicit PlanHomeSettingsPort(PlanHomeViewModel* viewModel, QObject* parent = nullptr);

    std::optional<SubjectPlanSnapshot> snapshot() const override;
    std::optional<LearningPlanSettingsSnapshot> learningPlanSettings() const override;
    bool learningPlanSettingsLoadPending() const override;
    bool learningPlanSettingsConflictDetected() const override;
    bool scheduleUpdatePending() const override;
    bool scheduleUpdateJustSucceeded() const override;
    bool recomputePending() const override;
    bool resetProgressPending() const override;
    bool resetProgressJustSucceeded() const override;
    std::optional<QString> planSettingsError() const override;
    std::optional<qint64> studyBudgetMinutes() const override;

    void refetchSnapshot(Done done) override;
    void loadStudyBudget(Done done) override;
    void loadPlanSettings(Done done) override;
    void loadAccountOnboarding(const std::optional<LearningPlanConfig>& config, OnboardingResult done) override;
    void resetProgress(Done done) override;
    void saveNewCardsPerDay(qint64 target, Result done) override;
    void updateStudyBudget(qint64 minutes, bool refreshAfter, Result done) override;
    void savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, Result done) override;

private:
    // Not owned. QPointer turns null when the model is destroyed, which is why each method tests
    // it before use.
    QPointer<PlanHomeViewModel> viewModel_;
};

} // namespace sorvel
