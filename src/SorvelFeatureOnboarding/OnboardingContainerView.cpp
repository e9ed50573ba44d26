#include "SorvelFeatureOnboarding/OnboardingContainerView.h"

#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeatureOnboarding/Host/OnboardingFooter.h"
#include "SorvelFeatureOnboarding/Host/OnboardingHeader.h"
#include "SorvelFeatureOnboarding/Steps/MaterialsStepView.h"
#include "SorvelFeatureOnboarding/Steps/ReadingsStepView.h"
#include "SorvelFeatureOnboarding/Steps/RemindersStepView.h"
#include "SorvelFeatureOnboarding/Steps/StudyOptionDatesView.h"
#include "SorvelFeatureOnboarding/Steps/TrackStepView.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Step = OnboardingContainerViewModel::Step;
using Control = OnboardingContainerViewModel::RemindersControl;
} // namespace

OnboardingContainerView::OnboardingContainerView(
    OnboardingFeatureDependencies dependencies,
    std::function<void(const std::optional<OnboardingCompletionDestination>&)> onComplete, std::function<void()> onSignOut,
    OnboardingViewModelServices services, QWidget* parent)
    : QWidget(parent), onSignOut_(std::move(onSignOut)),
      model_(new OnboardingContainerViewModel(std::move(dependencies), std::move(onComplete), std::move(services), this))
{
    setObjectName(QStringLiteral("onboarding"));
    sorvelScreenStyle(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 24, 0, 24);
    auto* column = new QWidget;
    column->setMaximumHeight(768);
    auto* inner = new QVBoxLayout(column);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    header_ = new OnboardingHeader([this] {
        // Straight away: no confirmation and no save first.
        if (onSignOut_)
            onSignOut_();
    });
    inner->addWidget(header_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(body_, 1);
    footer_ = new OnboardingFooter({
        .clear = [this] {
            const OnboardingDraft& draft = model_->draft();
            OnboardingDraft cleared = draft;
            cleared.applyStudyOptionSelections({}, model_->services().clock->now(), model_->services().zone);
            model_->setDraft(cleared);
            model_->saveDraft();
        },
        .notNow = [this] { primaryTapped(Control::skip); },
        .back = [this] { model_->goBack(); },
        .primary = [this] { primaryTapped(Control::primary); },
    });
    inner->addWidget(footer_);
    auto* row = new QHBoxLayout;
    addCentredColumn(row, column, 768);
    outer->addLayout(row, 1);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    noMaterialsYet_ = model_->draft().noMaterialsYet;
    connect(model_, &OnboardingContainerViewModel::changed, this, &OnboardingContainerView::refresh);
    render();
}

OnboardingContainerView::~OnboardingContainerView()
{
    closing_ = true;
    // The step goes first, while what it tells on its way out still has a screen to reach.
    delete std::exchange(step_, nullptr);
    watch_.cancel();
    startUp_.cancel();
    model_->saveDraft();
}

bool OnboardingContainerView::pushRemindersAvailable() const
{
    return model_->dependencies().pushPermissionService && model_->dependencies().pushNotificationRepository;
}

int OnboardingContainerView::stepPosition() const { return std::max(0, int(model_->steps().indexOf(model_->currentStep()))); }

void OnboardingContainerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(started_, true))
        return;
    // Shown in place of the sign-in screen, whose control had the keyboard: it comes to the step.
    landInStep();
    startUp_ = model_->resumeFromServerIfNeeded();
    watchMaterials();
}

void OnboardingContainerView::refresh()
{
    // A click inside a step may have led here; its widgets are replaced only after it.
    if (std::exchange(renderQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        renderQueued_ = false;
        render();
    });
}

void OnboardingContainerView::render()
{
    const bool noMaterials = model_->draft().noMaterialsYet;
    if (noMaterials != std::exchange(noMaterialsYet_, noMaterials) && noMaterials)
        model_->enterNoMaterialsFlow();
    if (started_)
        watchMaterials();
    const bool newStep = builtStep_ != model_->currentStep();
    const bool onPrimary = QApplication::focusWidget() == footer_->primary();
    if (newStep)
        buildStep();
    else if (refreshStep_)
        refreshStep_();
    renderChrome();
    // Continue pressed by the keyboard keeps it across steps, but one that starts off on the new
    // step (nothing chosen there yet) would leave it held by the footer as a whole: it goes to the
    // new step, where the learner acts first.
    if (newStep && onPrimary && isVisible() && !footer_->primary()->isEnabled())
        landInStep();
    if (model_->presentedWarmup() && !warmupSheet_)
        presentWarmup();
}

void OnboardingContainerView::watchMaterials()
{
    const bool inFlight = model_->hasMaterialsInFlight();
    if (watching_ == inFlight)
        return;
    watching_ = inFlight;
    watch_.cancel();
    watch_ = inFlight ? model_->watchPreparation() : TaskHandle{};
}

void OnboardingContainerView::buildStep()
{
    // A step that comes in place of the one the keyboard was in takes it, so a keyboard learner goes
    // on without a click; one on the header's or the footer's buttons stays there. A keyboard the
    // old step let fall elsewhere in the window (its control hid first) comes to the new step too.
    QWidget* focused = QApplication::focusWidget();
    const bool onChrome = focused && (header_->isAncestorOf(focused) || footer_->isAncestorOf(focused));
    if (isVisible() && !onChrome)
        landInStep(focused && !(step_ && step_->isAncestorOf(focused)));
    if (step_) {
        step_->hide();
        step_->deleteLater();
        step_ = nullptr;
    }
    refreshStep_ = nullptr;
    builtStep_ = model_->currentStep();
    const OnboardingStepContext context{
        .draft = Binding<OnboardingDraft>{[model = model_] { return model->draft(); },
                                          [model = model_](const OnboardingDraft& draft) {
                                              model->setDraft(draft);
                                              model->saveDraft();
                                          }},
        .clock = model_->services().clock,
        .zone = model_->services().zone,
        .keep = [model = QPointer(model_), drafts = model_->dependencies().draftRepository](const OnboardingStepContext::Change& change) {
            if (model) {
                OnboardingDraft copy = model->draft();
                change(copy);
                model->setDraft(copy);
                model->saveDraft();
                return;
            }
            // The flow is gone: the stored draft takes the change (a submitted flow left none).
            std::optional<OnboardingDraft> stored = drafts ? drafts->loadDraft() : std::nullopt;
            if (!stored)
                return;
            change(*stored);
            drafts->saveDraft(*stored);
        },
        .continueControl = [footer = QPointer(footer_)]() -> QWidget* { return footer ? footer->primary() : nullptr; },
    };
    switch (*builtStep_) {
    case Step::materials: {
        auto* view = new MaterialsStepView({
            .context = context,
            .preparation = model_,
            .onWorkingChanged = [this](bool working) {
                materialBusy_ = working;
                renderChrome();
            },
            .onCatalogAvailabilityChanged = [this](bool ready) {
                studyCatalogReady_ = ready;
                renderChrome();
            },
        });
        refreshStep_ = [view] { view->refresh(); };
        step_ = view;
        break;
    }
    case Step::readings: {
        auto* view = new ReadingsStepView({.context = context,
                                           .repository = model_->dependencies().onboardingRepository,
                                           .preferences = model_->dependencies().preferences,
                                           .setFiles = model_->preparationFiles()});
        refreshStep_ = [view, model = model_] {
            view->setSetFiles(model->preparationFiles());
            view->refresh();
        };
        step_ = view;
        break;
    }
    case Step::track: {
        auto* view = new TrackStepView({.context = context, .onChooseMaterials = [model = model_] { model->chooseMaterials(); }});
        refreshStep_ = [view] { view->refresh(); };
        step_ = view;
        break;
    }
    case Step::studyDates: {
        auto* view = new StudyOptionDatesView({.context = context, .onChangeOptions = [model = model_] { model->goBack(); }});
        refreshStep_ = [view] { view->refresh(); };
        step_ = view;
        break;
    }
    case Step::reminders: {
        const auto tutor = model_->draft().makeTutor();
        auto* view = new RemindersStepView({
            .reminderHour = Binding<int>{[model = model_] { return model->reminderHour(); },
                                         [model = model_](const int& hour) { model->setReminderHour(hour); }},
            .showsHourPicker = pushRemindersAvailable(),
            .subjectName = tutor ? std::optional(tutor->firstFocusSubject) : std::nullopt,
            .isDemo = model_->dependencies().isDemoMode,
        });
        refreshStep_ = [view] { view->refresh(); };
        step_ = view;
        break;
    }
    }
    body_->addWidget(step_);
    step_->show();
}

bool OnboardingContainerView::focusNextPrevChild(bool next)
{
    // Each step, and the controls it makes as it fills, stand after the header and the footer in
    // the order the widgets were made: Tab goes by the order the screen is read in instead, so
    // that from a step's last control it reaches the footer, not the header's Sign out. A sheet or
    // a question over the screen keeps its own round.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus) || KeyboardConventions::layerAround(focus))
        return QWidget::focusNextPrevChild(next);
    QList<QWidget*> stops;
    for (QWidget* widget : findChildren<QWidget*>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() && !widget->focusProxy()
            && !KeyboardConventions::layerAround(widget))
            stops << widget;
    const KeyboardConventions::TabStep step = KeyboardConventions::stepThrough(KeyboardConventions::inReadingOrder(stops, this), focus, next);
    if (!step.to)
        return QWidget::focusNextPrevChild(next);
    step.to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void OnboardingContainerView::landInStep(bool onAControlOnly)
{
    QTimer::singleShot(0, this, [self = QPointer(this), onAControlOnly] {
        if (!self || !self->step_ || !self->isVisible())
            return;
        if (onAControlOnly && !KeyboardConventions::firstTabStop(self->step_))
            return;
        // A sheet or another window that took the keyboard meanwhile keeps it.
        if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() != self->window())
            return;
        KeyboardConventions::landIn(self->step_, KeyboardConventions::firstTabStop(self->step_));
    });
}

void OnboardingContainerView::renderChrome()
{
    if (closing_)
        return;
    const Step step = model_->currentStep();
    const QList<Step> steps = model_->steps();
    const int position = stepPosition();
    header_->show({.title = OnboardingContainerViewModel::stepTitle(step),
                   .position = position,
                   .count = int(steps.size()),
                   .signOutEnabled = !model_->isSubmitting() && !materialBusy_});

    OnboardingFooter::State footer;
    if (const auto& error = model_->errorMessage()) {
        footer.message = *error;
        footer.messageColor = C::destructive();
    } else if (auto note = model_->validationMessage() ? model_->validationMessage() : model_->continueNote()) {
        footer.message = *note;
        footer.messageColor = C::textSecondary();
    }
    const bool reminders = step == Step::reminders;
    const bool showsClear = model_->showsClearStudyOptions();
    const auto& running = model_->remindersRunning();
    if (showsClear) {
        footer.secondary = OnboardingFooter::Secondary::clear;
        footer.secondaryEnabled = !model_->draft().studyOptionSelections.isEmpty();
    } else if (reminders) {
        if (pushRemindersAvailable() && !model_->reminderPermissionState()) {
            footer.secondary = OnboardingFooter::Secondary::notNow;
            footer.secondaryEnabled = !running;
            footer.secondaryBusy = running == Control::skip;
        }
    } else if (steps.contains(step) && position > 0) {
        // The first step of the flow's list (the goal without a PDF, the dates of study options) has
        // none before it to go back to.
        footer.secondary = OnboardingFooter::Secondary::back;
    }
    footer.primaryTitle = model_->continueTitle();
    footer.primaryName = reminders ? QStringLiteral("onboarding.reminders.primary") : QStringLiteral("onboarding.continue");
    footer.primaryBusy = reminders ? running == Control::primary : model_->isSubmitting();
    footer.primaryEnabled = reminders ? !running
                                      : model_->canContinue() && !model_->isSubmitting() && !materialBusy_
            && !(showsClear && !studyCatalogReady_);
    footer.primaryChevron = !showsClear;
    footer.disabled = materialBusy_;
    footer_->show(footer);
}

void OnboardingContainerView::primaryTapped(Control control)
{
    // The flow drops a tap that comes too soon after a step change; the button stays on meanwhile.
    model_->continueTapped(control, model_->services().clock->uptime());
}

void OnboardingContainerView::presentWarmup()
{
    const std::optional<Quiz>& quiz = model_->presentedWarmup();
    if (!quiz)
        return;
    QWidget* screen = nullptr;
    const OnboardingFeatureDependencies& dependencies = model_->dependencies();
    const auto& setId = model_->draft().firstUploadedSetId();
    if (dependencies.quizDependencies && dependencies.warmupQuiz && setId) {
        WarmupQuizLaunch launch{
            .dependencies = *dependencies.quizDependencies,
            .setId = *setId,
            .quizId = quiz->id,
            .clock = model_->services().clock,
            .random = model_->services().random,
            .dismiss = [this] { warmupSheet_.dismiss(); },
        };
        if (dependencies.warmupQuizHelp)
            launch.askTutor = [this](const WarmupQuizHelpLaunch& request) {
                if (helpSheet_ || !warmupSheet_)
                    return;
                QWidget* view = model_->dependencies().warmupQuizHelp(request);
                if (!view)
                    view = new QWidget;
                view->setMinimumHeight(480);
                helpSheet_ = presentTitledSheet(warmupSheet_->sheet(), QStringLiteral("onboarding.warmup.help"), QString(), view);
            };
        screen = dependencies.warmupQuiz(launch);
    }
    if (!screen)
        screen = new QWidget;
    screen->setMinimumHeight(std::max(screen->minimumHeight(), 560));
    // However the sheet goes: settle the batch first, then look for finished warm-ups.
    warmupSheet_ = presentTitledSheet(this, QStringLiteral("onboarding.warmup"), quiz->name.value_or(QString()), screen, [this] {
        helpSheet_.dismiss();
        model_->setPresentedWarmup(std::nullopt);
        model_->syncMaterialPreparationComplete();
        model_->sweepFinishedWarmups();
    });
}

QWidget* OnboardingContainerView::warmupSheet() const { return warmupSheet_ ? warmupSheet_->sheet() : nullptr; }

} // namespace sorvel

#include "moc_OnboardingContainerView.cpp"
