#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"

namespace sorvel {

// The plan home as the workspace's Home place: it stays while the place does and takes each newer
// payload and plan refresh token in place, so its models and open sheets live on; the subject's
// name reaches its settings sheet when the workspace learns it.
class PlanHomeTabHost : public PlanHomeView, public SubjectTabHost, public SubjectNameFollower {
    Q_OBJECT
public:
    using PlanHomeView::PlanHomeView;

    void apply(const SubjectHomeTabContext& context) override;
    void subjectNameChanged(const QString& name) override { setSubjectTitle(name); }
};

} // namespace sorvel
