/*
 * Builds the scrolling plan column of PlanHomeView and the section map screen. makePlanScreen sets
 * up the scroll area, then fillColumn empties the column, asks PlanHomeContent::columnSections
 * which sections apply, and has makeSection turn them into widgets. Those widgets are filled from
 * the snapshot and the view model, and most user input goes back through actions_->perform with a
 * PlanHomeControl value. The all-sections row and the built-in map share sectionMap_ and
 * mapLoadStarted_, so they start one load between them. fillColumn needs column_, its layout and
 * planScroll_, so makePlanScreen has to run first.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapView.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusViews.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeRefresh.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanReadNotice.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanUpdateNotice.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/PlanWidgets.h"
#include "SorvelFeaturePlan/StatusCards/AllSectionsRow.h"
#include "SorvelFeaturePlan/StatusCards/DoneTodaySection.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlanceTiles.h"
#include "SorvelFeaturePlan/TaskList/DoneByCard.h"
#include "SorvelFeaturePlan/TaskList/PlanLaterTodaySection.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"
#include "SorvelFeaturePlan/TaskList/ReviewDueLine.h"
#include "SorvelFeaturePlan/TaskList/TodayPlanCard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;
using TaskListText::tr;
using Section = PlanHomeContent::Section;

namespace {

// The scroll area becomes the owner of content, while the area itself has no parent yet and must
// be placed by the caller. Because the widget is resizable, content follows the viewport's width
// and scrolls only when it needs more room than the viewport has.
QScrollArea* scrollAround(QWidget* content, const QString& objectName)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// The third value is the same outOfPlanNoticeCount that fillColumn gives to columnSections, so the
// glance and the choice of sections work from one number.
PlanGlance glanceOf(const PlanHomeViewModel& model, const SubjectPlanSnapshot& snapshot)
{
    return PlanGlance{snapshot, model.tasks().budgetPausedSubjects(), model.build().outOfPlanNoticeCount()};
}

} // namespace

// Replaces column_, planScroll_ and planViewport_ with new widgets, and the caller takes the
// returned scroll area. The layout is set on the column before scrollAround, since QScrollArea
// expects the layout of its widget to exist when setWidget is called.
QWidget* PlanHomeView::makePlanScreen(const SubjectPlanSnapshot& snapshot)
{
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("plan.column"));
    auto* stack = new QVBoxLayout(column_);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);
    planScroll_ = scrollAround(column_, QStringLiteral("plan.scroll"));
    planViewport_ = planScroll_->viewport();
    // Both the viewport and the column report their events to this view's eventFilter. The filters
    // are in place before the first fill, so events caused by that fill are seen too.
    planViewport_->installEventFilter(this);
    column_->installEventFilter(this);
    fillColumn(snapshot);
    return planScroll_;
}

// Rebuilds the whole column instead of updating single sections, so a pointer to a section widget
// must not be kept across a call. The column, its layout and the scroll area stay the same, which
// is what lets the scroll position survive.
void PlanHomeView::fillColumn(const SubjectPlanSnapshot& snapshot)
{
    auto* stack = static_cast<QVBoxLayout*>(column_->layout());
    // Read before the sections go, because an emptied column can shrink the scroll range and pull
    // the value towards 0.
    const int scrolled = planScroll_->verticalScrollBar()->value();
    // takeAt(0) returns null once the layout is empty, so on the first fill the loop body never
    // runs. A taken item belongs to the caller, hence the delete, and the widget is handed to
    // discardWidget separately. The stretch at the end of an earlier fill has no widget, so
    // discardWidget must accept null.
    while (QLayoutItem* item = stack->takeAt(0)) {
        discardWidget(item->widget());
        delete item;
    }

    // Focus-only mode gets no notice at all, which also makes showsUpdateNotice false below.
    const std::optional<PlanUpdateNotice> notice = focusOnly_ ? std::nullopt : PlanUpdateNotice::make(snapshot);
    PlanHomeContent::ColumnInputs in;
    // Both halves are required, since makeSection calls the factory and dereferences coverage_
    // without checking either again. The other has… flags play the same part: columnSections must
    // list a section that depends on optional data only when its flag is set.
    in.hasCoverage = coverage_.has_value() && bool(coverageCardFactory_);
    in.hasOnboardingRepository = bool(dependencies_.onboardingRepository);
    in.hasPreparation = bool(preparation_);
    // A dismissed notice stays away by its id, so a notice with a different id shows again. For
    // example, with "a" in the dismissed ids, a notice "a" gives false and a notice "b" gives
    // true.
    in.showsUpdateNotice = notice && !viewModel_->dismissedPlanNoticeIds().contains(notice->id);
    in.hasWarmupCredit = viewModel_->objectives().warmupCreditText().has_value();
    in.focusOnly = focusOnly_;
    in.outOfPlanNoticeCount = viewModel_->build().outOfPlanNoticeCount();
    in.snapshotHasTasks = !snapshot.tasks.isEmpty();
    in.hasReviewDueLine = ReviewDueLineModel::fromSnapshot(snapshot).has_value();
    // The order of this list is the order of the column from top to bottom. It is kept in a
    // member, so it outlives this call.
    sections_ = PlanHomeContent::columnSections(in);

    for (const Section section : sections_) {
        // The update card is made here and not in makeSection because it needs the notice, which
        // is local to this method. Its dismiss callback copies the id for the same reason: the
        // callback runs after notice has gone.
        QWidget* widget = nullptr;
        if (section == Section::planUpdateCard)
            widget = new PlanUpdateCard(
                *notice, [this] { actions_->perform(PlanHomeControl::planUpdateAdjustPace); },
                [this, id = notice->id] { actions_->perform(PlanHomeControl::planUpdateDismiss, {.noticeId = id}); });
        else
            widget = makeSection(section, snapshot);
        // A section may turn out to have nothing to show, as when makeSuccessorRow returns null.
        // Skipping it leaves no empty item or extra spacing in the column.
        if (widget)
            stack->addWidget(widget);
    }
    // Takes up the spare height, so a short column keeps its sections at the top instead of
    // spreading them out.
    stack->addStretch(1);
    // Laid out now, so that every later change inside the column asks for a layout again (a layout
    // never activated stays silent), and the scroll area sizes the column anew.
    stack->activate();
    // Posted, not sent, so the scroll area handles it after this method has returned to the event
    // loop. Qt deletes a posted event itself, which is why it is allocated with new.
    QCoreApplication::postEvent(planScroll_, new QEvent(QEvent::LayoutRequest));
    // A scroll bar keeps its value within its range, so if the new column is shorter the old
    // position ends up at the new bottom.
    planScroll_->verticalScrollBar()->setValue(scrolled);
}

// Makes the widget for one section, or null if there is none to add. The optional values
// dereferenced here (coverage, warm-up text, review line) are not checked again; the caller
// vouches for them through the flags it gave to columnSections, so view model state must not
// change between the two steps.
QWidget* PlanHomeView::makeSection(Section section, const SubjectPlanSnapshot& snapshot)
{
    // The focus bar and the done-by card both take their dates from this calendar, so they follow
    // the same settings and device time zone.
    const FocusCalendar calendar = focusCalendar(snapshot);
    switch (section) {
    case Section::coverageCard:
        return coverageCardFactory_(*coverage_, [this] { refresh_->dismissCoverageCard(); });
    case Section::preparation:
        return preparation_();
    // fillColumn handles this section before it would get here; the case keeps the switch
    // complete.
    case Section::planUpdateCard:
        return nullptr;
    case Section::quickQuizSummary:
        return makeQuickQuizSummary(*viewModel_->objectives().warmupCreditText());
    case Section::readNotice:
        return new PlanReadNotice(viewModel_->reads().planReadPresentation(),
                                  [this] { actions_->perform(PlanHomeControl::planReadNoticeRetry); });
    // The minutes and progress texts are worked out once, in the device's current time zone, and
    // stay fixed until the column is filled again. The card also carries a done-today list of its
    // own, built by the same helper as the separate doneToday section.
    case Section::todayCard: {
        const PlanGlance glance = glanceOf(*viewModel_, snapshot);
        const QTimeZone zone = platform_.model.deviceTimeZone();
        auto* card = new TodayPlanCard(TodayPlanCard::Glance{glance.todayMinutesText(zone), glance.todayProgressLine(zone),
                                                             glance.minutesDoneToday(zone), glance.minutesPlannedToday(zone),
                                                             snapshot.today},
                                       doneTodaySection(snapshot, false));
        card->setObjectName(QStringLiteral("plan.todayCard"));
        return card;
    }
    case Section::filesOutOfPlan: {
        auto* panel = makeFilesOutOfPlanActions(viewModel_->build().outOfPlanNoticeCount());
        panel->setObjectName(QStringLiteral("plan.filesOutOfPlan"));
        return panel;
    }
    case Section::glanceTiles: {
        // Each tile maps to a peek of the same name. The focus case breaks out of the inner switch
        // to the return after it, so that lambda returns a value on every path.
        auto* tiles = new PlanGlanceTiles(glanceOf(*viewModel_, snapshot), [this](PlanGlanceTiles::Tile tile) {
            const PlanHomePeek peek = [tile] {
                switch (tile) {
                case PlanGlanceTiles::Tile::today: return PlanHomePeek::today();
                case PlanGlanceTiles::Tile::exam: return PlanHomePeek::exam();
                case PlanGlanceTiles::Tile::mastery: return PlanHomePeek::mastery();
                case PlanGlanceTiles::Tile::focus: break;
                }
                return PlanHomePeek::focus();
            }();
            actions_->perform(PlanHomeControl::glanceTile, {.peek = peek});
        });
        tiles->setObjectName(QStringLiteral("plan.glanceTiles"));
        // The tiles can be reached with the Tab key, but a click does not move keyboard focus to
        // them.
        tiles->setFocusPolicy(Qt::TabFocus);
        return tiles;
    }
    case Section::focusBar: {
        auto* bar = new FocusBar(focuses_, snapshot.coverageProjection, calendar);
        bar->setObjectName(QStringLiteral("plan.focusBar"));
        return bar;
    }
    case Section::reviewDueLine:
        // fromSnapshot is run a second time here. It gets the same snapshot as the check in
        // fillColumn, which is what the unchecked dereference relies on.
        return new ReviewDueLine(*ReviewDueLineModel::fromSnapshot(snapshot));
    case Section::laterToday: {
        // The next session preview is passed on only once the user is done for today; until then
        // the section gets nullopt. Objectives are looked up through a callback, so they reflect
        // the view model at the moment the section asks.
        auto* later = new PlanLaterTodaySection(
            PlanLaterTodaySection::laterTasks(snapshot),
            viewModel_->isDoneForToday() ? snapshot.nextSessionPreview : std::nullopt, viewModel_->tasks().completingTaskIds(),
            [this](const SubjectPlanTask& task) {
                return PlanHomeObjectives::objectivesState(task, viewModel_->objectives().spanObjectives());
            },
            [this](const SubjectPlanTask& task) { actions_->perform(PlanHomeControl::laterTodayOpen, {.task = task}); },
            [this](const SubjectPlanTask& task) { actions_->perform(PlanHomeControl::laterTodayStart, {.task = task}); },
            PlanLaterTodaySection::showsAnyOrder(snapshot));
        later->setObjectName(QStringLiteral("plan.laterToday"));
        return later;
    }
    case Section::allSections: {
        // A set drops repeated ids, so a unit listed twice counts as one. Without a projection or
        // a due list it stays empty and the row is still made.
        QSet<QString> due;
        if (snapshot.coverageProjection && snapshot.coverageProjection->reviewDueUnitIds)
            for (const QString& id : *snapshot.coverageProjection->reviewDueUnitIds)
                due.insert(id);
        return makeBookMapEntryRow(snapshot.tasks, due, true);
    }
    case Section::doneBy: {
        // Missing milestones become an empty list, and the card is created all the same.
        QList<SubjectPlanSnapshot::SourceMilestone> milestones;
        if (snapshot.coverageProjection && snapshot.coverageProjection->sourceMilestones)
            milestones = *snapshot.coverageProjection->sourceMilestones;
        auto* card = new DoneByCard(milestones, calendar.examDate, calendar.timeZone);
        card->setObjectName(QStringLiteral("plan.doneByCard"));
        return card;
    }
    case Section::doneToday:
        return doneTodaySection(snapshot, false);
    case Section::successorRow:
        return makeSuccessorRow();
    }
    return nullptr;
}

// The panel does not remove itself: its button only reports dismissQuickQuizNote through actions_.
QWidget* PlanHomeView::makeQuickQuizSummary(const QString& text)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("plan.quickQuizSummary"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("checkmark.seal"),
                                  [] { return Theme::Typography::font(TextStyle::callout, Design::default_, Weight::semibold); },
                                  C::textSecondary()),
                   0, Qt::AlignTop);
    auto* message = new ThemedText(text, [] { return footnote().font(); }, C::textPrimary());
    message->setObjectName(QStringLiteral("plan.quickQuizSummary.text"));
    row->addWidget(message, 1);
    auto* dismiss = new SorvelButton(QString(), SorvelTextButtonStyle{});
    dismiss->setSymbol(QStringLiteral("xmark"));
    dismiss->setObjectName(QStringLiteral("plan.quickQuizSummary.dismiss"));
    // The button has a symbol and no title, so screen readers depend on this name.
    dismiss->setAccessibleName(tr("Dismiss quick quiz summary"));
    connect(dismiss, &QAbstractButton::clicked, this, [this] { actions_->perform(PlanHomeControl::dismissQuickQuizNote); });
    row->addWidget(dismiss, 0, Qt::AlignTop);
    return panel;
}

// Returns null when the launch state calls for no row, which fillColumn skips. Otherwise the group
// holds one row: either a link that opens the next task, or a line saying the quiz is preparing,
// with a button to check again.
QWidget* PlanHomeView::makeSuccessorRow()
{
    const PlanHomeContent::SuccessorRow kind = PlanHomeContent::successorRow(viewModel_->successor().successorLaunchState());
    if (kind == PlanHomeContent::SuccessorRow::none)
        return nullptr;
    auto* group = new SorvelRowGroup;
    group->setObjectName(QStringLiteral("plan.successor"));
    if (kind == PlanHomeContent::SuccessorRow::openNextTask) {
        group->addRow(new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("arrow.forward")),
            .title = tr("Open the next task"),
            .identifier = QStringLiteral("plan.successor.open"),
            .onOpen = [this] { actions_->perform(PlanHomeControl::openNextTaskRow); },
        }));
    } else {
        auto* check = new SorvelButton(tr("Check again"), SorvelTextButtonStyle{});
        check->setObjectName(QStringLiteral("plan.successor.checkAgain"));
        connect(check, &QAbstractButton::clicked, this, [this] { actions_->perform(PlanHomeControl::successorCheckAgain); });
        group->addRow(new SorvelListRow({
            .title = tr("Your next quiz is preparing"),
            .identifier = QStringLiteral("plan.successor.preparing"),
            .trailing = check,
        }));
    }
    return group;
}

// The current time comes from the platform clock and not from the system directly, so a
// substituted clock governs the plan's dates as well.
FocusCalendar PlanHomeView::focusCalendar(const SubjectPlanSnapshot& snapshot)
{
    return PlanHomeContent::focusCalendar(snapshot, viewModel()->settings().learningPlanSettings(), platform_.model.clock->now(),
                                          platform_.model.deviceTimeZone());
}

// Builds the done-today list for the column (inSheet false) or for a peek sheet (inSheet true).
// The two differ in how quiz results open: the column calls the handler directly, while a sheet
// goes through refresh_.
QWidget* PlanHomeView::doneTodaySection(const SubjectPlanSnapshot& snapshot, bool inSheet)
{
    // A copy, so the std::move below leaves the member intact for the next section. If no handler
    // is set, open stays empty in the sheet as well.
    DoneTodaySection::OpenQuizResults open = onOpenQuizResults_;
    // In a peek the results open only once the sheet has closed.
    if (inSheet && onOpenQuizResults_)
        open = [this](const QuizCompletionReference& reference) { refresh_->openReceiptFollowUp(reference); };
    // The refresh token is derived from both planRefreshToken_ and the snapshot, so either one can
    // feed a change into it.
    auto* section = new DoneTodaySection(dependencies_.subjectPlanRepository, dependencies_.masteryRepository, setId_,
                                         std::move(open), PlanHomeContent::doneTodayRefreshToken(planRefreshToken_, snapshot),
                                         inSheet, snapshot.tasks);
    section->setObjectName(QStringLiteral("plan.doneToday"));
    return section;
}

// Makes the row that leads to all sections, with counts if the map has been read. A map with 12
// sections of which 3 are due gives 12 and 3; while it is loading the row gets nullopt and 0, so
// an unknown total is distinct from a total of zero.
QWidget* PlanHomeView::makeBookMapEntryRow(const QList<SubjectPlanTask>& tasks, const QSet<QString>& due, bool plannerOn)
{
    std::optional<qint64> sectionCount;
    qint64 dueCount = 0;
    if (sectionMap_->phase().phase != SectionMapViewModel::Phase::Case::loading) {
        const BookMap map = sectionMap_->bookMap(tasks, due, plannerOn);
        sectionCount = map.counts.all;
        dueCount = map.counts.due;
    } else if (!mapLoadStarted_) {
        // The map is read once, the first time the row shows without one.
        mapLoadStarted_ = true;
        // The flag is set before the call, so a refill that happens during load() does not start
        // another. The row returned by this call still has no count, because sectionCount was
        // settled above.
        sectionMap_->load();
    }
    return new AllSectionsRow(sectionCount, dueCount, [this] { actions_->perform(PlanHomeControl::allSectionsRow); });
}

// A supplied content factory takes precedence and is the only user of zone; in that case neither
// bookMap_ nor mapLoadStarted_ is touched here.
QWidget* PlanHomeView::makeMapScreen(const QTimeZone& zone)
{
    QWidget* content = nullptr;
    if (sectionMapContentFactory_) {
        content = sectionMapContentFactory_(zone);
    } else {
        // The mode reads its zone from the plan and the device itself; it reads the holds when shown.
        bookMap_ = new PlanBookMapMode({viewModel_, sectionMap_, focuses_, holds_, addAll_}, *this, presentation_,
                                       platform_.model.clock, platform_.model.deviceTimeZone);
        // With this policy Qt builds the context menu from the actions added to the widget.
        bookMap_->setContextMenuPolicy(Qt::ActionsContextMenu);
        content = bookMap_;
        // A map read the all-sections row started is not started again.
        if (!mapLoadStarted_) {
            // Tells makeBookMapEntryRow that a load is under way, so a row made later does not
            // start its own.
            mapLoadStarted_ = true;
            bookMap_->loadMapIfNeeded();
        }
    }
    return scrollAround(content, QStringLiteral("plan.map"));
}

} // namespace sorvel
