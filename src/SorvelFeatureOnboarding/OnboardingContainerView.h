#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/OnboardingContracts.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class OnboardingFooter;
class OnboardingHeader;

// The onboarding of a learner who has not finished it: the header (step, count, progress, "Sign
// out"), the current step's view over the flow's draft, and the footer with the one message that
// holds the learner back, Back or its stand-ins and the primary button. It owns the flow model,
// runs its start-up and material watch, saves the draft on every change and when it goes, and
// shows the warm-up quiz the preparation panel opens. Steps, validation and submission are the
// model's; the model calls `onComplete` once at the end.
class OnboardingContainerView : public QWidget {
    Q_OBJECT
public:
    OnboardingContainerView(OnboardingFeatureDependencies dependencies,
                            std::function<void(const std::optional<OnboardingCompletionDestination>&)> onComplete,
                            std::function<void()> onSignOut, OnboardingViewModelServices services, QWidget* parent = nullptr);
    ~OnboardingContainerView() override;

    OnboardingContainerViewModel* viewModel() const { return model_; }
    OnboardingHeader* header() const { return header_; }
    OnboardingFooter* footer() const { return footer_; }
    QWidget* stepView() const { return step_; }
    // 0-based position of the current step in the visible list; a step outside it counts as 0.
    int stepPosition() const;
    bool isMaterialBusy() const { return materialBusy_; }
    bool isStudyCatalogReady() const { return studyCatalogReady_; }
    QWidget* warmupSheet() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    void render();
    void buildStep();
    // Gives the keyboard to the step's first control at the loop's next turn, once it is laid out.
    // `onAControlOnly`: a keyboard outside the steps comes only to a step that has a control for it.
    void landInStep(bool onAControlOnly = false);
    void renderChrome();
    void watchMaterials();
    void primaryTapped(OnboardingContainerViewModel::RemindersControl control);
    void presentWarmup();
    bool pushRemindersAvailable() const;

    std::function<void()> onSignOut_;
    OnboardingContainerViewModel* model_;
    OnboardingHeader* header_;
    QVBoxLayout* body_;
    OnboardingFooter* footer_;
    QWidget* step_ = nullptr;
    std::optional<OnboardingContainerViewModel::Step> builtStep_;
    std::function<void()> refreshStep_;
    bool materialBusy_ = false;
    bool studyCatalogReady_ = false;
    bool started_ = false;
    bool noMaterialsYet_ = false;
    std::optional<bool> watching_;
    TaskHandle watch_;
    TaskHandle startUp_;
    bool renderQueued_ = false;
    // Set while the screen is taken down: a step that tells it is no longer working then finds
    // the header and the footer already gone.
    bool closing_ = false;
    // Last: the sheets go before what they read, the help over the warm-up first.
    SorvelHeldSheet warmupSheet_;
    SorvelHeldSheet helpSheet_;
};

} // namespace sorvel
