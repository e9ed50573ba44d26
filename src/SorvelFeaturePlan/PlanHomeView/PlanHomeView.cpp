#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldViews.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapView.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeeks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReadingSessions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeRefresh.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSheets.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanReadNotice.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/PlanWidgets.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanSheet.h"
#include "SorvelFeaturePlan/StatusCards/BuildingPlanStateView.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/TaskList/PlanNextTaskBar.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

using TaskListText::tr;
using Screen = PlanHomeContent::Screen;

namespace {

BuildingPlanState buildingStateOf(const PlanHomeViewModel& model)
{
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

} // namespace

PlanHomeView::PlanHomeView(Inputs inputs, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(inputs.dependencies)), setId_(std::move(inputs.setId)),
      onOpenTab_(std::move(inputs.onOpenTab)), platform_(std::move(inputs.platform)),
      onOpenQuizResults_(std::move(inputs.onOpenQuizResults)), focusOnly_(inputs.focusOnly),
      payload_(std::move(inputs.payload)), onConsumePayload_(std::move(inputs.onConsumePayload)),
      onPlanUpdated_(std::move(inputs.onPlanUpdated)), planRefreshToken_(inputs.planRefreshToken),
      subjectActions_(std::move(inputs.subjectActions)), documentsDependencies_(std::move(inputs.documentsDependencies)),
      preparation_(std::move(inputs.preparation)), materialUpload_(std::move(inputs.materialUpload)),
      presentation_(inputs.presentation)
{
    setObjectName(QStringLiteral("plan.home"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    barHost_ = new QWidget;
    barHost_->setObjectName(QStringLiteral("plan.bottomBar"));
    auto* barLayout = new QVBoxLayout(barHost_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barHost_->hide();
    barHost_->installEventFilter(this);
    layout_->addWidget(barHost_);

    // The desktop's Refresh in place of pulling the plan down; also offered in the context menu.
    refreshAction_ = new QAction(tr("Refresh"), this);
    refreshAction_->setObjectName(QStringLiteral("plan.refresh"));
    refreshAction_->setShortcut(QKeySequence::Refresh);
    refreshAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshAction_, &QAction::triggered, this, [this] { refreshEverything(); });
    addAction(refreshAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

PlanHomeView::~PlanHomeView()
{
    // Children send events while they are destroyed; this screen no longer listens by then.
    for (QWidget* watched : {barHost_, planViewport_.data()})
        if (watched)
            watched->removeEventFilter(this);
    // The sheets and helpers go first, then the views, then the models they all read.
    delete std::exchange(reading_, nullptr);
    delete std::exchange(sheets_, nullptr);
    delete std::exchange(peeks_, nullptr);
    delete std::exchange(refresh_, nullptr);
    delete std::exchange(reactions_, nullptr);
    actions_.reset();
    delete toast_;
    delete bar_;
    delete content_;
}

// ---- owned models ----

void PlanHomeView::makeModels()
{
    if (viewModel_)
        return;
    viewModel_ = new PlanHomeViewModel(dependencies_, setId_, onOpenTab_, platform_.model, this);
    sectionMap_ = new SectionMapViewModel(dependencies_, setId_, PlanHomeActions::quizOpener(onOpenTab_),
                                          platform_.model.clock, this);
    focuses_ = new FocusesViewModel(setId_, dependencies_.subjectPlanRepository, platform_.model.clock, nullptr, this);
    holds_ = new SectionHoldsViewModel(setId_, dependencies_.subjectPlanRepository, platform_.model.clock, nullptr, this);
    addAll_ = new AddAllToPlanModel(setId_, dependencies_.documentsRepository,
                                    PlanHomeActions::coverageReader(dependencies_.subjectPlanRepository, setId_),
                                    platform_.model.clock, platform_.model.random, this);
    connectModels();
    makeHelpers();
}

void PlanHomeView::makeHelpers()
{
    const PlanHomeModels models{viewModel_, sectionMap_, focuses_, holds_, addAll_};
    const std::shared_ptr<Clock>& clock = platform_.model.clock;
    actions_ = std::make_unique<PlanHomeActions>(models, *this, clock);
    reactions_ = new PlanHomeReactions(models, clock, documentsDependencies_.has_value(), this);
    refresh_ = new PlanHomeRefresh(models, *this, platform_.model, this);

    auto doneToday = [this]() -> QWidget* {
        const auto& snapshot = viewModel_->snapshot();
        return snapshot ? doneTodaySection(*snapshot, true) : nullptr;
    };
    peeks_ = new PlanHomePeeks(models, *this, this, clock, onOpenQuizResults_, doneToday, [this] { openMastery(); }, this);
    sheets_ = new PlanHomeSheets(models, *this, this,
                                 {onPlanUpdated_, subjectActions_, actions_->chooseFilesAction(), platform_.model.deviceTimeZone},
                                 this);
    ReadingSessionServices services = platform_.reading;
    services.clock = clock;
    services.random = platform_.model.random;
    reading_ = new PlanHomeReadingSessions(models, documentsDependencies_, std::move(services), this, this);

    connect(this, &PlanHomeView::payloadChanged, reactions_, [this] {
        if (shown_)
            reactions_->setPayload(payload_, onConsumePayload_);
    });
    connect(this, &PlanHomeView::planRefreshTokenChanged, reactions_, &PlanHomeReactions::planRefreshTokenChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, reactions_, [this](Qt::ApplicationState state) {
        reactions_->setApplicationActive(state == Qt::ApplicationActive);
    });
}

void PlanHomeView::connectModels()
{
    const auto redraw = [this] { scheduleRender(); };
    // Each part tells every change at once; the screen follows what it draws of them.
    PlanHomeViewModel* model = viewModel_;
    onPartChanged(model, this, [model] { return std::tuple(model->snapshot(), model->dismissedPlanNoticeIds()); }, redraw);
    onPartChanged(model, this, [model] { return model->excerptToast(); }, [this] { renderToast(); });
    const PlanHomeReads* reads = &model->reads();
    onPartChanged(&model->reads(), this,
                  [reads] {
                      return std::tuple(reads->isLoading(), reads->errorMessage(), reads->planReadPresentation(),
                                        reads->showLoadingRetry(), reads->recomputePending(), reads->planNotConfigured(),
                                        reads->planStillConverging());
                  },
                  redraw);
    const PlanHomeTasks* tasks = &model->tasks();
    onPartChanged(&model->tasks(), this, [tasks] { return std::tuple(tasks->completingTaskIds(), tasks->budgetPausedSubjects()); },
                  redraw);
    const PlanHomeObjectives* objectives = &model->objectives();
    onPartChanged(&model->objectives(), this,
                  [objectives] {
                      return std::tuple(objectives->warmupCreditText(), objectives->spanObjectives(),
                                        objectives->warmupQuizzes(), objectives->warmupOpenedIds());
                  },
                  redraw);
    connect(&model->successor(), &PlanHomeSuccessor::changed, this, redraw);
    connect(&model->build(), &PlanHomeBuild::changed, this, redraw);
    connect(&model->settings(), &PlanHomeSettings::changed, this, redraw);
    // The companion models tell every change at once; the toast and the screen follow their parts.
    const auto toast = [this] { renderToast(); };
    onPartChanged(sectionMap_, this, [map = sectionMap_] { return std::tuple(map->readyQuizId(), map->toast()); }, toast);
    onPartChanged(sectionMap_, this, [map = sectionMap_] { return map->phase(); }, redraw);
    onPartChanged(focuses_, this, [focuses = focuses_] { return focuses->toast(); }, toast);
    onPartChanged(focuses_, this, [focuses = focuses_] { return focuses->read(); }, redraw);
    onPartChanged(holds_, this, [holds = holds_] { return std::tuple(holds->undo(), holds->undoSending(), holds->toast()); },
                  toast);
    // The add-all model tells every change at once; the toast and the out-of-plan actions read it.
    connect(addAll_, &AddAllToPlanModel::changed, this, [this] {
        renderToast();
        if (screen_ != Screen::plan)
            scheduleRender();
    });
}

PlanHomeViewModel* PlanHomeView::viewModel()
{
    makeModels();
    return viewModel_;
}

SectionMapViewModel* PlanHomeView::sectionMap()
{
    makeModels();
    return sectionMap_;
}

FocusesViewModel* PlanHomeView::focuses()
{
    makeModels();
    return focuses_;
}

SectionHoldsViewModel* PlanHomeView::holds()
{
    makeModels();
    return holds_;
}

AddAllToPlanModel* PlanHomeView::addAll()
{
    makeModels();
    return addAll_;
}

// ---- inputs and view state ----

void PlanHomeView::setFocusOnly(bool focusOnly)
{
    if (focusOnly_ == focusOnly)
        return;
    focusOnly_ = focusOnly;
    scheduleRender();
}

void PlanHomeView::setPayload(std::optional<SubjectTabPayload> payload)
{
    if (payload_ == payload)
        return;
    payload_ = std::move(payload);
    emit payloadChanged();
}

void PlanHomeView::setPlanRefreshToken(qint64 token)
{
    if (planRefreshToken_ == token)
        return;
    planRefreshToken_ = token;
    emit planRefreshTokenChanged();
    scheduleRender();
}

void PlanHomeView::setShowingPlanSettings(bool showing)
{
    if (showingPlanSettings_ == showing)
        return;
    showingPlanSettings_ = showing;
    emit showingPlanSettingsChanged();
    if (sheets_)
        sheets_->showingPlanSettingsChanged();
    if (bookMap_)
        bookMap_->refresh();
}

void PlanHomeView::setPeek(std::optional<PlanHomePeek> peek)
{
    if (peek_ == peek)
        return;
    peek_ = std::move(peek);
    emit peekChanged();
    if (peeks_)
        peeks_->peekChanged();
    if (bookMap_)
        bookMap_->refresh();
}

void PlanHomeView::setPeekFollowUp(std::optional<PlanHomePeekFollowUp> followUp)
{
    if (peekFollowUp_ == followUp)
        return;
    peekFollowUp_ = std::move(followUp);
    emit peekFollowUpChanged();
}

void PlanHomeView::setBarObjectivesOpen(bool open)
{
    if (barObjectivesOpen_ == open)
        return;
    barObjectivesOpen_ = open;
    emit barObjectivesOpenChanged();
}

void PlanHomeView::closeBarObjectives()
{
    if (!barObjectivesOpen_)
        return;
    setBarObjectivesOpen(false);
    // The bar reads the flag when it is made, so a close from outside makes it again.
    if (viewModel_ && screen_ == Screen::plan)
        renderBar(viewModel_->snapshot());
}

void PlanHomeView::setViewportHeight(qreal height)
{
    if (qFuzzyCompare(viewportHeight_ + 1, height + 1))
        return;
    viewportHeight_ = height;
    // Only the bar's objectives drawer is sized by it. The bar itself stays: showing it may be
    // what resized the viewport, and a bar replaced while it is being shown ends up a window.
    if (bar_)
        bar_->setObjectivesMaxHeight(0.4 * viewportHeight_);
}

void PlanHomeView::setCoverage(std::optional<CoveragePreviewLoaded> coverage)
{
    if (coverage_ == coverage)
        return;
    coverage_ = std::move(coverage);
    emit coverageChanged();
    scheduleRender();
}

void PlanHomeView::setPlanView(PlanView view)
{
    if (planView_ == view)
        return;
    planView_ = view;
    emit planViewChanged();
    if (presentation_ == PlanHomePresentation::sheet && view == PlanView::map && modelsMade()) {
        // In a sheet the map is the sheet's next page, not this screen's content.
        PlanSheetView* sheet = nullptr;
        for (QWidget* up = parentWidget(); up && !sheet; up = up->parentWidget())
            sheet = qobject_cast<PlanSheetView*>(up);
        PlanBookMapMode::presentDestination(presentation_, sheet,
                                            {viewModel_, sectionMap_, focuses_, holds_, addAll_}, *this,
                                            platform_.model.clock, platform_.model.deviceTimeZone);
    }
    scheduleRender();
}

void PlanHomeView::setGlanceFocused(bool focused)
{
    if (glanceFocused_ == focused)
        return;
    glanceFocused_ = focused;
    emit glanceFocusedChanged();
    if (focused && column_)
        if (auto* tiles = column_->findChild<QWidget*>(QStringLiteral("plan.glanceTiles")))
            tiles->setFocus(Qt::OtherFocusReason);
}

void PlanHomeView::setCoverageCardFactory(CoverageCardFactory factory)
{
    coverageCardFactory_ = std::move(factory);
    scheduleRender();
}

void PlanHomeView::setSectionMapContentFactory(SectionMapContentFactory factory)
{
    sectionMapContentFactory_ = std::move(factory);
    scheduleRender();
}

bool PlanHomeView::showsSettledPlan()
{
    PlanHomeViewModel* model = viewModel();
    return PlanHomeContent::showsSettledPlan(model->snapshot().has_value(), model->passedExamDate().has_value(),
                                             model->build().buildStage(), model->build().onlyGenerationsPending(),
                                             model->build().filesOutOfPlanCount());
}

// ---- actions ----

void PlanHomeView::reloadPlan()
{
    makeModels();
    actions_->perform(PlanHomeControl::failureRetry);
}

void PlanHomeView::openTab(const QString& tab)
{
    makeModels();
    actions_->openTab(tab);
}

void PlanHomeView::openQuizFromMap(const QString& quizId)
{
    PlanHomeActions::quizOpener(onOpenTab_)(quizId);
}

void PlanHomeView::refreshEverything(std::function<void()> done)
{
    makeModels();
    if (bookMap_ && bookMap_->isVisible())
        bookMap_->reloadMapAndHolds(std::move(done));
    else
        refresh_->refreshEverything(std::move(done));
}

PlanBookMapMode* PlanHomeView::bookMapMode() const
{
    return bookMap_;
}

// ---- drawing ----

void PlanHomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    makeModels();
    if (!hasRendered_)
        render();
    if (shown_)
        return;
    shown_ = true;
    reactions_->appear(qApp->applicationState() == Qt::ApplicationActive);
    reactions_->setPayload(payload_, onConsumePayload_);
}

void PlanHomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hide of the window (minimised) is not the screen going away.
    if (event->spontaneous() || !shown_)
        return;
    shown_ = false;
    if (reactions_)
        reactions_->disappear();
    // An objectives drawer never waits open for the learner's return.
    actions_->perform(PlanHomeControl::planContentOffScreen);
    closeBarObjectives();
}

void PlanHomeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

bool PlanHomeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == planViewport_ && event->type() == QEvent::Resize)
        setViewportHeight(static_cast<QResizeEvent*>(event)->size().height());
    // The scroll area sizes the column only when asked: a change of the column's layout it missed
    // (one made while the viewport was hidden) would leave the column short and squeeze its cards.
    if (watched == column_ && event->type() == QEvent::LayoutRequest && planScroll_)
        QCoreApplication::postEvent(planScroll_, new QEvent(QEvent::LayoutRequest));
    // The toast stands above the next-task bar wherever the bar goes.
    if (watched == barHost_
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        placeToast();
    return QWidget::eventFilter(watched, event);
}

void PlanHomeView::planContentShown()
{
    refresh_->refreshObjectivesQuietly();
    refresh_->loadFocuses();
    refresh_->loadBudgetPausedSubjects();
    refresh_->loadCoverageCard();
}

void PlanHomeView::scheduleRender()
{
    if (renderScheduled_ || !viewModel_)
        return;
    renderScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
}

PlanHomeContent::ScreenInputs PlanHomeView::screenInputs() const
{
    PlanHomeContent::ScreenInputs in;
    in.readPresentation = viewModel_->reads().planReadPresentation();
    in.buildStage = viewModel_->build().buildStage();
    in.onlyGenerationsPending = viewModel_->build().onlyGenerationsPending();
    in.filesOutOfPlanCount = viewModel_->build().filesOutOfPlanCount();
    in.isLoading = viewModel_->reads().isLoading();
    in.hasSnapshot = viewModel_->snapshot().has_value();
    in.planView = planView_;
    in.presentation = presentation_;
    in.focusOnly = focusOnly_;
    in.examPassed = viewModel_->passedExamDate().has_value();
    in.hasError = viewModel_->reads().errorMessage().has_value();
    if (const auto files = viewModel_->build().studyBuildFiles())
        in.studyFileCount = SetFileIngestSummary::summarize(*files).total;
    return in;
}

void PlanHomeView::render()
{
    renderScheduled_ = false;
    makeModels();
    hasRendered_ = true;
    const Screen screen = PlanHomeContent::selectScreen(screenInputs());
    const auto& snapshot = viewModel_->snapshot();

    // The building view follows the model in place, so its announcements see each change once.
    if (screen == Screen::building && building_ && screen_ == Screen::building) {
        building_->setState(buildingStateOf(*viewModel_));
    } else if (screen == Screen::plan && screen_ == Screen::plan && planScroll_) {
        fillColumn(*snapshot);
    } else if (screen == screen_ && content_ && (screen == Screen::mapWithPlan || screen == Screen::mapWithoutPlan)) {
        // The Book map follows its own model; made again it would read the map again.
    } else {
        discardWidget(content_);
        content_ = nullptr;
        planScroll_ = nullptr;
        planViewport_ = nullptr;
        column_ = nullptr;
        building_ = nullptr;
        sections_.clear();
        const bool planArrived = screen == Screen::plan && screen_ != Screen::plan;
        screen_ = screen;
        content_ = makeScreen(screen);
        layout_->insertWidget(0, content_, 1);
        if (planArrived)
            planContentShown();
    }
    screen_ = screen;
    // The Book map mode has its own Refresh; two for one key would make the key do nothing.
    refreshAction_->setEnabled(!bookMap_ || (screen != Screen::mapWithPlan && screen != Screen::mapWithoutPlan));
    renderBar(screen == Screen::plan ? snapshot : std::nullopt);
    renderToast();
    emit rendered();
}

QWidget* PlanHomeView::makeScreen(Screen screen)
{
    switch (screen) {
    case Screen::building:
        return makeBuilding();
    case Screen::loading:
        return makeLoading();
    case Screen::mapWithoutPlan:
        return makeMapScreen(QTimeZone::systemTimeZone());
    case Screen::unavailable: {
        auto* page = makeUnavailableScreen(*viewModel_->reads().planReadPresentation().availability);
        page->setObjectName(QStringLiteral("plan.unavailable"));
        return page;
    }
    case Screen::examPassed:
        return new PastAssessmentStateView([this] { setShowingPlanSettings(true); });
    case Screen::mapWithPlan:
        return makeMapScreen(PlanHomeContent::snapshotTimeZone(*viewModel_->snapshot(), QTimeZone::systemTimeZone()));
    case Screen::plan:
        return makePlanScreen(*viewModel_->snapshot());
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
    return new QWidget;
}

QWidget* PlanHomeView::makeLoading()
{
    std::function<void()> retry;
    if (viewModel_->reads().showLoadingRetry())
        retry = [this] { reloadPlan(); };
    auto* state = new SorvelLoadState(SorvelLoadState::Phase::loading(tr("Loading study plan...")),
                                      QStringLiteral("exclamationmark.triangle"), std::move(retry));
    state->setObjectName(QStringLiteral("plan.loading"));
    return state;
}

QWidget* PlanHomeView::makeReadError()
{
    auto* state = new SorvelLoadState(SorvelLoadState::Phase::failed(viewModel_->reads().errorMessage().value_or(QString())),
                                      QStringLiteral("calendar.badge.exclamationmark"), [this] { reloadPlan(); });
    state->setObjectName(QStringLiteral("plan.readError"));
    return state;
}


QWidget* PlanHomeView::makeBuilding()
{
    BuildingPlanStateView::Actions actions;
    actions.openTab = [this](const QString& tab, const std::optional<QString>& quizId) {
        if (onOpenTab_)
            onOpenTab_(tab, std::nullopt, std::nullopt, quizId, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    };
    actions.loadPlan = [this] { actions_->perform(PlanHomeControl::loadingRetry); };
    building_ = new BuildingPlanStateView(buildingStateOf(*viewModel_), std::move(actions));
    building_->setObjectName(QStringLiteral("plan.building"));
    return building_;
}

void PlanHomeView::renderBar(const std::optional<SubjectPlanSnapshot>& snapshot)
{
    const std::optional<SubjectPlanTask> task = snapshot ? PlanHomeContent::nextTask(*snapshot) : std::nullopt;
    const std::optional<QString> taskId = task ? std::optional<QString>(task->id) : std::nullopt;
    // An objectives drawer opened for one task never stays open for the next.
    if (barTaskId_ && taskId != barTaskId_ && barObjectivesOpen_) {
        barObjectivesOpen_ = false;
        emit barObjectivesOpenChanged();
    }
    if (taskId)
        barTaskId_ = taskId;
    discardWidget(bar_);
    bar_ = nullptr;
    if (!task) {
        barHost_->hide();
        return;
    }
    bar_ = new PlanNextTaskBar(
        *task, viewModel_->tasks().completingTaskIds().contains(task->id),
        PlanHomeObjectives::objectivesState(*task, viewModel_->objectives().spanObjectives()), 0.4 * viewportHeight_,
        Binding<bool>{[this] { return barObjectivesOpen_; }, [this](const bool& open) { setBarObjectivesOpen(open); }},
        [this, task = *task] { actions_->perform(PlanHomeControl::nextTaskBarOpen, {.task = task}); },
        [this, task = *task] { actions_->perform(PlanHomeControl::nextTaskBarStart, {.task = task}); });
    bar_->setObjectName(QStringLiteral("plan.nextTaskBar"));
    barHost_->layout()->addWidget(bar_);
    barHost_->show();
}

void PlanHomeView::renderToast()
{
    if (!viewModel_)
        return;
    PlanHomeContent::ToastSources sources;
    sources.readyQuiz = sectionMap_->readyQuizId().has_value();
    sources.holdUndo = holds_->undo().has_value();
    sources.addAllUndo = addAll_->undo().has_value();
    sources.excerptToast = viewModel_->excerptToast();
    sources.mapToast = sectionMap_->toast();
    sources.focusesToast = focuses_->toast();
    sources.holdsToast = holds_->toast();
    sources.addAllToast = addAll_->toast();
    const PlanHomeContent::Toast chosen = PlanHomeContent::chooseToast(sources);
    // The undo toasts redraw for their sending flag even when the winner stays the same.
    if (chosen == shownToast_ && chosen.kind != PlanHomeContent::Toast::Kind::holdUndo
        && chosen.kind != PlanHomeContent::Toast::Kind::addAllUndo && (toast_ || chosen.kind == PlanHomeContent::Toast::Kind::none))
        return;
    // A new toast comes in from the bottom edge and the old one leaves that way; a redraw stays put.
    const bool changed = !(chosen == shownToast_);
    const MotionTransition toastMotion{.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom};
    shownToast_ = chosen;
    if (changed)
        leaveWithMotion(toast_, toastMotion);
    else
        discardWidget(toast_);
    toast_ = nullptr;
    switch (chosen.kind) {
    case PlanHomeContent::Toast::Kind::none:
        return;
    case PlanHomeContent::Toast::Kind::quizReady: {
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* open = new SorvelButton(StatusCardTexts::text("Open", "map.quizReady.open"),
                                      SorvelTextButtonStyle{});
        open->setObjectName(QStringLiteral("map.quizReady.open"));
        connect(open, &QAbstractButton::clicked, this, [this] { actions_->perform(PlanHomeControl::quizReadyOpen); });
        auto* dismiss = new SorvelButton(QString(), SorvelTextButtonStyle{});
        dismiss->setSymbol(QStringLiteral("xmark"));
        dismiss->setAccessibleName(tr("Dismiss"));
        dismiss->setObjectName(QStringLiteral("map.quizReady.dismiss"));
        connect(dismiss, &QAbstractButton::clicked, this, [this] { actions_->perform(PlanHomeControl::quizReadyDismiss); });
        row->addWidget(open);
        row->addWidget(dismiss);
        toast_ = new SorvelToast(tr("Your new quiz is ready."), actions);
        break;
    }
    case PlanHomeContent::Toast::Kind::holdUndo:
        toast_ = new SectionHoldUndoToast(*holds_->undo(), holds_->undoSending(), [this] { actions_->perform(PlanHomeControl::sectionHoldUndo); });
        break;
    case PlanHomeContent::Toast::Kind::addAllUndo:
        toast_ = new AddAllToPlanUndoToast(*addAll_->undo(), addAll_->undoSending(), [this] { actions_->perform(PlanHomeControl::addAllUndo); });
        break;
    case PlanHomeContent::Toast::Kind::message:
        toast_ = new SorvelToast(chosen.text);
        break;
    }
    toast_->setObjectName(QStringLiteral("plan.toast"));
    toast_->setParent(this);
    toast_->show();
    placeToast();
    if (changed)
        enterWithMotion(toast_, toastMotion);
}

void PlanHomeView::placeToast()
{
    if (!toast_)
        return;
    // 24 points above the bottom of the screen, or of the plan above its next-task bar.
    const int bottom = (barHost_->isVisible() ? barHost_->geometry().top() : height()) - 24;
    const QSize hint = toast_->sizeHint();
    const int width = std::min(hint.width(), std::max(0, this->width() - 32));
    toast_->setGeometry((this->width() - width) / 2, std::max(0, bottom - hint.height()), width, hint.height());
    toast_->raise();
}

} // namespace sorvel

#include "moc_PlanHomeView.cpp"
