#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"

namespace sorvel {

// The plan home as the workspace's Home place: it stays while the place does and takes each newer
// payload and plan refresh token in place, so its models and open sheets live on.
class PlanHomeTabHost : public PlanHomeView, public SubjectTabHost {
    Q_OBJECT
public:
    using PlanHomeView::PlanHomeView;

    void apply(const SubjectHomeTabContext& context) override;
};

} // namespace sorvel
