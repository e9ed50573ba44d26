/*
 * Keeps the Book map page in step with the view models behind it. Every watched change ends in
 * refresh(), which works out the map's whole input again from the models and hands it to the map
 * view, so no drawn state is stored here. The panels of a section are made on demand, through a
 * callback that refresh() places in the decor. Models may be null, so they are checked before they
 * are used. The same widget serves the tab in place and, through presentDestination(), a page of
 * the sheet, where a follower reloads the models after domain events.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldViews.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusMapDecor.h"
#include "SorvelFeaturePlan/Focus/FocusViews.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreenPort.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QAction>
#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace sorvel {

namespace {

// An empty identifier, or one Qt does not know, gives the fallback: "" with a fallback of
// Europe/Paris stays Europe/Paris, while "Asia/Tokyo" gives Tokyo.
QTimeZone zoneOr(const QString& identifier, const QTimeZone& fallback)
{
    const QTimeZone zone(identifier.toUtf8());
    return !identifier.isEmpty() && zone.isValid() ? zone : fallback;
}

// A null map and a map that is not loaded both count as having no files, so callers need no check
// of their own.
QList<CoverageUnitsFile> mapFiles(const SectionMapViewModel* map)
{
    return map && map->phase().isLoaded() ? map->phase().files : QList<CoverageUnitsFile>{};
}

} // namespace

// `screen` is kept by reference and must outlive this widget. `presentation` is not stored: it
// only decides whether the page gets its own back button.
PlanBookMapMode::PlanBookMapMode(PlanHomeModels models, PlanHomeScreenPort& screen, PlanHomePresentation presentation,
                                 std::shared_ptr<Clock> clock, std::function<QTimeZone()> deviceTimeZone, QWidget* parent)
    : QWidget(parent), models_(std::move(models)), screen_(screen), clock_(std::move(clock)),
      deviceTimeZone_(std::move(deviceTimeZone))
{
    setObjectName(QStringLiteral("plan.bookMap"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    // In the sheet presentation back_ stays null, so callers of backButton() must expect null
    // there.
    if (presentation == PlanHomePresentation::tab) {
        back_ = new SorvelButton(QCoreApplication::translate("Plan", "Today", "Back control from the Book map to today's plan"),
                                 SorvelTextButtonStyle{}, this);
        back_->setObjectName(QStringLiteral("plan.backToToday"));
        // It leaves the map for today's plan: the map opens with the keyboard in its search.
        KeyboardConventions::markNavigation(back_);
        back_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(back_, &SorvelButton::clicked, this, [this] { screen_.setPlanView(PlanView::today); });
        KeyboardConventions::escapeGoesBack(this, back_);
        layout->addWidget(back_);
    }
    // The map must exist before the refresh() that ends this constructor, which gives it its first
    // real inputs. The stretch of 1 gives it the height left under the back button.
    map_ = new SectionMapView(models_.sectionMap, {}, this);
    layout->addWidget(map_, 1);
    // The desktop's Refresh in place of pulling the list down.
    auto* reload = new QAction(QCoreApplication::translate("Plan", "Refresh"), this);
    reload->setObjectName(QStringLiteral("plan.bookMap.refresh"));
    reload->setShortcut(QKeySequence::Refresh);
    // The key works only while the focus is in this widget or one of its children, so a Refresh of
    // another part of the window is not taken over. It needs the action added to this widget, as
    // done below.
    reload->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QAction::triggered, this, [this] { reloadMapAndHolds(); });
    addAction(reload);
    // One redraw serves all sources: refresh() starts from scratch, so it does not matter which
    // change came first.
    auto redraw = [this] { refresh(); };
    // Each reader below names the parts of a model that the drawing depends on. When refresh() or
    // a panel starts to use another part, add it here, or the map keeps showing the old value
    // until something else changes.
    if (PlanHomeViewModel* model = models_.viewModel) {
        onPartChanged(model, this, [model] { return model->snapshot(); }, redraw);
        // The reading task is not drawn on the map, but isCovered() depends on it.
        onPartChanged(&model->tasks(), this, [tasks = &model->tasks()] { return tasks->readingTask(); }, redraw);
        connect(&model->settings(), &PlanHomeSettings::changed, this, redraw);
    }
    if (SectionMapViewModel* map = models_.sectionMap)
        onPartChanged(map, this, [map] { return std::tuple(map->phase(), map->reading(), map->listedFiles()); }, redraw);
    if (FocusesViewModel* focuses = models_.focuses)
        onPartChanged(focuses, this, [focuses] { return std::tuple(focuses->read(), focuses->isGateMissing()); }, redraw);
    if (SectionHoldsViewModel* holds = models_.holds)
        // Their sources read: a section's sheet that is up offers its holds from then on.
        onPartChanged(holds, this, [this, holds] {
            // Availability is asked for the map's current files at each check, so they are read
            // here and not captured once. The toast is included because sectionActions() keeps the
            // hold panel up for it.
            return std::tuple(holds->isGateMissing(), holds->toast(), holds->isAvailable(mapFiles(models_.sectionMap)));
        }, redraw);
    refresh();
}

SectionMapView::Inputs PlanBookMapMode::inputsOf(const std::optional<SubjectPlanSnapshot>& snapshot,
                                                 const QTimeZone& deviceZone)
{
    // Without a snapshot just the zone is set here, and the other fields keep their defaults.
    SectionMapView::Inputs inputs;
    inputs.timeZone = deviceZone;
    if (snapshot) {
        inputs.tasks = snapshot->tasks;
        inputs.timeZone = zoneOr(snapshot->timeZone, deviceZone);
        inputs.generation = snapshot->progressResetGeneration;
        inputs.plannerOn = true;
    }
    return inputs;
}

SetFileStudyCalendar PlanBookMapMode::holdCalendar(const std::optional<LearningPlanConfig>& settings,
                                                   const std::optional<SubjectPlanSnapshot>& snapshot,
                                                   const QDateTime& now, const QTimeZone& deviceZone)
{
    // Loaded settings win as a whole: a date they leave out is not filled in from the plan here.
    if (settings)
        return SetFileStudyCalendar::make(settings, now, deviceZone);
    // Without settings the plan stands in. Its milestones' exam date comes first and the next
    // assessment date second, so milestones that carry only a review start still get the
    // assessment date as exam. With no plan either, the config stays empty.
    LearningPlanConfig config;
    if (snapshot) {
        if (snapshot->milestones)
            config.reviewStartDate = snapshot->milestones->reviewStartDate;
        config.examDate = snapshot->milestones && snapshot->milestones->examDate ? snapshot->milestones->examDate
                                                                                 : snapshot->nextAssessmentDate;
        config.timeZone = snapshot->timeZone;
    }
    return SetFileStudyCalendar::make(config, now, deviceZone);
}

// Picks the exam date in the same order as the plan branch of holdCalendar(). Change both
// together, or the hold and focus panels of one section could count towards different days.
FocusCalendar PlanBookMapMode::focusCalendar(const SubjectPlanSnapshot& snapshot, const QTimeZone& deviceZone)
{
    const std::optional<QString> exam = snapshot.milestones && snapshot.milestones->examDate
                                            ? snapshot.milestones->examDate
                                            : snapshot.nextAssessmentDate;
    return {snapshot.date, exam, zoneOr(snapshot.timeZone, deviceZone)};
}

// The peek and the plan settings belong to the screen and nothing here watches them, so a change
// of either reaches the map only when the screen calls refresh().
bool PlanBookMapMode::isCovered() const
{
    return (models_.viewModel && models_.viewModel->tasks().readingTask()) || (models_.sectionMap && models_.sectionMap->reading())
        || screen_.peek() || screen_.showingPlanSettings();
}

SectionMapDecor PlanBookMapMode::decor(const QTimeZone& zone) const
{
    const QList<CoverageUnitsFile> files = mapFiles(models_.sectionMap);
    SectionMapDecor decor = makeSectionMapDecor(files, models_.focuses ? models_.focuses->read() : std::nullopt, zone);
    // Mixing the snapshot with nullopt makes a temporary copy, which the reference keeps alive to
    // the end of the method.
    const auto& snapshot = models_.viewModel ? models_.viewModel->snapshot() : std::nullopt;
    if (snapshot && snapshot->coverageProjection && snapshot->coverageProjection->reviewDueUnitIds)
        for (const QString& unit : *snapshot->coverageProjection->reviewDueUnitIds)
            decor.due.insert(unit);
    // Runs when the map asks for a section's panels, so they are built from the models as they are
    // then, not as they were at the last redraw. It captures this, so the decor must not be used
    // after the widget is gone.
    decor.actions = [this](const SectionMapSelection& selection) { return sectionActions(selection); };
    return decor;
}

// The returned widget has no parent: the caller takes it over. The clock is read once, when the
// panels are built.
QWidget* PlanBookMapMode::sectionActions(const SectionMapSelection& selection) const
{
    const QList<CoverageUnitsFile> files = mapFiles(models_.sectionMap);
    PlanHomeViewModel* viewModel = models_.viewModel;
    const QTimeZone device = deviceTimeZone_ ? deviceTimeZone_() : QTimeZone::systemTimeZone();
    const QDateTime now = clock_->now();
    QWidget* holdPanel = nullptr;
    // While a hold's toast is up its panel stays, even when holds went unavailable meanwhile.
    if (models_.holds && (models_.holds->isAvailable(files) || models_.holds->toast())) {
        // Settings that are not loaded yet give nullopt, which makes holdCalendar() use the plan's
        // dates.
        const auto& settings = viewModel && viewModel->settings().learningPlanSettings()
                                   ? viewModel->settings().learningPlanSettings()->learningPlanConfig
                                   : std::nullopt;
        // False only when the map lists this file among its question banks; without a map it is
        // true.
        const bool finishByAllowed = !(models_.sectionMap && models_.sectionMap->questionBankFiles().contains(selection.fileHash));
        holdPanel = new SectionHoldActions(models_.holds, selection, files,
                                           holdCalendar(settings, viewModel ? viewModel->snapshot() : std::nullopt, now, device),
                                           finishByAllowed, clock_);
    }
    QWidget* focusPanel = nullptr;
    const auto& read = models_.focuses ? models_.focuses->read() : std::nullopt;
    // The snapshot is required because focusCalendar() below dereferences it, so without a plan
    // there is no focus panel, even when focuses are available.
    if (read && read->available && !models_.focuses->isGateMissing() && viewModel && viewModel->snapshot()) {
        if (const std::optional<QString> sourceId = models_.focuses->sourceIdForFile(selection.fileHash, files)) {
            // An empty source list lets every file through. Otherwise a source must match by id
            // and be study material: with A as study material and B not, a section of A gets the
            // panel, while one of B, or of a source not listed, gets none.
            bool studyMaterial = read->sources.isEmpty();
            for (const StudyFocusSource& source : read->sources)
                studyMaterial = studyMaterial || (source.id == *sourceId && source.isStudyMaterial());
            if (studyMaterial)
                focusPanel = new FocusMapActions(models_.focuses, selection, *sourceId, files,
                                                 focusCalendar(*viewModel->snapshot(), device),
                                                 models_.sectionMap ? models_.sectionMap->fileNames() : QHash<QString, QString>{});
        }
    }
    if (!holdPanel && !focusPanel)
        return nullptr;
    auto* panels = new QWidget;
    auto* layout = new QVBoxLayout(panels);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The order of this list is the order on screen. Adding a panel to the layout also gives it
    // `panels` as parent, so both go when the caller deletes the returned widget.
    for (QWidget* panel : {holdPanel, focusPanel})
        if (panel)
            layout->addWidget(panel);
    return panels;
}

void PlanBookMapMode::refresh()
{
    // The zone is asked for at each redraw, so a changed device zone shows from the next one. An
    // empty provider means the system zone.
    const QTimeZone device = deviceTimeZone_ ? deviceTimeZone_() : QTimeZone::systemTimeZone();
    SectionMapView::Inputs mapInputs = inputsOf(models_.viewModel ? models_.viewModel->snapshot() : std::nullopt, device);
    QPointer<PlanHomeViewModel> viewModel = models_.viewModel;
    // The callback stays with the map between redraws, so it holds the view model weakly and does
    // nothing once that is gone. The clock is read inside it, which gives the time of the tap and
    // not of the redraw.
    mapInputs.onStartTask = [viewModel, clock = clock_](const SubjectPlanTask& task) {
        if (viewModel)
            viewModel->tasks().launchTask(task.id, task, std::nullopt, clock->now());
    };
    // Needs the zone inputsOf() settled on, which is the plan's own when it names a valid one, so
    // this must follow that call.
    mapInputs.decor = decor(mapInputs.timeZone);
    map_->setInputs(std::move(mapInputs));
    map_->setCovered(isCovered());
}

// The holds are read only after the map's load reports back. Without a map `done` runs at once and
// the holds are left alone; if the holds model has gone by the time the map is read, `done` runs
// then.
void PlanBookMapMode::reloadMapAndHolds(std::function<void()> done)
{
    if (!models_.sectionMap) {
        if (done)
            done();
        return;
    }
    QPointer<SectionHoldsViewModel> holds = models_.holds;
    models_.sectionMap->load([holds, done = std::move(done)] {
        if (holds)
            holds->load(done);
        else if (done)
            done();
    });
}

// The exchange sets the flag and returns its old value, so of three shows only the first reads the
// holds.
void PlanBookMapMode::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read when first shown; then as the road says, by the plan home or this page's own follower.
    if (!std::exchange(holdsRead_, true))
        reloadHolds();
}

bool PlanBookMapMode::presentDestination(PlanHomePresentation presentation, PlanSheetView* sheet, PlanHomeModels models,
                                         PlanHomeScreenPort& screen, std::shared_ptr<Clock> clock,
                                         std::function<QTimeZone()> deviceTimeZone,
                                         std::shared_ptr<SorvelDomainEventCenter> events)
{
    // The getter ties the page to planView. The setter acts only on false, when the page is left;
    // true needs nothing, since the map view is what opens the page.
    Binding<bool> shown{[&screen] { return screen.planView() == PlanView::map; },
                        [&screen](const bool& on) {
                            if (!on)
                                screen.setPlanView(PlanView::today);
                        }};
    // The page is built from copies of the arguments, but `screen` is captured by reference and
    // must outlive both the binding and the page.
    return presentBookMap(presentation, sheet, shown, [=, &screen] {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("plan.bookMap.destination"));
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setWidget(new PlanBookMapMode(models, screen, PlanHomePresentation::sheet, clock, deviceTimeZone));
        // The plan home behind this page is hidden while it shows, so the page follows the road for
        // the map itself: a section read, held or put in a focus, here or elsewhere.
        using Area = SorvelDomainEvent::Area;
        // The follower needs the set id, which comes from the map's model, so without that model
        // the page follows nothing.
        if (models.sectionMap)
            new ChangeFollower(scroll, events,
                               ChangeFollower::areasOf(Area::sections | Area::focuses | Area::planProgress, models.sectionMap->setId()),
                               [models](SorvelDomainEvent::Areas touched) {
                                   // The map is read again for any of the three areas, the focuses
                                   // and holds only for their own: plan progress alone reloads
                                   // just the map, while sections with focuses reloads all three.
                                   if (touched & Area::focuses && models.focuses)
                                       models.focuses->load();
                                   if (touched & Area::sections && models.holds)
                                       models.holds->load();
                                   models.sectionMap->load();
                               });
        return scroll;
    });
}

void PlanBookMapMode::reloadHolds()
{
    if (models_.holds)
        models_.holds->load();
}

// The phase is `loading` until a load finishes. Any other phase is left as it is, so a later
// re-read has to go through reloadMapAndHolds() or a direct load.
void PlanBookMapMode::loadMapIfNeeded()
{
    if (models_.sectionMap && models_.sectionMap->phase().phase == SectionMapViewModel::Phase::Case::loading)
        models_.sectionMap->load();
}

} // namespace sorvel

#include "moc_PlanBookMapMode.cpp"
