#include "SorvelFeatureOnboarding/OnboardingContainerView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

OnboardingContainerView::OnboardingContainerView(
    OnboardingFeatureDependencies dependencies,
    std::function<void(const std::optional<OnboardingCompletionDestination>&)> onComplete,
    std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies))
{
    setObjectName(QStringLiteral("onboarding"));
    auto* start = new SorvelButton(QCoreApplication::translate("Onboarding", "Get started"), SorvelPrimaryButtonStyle{});
    start->setObjectName(QStringLiteral("onboarding.complete"));
    connect(start, &QAbstractButton::clicked, this, [onComplete = std::move(onComplete)] {
        if (onComplete)
            onComplete(std::nullopt);
    });
    auto* signOut = new SorvelButton(QCoreApplication::translate("Onboarding", "Sign out"), SorvelGhostButtonStyle{});
    signOut->setObjectName(QStringLiteral("onboarding.signOut"));
    connect(signOut, &QAbstractButton::clicked, this, [onSignOut = std::move(onSignOut)] {
        if (onSignOut)
            onSignOut();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("Onboarding", "Welcome to Sorvel"), std::nullopt,
                                           QStringLiteral("sparkles"), {start, signOut}));
}

} // namespace sorvel
