#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QWidget>
#include <functional>

namespace sorvel {

// Opens and hosts one quiz of a subject. So far a titled page whose button leaves the quiz; opening,
// taking and handing the quiz on come with the quiz feature.
class AssessmentSessionHost : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onExit{};
        std::function<void(const SubjectTabPayload& payload)> onContinueStudying{};
        // May be empty.
        std::function<void(const SubjectTabPayload& payload)> onExcerptHandoff{};
        // May be empty.
        std::function<void(qint64 generation)> onProgressResetGeneration{};
    };

    AssessmentSessionHost(QuizFeatureDependencies dependencies, PlanFeatureDependencies planDependencies,
                          ChatFeatureDependencies chatDependencies, DocumentsFeatureDependencies documentsDependencies,
                          QString setId, AssessmentLaunchRequest request, Actions actions, QWidget* parent = nullptr);

    const QString& setId() const { return setId_; }
    const AssessmentLaunchRequest& request() const { return request_; }
    const Actions& actions() const { return actions_; }

private:
    QuizFeatureDependencies dependencies_;
    PlanFeatureDependencies planDependencies_;
    ChatFeatureDependencies chatDependencies_;
    DocumentsFeatureDependencies documentsDependencies_;
    QString setId_;
    AssessmentLaunchRequest request_;
    Actions actions_;
};

} // namespace sorvel
