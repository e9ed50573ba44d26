#pragma once

#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"

#include <QWidget>

namespace sorvel {

class PlanHomeViewModel;
class PlanSettingsSheet;

// The subject settings the workspace shows in its settings sheet: the plan feature's settings
// sheet, opened on its general page, over a plan model of its own (the plan home's is another, so
// the two load and save the subject's plan independently). Done closes the workspace's sheet; a
// saved plan change reaches the workspace through the context, and the subject's name follows the
// workspace's.
class SettingsTabView : public QWidget, public SubjectNameFollower {
    Q_OBJECT
public:
    SettingsTabView(const SubjectSettingsTabContext& context, PlanFeatureDependencies planDependencies,
                    RequiredClock clock, QWidget* parent = nullptr);

    PlanHomeViewModel* viewModel() const { return viewModel_; }
    PlanSettingsSheet* sheet() const { return sheet_; }
    void subjectNameChanged(const QString& name) override;

private:
    PlanHomeViewModel* viewModel_ = nullptr;
    PlanSettingsSheet* sheet_ = nullptr;
};

} // namespace sorvel
