/*
 * Puts the plan feature's settings sheet into a workspace place, with a plan view model created
 * here for the context's set. A port sits between the sheet and that model, and the context's
 * callbacks go to the sheet wrapped.
 */
#include "SorvelAppShared/TabHosts/SettingsTabView.h"

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSettingsPort.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsSheet.h"

#include <QVBoxLayout>

namespace sorvel {

SettingsTabView::SettingsTabView(const SubjectSettingsTabContext& context, PlanFeatureDependencies planDependencies,
                                 RequiredClock clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subject.place.settings"));
    viewModel_ = new PlanHomeViewModel(std::move(planDependencies), context.setId, {}, {.clock = clock}, this);
    auto* port = new PlanHomeSettingsPort(viewModel_, this);
    // Calling an empty std::function throws, so the wrapper turns a missing callback into a no-op.
    // It copies the action and so does not depend on the context reference after construction.
    const auto call = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };
    sheet_ = new PlanSettingsSheet(port, call(context.onDone), call(context.onPlanUpdated), context.subjectActions,
                                   PlanSettingsSection::general, {.clock = clock});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
}

void SettingsTabView::subjectNameChanged(const QString& name)
{
    sheet_->model()->setSubjectTitle(name);
}

} // namespace sorvel
