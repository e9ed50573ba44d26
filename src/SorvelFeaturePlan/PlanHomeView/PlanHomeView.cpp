/*
 * Drives one subject's plan screen: it holds the state the drawing parts, helpers and sheets
 * share, makes their models late, and turns model changes into redraws. The constructor builds an
 * empty frame; the first show, or the first call that needs a model, runs makeModels(), which
 * creates the models, connects them and then builds the helpers that use them. From there a change
 * in a model or a setter goes through scheduleRender() to render(), which leaves the drawing to
 * the screens part, while toast changes go straight to the bottom part. Showing and hiding the
 * view starts and stops the reactions, and the destructor takes everything down in the reverse
 * direction, readers before models.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/PressHold.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeBottom.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeColumn.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeeks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReadingSessions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeRefresh.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreens.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSheets.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/TaskList/PlanNextTaskBar.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

using TaskListText::tr;
using Screen = PlanHomeContent::Screen;

// The three drawing parts receive *this inside the initializer list, before the members declared
// after them, such as viewModel_ and screenPages_, are initialised. Their constructors may keep
// the reference but must not read those members yet.
PlanHomeView::PlanHomeView(Inputs inputs, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(inputs.dependencies)), setId_(std::move(inputs.setId)),
      onOpenTab_(std::move(inputs.onOpenTab)), platform_(std::move(inputs.platform)),
      onOpenQuizResults_(std::move(inputs.onOpenQuizResults)), focusOnly_(inputs.focusOnly),
      payload_(std::move(inputs.payload)), onConsumePayload_(std::move(inputs.onConsumePayload)),
      onPlanUpdated_(std::move(inputs.onPlanUpdated)),
      subjectActions_(std::move(inputs.subjectActions)), documentsDependencies_(std::move(inputs.documentsDependencies)),
      preparation_(std::move(inputs.preparation)), materialUpload_(std::move(inputs.materialUpload)),
      presentation_(inputs.presentation), sheet_(inputs.sheet), columnPart_(std::make_unique<PlanHomeColumn>(*this)),
      screens_(std::make_unique<PlanHomeScreens>(*this)), bottom_(std::make_unique<PlanHomeBottom>(*this))
{
    setObjectName(QStringLiteral("plan.home"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    screenPages_ = new QStackedWidget;
    screenPages_->setObjectName(QStringLiteral("plan.screens"));
    // Stretch 1 gives the pages all the spare height, so the toast room and the bar below take
    // only what they need.
    layout_->addWidget(screenPages_, 1);
    barHost_ = new QWidget;
    barHost_->setObjectName(QStringLiteral("plan.bottomBar"));
    auto* barLayout = new QVBoxLayout(barHost_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barHost_->hide();
    // The toast is placed relative to the bar, so eventFilter() needs the bar's moves, resizes,
    // shows and hides. The destructor takes this filter off again.
    barHost_->installEventFilter(this);
    // The room kept for the toast under what scrolls: the toast, and the floating launcher at its
    // trailing end, lie over free room rather than over a control, and nothing moves as the toast
    // comes and goes. A taller toast takes more of it.
    toastRoom_ = new QWidget;
    toastRoom_->setObjectName(QStringLiteral("plan.toastRoom"));
    // The height is worked out inside the theme callback because the strip height can change with
    // the theme. A strip of 40 would give 40 + 24 + 8 = 72.
    onThemeChange(toastRoom_, [this] { toastRoom_->setFixedHeight(toastRoomFor(SorvelToastSlot::stripHeight())); });
    layout_->addWidget(toastRoom_);
    layout_->addWidget(barHost_);

    // The desktop's Refresh in place of pulling the plan down; also offered in the context menu.
    refreshAction_ = new QAction(tr("Refresh"), this);
    refreshAction_->setObjectName(QStringLiteral("plan.refresh"));
    refreshAction_->setShortcut(QKeySequence::Refresh);
    // The shortcut fires only while the keyboard focus is in this view or one of its children, so
    // another view in the same window can use the same key without the two becoming ambiguous.
    refreshAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshAction_, &QAction::triggered, this, [this] { refreshEverything(); });
    // Both ways in depend on this call: a QAction's shortcut works only once the action is added
    // to a widget, and ActionsContextMenu builds its menu from the widget's own action list.
    addAction(refreshAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The order is spelled out because Qt would delete the child objects only in the base destructor,
// after this class's members are gone. The models are left to that step, so they outlive the
// helpers and views deleted here.
PlanHomeView::~PlanHomeView()
{
    // Children send events while they are destroyed; this screen no longer listens by then.
    for (QWidget* watched : {barHost_, planViewport_.data()})
        if (watched)
            watched->removeEventFilter(this);
    // The sheets and helpers go first, then the views, then the models they all read.
    delete std::exchange(reading_, nullptr);
    // std::exchange clears the member before the delete runs, so a setter reached during the
    // teardown, such as setShowingPlanSettings(), finds null at its check and not a half-destroyed
    // object.
    delete std::exchange(sheets_, nullptr);
    delete std::exchange(peeks_, nullptr);
    delete std::exchange(refresh_, nullptr);
    delete std::exchange(reactions_, nullptr);
    actions_.reset();
    // The toast and the bar may be null when none is on show; deleting null does nothing.
    delete toast_;
    delete bar_;
    // This takes the kept pages and everything drawn in them along, while the models they read
    // still exist.
    delete screenPages_;
}

// ---- owned models ----

void PlanHomeView::makeModels()
{
    // viewModel_ stands for all five models and is assigned first, so a nested call returns here
    // at once. Code that runs while the remaining models are being built must therefore not fetch
    // them through their accessors.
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
    // Connecting comes before the helpers are built, so a change a helper causes in a model while
    // it is being set up already reaches the screen.
    connectModels();
    makeHelpers();
}

void PlanHomeView::makeHelpers()
{
    // Plain pointers, all five set by now. The helpers do not own the models, which is why the
    // destructor deletes the helpers first.
    const PlanHomeModels models{viewModel_, sectionMap_, focuses_, holds_, addAll_};
    const std::shared_ptr<Clock>& clock = platform_.model.clock;
    // The actions have to exist before the sheets, whose options take chooseFilesAction() from
    // them.
    actions_ = std::make_unique<PlanHomeActions>(models, *this, clock);
    reactions_ = new PlanHomeReactions(models, clock, documentsDependencies_.has_value(), this);
    refresh_ = new PlanHomeRefresh(models, *this, platform_.model, this);

    // Reads the snapshot when the peek asks for the list, not when the helpers are made, so it
    // shows the current plan; without a snapshot it returns null.
    auto doneToday = [this]() -> QWidget* {
        const auto& snapshot = viewModel_->snapshot();
        return snapshot ? doneTodaySection(*snapshot, true) : nullptr;
    };
    peeks_ = new PlanHomePeeks(models, *this, this, clock, onOpenQuizResults_, doneToday, [this] { screens_->openMastery(); }, this);
    sheets_ = new PlanHomeSheets(models, *this, this,
                                 {.onPlanUpdated = onPlanUpdated_,
                                  .subjectActions = subjectActions_,
                                  .chooseFiles = actions_->chooseFilesAction(),
                                  .deviceTimeZone = platform_.model.deviceTimeZone,
                                  .clock = clock},
                                 this);
    // A copy is changed here, so platform_ keeps the services it was given while the reading
    // sessions run on the same clock and random source as the models.
    ReadingSessionServices services = platform_.reading;
    services.clock = clock;
    services.random = platform_.model.random;
    reading_ = new PlanHomeReadingSessions(models, documentsDependencies_, std::move(services), this, this);
    followChanges();

    // A payload that arrives while the view is hidden is not passed on here. It stays in payload_,
    // and showEvent() hands it over when the view comes back.
    connect(this, &PlanHomeView::payloadChanged, reactions_, [this] {
        if (shown_)
            reactions_->setPayload(payload_, onConsumePayload_);
    });
    // The reactions object is the connection's context, so Qt drops the connection as soon as the
    // destructor deletes it, although qApp lives on.
    connect(qApp, &QGuiApplication::applicationStateChanged, reactions_, [this](Qt::ApplicationState state) {
        reactions_->setApplicationActive(state == Qt::ApplicationActive);
    });
}

void PlanHomeView::followChanges()
{
    using Area = SorvelDomainEvent::Area;
    // A change of this subject made elsewhere (another screen, a reading, the tutor) reaches the
    // plan, its focuses and its Book map at once while the plan shows, else when it shows again.
    new ChangeFollower(this, dependencies_.events,
                       ChangeFollower::areasOf(Area::planProgress | Area::planSettings | Area::focuses | Area::sections, setId_),
                       [this](SorvelDomainEvent::Areas touched) {
                           // The checks are independent, so one event can start several loads.
                           // Focuses and sections together reload the focuses, the holds and,
                           // once, the map; settings alone refetch only the snapshot.
                           if (touched & (Area::planProgress | Area::planSettings))
                               viewModel_->reads().refetchSnapshot();
                           if (touched & Area::focuses)
                               focuses_->load();
                           if (touched & Area::sections)
                               holds_->load();
                           // The map is reloaded for every followed area except the plan settings.
                           if (touched & (Area::planProgress | Area::focuses | Area::sections))
                               sectionMap_->load();
                       });
}

// Two kinds of reaction are wired here: redraw queues a whole-screen render, while the toast
// callbacks update the toast at once and leave the screen as it is. Some models are followed twice
// so that a toast alone does not rebuild the cards.
void PlanHomeView::connectModels()
{
    const auto redraw = [this] { scheduleRender(); };
    // Each part tells every change at once; the screen follows what it draws of them.
    PlanHomeViewModel* model = viewModel_;
    // The function returns the values this screen draws from the model. A newly drawn value has to
    // be added to one of these lists, or a change in it alone will not ask for a redraw.
    onPartChanged(model, this, [model] { return std::tuple(model->snapshot(), model->dismissedPlanNoticeIds()); }, redraw);
    onPartChanged(model, this, [model] { return std::pair(model->excerptToast(), model->excerptToastPosts()); },
                  [this] { bottom_->renderToast(); });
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
    // These three are followed whole, without picking parts. Frequent signals stay cheap because
    // scheduleRender() merges them into one render.
    connect(&model->successor(), &PlanHomeSuccessor::changed, this, redraw);
    connect(&model->build(), &PlanHomeBuild::changed, this, redraw);
    connect(&model->settings(), &PlanHomeSettings::changed, this, redraw);
    // The companion models tell every change at once; the toast and the screen follow their parts.
    const auto toast = [this] { bottom_->renderToast(); };
    onPartChanged(sectionMap_, this, [map = sectionMap_] { return std::tuple(map->readyQuizId(), map->toast(), map->toastPosts()); },
                  toast);
    onPartChanged(sectionMap_, this, [map = sectionMap_] { return map->phase(); }, redraw);
    onPartChanged(focuses_, this, [focuses = focuses_] { return std::pair(focuses->toast(), focuses->toastPosts()); }, toast);
    onPartChanged(focuses_, this, [focuses = focuses_] { return focuses->read(); }, redraw);
    onPartChanged(holds_, this, [holds = holds_] { return std::tuple(holds->undo(), holds->undoSending(), holds->toast()); },
                  toast);
    // The add-all model tells every change at once; the toast and the out-of-plan actions read it.
    connect(addAll_, &AddAllToPlanModel::changed, this, [this] {
        bottom_->renderToast();
        // On the day's plan an add-all step updates only the toast, so the column is not rebuilt
        // at each step.
        if (screen_ != Screen::plan)
            scheduleRender();
    });
}

// Like the four accessors below, this makes the models on first use, so a caller gets a usable
// pointer even before the view has been shown. Use modelsMade() to ask without creating them.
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
    // The equality check, repeated in the setters below, also ends loops: a listener that writes
    // the same value back returns here without a second signal.
    if (payload_ == payload)
        return;
    payload_ = std::move(payload);
    emit payloadChanged();
}


void PlanHomeView::setSubjectTitle(const QString& title)
{
    // Without subject actions there is no title to keep, so the call does nothing. Before the
    // helpers exist, storing the title is enough, since makeHelpers() passes subjectActions_ to
    // the sheets; later they are told directly.
    if (!subjectActions_ || subjectActions_->subjectTitle == title)
        return;
    subjectActions_->subjectTitle = title;
    if (sheets_)
        sheets_->setSubjectTitle(title);
}

void PlanHomeView::setShowingPlanSettings(bool showing)
{
    if (showingPlanSettings_ == showing)
        return;
    // The value is stored before anyone is told, so the signal's listeners, the sheets and the
    // Book map all read the new state. The sheets and the map may not exist yet, hence the null
    // checks.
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
        bottom_->renderBar(viewModel_->snapshot());
}

void PlanHomeView::setViewportHeight(qreal height)
{
    // qFuzzyCompare is relative and can hardly match anything against 0, which is the starting
    // height. Adding 1 to both sides makes the comparison work there too.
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
    // Before the models are made, choosing the map only stores the choice, because the five
    // pointers handed over below would still be null.
    if (presentation_ == PlanHomePresentation::sheet && view == PlanView::map && modelsMade()) {
        // In a sheet the map is the sheet's next page, not this screen's content.
        PlanBookMapMode::presentDestination(presentation_, sheet_,
                                            {viewModel_, sectionMap_, focuses_, holds_, addAll_}, *this,
                                            platform_.model.clock, platform_.model.deviceTimeZone, dependencies_.events);
    }
    scheduleRender();
}

void PlanHomeView::setGlanceFocused(bool focused)
{
    if (glanceFocused_ == focused)
        return;
    glanceFocused_ = focused;
    emit glanceFocusedChanged();
    // The focus moves only if the column has drawn the tiles. Otherwise the flag is still set and
    // signalled, but the keyboard stays where it was.
    if (focused && columnPart_)
        if (QWidget* tiles = columnPart_->sectionWidget(PlanHomeContent::Section::glanceTiles))
            tiles->setFocus(Qt::OtherFocusReason);
}

void PlanHomeView::setCoverageCardFactory(CoverageCardFactory factory)
{
    // There is no equality check here because two std::function values cannot be compared; each
    // call asks for a redraw.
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
    // A reload takes the same path as the retry control of a failed read, so both behave alike.
    actions_->perform(PlanHomeControl::failureRetry);
}

void PlanHomeView::openTab(const QString& tab)
{
    makeModels();
    actions_->openTab(tab);
}

void PlanHomeView::openQuizFromMap(const QString& quizId)
{
    // Needs only the host's callback, so it works without making the models.
    PlanHomeActions::quizOpener(onOpenTab_)(quizId);
}

void PlanHomeView::refreshEverything(std::function<void()> done)
{
    makeModels();
    // The map page is kept after the learner leaves it, so its existence is not enough: it must be
    // visible to be what gets refreshed. The callback is moved into exactly one of the two
    // branches.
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
    // The first drawing is done directly and not queued, so the view does not come up empty for a
    // turn of the event loop.
    if (!hasRendered_)
        render();
    // Restoring a minimised window sends another show event, but shown_ is still true then because
    // hideEvent() ignores the matching hide. The reactions are therefore not started twice.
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
    // shown_ becomes true only in showEvent(), after makeModels(), so the actions used below have
    // been made by the time this line is reached.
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
    // The toast lies over the layout and not in it, so a resize does not move it unless it is
    // placed again.
    bottom_->placeToast();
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
        bottom_->placeToast();
    // Events are only observed, never swallowed; the watched widgets still handle them as usual.
    return QWidget::eventFilter(watched, event);
}

// Uses refresh_ without a check, so it may be called only once the models and helpers exist.
void PlanHomeView::planContentShown()
{
    refresh_->refreshObjectivesQuietly();
    refresh_->loadFocuses();
    refresh_->loadBudgetPausedSubjects();
    refresh_->loadCoverageCard();
}

void PlanHomeView::scheduleRender()
{
    // If the snapshot and the loading state change in the same turn, the first queues a render and
    // the second returns here. Without models the request is dropped, which loses nothing because
    // the first show renders the current state anyway.
    if (renderScheduled_ || !viewModel_)
        return;
    renderScheduled_ = true;
    // With this view as the context, Qt discards the queued call if the view is destroyed before
    // it runs.
    QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
}

void PlanHomeView::render()
{
    // A press on one of the screen's controls ends on that control: drawn anew meanwhile, the
    // control would be gone before the release, and the learner's click with it.
    if (PressHold::heldWithin(this)) {
        // The release runs render() from the top, so a new press begun meanwhile puts the redraw
        // off again. The state is read only when the drawing finally happens, so the delay does
        // not show old values.
        PressHold::afterRelease(this, [this] { render(); });
        return;
    }
    screens_->render();
}

FocusCalendar PlanHomeView::focusCalendar(const SubjectPlanSnapshot& snapshot)
{
    // The clock and the zone are read at each call, so a result kept past midnight would still
    // judge by the old day; ask again instead.
    return PlanHomeContent::focusCalendar(snapshot, viewModel()->settings().learningPlanSettings(), platform_.model.clock->now(),
                                          platform_.model.deviceTimeZone());
}

QWidget* PlanHomeView::doneTodaySection(const SubjectPlanSnapshot& snapshot, bool inSheet)
{
    // The column builds the list for the peek sheet too, so both places share one way of drawing
    // finished work.
    return columnPart_->doneTodaySection(snapshot, inSheet);
}

} // namespace sorvel

#include "moc_PlanHomeView.cpp"
