#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/OnboardingContracts.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// The onboarding of a learner who has not finished it. So far a titled page that finishes at once
// (without a subject to open) or signs out; the steps come with the onboarding feature.
class OnboardingContainerView : public QWidget {
    Q_OBJECT
public:
    OnboardingContainerView(OnboardingFeatureDependencies dependencies,
                            std::function<void(const std::optional<OnboardingCompletionDestination>&)> onComplete,
                            std::function<void()> onSignOut, QWidget* parent = nullptr);

private:
    OnboardingFeatureDependencies dependencies_;
};

} // namespace sorvel
