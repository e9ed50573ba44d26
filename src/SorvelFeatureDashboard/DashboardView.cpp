#include "SorvelFeatureDashboard/DashboardView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelFeatureDashboard/Cards/DashboardDailyTimeAsk.h"
#include "SorvelFeatureDashboard/Cards/DashboardPlanErrorCard.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/Cards/GenerationProgressWidget.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakCard.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakSheet.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossCard.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossForm.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossSheet.h"
#include "SorvelFeatureDashboard/DashboardRouting.h"
#include "SorvelFeatureDashboard/DashboardSections.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"
#include "SorvelFeatureDashboard/PlanAcross/PlanAcrossSection.h"
#include "SorvelFeatureDashboard/Subjects/CompactSubjectCards.h"
#include "SorvelFeatureDashboard/UpNext/DashboardNextTaskBar.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/Plan/PlanSubjectFacts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

enum class PlanSection { loading, nothing, subjects, firstSubject };

// The subjects the section lists are the ones the menu lists: the listing's, each with the planner
// home's summary when it has one, so a subject the planner has not planned yet shows here too.
QList<PlannerHomeSubjectSummary> listedSubjects(const DashboardViewModel& model)
{
    if (!model.plannerHome())
        return {};
    return model.plannerHomeStore().subjects().value_or(QList<PlannerHomeSubjectSummary>{});
}

PlanSection planSection(const DashboardViewModel& model)
{
    if (!model.plannerHome())
        return model.isLoading() ? PlanSection::loading : PlanSection::nothing;
    return listedSubjects(model).isEmpty() ? PlanSection::firstSubject : PlanSection::subjects;
}

std::optional<QList<PlannerHomeSubjectSummary>> subjectsOf(const DashboardViewModel& model)
{
    return model.plannerHome() ? std::optional(model.plannerHome()->subjects) : std::nullopt;
}

} // namespace

DashboardView::DashboardView(DashboardFeatureDependencies dependencies, Actions actions, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("dashboard"));
    viewModel_ = new DashboardViewModel(dependencies_, this);
    today_ = new TodayAcrossViewModel(dependencies_, this);
    routing_ = std::make_unique<DashboardRouting>(DashboardRouting::Host{
        .onOpenSubject = actions_.onOpenSubject,
        .onStartAssessment = actions_.onStartAssessment,
        .now = [clock = dependencies_.clock] { return clock->now(); },
        .planQuizRefusal =
            [plans = dependencies_.plannerHomeRepository] { return plans ? plans->planQuizRefusal() : std::nullopt; },
    });
    build();

    onPartChanged(viewModel_, this, [this] { return DashboardSections::streakTile(*viewModel_); }, [this] { renderSections(); });
    onPartChanged(viewModel_, this, [this] { return viewModel_->asksDailyTime(); }, [this] { renderSections(); });
    onPartChanged(viewModel_, this,
                  [this] {
                      return std::tuple(planSection(*viewModel_), subjectsOf(*viewModel_), viewModel_->plannerHomeStore().listing(),
                                        viewModel_->processingGenerations());
                  },
                  [this] { renderPlanColumn(); });
    onPartChanged(viewModel_, this, [this] { return viewModel_->errorMessage(); }, [this] { renderSections(); });
    onPartChanged(viewModel_, this, [this] { return subjectsOf(*viewModel_); }, [this] {
        renderBar();
        // A change in any subject may change today's list.
        if (shown_)
            wantToday();
    });
    onPartChanged(today_, this, [this] { return today_->today(); }, [this] { renderSections(); });
    onPartChanged(today_, this, [this] { return std::pair(today_->toast(), today_->toastPosts()); }, [this] { renderToast(); });
    // A change made elsewhere (a subject's plan, the tutor) reaches today's list at once while the
    // dashboard shows, else when it shows again (which reads everything again anyway). A tutor
    // change of the plan drops the cached home too.
    using Area = SorvelDomainEvent::Area;
    todayFollower_ = new ChangeFollower(
        this, dependencies_.events,
        ChangeFollower::areas(SorvelDomainEvent::Areas(Area::planProgress) | Area::planSettings | Area::subjects),
        [this] { wantToday(); });
    new ChangeFollower(this, dependencies_.events,
                       [](const SorvelDomainEvent& event) {
                           return event.author == SorvelDomainEvent::Author::tutor && event.touches(Area::planProgress | Area::planSettings);
                       },
                       [this] { viewModel_->reloadPlannerHome(); });
}

void DashboardView::wantToday()
{
    // A change posted and the store's subjects it changes come together (in one turn or the next):
    // a read started after both answers both.
    ++todayWanted_;
    if (std::exchange(todayReadScheduled_, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        todayReadScheduled_ = false;
        // Hidden, it reads when shown again; a change whose follower has yet to answer asks again then.
        if (!isVisible() || todayFollower_->isStale())
            return;
        if (std::exchange(todayReadFor_, todayWanted_) != todayWanted_)
            today_->reload();
    }, Qt::QueuedConnection);
}

DashboardView::~DashboardView() = default;

void DashboardView::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("dashboard.toolbar"));
    auto* toolbarRow = new QHBoxLayout(toolbar);
    toolbarRow->setContentsMargins(16, 8, 16, 8);
    toolbarRow->setSpacing(8);
    auto* title = new ThemedText(localized("Dashboard"), [] { return T::font(T::TextStyle::title2, T::Design::default_, T::Weight::bold); },
                                 C::textPrimary(), toolbar);
    title->setObjectName(QStringLiteral("dashboard.title"));
    title->setWrap(false);
    toolbarRow->addWidget(title);
    toolbarRow->addStretch(1);
    auto* plan = new SorvelButton(localized("Plan"), SorvelSecondaryButtonStyle{}, toolbar);
    plan->setObjectName(QStringLiteral("dashboard.plan"));
    plan->setSymbol(QStringLiteral("calendar"));
    connect(plan, &QAbstractButton::clicked, this, &DashboardView::showPlanPanel);
    toolbarRow->addWidget(plan);
    auto* newSubject = new SorvelButton(localized("New subject"), SorvelPrimaryButtonStyle{}, toolbar);
    newSubject->setObjectName(QStringLiteral("dashboard.newSubject"));
    newSubject->setSymbol(QStringLiteral("plus"));
    connect(newSubject, &QAbstractButton::clicked, this, [this] {
        if (actions_.onNewSubject)
            actions_.onNewSubject();
    });
    toolbarRow->addWidget(newSubject);
    layout->addWidget(toolbar);

    auto* refresh = new QAction(localized("Refresh"), this);
    refresh->setObjectName(QStringLiteral("dashboard.refresh"));
    refresh->setShortcut(QKeySequence::Refresh);
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, this, [this] { refreshAll(); });
    addAction(refresh);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("dashboard.scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    overlayScrollBar(scroll_, QStringLiteral("dashboard.scrollBar"));
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("dashboard.column"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 6, 16, 24);
    stack->setSpacing(0);
    // The column's sections by key, each kept while it shows and given its new values in place.
    sections_ = new SorvelKeyedBox(Qt::Vertical, column);
    sections_->setObjectName(QStringLiteral("dashboard.sections"));
    sections_->setSpacing(24);
    stack->addWidget(sections_);
    planColumn_ = new QWidget;
    auto* planStack = new QVBoxLayout(planColumn_);
    planStack->setContentsMargins(0, 0, 0, 0);
    planSections_ = new SorvelKeyedBox(Qt::Vertical, planColumn_);
    planSections_->setObjectName(QStringLiteral("dashboard.section.plan"));
    planSections_->setSpacing(24);
    planStack->addWidget(planSections_);
    stack->addStretch(1);
    addCentredColumn(centre, column, 832);
    scroll_->setWidget(page);
    layout->addWidget(scroll_, 1);

    // The subjects section stays one widget, so each card keeps its states across replies.
    subjectsSection_ = new QWidget;
    subjectsSection_->setObjectName(QStringLiteral("dashboard.subjects"));
    auto* section = new QVBoxLayout(subjectsSection_);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    section->addWidget(new SorvelSectionHeader(localized("Subjects"), nullptr, subjectsSection_));
    cards_ = new CompactSubjectCards(
        {
            .onOpen = [this](const PlannerHomeSubjectSummary& subject) { routing_->openSubject(subject, QStringLiteral("subject_card")); },
            .onStart = [this](const PlannerHomeSubjectSummary& subject,
                              const PlannerHomeTaskSummary& task) { routing_->startTask(subject, task); },
            .onDelete = [this](const PlannerHomeSubjectSummary& subject,
                               CompactSubjectCard::Completion done) { deleteSubject(subject, std::move(done)); },
            .onRename = [this](const PlannerHomeSubjectSummary& subject, const QString& name,
                               CompactSubjectCard::Completion done) { renameSubject(subject, name, std::move(done)); },
            .deleteRefusal = [sets = dependencies_.flashcardSetsRepository](
                                 const PlannerHomeSubjectSummary& subject) -> std::optional<QString> {
                return sets ? sets->deleteRefusal(subject.subjectId) : std::nullopt;
            },
        },
        subjectsSection_);
    section->addWidget(cards_);
    subjectsSection_->hide();

    barBox_ = new SorvelKeyedBox(Qt::Vertical, this);
    barBox_->setObjectName(QStringLiteral("dashboard.section.bar"));
    barBox_->setContentsMargins(16, 8, 16, 12);
    layout->addWidget(barBox_);

    renderSections();
    renderPlanColumn();
    renderBar();
    renderToast();
}

// ---- sections ----

void DashboardView::renderSections()
{
    // The column's sections, in their order, each by what it is: one that stays is told its new
    // values, one whose look cannot change so (the streak waiting for the activity) has a key of
    // its own and is made again in its place.
    const DashboardSections::StreakTile streak = DashboardSections::streakTile(*viewModel_);
    const std::optional<TodayAcrossModel> today = today_->today() ? TodayAcrossModel::make(*today_->today()) : std::nullopt;
    const std::optional<QString> error = viewModel_->errorMessage();
    QList<QString> keys;
    if (streak.model)
        keys << (streak.redacted ? QStringLiteral("streak:waiting") : QStringLiteral("streak"));
    if (viewModel_->asksDailyTime())
        keys << QStringLiteral("ask");
    if (today)
        keys << QStringLiteral("today");
    keys << QStringLiteral("plan");
    if (error)
        keys << QStringLiteral("error");
    // Each section is keyed by what it is.
    const auto make = [this, streak, today, error](const QString& key) -> QWidget* {
        if (key.startsWith(QStringLiteral("streak")))
            return new StudyStreakCard(*streak.model, streak.redacted, [this] { showStreakSheet(); });
        if (key == QStringLiteral("ask"))
            return new DashboardDailyTimeAsk(viewModel_);
        if (key == QStringLiteral("today"))
            return new TodayAcrossCard({
                .model = *today,
                .onStart = [this](const TodayAcrossModel::Row& row) { routing_->openTodayRow(row, viewModel_->plannerHome()); },
                .onDailyTime = [this] { showDailyTimeSheet(); },
                .onAsk = {},
            });
        if (key == QStringLiteral("error"))
            return new DashboardPlanErrorCard(*error, viewModel_);
        return planColumn_;
    };
    const auto update = SorvelKeyedPiece::updateByType(
        [streak](StudyStreakCard& card, const QString&) { return card.setModel(*streak.model); },
        [today](TodayAcrossCard& card, const QString&) { card.setModel(*today); },
        [error](DashboardPlanErrorCard& card, const QString&) { card.setMessage(*error); });
    sections_->setRows(keys, [](const QString& key) { return key; }, make, update);
    settleLayoutsAbove(sections_);
}

void DashboardView::renderPlanColumn()
{
    const QList<ProcessingGeneration> running = GenerationProgressWidget::shown(viewModel_->processingGenerations());
    const PlanSection shown = planSection(*viewModel_);
    // The subjects section stays one row, hidden while another section shows, so each card keeps
    // its states across replies.
    QList<QString> keys;
    if (!running.isEmpty())
        keys << QStringLiteral("generations");
    keys << QStringLiteral("subjects");
    if (shown == PlanSection::loading)
        keys << QStringLiteral("loading");
    else if (shown == PlanSection::firstSubject)
        keys << QStringLiteral("firstSubject");
    if (shown == PlanSection::subjects) {
        const std::optional<DashboardNextTask> next = DashboardNextTask::resolve(*viewModel_->plannerHome());
        cards_->setSubjects(listedSubjects(*viewModel_), next ? std::optional(next->task.id) : std::nullopt);
    }
    const auto make = [this, running](const QString& key) -> QWidget* {
        if (key == QStringLiteral("generations"))
            return new GenerationProgressWidget(running);
        if (key == QStringLiteral("loading")) {
            auto* loading = new SorvelLoadState(SorvelLoadState::Phase::loading(localized("Loading today's plan...")),
                                                QStringLiteral("exclamationmark.triangle"));
            loading->setObjectName(QStringLiteral("dashboard.loading"));
            return loading;
        }
        if (key == QStringLiteral("firstSubject"))
            return makeFirstSubjectCard();
        return subjectsSection_;
    };
    const auto update = SorvelKeyedPiece::updateByType(
        [running](GenerationProgressWidget& generations, const QString&) { generations.setGenerations(running); },
        [this, shown](QWidget& section, const QString&) {
            if (&section == subjectsSection_)
                subjectsSection_->setVisible(shown == PlanSection::subjects);
        });
    planSections_->setRows(keys, [](const QString& key) { return key; }, make, update);
    subjectsSection_->setVisible(shown == PlanSection::subjects);
    planColumn_->setVisible(shown != PlanSection::nothing || !running.isEmpty());
    settleLayoutsAbove(planSections_);
}

QWidget* DashboardView::makeFirstSubjectCard()
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("dashboard.empty"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(16);
    column->addWidget(new SymbolView(QStringLiteral("books.vertical"), [] { return T::display48().font(); }, C::accentText(), card), 0,
                      Qt::AlignHCenter);
    auto* title = new ThemedText(localized("Add your first subject"),
                                 [] { return T::font(T::TextStyle::title2, T::Design::default_, T::Weight::semibold); },
                                 C::textPrimary(), card);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* body = new ThemedText(
        localized("Upload a PDF inside a subject and sorvel builds your daily reading, quizzes, and flashcards automatically."),
        [] { return T::subheadline().font(); }, C::textSecondary(), card);
    body->setAlignment(Qt::AlignHCenter);
    body->setContentsMargins(16, 0, 16, 0);
    column->addWidget(body);
    auto* create = new SorvelButton(localized("New subject"), SorvelPrimaryButtonStyle{}, card);
    create->setObjectName(QStringLiteral("dashboard.empty.newSubject"));
    connect(create, &QAbstractButton::clicked, this, [this] {
        if (actions_.onNewSubject)
            actions_.onNewSubject();
    });
    column->addSpacing(6);
    column->addWidget(create, 0, Qt::AlignHCenter);
    auto* refresh = new SorvelButton(localized("Refresh plan"), SorvelSecondaryButtonStyle{}, card);
    refresh->setObjectName(QStringLiteral("dashboard.empty.refresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { viewModel_->refresh(); });
    column->addWidget(refresh, 0, Qt::AlignHCenter);
    return sorvelSurface(card, 0);
}

void DashboardView::renderBar()
{
    const std::optional<DashboardNextTask> next =
        viewModel_->plannerHome() ? DashboardNextTask::resolve(*viewModel_->plannerHome()) : std::nullopt;
    // An unchanged task keeps its bar, and with it an open peek; another is given a bar of its own
    // in its place.
    barBox_->setRows(
        next ? QList<DashboardNextTask>{*next} : QList<DashboardNextTask>{}, [](const DashboardNextTask&) { return QStringLiteral("bar"); },
        [this](const DashboardNextTask& shown) {
            const PlannerHomeSubjectSummary subject = shown.subject;
            const PlannerHomeTaskSummary task = shown.task;
            return new DashboardNextTaskBar(
                shown, [this, subject, task] { routing_->startTask(subject, task); },
                [this, subject] { routing_->openSubject(subject, QStringLiteral("next_task_bar")); });
        },
        [](DashboardNextTaskBar& bar, const DashboardNextTask& shown) {
            return bar.next().subject == shown.subject && bar.next().task == shown.task;
        });
    barBox_->setVisible(next.has_value());
    settleLayoutsAbove(barBox_);
}

DashboardNextTaskBar* DashboardView::nextTaskBar() const
{
    return qobject_cast<DashboardNextTaskBar*>(barBox_->rowWidget(QStringLiteral("bar")));
}

void DashboardView::renderToast()
{
    if (toast_) {
        discardWidget(toast_);
        toast_ = nullptr;
    }
    if (!today_->toast())
        return;
    auto* toast = new SorvelToast(*today_->toast(), nullptr, this);
    toast->setObjectName(QStringLiteral("dashboard.today.toast"));
    toast_ = toast;
    // Its time runs from when the learner can see it.
    KeyboardConventions::whenOnScreen(toast_, [today = QPointer(today_)] {
        if (today)
            today->toastShown();
    });
    placeToast();
    toast_->show();
    toast_->raise();
}

void DashboardView::placeToast()
{
    if (!toast_)
        return;
    const QSize size = toast_->sizeHint().boundedTo(QSize(width() - 32, height()));
    const int bottom = (barBox_->isVisible() ? barBox_->geometry().top() : height()) - 24;
    toast_->setGeometry((width() - size.width()) / 2, bottom - size.height(), size.width(), size.height());
}

// ---- events ----

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every time the learner comes back to it (from a subject where a task was done or skipped),
    // the plan and today's list are read again; the window coming back is the activation's matter.
    if (event->spontaneous())
        return;
    viewModel_->refresh();
    wantToday();
    if (std::exchange(shown_, true))
        return;
    viewModel_->plannerHomeStore().reloadListing();
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

void DashboardView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dashboard.contextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* refresh = menu->addAction(localized("Refresh"));
    refresh->setObjectName(QStringLiteral("dashboard.contextMenu.refresh"));
    connect(refresh, &QAction::triggered, this, [this] { refreshAll(); });
    menu->popup(event->globalPos());
}

void DashboardView::applicationBecameActive()
{
    if (shown_)
        viewModel_->refreshIfStale();
}

// ---- actions ----

void DashboardView::refreshAll(std::function<void()> done)
{
    const QPointer<TodayAcrossViewModel> today(today_);
    viewModel_->refresh([today, done] {
        if (today)
            today->reload(done);
        else if (done)
            done();
    });
}

void DashboardView::showStreakSheet()
{
    const DashboardSections::StreakTile state = DashboardSections::streakTile(*viewModel_);
    if (sheet_ || !state.model)
        return;
    sheet_ = SorvelSheetHost::present(this, new StudyStreakSheet(*state.model));
}

void DashboardView::showDailyTimeSheet()
{
    if (sheet_)
        return;
    const QPointer<DashboardView> self(this);
    sheet_ = SorvelSheetHost::present(this, new DailyTimeAcrossSheet(new DailyTimeAcrossForm(today_->onboardingRepository()), [self] {
                                          if (self)
                                              self->dailyTimeSaved();
                                      }));
}

void DashboardView::showPlanPanel()
{
    if (sheet_)
        return;
    // What leaves the panel runs once the sheet has gone, so the next screen is not under it.
    const QPointer<DashboardView> self(this);
    const auto afterSheet = [self](std::function<void(DashboardView&)> action) {
        if (!self)
            return;
        if (self->sheet_)
            self->sheet_->dismiss();
        action(*self);
    };
    std::function<QString(const PlannerHomeSubjectSummary&)> subjectLine = planPanelHost_.subjectLine;
    if (!subjectLine)
        subjectLine = [clock = dependencies_.clock, zone = dependencies_.deviceTimeZone](const PlannerHomeSubjectSummary& subject) {
            return PlanSubjectFacts::make(subject.nextAssessmentDate, subject.today.todoTaskCount, 0, subject.hasPlan, clock->now(),
                                          zone ? zone() : QTimeZone::systemTimeZone())
                .subjectRowText();
        };
    auto* panel = new PlanAcrossSheet(
        viewModel_, dependencies_,
        PlanAcrossActions{
            .startTask =
                [afterSheet](const PlannerHomeSubjectSummary& subject, const PlannerHomeTaskSummary& task) {
                    afterSheet([subject, task](DashboardView& view) { view.routing_->startTask(subject, task); });
                },
            .openSubject =
                [afterSheet](const PlannerHomeSubjectSummary& subject) {
                    afterSheet([subject](DashboardView& view) { view.routing_->openSubject(subject, QStringLiteral("today_row")); });
                },
            .askAbout =
                [afterSheet](const PlannerTodayItem& item) {
                    afterSheet([item](DashboardView& view) {
                        if (view.planPanelHost_.askAbout)
                            view.planPanelHost_.askAbout(item.subjectId, item.task.fileHash, item.task.sourceTitle);
                    });
                },
            .subjectPlan = planPanelHost_.subjectPlan,
            .subjectLine = subjectLine,
        });
    sheet_ = SorvelSheetHost::present(this, panel);
}

void DashboardView::dailyTimeSaved()
{
    DashboardSections::dailyTimeSaved(viewModel_, today_);
}

void DashboardView::deleteSubject(const PlannerHomeSubjectSummary& subject, std::function<void(std::exception_ptr)> done)
{
    const std::shared_ptr<FlashcardSetsRepository> sets = dependencies_.flashcardSetsRepository;
    if (!sets) {
        done(std::make_exception_ptr(SorvelError::notConfigured(QStringLiteral("flashcard-sets"))));
        return;
    }
    // A refresh already under way may still list the subject, so one more follows it.
    runTask(
        this, [sets, id = subject.subjectId] { sets->deleteFlashcardSet(id); },
        [this, done] { viewModel_->refreshAfterRunning([done] { done(nullptr); }); },
        [done](const std::exception_ptr& error) { done(error); });
}

void DashboardView::renameSubject(const PlannerHomeSubjectSummary& subject, const QString& name,
                                  std::function<void(std::exception_ptr)> done)
{
    const std::shared_ptr<FlashcardSetsRepository> sets = dependencies_.flashcardSetsRepository;
    if (!sets) {
        done(std::make_exception_ptr(SorvelError::notConfigured(QStringLiteral("flashcard-sets"))));
        return;
    }
    runTask(
        this, [sets, id = subject.subjectId, name] { sets->renameFlashcardSet(id, name); },
        [this, done] { viewModel_->refreshAfterRunning([done] { done(nullptr); }); },
        [done](const std::exception_ptr& error) { done(error); });
}

} // namespace sorvel

#include "moc_DashboardView.cpp"
