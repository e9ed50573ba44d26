#include "SorvelAppShared/Root/AppRootView.h"

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelAppShared/Root/AppMainView.h"
#include "SorvelAppShared/Root/PreferencesWriteNotice.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelAppShared/Root/SupportLauncherOverlay.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/PresenterWatch.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelFeatureAuth/AuthView.h"
#include "SorvelFeatureOnboarding/OnboardingContainerView.h"
#include "SorvelFeatureSettings/Support/SupportLauncherButton.h"
#include "SorvelFeatureSettings/Support/SupportView.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// Walks the durable upload journal against the live transfers, off the GUI thread; nothing in demo
// mode.
TaskHandle reconcileUploads(const std::shared_ptr<SessionScope>& scope)
{
    const std::shared_ptr<DurableUploadCoordinating> recovery = scope->durableUploadRecovery();
    if (!recovery)
        return {};
    return runDetached([recovery] { recovery->reconcileUploads(); });
}

// The root of one signed-in user's session: the loading view until the onboarding flag is known, the
// onboarding while it is false, then the main window, which opens the subject chosen at the end of
// onboarding once. Around all three: the support conversation sheet, the floating support launcher
// during onboarding (the main window floats its own), the upload reconcile when the session comes
// on screen and whenever the application becomes active, and the application's foreground state
// for the support conversation.
class SignedInRootView : public QWidget {
public:
    SignedInRootView(AppEnvironment* environment, AppStateSource* appState, QWidget* parent = nullptr)
        : QWidget(parent), environment_(environment), scope_(environment->sessionScope()), appState_(appState)
    {
        setObjectName(QStringLiteral("app.signedIn"));
        auto* content = new QWidget;
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(content);
        stack_ = new QStackedLayout(content);
        loading_ = new SorvelLoadingView;
        stack_->addWidget(loading_);
        launcher_ = new SupportLauncherOverlay(this, content, false, [this] { setShowingSupport(true); });
        connect(environment_, &AppEnvironment::changed, this, &SignedInRootView::refresh);
        if (appState)
            connect(appState, &AppStateSource::phaseChanged, this, &SignedInRootView::phaseChanged);
        refresh();
    }

    ~SignedInRootView() override { reconcileTask_.cancel(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (appeared_)
            return;
        appeared_ = true;
        if (const auto scope = scope_.lock())
            reconcileTask_ = reconcileUploads(scope);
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
                main_ = new AppMainView(environment_, Binding<bool>{
                                                          [this] { return showingSupport_; },
                                                          [this](const bool& showing) { setShowingSupport(showing); },
                                                      });
                main_->setAppState(appState_);
                stack_->addWidget(main_);
            }
            stack_->setCurrentWidget(main_);
            if (const auto destination = std::exchange(completedDestination_, std::nullopt))
                environment_->router().showSubject(destination->setId, destination->tab, std::nullopt);
        }
        refreshLauncher();
    }

    void refreshLauncher()
    {
        const auto scope = scope_.lock();
        const bool wanted = scope && scope->isSupportAvailable() && environment_->onboardingCompleted() == false
            && !showingSupport_;
        launcher_->refresh(wanted, scope ? &scope->supportViewModel() : nullptr,
                           scope ? scope->dependencies().infra.userDefaults : nullptr);
    }

    void setShowingSupport(bool showing)
    {
        if (showing == showingSupport_)
            return;
        showingSupport_ = showing;
        if (showing)
            presentSupport();
        else
            supportSheet_.dismiss();
        refreshLauncher();
        if (main_)
            main_->refreshSupportLauncher();
    }

    // The support conversation in a sheet of its own; closing it, however it closes, clears the flag.
    void presentSupport()
    {
        const auto scope = scope_.lock();
        if (!scope || supportSheet_)
            return;
        // The conversation has its own title bar and Close.
        supportSheet_ = presentTitledSheet(this, QStringLiteral("app.supportSheet"), QString(),
                                           new SupportView(scope->supportViewModel(), [this] { supportSheet_.dismiss(); }),
                                           [this] { setShowingSupport(false); }, SorvelSheetClose::inContent);
    }

    void phaseChanged(ScenePhase phase)
    {
        const auto scope = scope_.lock();
        if (!scope)
            return;
        // Not tied to this view: it runs to its end.
        if (phase == ScenePhase::active)
            reconcileUploads(scope);
        if (scope->isSupportAvailable())
            scope->supportViewModel().setAppActive(phase != ScenePhase::background);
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
            },
            OnboardingViewModelServices{.clock = scope->environment().clock,
                                        .random = scope->environment().random,
                                        .stagingRoot = scope->environment().onboardingStagingRoot});
        stack_->addWidget(onboarding_);
        stack_->setCurrentWidget(onboarding_);
        // A launch that lands in onboarding makes no launch timing report.
        LaunchTrace::suppressReport();
    }

    AppEnvironment* environment_;
    std::weak_ptr<SessionScope> scope_;
    QPointer<AppStateSource> appState_;
    QStackedLayout* stack_;
    SorvelLoadingView* loading_;
    SupportLauncherOverlay* launcher_;
    QWidget* onboarding_ = nullptr;
    AppMainView* main_ = nullptr;
    std::optional<OnboardingCompletionDestination> completedDestination_;
    bool showingSupport_ = false;
    bool appeared_ = false;
    TaskHandle reconcileTask_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet supportSheet_;
};

} // namespace

SorvelAppRootView::SorvelAppRootView(AppEnvironment* environment, AppStateSource* appState, QWidget* parent)
    : QWidget(parent), environment_(environment), appState_(appState)
{
    setObjectName(QStringLiteral("app.root"));
    sorvelScreenStyle(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PreferencesWriteNotice);
    auto* screens = new QWidget;
    column->addWidget(screens, 1);
    stack_ = new QStackedLayout(screens);
    connect(environment_, &AppEnvironment::changed, this, &SorvelAppRootView::refresh);
    connect(environment_, &AppEnvironment::leavingScreens, this, [this] { SorvelSheetHost::closeEverySheet(window()); });
    // Every way out (a link, the sidebar, Sign Out) asks before it drops a screen or sheet holding
    // what the learner typed.
    environment_->setLeaveCheck([self = QPointer(this)](LeaveReach reach, std::function<void()> leave) {
        if (!self)
            return leave();
        LeaveQuestion::of(self)->askBeforeLeaving(std::move(leave), reach);
    });
    closeWindowsWithTheirPresenters();
    refresh();
}

void SorvelAppRootView::watchClosingOf(QWidget* window)
{
    if (window == closingWatched_)
        return;
    if (closingWatched_)
        closingWatched_->removeEventFilter(this);
    closingWatched_ = window;
    if (window && window != this)
        window->installEventFilter(this);
}

bool SorvelAppRootView::asksBeforeClosing(QCloseEvent* event)
{
    // Quit (which closes the windows first) and the window's close button end the session with
    // it: typing it holds is asked about first; Discard closes the window again, for good.
    if (closingAnswered_ || !UnsavedWork::firstIn(window(), LeaveReach::session))
        return false;
    event->ignore();
    LeaveQuestion::of(this)->askBeforeLeaving([self = QPointer(this)] {
        if (!self)
            return;
        self->closingAnswered_ = true;
        self->window()->close();
    }, LeaveReach::session);
    return true;
}

bool SorvelAppRootView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == closingWatched_ && event->type() == QEvent::Close && asksBeforeClosing(static_cast<QCloseEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool SorvelAppRootView::event(QEvent* event)
{
    // Its window is known once it is shown in it, and may be this view itself.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        watchClosingOf(window());
    // A window shown again asks again.
    if (event->type() == QEvent::Show)
        closingAnswered_ = false;
    if (event->type() == QEvent::Close && window() == this && asksBeforeClosing(static_cast<QCloseEvent*>(event)))
        return true;
    return QWidget::event(event);
}

SorvelAppRootView::~SorvelAppRootView()
{
    // The window goes (the program quits): its sheets are closed while their screens live.
    SorvelSheetHost::endEverySheet(window());
}

QWidget* SorvelAppRootView::loadingScreen()
{
    if (!loading_) {
        loading_ = new SorvelLoadingView;
        loading_->setObjectName(QStringLiteral("app.loading"));
        stack_->addWidget(loading_);
    }
    return loading_;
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
    QWidget* next = nullptr;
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
            signedIn_ = new SignedInRootView(environment_, appState_);
            signedInUid_ = scope->user().uid;
            stack_->addWidget(signedIn_);
            if (previous) {
                stack_->removeWidget(previous);
                previous->deleteLater();
            }
        }
        next = signedIn_;
    }
    if (!next)
        next = loadingScreen();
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
