/*
 * Chooses which screen the plan home shows, builds its page and swaps it into the stack. render()
 * gathers the inputs, lets PlanHomeContent select a screen, and then either updates the current
 * page in place or brings in another one. The plan and map pages are kept and come back with their
 * keyboard position, while the other pages are discarded when left and made anew from the model.
 * The pages' buttons act through the view and its models. The state lives almost wholly in the
 * view's own fields, which render() must set up through makeModels() before anything reads them.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreens.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Plan/PlanEntryRole.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeBottom.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeColumn.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanReadNotice.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanTexts.h"
#include "SorvelFeaturePlan/StatusCards/BuildingPlanStateView.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/SubjectMasteryView.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QPointer>
#include <QApplication>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;
using TaskListText::tr;
using Screen = PlanHomeContent::Screen;

namespace {

// Comes back without a parent; the layout it is added to makes the page its parent and so its
// owner.
ThemedText* centredText(const QString& text, ThemedText::FontSource font, const ThemeColor& color,
                        const QString& objectName = {})
{
    auto* label = new ThemedText(text, std::move(font), color);
    label->setAlignment(Qt::AlignHCenter);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

SorvelButton* button(const QString& title, SorvelButtonStyle style, const QString& objectName)
{
    auto* b = new SorvelButton(title, std::move(style));
    b->setObjectName(objectName);
    return b;
}

// A vertical stack centred across, `spacing` apart.
QVBoxLayout* centredStack(QWidget* page, int spacing, int margin)
{
    // Constructing the layout with the page installs it there, so the page must not have a layout
    // yet.
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(spacing);
    stack->setAlignment(Qt::AlignHCenter);
    return stack;
}

// Room above a centred block as tall as `part` under it, so the block keeps its place when the part
// (a failure's line) comes under it.
class CounterweightAbove final : public QWidget {
public:
    // Takes over the part's size policy, so the layout stretches or holds both alike. A failure
    // text that needs 40 pixels at the given width gets 40 empty pixels above, and the block
    // between them stays in the middle.
    explicit CounterweightAbove(QWidget* part) : part_(part) { setSizePolicy(part->sizePolicy()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return part_ ? part_->heightForWidth(width) : 0; }
    QSize sizeHint() const override { return part_ ? part_->sizeHint() : QSize(); }

private:
    // The part belongs to the page and may be deleted before this spacer; the sizes then fall back
    // to zero height and an empty hint.
    QPointer<QWidget> part_;
};

} // namespace

// Works directly on the view's private fields through this reference, so it must not outlive the
// view.
PlanHomeScreens::PlanHomeScreens(PlanHomeView& view) : view_(view) {}

BuildingPlanState PlanHomeScreens::buildingState(const PlanHomeViewModel& model)
{
    // Gathers the whole state from three parts of the model: the build, the objectives for the
    // warm-up quizzes, and the reads for the loading flag. The view gets a complete state each
    // time, both when it is made and when it is updated in place.
    const PlanHomeBuild& build = model.build();
    BuildingPlanState state;
    state.stage = build.buildStage();
    state.studyBuildFiles = build.studyBuildFiles();
    state.steps = build.buildSteps();
    state.buildTimeNote = build.buildRemainingTimeNote();
    state.buildElapsedSeconds = build.buildElapsedSeconds();
    state.isBuildActive = build.isBuildActive();
    state.readyWarmupQuizzes = model.objectives().buildWarmupQuizzes();
    state.buildMetadata = build.buildMetadata();
    state.buildIngest = build.buildIngest();
    state.warmupOpenedIds = model.objectives().warmupOpenedIds();
    state.isLoading = model.reads().isLoading();
    return state;
}


PlanHomeContent::ScreenInputs PlanHomeScreens::screenInputs() const
{
    // All that the choice of a screen depends on is copied here, from the model and from the
    // view's own settings. A new condition in the selection needs its value filled in here as
    // well.
    PlanHomeContent::ScreenInputs in;
    in.readPresentation = view_.viewModel_->reads().planReadPresentation();
    in.buildStage = view_.viewModel_->build().buildStage();
    in.onlyGenerationsPending = view_.viewModel_->build().onlyGenerationsPending();
    in.filesOutOfPlanCount = view_.viewModel_->build().filesOutOfPlanCount();
    in.isLoading = view_.viewModel_->reads().isLoading();
    in.hasSnapshot = view_.viewModel_->snapshot().has_value();
    in.planView = view_.planView_;
    in.presentation = view_.presentation_;
    in.focusOnly = view_.focusOnly_;
    in.examPassed = view_.viewModel_->passedExamDate().has_value();
    in.hasError = view_.viewModel_->reads().errorMessage().has_value();
    // While the files have not been read, studyFileCount keeps its default value.
    if (const auto files = view_.viewModel_->build().studyBuildFiles())
        in.studyFileCount = SetFileIngestSummary::summarize(*files).total;
    return in;
}

void PlanHomeScreens::render()
{
    // Cleared at the start, so a change that arrives while this render runs can ask for another
    // one.
    view_.renderScheduled_ = false;
    // Must come before screenInputs(), which reads through viewModel_ without testing it.
    view_.makeModels();
    view_.hasRendered_ = true;
    const Screen screen = PlanHomeContent::selectScreen(screenInputs());
    const auto& snapshot = view_.viewModel_->snapshot();

    // The building view follows the model in place, so its announcements see each change once.
    if (screen == Screen::building && view_.building_ && view_.screen_ == Screen::building) {
        view_.building_->setState(buildingState(*view_.viewModel_));
    } else if (screen == Screen::plan && view_.screen_ == Screen::plan && view_.planScroll_) {
        // The page on show is refilled and not replaced, so its widgets and the keyboard stay.
        // Screen::plan stands for a snapshot being present, which is why it is read here without a
        // test, as in makeScreen().
        view_.columnPart_->fill(*snapshot);
    } else if (screen == view_.screen_ && view_.content_ && (screen == Screen::mapWithPlan || screen == Screen::mapWithoutPlan)) {
        // The Book map follows its own model; made again it would read the map again.
    } else {
        const bool map = screen == Screen::mapWithPlan || screen == Screen::mapWithoutPlan;
        QWidget* old = view_.content_;
        // True only when the last screen was another one. It is worked out before view_.screen_
        // changes below, as the comparison would fail after that.
        const bool planArrived = screen == Screen::plan && view_.screen_ != Screen::plan;
        QWidget* page = nullptr;
        // A kept plan page may have been away while the plan changed, so it is filled with the
        // current snapshot before it is shown.
        if (screen == Screen::plan && view_.planPage_) {
            page = view_.planPage_;
            view_.columnPart_->fill(*snapshot);
        } else if (map && view_.mapPage_) {
            // Both map screens share this page. A move from mapWithoutPlan to mapWithPlan
            // therefore arrives here with old equal to page, and the map stays where it is.
            page = view_.mapPage_;
        } else {
            // Emptied before the new plan page is built, so no entry from before remains beside
            // the ones it adds.
            if (screen == Screen::plan)
                view_.sections_.clear();
            page = makeScreen(screen);
            // Only a page just made is added; a kept one is already in the stack.
            view_.screenPages_->addWidget(page);
            if (screen == Screen::plan)
                view_.planPage_ = page;
            else if (map)
                view_.mapPage_ = page;
        }
        // Set before the page is switched, so code that runs during the switch already finds the
        // new screen and page.
        view_.screen_ = screen;
        view_.content_ = page;
        // The keyboard on the screen that goes goes to where it was on a kept one that comes back
        // (All sections after the map's Today), else to the new one's main control, ringed: the
        // learner did not click into that one.
        QWidget* focus = QApplication::focusWidget();
        // Worked out before showPage(), because hiding a page takes the focus away from the
        // widgets in it.
        const bool keyboardGoes = focus && old && (focus == old || old->isAncestorOf(focus));
        // Only the plan and the map remember their widget, since the other pages do not come back
        // once left.
        if (keyboardGoes && old == view_.planPage_)
            view_.planLeftOn_ = focus;
        else if (keyboardGoes && old == view_.mapPage_)
            view_.mapLeftOn_ = focus;
        KeyboardConventions::showPage(view_.screenPages_, page);
        QWidget* back = page == view_.planPage_ ? view_.planLeftOn_.data() : page == view_.mapPage_ ? view_.mapLeftOn_.data() : nullptr;
        // The remembered widget may have been removed, hidden or disabled while its page was away,
        // for example by a refill. Then the widget that has the focus after the switch gets the
        // ring, if it lies in the new page.
        if (keyboardGoes && back && back->isVisible() && back->isEnabled() && page->isAncestorOf(back))
            KeyboardConventions::giveKeyboardWithRing(back);
        else if (QWidget* now = QApplication::focusWidget(); keyboardGoes && now && page->isAncestorOf(now))
            KeyboardConventions::giveKeyboardWithRing(now);
        // From loading to the plan, the loading page is discarded. From the plan to the map, old
        // is planPage_ and stays in the stack. When both map screens share a page, old equals page
        // and must not go either.
        if (old && old != page && old != view_.planPage_ && old != view_.mapPage_) {
            // Forgotten before its widget goes, so a later render does not send a state to a
            // discarded view.
            if (old == view_.building_)
                view_.building_ = nullptr;
            discardWidget(old);
        }
        // Called last in the switch, when the page is in place and the keyboard has been settled.
        if (planArrived)
            view_.planContentShown();
    }
    view_.screen_ = screen;
    // The Book map mode has its own Refresh; two for one key would make the key do nothing.
    view_.refreshAction_->setEnabled(!view_.bookMap_ || (screen != Screen::mapWithPlan && screen != Screen::mapWithoutPlan));
    // The bar gets the plan on the plan screen only; on the map it gets none, even though a
    // snapshot exists there.
    view_.bottom_->renderBar(screen == Screen::plan ? snapshot : std::nullopt);
    view_.bottom_->renderToast();
    // Once the plan's read has answered, a bar that news brings later leaves the keyboard where it is.
    if (!view_.viewModel_->reads().isLoading() && (snapshot || view_.viewModel_->reads().errorMessage()))
        KeyboardConventions::endLandingIn(&view_);
    // Sent at the end of each render, in-place updates included, when the page, the bar and the
    // toast are all up to date.
    emit view_.rendered();
}

QWidget* PlanHomeScreens::makeScreen(Screen screen)
{
    switch (screen) {
    case Screen::building:
        return makeBuilding();
    case Screen::loading:
        return makeLoading();
    case Screen::mapWithoutPlan:
        return view_.columnPart_->makeMapScreen(QTimeZone::systemTimeZone());
    case Screen::unavailable: {
        // The unavailable screen stands for a known availability, so the value is read without a
        // test.
        auto* page = makeUnavailableScreen(*view_.viewModel_->reads().planReadPresentation().availability);
        page->setObjectName(QStringLiteral("plan.unavailable"));
        return page;
    }
    case Screen::examPassed:
        return new PastAssessmentStateView([this] { view_.setShowingPlanSettings(true); });
    case Screen::mapWithPlan:
        // With a plan the map takes its time zone from the snapshot, with the system's as the
        // fallback. The map without a plan has no snapshot to ask and takes the system's directly.
        return view_.columnPart_->makeMapScreen(PlanHomeContent::snapshotTimeZone(*view_.viewModel_->snapshot(), QTimeZone::systemTimeZone()));
    case Screen::plan:
        return view_.columnPart_->makePlanScreen(*view_.viewModel_->snapshot());
    case Screen::readError:
        return makeReadError();
    case Screen::noMaterial: {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("plan.noMaterial"));
        auto* stack = new QVBoxLayout(page);
        stack->setContentsMargins(32, 32, 32, 32);
        stack->addStretch(1);
        stack->addWidget(makeMaterialPrompt());
        stack->addStretch(1);
        return page;
    }
    case Screen::examDate:
        return makeExamDateScreen();
    }
    // Reached only by a value outside the cases above. render() adds the result to the stack, so
    // it needs a widget and not null.
    return new QWidget;
}

QWidget* PlanHomeScreens::makeLoading()
{
    // Stays empty until the model wants a retry offered. The loading page is made anew by each
    // render, so the retry appears with the first render after showLoadingRetry() turns true.
    std::function<void()> retry;
    if (view_.viewModel_->reads().showLoadingRetry())
        retry = [this] { view_.reloadPlan(); };
    auto* state = new SorvelLoadState(SorvelLoadState::Phase::loading(tr("Loading study plan...")),
                                      QStringLiteral("exclamationmark.triangle"), std::move(retry));
    state->setObjectName(QStringLiteral("plan.loading"));
    return state;
}

QWidget* PlanHomeScreens::makeReadError()
{
    auto* state = new SorvelLoadState(SorvelLoadState::Phase::failed(view_.viewModel_->reads().errorMessage().value_or(QString())),
                                      QStringLiteral("calendar.badge.exclamationmark"), [this] { view_.reloadPlan(); });
    state->setObjectName(QStringLiteral("plan.readError"));
    return state;
}


QWidget* PlanHomeScreens::makeBuilding()
{
    BuildingPlanStateView::Actions actions;
    // The handler is tested when a tab is asked for and not when the page is made, so one set
    // later is still called.
    actions.openTab = [this](const QString& tab, const std::optional<QString>& quizId) {
        if (view_.onOpenTab_)
            view_.onOpenTab_({.destination = tab, .quizId = quizId});
    };
    actions.loadPlan = [this] { view_.actions_->perform(PlanHomeControl::loadingRetry); };
    // Kept in the view as well as returned: render() sends later states to this same widget while
    // the building screen stays.
    view_.building_ = new BuildingPlanStateView(buildingState(*view_.viewModel_), std::move(actions));
    view_.building_->setObjectName(QStringLiteral("plan.building"));
    return view_.building_;
}


void PlanHomeScreens::openMastery()
{
    auto* view = new SubjectMasteryView(view_.dependencies_, view_.setId_, view_.platform_.model.clock);
    // Expanding with a stretch of 1 lets the view take the height that is left over in the sheet.
    QSizePolicy fills(QSizePolicy::Preferred, QSizePolicy::Expanding);
    fills.setVerticalStretch(1);
    view->setSizePolicy(fills);
    // A screen over the plan at full height; closing it returns to whatever sheet opened it.
    const Binding<SorvelPeekSheet::Detent> fullHeight{[] { return SorvelPeekSheet::Detent::large; },
                                                      [](const SorvelPeekSheet::Detent&) {}};
    // The binding given here reads as large and drops whatever is written to it, so dragging
    // cannot leave another height behind.
    auto* sheet = new SorvelPeekSheet(tr("View mastery"), fullHeight, view);
    sheet->setObjectName(QStringLiteral("plan.mastery"));
    SorvelSheetHost::present(&view_, sheet);
}


QWidget* PlanHomeScreens::makeMaterialPrompt()
{
    // The host's own upload widget takes the prompt's place when there is one. A host function
    // that returns null falls through to the text and the Documents button below. The callback
    // holds a QPointer, as an upload may finish after the view is gone.
    if (view_.materialUpload_) {
        // A finished upload reloads the plan at once.
        QWidget* upload = view_.materialUpload_([view = QPointer<PlanHomeView>(&view_)] {
            if (view)
                view->reloadPlan();
        });
        if (upload)
            return upload;
    }
    auto* prompt = new QWidget;
    prompt->setObjectName(QStringLiteral("plan.materialPrompt"));
    auto* stack = centredStack(prompt, 16, 0);
    stack->addWidget(centredText(tr("Add your study material"), [] { return headline().font(); }, C::textPrimary()));
    stack->addWidget(centredText(tr("Upload a PDF in Documents and your plan builds from it."),
                                 [] { return body().font(); }, C::textSecondary()));
    auto* documents = button(tr("Go to Documents"), SorvelPrimaryButtonStyle{}, QStringLiteral("plan.goToDocuments"));
    // The view is the connection's context here and for the other buttons, so the connection ends
    // when the view is destroyed.
    QObject::connect(documents, &QAbstractButton::clicked, &view_, [this] { view_.openTab(QStringLiteral("documents")); });
    stack->addWidget(documents, 0, Qt::AlignHCenter);
    return prompt;
}

QWidget* PlanHomeScreens::makeExamDatePrompt()
{
    // Holds the symbol and the texts only. The exam date screen and the unavailable screen share
    // it, and each puts its own buttons under it.
    auto* prompt = new QWidget;
    prompt->setObjectName(QStringLiteral("plan.examDatePrompt"));
    auto* stack = centredStack(prompt, 16, 0);
    stack->addWidget(new SymbolView(QStringLiteral("calendar.badge.plus"), [] { return display48().font(); }, C::textTertiary()),
                     0, Qt::AlignHCenter);
    stack->addWidget(centredText(tr("Choose an exam date"),
                                 [] { return Theme::Typography::font(TextStyle::title3, Design::default_, Weight::semibold); }, C::textPrimary()));
    auto* detail = centredText(tr("Your planner schedules your material backward from the date you are working toward."),
                               [] { return subheadline().font(); }, C::textSecondary());
    detail->setContentsMargins(32, 0, 32, 0);
    stack->addWidget(detail);
    return prompt;
}

QWidget* PlanHomeScreens::makeExamDateScreen()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("plan.examDate"));
    auto* stack = centredStack(page, 16, 0);
    stack->addStretch(1);
    ThemedText* failure = nullptr;
    // The failure label is made here but added near the end, because the spacer above the prompt
    // has to measure it first. Without an error neither is made, and the two stretches alone
    // centre the block.
    if (const auto& error = view_.viewModel_->settings().planSettingsError()) {
        failure = centredText(*error, [] { return footnote().font(); }, C::destructive(), QStringLiteral("plan.planSettingsError"));
        failure->setContentsMargins(32, 0, 32, 0);
        stack->addWidget(new CounterweightAbove(failure));
    }
    stack->addWidget(makeExamDatePrompt());
    if (view_.viewModel_->build().canStartPlanBuild()) {
        auto* hint = centredText(tr("Already added your materials? Build today's plan from them now."),
                                 [] { return footnote().font(); }, C::textTertiary());
        hint->setContentsMargins(32, 10, 32, 0);
        stack->addWidget(hint);
        // Read once while the page is made. Each render makes this page again, and that is how the
        // title, the symbol and the enabled state follow the recompute.
        const bool pending = view_.viewModel_->reads().recomputePending();
        auto* build = button(pending ? tr("Generating…") : tr("Build plan"), SorvelPrimaryButtonStyle{},
                             QStringLiteral("plan.buildPlan"));
        // While the recompute runs the symbol gives way to the spinner of the disabled button.
        if (!pending)
            build->setSymbol(QStringLiteral("sparkles"));
        build->setEnabled(!pending);
        QObject::connect(build, &QAbstractButton::clicked, &view_, [this] { buildPlanNow(); });
        stack->addWidget(build, 0, Qt::AlignHCenter);
    } else {
        auto* documents = button(tr("Review your documents"), SorvelPrimaryButtonStyle{}, QStringLiteral("plan.reviewDocuments"));
        QObject::connect(documents, &QAbstractButton::clicked, &view_, [this] { view_.openTab(QStringLiteral("documents")); });
        stack->addWidget(documents, 0, Qt::AlignHCenter);
        // Offered only where no plan can be started from here, as the second choice after the
        // documents.
        if (view_.viewModel_->reads().planNotConfigured()) {
            auto* settings = button(tr("Plan settings"), SorvelSecondaryButtonStyle{}, QStringLiteral("plan.planSettings"));
            QObject::connect(settings, &QAbstractButton::clicked, &view_, [this] { view_.setShowingPlanSettings(true); });
            stack->addWidget(settings, 0, Qt::AlignHCenter);
        }
    }
    // Goes under everything else, as the counterpart of the spacer added before the prompt.
    if (failure)
        stack->addWidget(failure);
    stack->addStretch(1);
    return page;
}

std::optional<QDate> PlanHomeScreens::openStudyExamDate()
{
    PlanHomeSettings& settings = view_.viewModel_->settings();
    const auto& loaded = settings.learningPlanSettings();
    // Read once for the screen; its end draws the screen again.
    if (!loaded && !settings.learningPlanSettingsLoadPending() && !openStudySettingsAsked_) {
        // Set before the load starts and not reset here. Each redraw of the open study screen
        // comes through this method, so without the flag a load that ends without settings would
        // start the next one, again and again.
        openStudySettingsAsked_ = true;
        settings.loadPlanSettings();
    }
    // A missing link at any step, from the settings to the config to the date, gives no date, and
    // the screen leaves its exam line out.
    if (!loaded || !loaded->learningPlanConfig || !loaded->learningPlanConfig->examDate)
        return std::nullopt;
    // The first ten characters of an ISO text are its yyyy-MM-dd part, so a time behind it is
    // dropped. A text that is no real day, such as one with month 13, gives an invalid date and so
    // no exam line.
    const QDate day = QDate::fromString(loaded->learningPlanConfig->examDate->left(10), Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

void PlanHomeScreens::buildPlanNow()
{
    // The model guards against a second recompute while one runs.
    if (!view_.viewModel()->reads().recomputePending())
        view_.viewModel_->reads().recomputePlan();
}

QWidget* PlanHomeScreens::makeUnavailableScreen(PlanReadAvailability availability)
{
    auto* page = new QWidget;
    auto* stack = centredStack(page, 16, 32);
    stack->addStretch(1);
    // The body follows from the availability together with two facts of the build: whether only
    // generations are pending and how many files are out of the plan. Whichever body is chosen,
    // the mastery button comes after it.
    switch (PlanHomeContent::unavailableBody(availability, view_.viewModel_->build().onlyGenerationsPending(),
                                             view_.viewModel_->build().filesOutOfPlanCount())) {
    case PlanHomeContent::UnavailableBody::openStudy:
        stack->addWidget(centredText(tr("Open study"), [] { return headline().font(); }, C::textPrimary(),
                                     QStringLiteral("plan.openStudy")));
        stack->addWidget(centredText(tr("Use your materials and track mastery without a study plan."),
                                     [] { return body().font(); }, C::textSecondary()));
        // An exam date set for a subject that gets no plan would otherwise seem lost: the date its
        // settings keep is told here, as the dashboard's card tells it.
        if (const std::optional<QDate> exam = openStudyExamDate())
            stack->addWidget(centredText(tr("Exam %1").arg(LocaleText::shortDate(*exam)),
                                         [] { return Theme::Typography::font(TextStyle::body, Design::default_, Weight::semibold); },
                                         C::textPrimary(), QStringLiteral("plan.openStudy.exam")));
        // The line appears only when there is a repository and it gives a reason for this subject;
        // otherwise the exam line or the text above ends the block.
        if (const auto& plans = view_.viewModel_->dependencies().subjectPlanRepository)
            if (const std::optional<QString> why = plans->planBuildRefusal(view_.viewModel_->setId()))
                stack->addWidget(centredText(*why, [] { return body().font(); }, C::textSecondary(),
                                             QStringLiteral("plan.openStudy.why")));
        break;
    case PlanHomeContent::UnavailableBody::examDatePrompt: {
        stack->addWidget(makeExamDatePrompt());
        // Opens the plan settings, where the other exam date screen offers the build or the
        // documents instead.
        auto* setDate = button(tr("Set date"), SorvelPrimaryButtonStyle{}, QStringLiteral("plan.setDate"));
        QObject::connect(setDate, &QAbstractButton::clicked, &view_, [this] { view_.setShowingPlanSettings(true); });
        stack->addWidget(setDate, 0, Qt::AlignHCenter);
        break;
    }
    case PlanHomeContent::UnavailableBody::materialPrompt:
        stack->addWidget(makeMaterialPrompt());
        break;
    case PlanHomeContent::UnavailableBody::makingPlan:
        stack->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()), 0, Qt::AlignHCenter);
        stack->addWidget(centredText(tr("Making your study plan"), [] { return headline().font(); }, C::textPrimary(),
                                     QStringLiteral("plan.makingPlan")));
        stack->addWidget(centredText(tr("Your materials are processing. Your plan appears when useful work is ready."),
                                     [] { return body().font(); }, C::textSecondary()));
        break;
    case PlanHomeContent::UnavailableBody::filesOutOfPlan:
        stack->addWidget(makeFilesOutOfPlanActions(view_.viewModel_->build().filesOutOfPlanCount()));
        break;
    }
    auto* mastery = button(tr("View mastery"), SorvelSecondaryButtonStyle{}, QStringLiteral("plan.viewMastery"));
    QObject::connect(mastery, &QAbstractButton::clicked, &view_, [this] { openMastery(); });
    stack->addWidget(mastery, 0, Qt::AlignHCenter);
    // The row depends on the availability and on whether the view shows only the focused plan, and
    // it is made without any plan data.
    if (PlanHomeContent::unavailableShowsBookMapRow(availability, view_.focusOnly_))
        stack->addWidget(view_.columnPart_->makeBookMapEntryRow({}, {}, false));
    stack->addStretch(1);
    return page;
}

QWidget* PlanHomeScreens::makeFilesOutOfPlanActions(qint64 count)
{
    auto* box = new QWidget;
    auto* stack = centredStack(box, 10, 16);
    stack->addWidget(centredText(PlanGlance::filesOutOfPlanText(count), [] { return headline().font(); }, C::textPrimary(),
                                 QStringLiteral("plan.filesOutOfPlan.text")));
    stack->addWidget(centredText(PlanGlance::filesOutOfPlanHint(count), [] { return body().font(); }, C::textSecondary()));

    QList<AddAllToPlanRow> rows;
    const auto& files = view_.viewModel_->build().buildFiles();
    const auto& schedules = view_.viewModel_->build().buildSchedules();
    // The rows stay empty until the files and the schedules have both been read and there is a
    // repository to add with. The add button is then left out, and the choice in Documents is
    // offered alone.
    if (view_.addAll_->hasRepository() && files && schedules)
        rows = AddAllToPlanRow::makeRows(*files, *schedules, {});
    if (!rows.isEmpty()) {
        // The title is given both numbers: with 3 files out of the plan and rows for 2 of them, it
        // gets 2 and 3.
        auto* add = button(AddAllToPlanTexts::buttonTitle(rows.size(), count), SorvelPrimaryButtonStyle{},
                           QStringLiteral("plan.addAllToPlan"));
        QObject::connect(add, &QAbstractButton::clicked, &view_, [this] {
            // Read again at the click, as the lists may have changed since the page was drawn. If
            // either one is missing by then, the click does nothing.
            const auto& files = view_.viewModel_->build().buildFiles();
            const auto& schedules = view_.viewModel_->build().buildSchedules();
            if (files && schedules)
                view_.addAll_->open(*files, *schedules);
        });
        auto* choose = button(StatusCardTexts::text("Choose which", "plan.chooseWhichFiles"),
                              SorvelSecondaryButtonStyle{}, QStringLiteral("plan.chooseFilesForPlan"));
        QObject::connect(choose, &QAbstractButton::clicked, &view_, [this] { view_.openTab(QStringLiteral("documents")); });
        stack->addWidget(add, 0, Qt::AlignHCenter);
        stack->addWidget(choose, 0, Qt::AlignHCenter);
    } else {
        // With nothing to add in one step, choosing becomes the main action and takes the primary
        // style. It has the same object name as the button in the other branch, which is never on
        // the page at the same time.
        auto* choose = button(StatusCardTexts::text("Choose what's in the plan", "plan.chooseFilesForPlan"),
                              SorvelPrimaryButtonStyle{}, QStringLiteral("plan.chooseFilesForPlan"));
        QObject::connect(choose, &QAbstractButton::clicked, &view_, [this] { view_.openTab(QStringLiteral("documents")); });
        stack->addWidget(choose, 0, Qt::AlignHCenter);
    }
    return box;
}

} // namespace sorvel
