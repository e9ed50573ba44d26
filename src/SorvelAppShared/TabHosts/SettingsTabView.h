#pragma once

#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"

#include <QWidget>

namespace sorvel {

class PlanHomeViewModel;
class PlanSettingsSheet;

// The subject settings the workspace shows in its settings sheet: the plan feature's settings
// sheet, opened on its general page, over a plan model of its own (the plan home's is another, so
// the two load and save the subject's plan independently). Done closes the workspace's sheet; a
// saved plan change reaches the workspace through the context.
class SettingsTabView : public QWidget {
    Q_OBJECT
public:
    SettingsTabView(const SubjectSettingsTabContext& context, PlanFeatureDependencies planDependencies,
                    RequiredClock clock, QWidget* parent = nullptr);

    PlanHomeViewModel* viewModel() const { return viewModel_; }
    PlanSettingsSheet* sheet() const { return sheet_; }

private:
    PlanHomeViewModel* viewModel_ = nullptr;
    PlanSettingsSheet* sheet_ = nullptr;
};

} // namespace sorvel
