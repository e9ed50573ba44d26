#include "SorvelAppShared/Root/AppRootView.h"

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Root/AppMainView.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelFeatureAuth/AuthView.h"
#include "SorvelFeatureOnboarding/OnboardingContainerView.h"

#include <QPointer>

#include <QStackedLayout>

namespace sorvel {

namespace {

// The root of one signed-in user's session: the loading view until the onboarding flag is known, the
// onboarding while it is false, then the main window, which opens the subject chosen at the end of
// onboarding once.
class SignedInRootView : public QWidget {
public:
    SignedInRootView(AppEnvironment* environment, QWidget* parent = nullptr) : QWidget(parent), environment_(environment)
    {
        setObjectName(QStringLiteral("app.signedIn"));
        stack_ = new QStackedLayout(this);
        loading_ = new SorvelLoadingView;
        stack_->addWidget(loading_);
        connect(environment_, &AppEnvironment::changed, this, &SignedInRootView::refresh);
        refresh();
    }

private:
    void refresh()
    {
        const std::optional<bool> completed = environment_->onboardingCompleted();
        if (completed != false && onboarding_) {
            stack_->removeWidget(onboarding_);
            onboarding_->deleteLater();
            onboarding_ = nullptr;
        }
        if (!completed) {
            stack_->setCurrentWidget(loading_);
        } else if (!*completed) {
            if (!onboarding_)
                showOnboarding();
        } else {
            if (!main_) {
                main_ = new AppMainView(environment_);
                stack_->addWidget(main_);
            }
            stack_->setCurrentWidget(main_);
            if (const auto destination = std::exchange(completedDestination_, std::nullopt))
                environment_->router().showSubject(destination->setId, destination->tab, std::nullopt);
        }
    }

    void showOnboarding()
    {
        const std::shared_ptr<SessionScope> scope = environment_->sessionScope();
        if (!scope)
            return;
        OnboardingFeatureDependencies dependencies = scope->featureDependencyFactory()->makeOnboardingDependencies();
        dependencies.durableUploads = scope->durableUploads();
        dependencies.onDismissPreparation = [weak = std::weak_ptr<SessionScope>(scope)](const QString& setId,
                                                                                      const QString& item) {
            if (const auto owner = weak.lock())
                owner->dismissUploadItem(setId, item);
        };
        const QPointer<SignedInRootView> self(this);
        onboarding_ = new OnboardingContainerView(
            std::move(dependencies),
            [self](const std::optional<OnboardingCompletionDestination>& destination) {
                if (!self)
                    return;
                self->completedDestination_ = destination;
                self->environment_->markOnboardingCompleted();
            },
            [self] {
                if (self)
                    self->environment_->signOut();
            });
        stack_->addWidget(onboarding_);
        stack_->setCurrentWidget(onboarding_);
        // A launch that lands in onboarding makes no launch timing report.
        LaunchTrace::suppressReport();
    }

    AppEnvironment* environment_;
    QStackedLayout* stack_;
    SorvelLoadingView* loading_;
    QWidget* onboarding_ = nullptr;
    AppMainView* main_ = nullptr;
    std::optional<OnboardingCompletionDestination> completedDestination_;
};

} // namespace

SorvelAppRootView::SorvelAppRootView(AppEnvironment* environment, QWidget* parent)
    : QWidget(parent), environment_(environment)
{
    setObjectName(QStringLiteral("app.root"));
    sorvelScreenStyle(this);
    stack_ = new QStackedLayout(this);
    loading_ = new SorvelLoadingView;
    loading_->setObjectName(QStringLiteral("app.loading"));
    stack_->addWidget(loading_);
    connect(environment_, &AppEnvironment::changed, this, &SorvelAppRootView::refresh);
    refresh();
}

QWidget* SorvelAppRootView::currentScreen() const { return stack_->currentWidget(); }

void SorvelAppRootView::showScreen(QWidget* screen)
{
    if (stack_->currentWidget() == screen)
        return;
    stack_->setCurrentWidget(screen);
    emit screenChanged(screen);
}

void SorvelAppRootView::refresh()
{
    const AuthSessionState& state = environment_->authState();
    const auto& scope = environment_->sessionScope();
    QWidget* next = loading_;
    if (state.stateCase() == AuthSessionState::Case::signedOut) {
        // A fresh screen (and view model) each time the learner is signed out.
        if (!auth_) {
            auth_ = new AuthView(environment_->authSession(), environment_->platformClients().passwordResetter);
            stack_->addWidget(auth_);
        }
        next = auth_;
    } else if (state.isSignedIn() && scope) {
        if (!signedIn_ || signedInUid_ != scope->user().uid) {
            auto* previous = signedIn_;
            signedIn_ = new SignedInRootView(environment_);
            signedInUid_ = scope->user().uid;
            stack_->addWidget(signedIn_);
            if (previous) {
                stack_->removeWidget(previous);
                previous->deleteLater();
            }
        }
        next = signedIn_;
    }
    if (next != auth_ && auth_) {
        stack_->removeWidget(auth_);
        auth_->deleteLater();
        auth_ = nullptr;
    }
    if (next != signedIn_ && signedIn_) {
        stack_->removeWidget(signedIn_);
        signedIn_->deleteLater();
        signedIn_ = nullptr;
        signedInUid_.clear();
    }
    showScreen(next);
}

} // namespace sorvel
