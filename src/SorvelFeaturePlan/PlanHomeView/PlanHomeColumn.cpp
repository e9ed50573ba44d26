/*
 * Builds the two scrolling screens of the plan home, the day's plan as a column of sections and
 * the Book map, and keeps the column in step with later plans. makePlanScreen makes the scroll
 * area, the column and its keyed box, then calls fill, which can run again for a newer snapshot.
 * For each section that PlanHomeContent::columnSections names, fill keeps the widget on show or
 * makes another: madeFor gives the facts a widget was made from, updatesInPlace can refuse to keep
 * it, and sectionUpdate passes the new plan to those kept. The widgets' pointers, the host's
 * factories and the map-read flag live in the view, while the record of what each section was made
 * from lives here. Clicks on the buttons and rows made here go to the view's actions as a
 * PlanHomeControl.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeColumn.h"

#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreens.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Lists/ScrollPlaceKeeper.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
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
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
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
#include <utility>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;
using TaskListText::tr;
using Section = PlanHomeContent::Section;

namespace {

// Wraps content in a vertical scroller. The content becomes the scroll area's child, but the
// scroll area itself has no parent yet, so whoever asked for it has to place it. Both the plan and
// the map screen are made through here and so scroll alike.
QScrollArea* scrollAround(QWidget* content, const QString& objectName)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // The content is resized with the viewport, so the column takes the available width and grows
    // in height with its sections.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll bar keeps its room: cards that come or grow after the first paint (today's work
    // read, a preparation's poll) would otherwise narrow the whole column under the pointer.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    // The preparation card at the top changes height at each poll while files are prepared.
    ScrollPlaceKeeper::install(scroll);
    return scroll;
}

// Gathers the glance from the snapshot and two of the model's parts. The tiles, their updates and
// today's card all go through here, so they work from the same facts. The paused subjects and the
// notice count are read at the time of the call, not taken from the snapshot.
PlanGlance glanceOf(const PlanHomeViewModel& model, const SubjectPlanSnapshot& snapshot)
{
    return PlanGlance{snapshot, model.tasks().budgetPausedSubjects(), model.build().outOfPlanNoticeCount()};
}

// The ids of the units due for review as a set, so an id listed twice counts once. A plan without
// a projection, or a projection without the list, gives an empty set.
QSet<QString> reviewDueIds(const SubjectPlanSnapshot& snapshot)
{
    QSet<QString> due;
    if (snapshot.coverageProjection && snapshot.coverageProjection->reviewDueUnitIds)
        for (const QString& id : *snapshot.coverageProjection->reviewDueUnitIds)
            due.insert(id);
    return due;
}

// The milestones of the plan's sources, in the order the projection lists them. A missing
// projection and a missing list both give an empty list, so the done-by card needs no case of its
// own for them.
QList<SubjectPlanSnapshot::SourceMilestone> sourceMilestones(const SubjectPlanSnapshot& snapshot)
{
    if (snapshot.coverageProjection && snapshot.coverageProjection->sourceMilestones)
        return *snapshot.coverageProjection->sourceMilestones;
    return {};
}

} // namespace

PlanHomeColumn::PlanHomeColumn(PlanHomeView& view) : view_(view) {}

// Makes the column anew and fills it for the first time. The view's column, scroll and viewport
// pointers are replaced here, and the caller receives the scroll area to place on the screen.
QWidget* PlanHomeColumn::makePlanScreen(const SubjectPlanSnapshot& snapshot)
{
    view_.column_ = new QWidget;
    view_.column_->setObjectName(QStringLiteral("plan.column"));
    auto* stack = new QVBoxLayout(view_.column_);
    stack->setContentsMargins(16, 16, 16, 16);
    // The sections are a keyed list, which hands the keyboard of a section that goes to the one in
    // its place; what the column does not fill stays below them.
    sections_ = new SorvelKeyedBox(Qt::Vertical, view_.column_);
    sections_->setObjectName(QStringLiteral("plan.sections"));
    sections_->setSpacing(16);
    // With no section left, the screen's main control.
    sections_->setEmptyStop(&view_);
    stack->addWidget(sections_);
    stack->addStretch(1);
    view_.planScroll_ = scrollAround(view_.column_, QStringLiteral("plan.scroll"));
    view_.planViewport_ = view_.planScroll_->viewport();
    // The view watches the events of both the viewport and the column, since either can change
    // size without the other: the window resizes the first, the sections the second.
    view_.planViewport_->installEventFilter(&view_);
    view_.column_->installEventFilter(&view_);
    // Has to come after the scroll area is stored in the view: fill reads and restores the
    // position of planScroll_ and writes into sections_.
    fill(snapshot);
    return view_.planScroll_;
}

// Finds the widget on show for a section. Until fill has run for the view's current column the
// answer is null, so a part of an earlier column is not handed out as if it stood in this one.
QWidget* PlanHomeColumn::sectionWidget(Section section) const
{
    if (partsColumn_ != view_.column_ || !sections_)
        return nullptr;
    return sections_->rowWidget(keyOf(section));
}

// The box's key for a section is its enum value as text. It depends on nothing in the plan, so a
// section keeps its key, and with it its widget, when the plan changes or the section moves.
QString PlanHomeColumn::keyOf(Section section)
{
    return QString::number(int(section));
}

// Brings the column to the given plan in three steps: choose the sections, make the widgets that
// cannot be kept, then hand the whole list to the keyed box, which places, updates or drops them.
// The view's scroll area, column and sections_ must exist by now.
void PlanHomeColumn::fill(const SubjectPlanSnapshot& snapshot)
{
    // Read before any section changes and put back as the last step, because adding or removing
    // rows can move the scroll position.
    const int scrolled = view_.planScroll_->verticalScrollBar()->value();
    // A new column starts with no sections.
    if (partsColumn_ != view_.column_) {
        // The record describes widgets of the previous column. Left in place, it would pair old
        // facts and an old coverage preview with sections that have not been made here yet.
        madeFor_.clear();
        coverageMadeFor_.reset();
        partsColumn_ = view_.column_;
    }

    // Under focusOnly_ the notice is not even looked for, so showsUpdateNotice stays false.
    // Otherwise it is true only for a notice whose id the learner has not dismissed.
    const std::optional<PlanUpdateNotice> notice = view_.focusOnly_ ? std::nullopt : PlanUpdateNotice::make(snapshot);
    PlanHomeContent::ColumnInputs in;
    in.hasCoverage = view_.coverage_.has_value() && bool(view_.coverageCardFactory_);
    in.hasOnboardingRepository = bool(view_.dependencies_.onboardingRepository);
    in.hasPreparation = bool(view_.preparation_);
    in.showsUpdateNotice = notice && !view_.viewModel_->dismissedPlanNoticeIds().contains(notice->id);
    in.hasWarmupCredit = view_.viewModel_->objectives().warmupCreditText().has_value();
    in.focusOnly = view_.focusOnly_;
    in.outOfPlanNoticeCount = view_.viewModel_->build().outOfPlanNoticeCount();
    in.snapshotHasTasks = !snapshot.tasks.isEmpty();
    in.hasReviewDueLine = ReviewDueLineModel::fromSnapshot(snapshot).has_value();

    // A section kept is told the new plan in place; one that shows other facts, or none yet, is
    // made; one with nothing to show now (no successor row) is left out.
    std::map<Section, QWidget*> made;
    QList<Section> shown;
    for (const Section section : PlanHomeContent::columnSections(in)) {
        QWidget* part = sectionWidget(section);
        const QString facts = madeFor(section, snapshot);
        // A widget is kept only when it exists, its facts are unchanged and it can take the new
        // plan. The order matters: updatesInPlace is given a widget that is known to exist. For
        // example, a files panel made for "3/2" is made again when the facts become "4/2", while a
        // today card, whose facts are an empty string, is kept and updated.
        if (!part || madeFor_[section] != facts || !updatesInPlace(section, part)) {
            QWidget* widget = makeSection(section, snapshot);
            if (!widget)
                continue;
            // The new widget waits in this map until setRows asks for it. The facts are recorded
            // only after the null check above, so a section that had nothing to show leaves no
            // record of a widget.
            made[section] = widget;
            madeFor_[section] = facts;
            if (section == Section::coverageCard)
                coverageMadeFor_ = view_.coverage_;
        }
        shown.append(section);
    }
    // Drops the facts of sections that are gone. When the successor row turns to none, for
    // instance, its facts differ, makeSection returns null, the section stays out of `shown`, and
    // its old entry is erased here.
    for (auto it = madeFor_.begin(); it != madeFor_.end();)
        it = shown.contains(it->first) ? std::next(it) : madeFor_.erase(it);
    view_.sections_ = shown;
    // In the new order: a section that stays is moved, never made again, and keeps the keyboard;
    // the keyboard of one that goes, or that its new plan hides, goes by the list's rule.
    const auto update = sectionUpdate(snapshot);
    // The update callback declines the sections in `made`, so their fresh widgets take the place
    // of the old ones. The make callback uses made.at, which throws for a section that was not
    // made in this pass, so it may be asked only for those in the map.
    sections_->setRows(
        shown, [](Section section) { return keyOf(section); }, [&made](Section section) { return made.at(section); },
        [&made, &update](QWidget& widget, Section section) { return !made.contains(section) && update(widget, section); });
    // Laid out now, so that every later change inside the column asks for a layout again (a layout
    // never activated stays silent), and the scroll area sizes the column anew.
    sections_->layout()->activate();
    view_.column_->layout()->activate();
    // The event queue takes ownership of this event and delivers it once control is back in the
    // event loop, after this call has finished changing the column.
    QCoreApplication::postEvent(view_.planScroll_, new QEvent(QEvent::LayoutRequest));
    // setValue keeps within the scroll bar's current range: a position of 600 in a column that now
    // scrolls only to 450 ends at 450.
    view_.planScroll_->verticalScrollBar()->setValue(scrolled);
}

// Makes one section for the given plan; null means there is nothing to show and fill leaves the
// section out. The coverage, quick quiz and review-due cases dereference optionals without a
// check, so they may be asked for only when the inputs fill gathered said those values were there.
QWidget* PlanHomeColumn::makeSection(Section section, const SubjectPlanSnapshot& snapshot)
{
    const FocusCalendar calendar = view_.focusCalendar(snapshot);
    switch (section) {
    case Section::coverageCard:
        return view_.coverageCardFactory_(*view_.coverage_, view_.refresh_->coverageDismissal());
    case Section::preparation:
        // The host's widget is asked for when the section has none on show. Its facts are an empty
        // string, so later plans keep that widget and leave its content to its own model.
        return view_.preparation_();
    case Section::planUpdateCard: {
        const std::optional<PlanUpdateNotice> notice = PlanUpdateNotice::make(snapshot);
        if (!notice)
            return nullptr;
        // The dismiss action carries the id of the notice this card was made for. A notice with
        // another id gives other facts in madeFor, so it gets a card of its own and the captured
        // id stays right.
        return new PlanUpdateCard(
            *notice, [this] { view_.actions_->perform(PlanHomeControl::planUpdateAdjustPace); },
            [this, id = notice->id] { view_.actions_->perform(PlanHomeControl::planUpdateDismiss, {.noticeId = id}); });
    }
    case Section::quickQuizSummary:
        return makeQuickQuizSummary(*view_.viewModel_->objectives().warmupCreditText());
    case Section::readNotice:
        return new PlanReadNotice(view_.viewModel_->reads().planReadPresentation(),
                                  [this] { view_.actions_->perform(PlanHomeControl::planReadNoticeRetry); });
    case Section::todayCard: {
        auto* card = new TodayPlanCard(todayGlance(snapshot), doneTodaySection(snapshot, false));
        card->setObjectName(QStringLiteral("plan.todayCard"));
        return card;
    }
    case Section::filesOutOfPlan: {
        auto* panel = view_.screens_->makeFilesOutOfPlanActions(view_.viewModel_->build().outOfPlanNoticeCount());
        panel->setObjectName(QStringLiteral("plan.filesOutOfPlan"));
        return panel;
    }
    case Section::glanceTiles: {
        // The handler turns a tile into the peek it opens. The inner switch has no default, so the
        // compiler can warn about a tile added later; focus leaves the switch and is returned
        // after it.
        auto* tiles = new PlanGlanceTiles(glanceOf(*view_.viewModel_, snapshot), [this](PlanGlanceTiles::Tile tile) {
            const PlanHomePeek peek = [tile] {
                switch (tile) {
                case PlanGlanceTiles::Tile::today: return PlanHomePeek::today();
                case PlanGlanceTiles::Tile::exam: return PlanHomePeek::exam();
                case PlanGlanceTiles::Tile::mastery: return PlanHomePeek::mastery();
                case PlanGlanceTiles::Tile::focus: break;
                }
                return PlanHomePeek::focus();
            }();
            view_.actions_->perform(PlanHomeControl::glanceTile, {.peek = peek});
        });
        tiles->setObjectName(QStringLiteral("plan.glanceTiles"));
        // Tab reaches the tiles as a group, but a click on them does not take the keyboard focus.
        tiles->setFocusPolicy(Qt::TabFocus);
        return tiles;
    }
    case Section::focusBar: {
        auto* bar = new FocusBar(view_.focuses_, snapshot.coverageProjection, calendar);
        bar->setObjectName(QStringLiteral("plan.focusBar"));
        return bar;
    }
    case Section::reviewDueLine:
        return new ReviewDueLine(*ReviewDueLineModel::fromSnapshot(snapshot));
    case Section::laterToday: {
        // The preview of the next session is passed only once today's work is done; until then the
        // section shows just what is left for today. sectionUpdate applies the same condition.
        const auto tomorrow = view_.viewModel_->isDoneForToday() ? snapshot.nextSessionPreview : std::nullopt;
        auto* later = new PlanLaterTodaySection(
            PlanLaterTodaySection::laterTasks(snapshot), tomorrow, view_.viewModel_->tasks().completingTaskIds(),
            [this](const SubjectPlanTask& task) {
                // Looks the objectives up in the model each time the section asks, so objectives
                // that arrive after the section was made are found without making it again.
                return PlanHomeObjectives::objectivesState(task, view_.viewModel_->objectives().spanObjectives());
            },
            [this](const SubjectPlanTask& task) { view_.actions_->perform(PlanHomeControl::laterTodayOpen, {.task = task}); },
            [this](const SubjectPlanTask& task) { view_.actions_->perform(PlanHomeControl::laterTodayStart, {.task = task}); },
            PlanLaterTodaySection::showsAnyOrder(snapshot));
        later->setObjectName(QStringLiteral("plan.laterToday"));
        return later;
    }
    case Section::allSections:
        return makeBookMapEntryRow(snapshot.tasks, reviewDueIds(snapshot), true);
    case Section::doneBy: {
        auto* card = new DoneByCard(sourceMilestones(snapshot), calendar.examDate, calendar.timeZone);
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

// Today's card in values. Every minute count and text is worked out in the device's time zone,
// read once here, so the progress line and the two minute totals agree on where the day begins and
// ends.
TodayPlanCard::Glance PlanHomeColumn::todayGlance(const SubjectPlanSnapshot& snapshot) const
{
    const PlanGlance glance = glanceOf(*view_.viewModel_, snapshot);
    const QTimeZone zone = view_.platform_.model.deviceTimeZone();
    return TodayPlanCard::Glance{glance.todayMinutesText(zone), glance.todayProgressLine(zone), glance.minutesDoneToday(zone),
                                 glance.minutesPlannedToday(zone), snapshot.today};
}

// The facts that force a section to be made again when they change. Sections that take a new plan
// in place, or follow a model of their own, give an empty string, which compares equal from one
// plan to the next.
QString PlanHomeColumn::madeFor(Section section, const SubjectPlanSnapshot& snapshot) const
{
    switch (section) {
    case Section::planUpdateCard: {
        const std::optional<PlanUpdateNotice> notice = PlanUpdateNotice::make(snapshot);
        return notice ? notice->id : QString();
    }
    case Section::filesOutOfPlan: {
        // Its texts follow the count, its buttons whether there is something to add at once.
        const auto& files = view_.viewModel_->build().buildFiles();
        const auto& schedules = view_.viewModel_->build().buildSchedules();
        // Without a repository, or before both files and schedules are read, there is nothing to
        // add at once and the count is 0. The panel is therefore made again when those reads
        // arrive and yield rows, even if the number of files stays the same.
        const qsizetype rows = view_.addAll_->hasRepository() && files && schedules
                                   ? AddAllToPlanRow::makeRows(*files, *schedules, {}).size()
                                   : 0;
        // The slash keeps the two numbers apart: 1 file with 12 rows gives "1/12" and 11 files
        // with 2 rows gives "11/2", which would be the same text without it.
        return QString::number(view_.viewModel_->build().outOfPlanNoticeCount()) + u'/' + QString::number(rows);
    }
    case Section::successorRow:
        // The kind of row, not the launch state itself, is the fact: two states that lead to the
        // same row keep the row there is.
        return QString::number(int(PlanHomeContent::successorRow(view_.viewModel_->successor().successorLaunchState())));
    default:
        break;
    }
    return QString();
}

// Returns the function that tells a kept widget the new plan, chosen by the widget's type. The
// snapshot and calendar are captured by value, so the function does not depend on the caller's
// reference. A section type that shows plan data and is kept needs a handler here, or it goes on
// showing the old plan.
std::function<bool(QWidget&, PlanHomeContent::Section)> PlanHomeColumn::sectionUpdate(const SubjectPlanSnapshot& snapshot)
{
    const FocusCalendar calendar = view_.focusCalendar(snapshot);
    // Each section is told the new plan by what it is; the preparation, the plan update card, the
    // files out of the plan and the successor row each follow their own model, or are made for the
    // facts `madeFor` names.
    return SorvelKeyedPiece::updateByType(
        [this](CoverageCard& card, Section) {
            // The same preview is not set twice: fill runs for any change of the plan, and the
            // card need not redraw when its coverage is unchanged.
            if (coverageMadeFor_ == view_.coverage_)
                return;
            // A newer preview goes onto the card there is, so a sheet open over it stays.
            card.setPreview(view_.viewModel_->settings().withStudyBudgetHours(view_.coverage_->request), *view_.coverage_);
            coverageMadeFor_ = view_.coverage_;
        },
        [this](PlanReadNotice& notice, Section) { notice.setPresentation(view_.viewModel_->reads().planReadPresentation()); },
        [this, snapshot](TodayPlanCard& card, Section) {
            card.setGlance(todayGlance(snapshot));
            // The done-today list inside the card is a widget of its own, so it is told the plan
            // separately. It gets the same tasks and refresh token as a done-today section
            // standing by itself.
            if (auto* done = qobject_cast<DoneTodaySection*>(card.doneToday())) {
                done->setTasks(snapshot.tasks);
                done->setRefreshToken(PlanHomeContent::doneTodayRefreshToken(snapshot));
            }
        },
        [this, snapshot](PlanGlanceTiles& tiles, Section) { tiles.setGlance(glanceOf(*view_.viewModel_, snapshot)); },
        [snapshot, calendar](FocusBar& bar, Section) { bar.setContext(snapshot.coverageProjection, calendar); },
        [snapshot](ReviewDueLine& line, Section) { line.setModel(*ReviewDueLineModel::fromSnapshot(snapshot)); },
        [this, snapshot](PlanLaterTodaySection& later, Section) {
            later.setTasks(PlanLaterTodaySection::laterTasks(snapshot), view_.viewModel_->tasks().completingTaskIds());
            later.setTomorrow(view_.viewModel_->isDoneForToday() ? snapshot.nextSessionPreview : std::nullopt);
            later.setShowsAnyOrder(PlanLaterTodaySection::showsAnyOrder(snapshot));
        },
        [this, snapshot](AllSectionsRow& row, Section) {
            // Asking for the counts can also start the first read of the map, as it does when the
            // row is made.
            const auto [sectionCount, dueCount] = bookMapCounts(snapshot.tasks, reviewDueIds(snapshot), true);
            row.setCounts(sectionCount, dueCount);
        },
        [snapshot, calendar](DoneByCard& card, Section) {
            card.setMilestones(sourceMilestones(snapshot), calendar.examDate, calendar.timeZone);
        },
        // The list reads itself: made again, it would show nothing until its read came back.
        [snapshot](DoneTodaySection& done, Section) {
            done.setTasks(snapshot.tasks);
            done.setRefreshToken(PlanHomeContent::doneTodayRefreshToken(snapshot));
        },
        [this](QWidget& panel, Section section) {
            // The text is found by the object name makeQuickQuizSummary gives it; the two names
            // have to stay the same, or the words on show would no longer follow the model.
            if (section == Section::quickQuizSummary)
                if (auto* text = panel.findChild<ThemedText*>(QStringLiteral("plan.quickQuizSummary.text")))
                    text->setText(*view_.viewModel_->objectives().warmupCreditText());
        });
}

// Tells whether a widget on show can stay for the new plan. Only the coverage card can say no: it
// stays if its preview is unchanged or if it is a CoverageCard, which sectionUpdate can give the
// newer one. Otherwise fill has the host make the card again.
bool PlanHomeColumn::updatesInPlace(Section section, QWidget* widget) const
{
    // A card of the host's that is no coverage card cannot take a newer preview.
    return section != Section::coverageCard || coverageMadeFor_ == view_.coverage_ || qobject_cast<CoverageCard*>(widget);
}

QWidget* PlanHomeColumn::makeQuickQuizSummary(const QString& text)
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
    dismiss->setAccessibleName(tr("Dismiss quick quiz summary"));
    QObject::connect(dismiss, &QAbstractButton::clicked, &view_, [this] { view_.actions_->perform(PlanHomeControl::dismissQuickQuizNote); });
    row->addWidget(dismiss, 0, Qt::AlignTop);
    return panel;
}

// Shows the way on to the next task, or a row saying that the next quiz is being prepared with a
// button to check again. Null for the kind none makes fill leave the section out. A change between
// the two kinds changes the facts in madeFor, so the row is made again rather than updated.
QWidget* PlanHomeColumn::makeSuccessorRow()
{
    const PlanHomeContent::SuccessorRow kind = PlanHomeContent::successorRow(view_.viewModel_->successor().successorLaunchState());
    if (kind == PlanHomeContent::SuccessorRow::none)
        return nullptr;
    auto* group = new SorvelRowGroup;
    group->setObjectName(QStringLiteral("plan.successor"));
    if (kind == PlanHomeContent::SuccessorRow::openNextTask) {
        group->addRow(new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("arrow.forward")),
            .title = tr("Open the next task"),
            .identifier = QStringLiteral("plan.successor.open"),
            .onOpen = [this] { view_.actions_->perform(PlanHomeControl::openNextTaskRow); },
        }));
    } else {
        auto* check = new SorvelButton(tr("Check again"), SorvelTextButtonStyle{});
        check->setObjectName(QStringLiteral("plan.successor.checkAgain"));
        QObject::connect(check, &QAbstractButton::clicked, &view_, [this] { view_.actions_->perform(PlanHomeControl::successorCheckAgain); });
        group->addRow(new SorvelListRow({
            .title = tr("Your next quiz is preparing"),
            .identifier = QStringLiteral("plan.successor.preparing"),
            .trailing = check,
        }));
    }
    return group;
}

// The list of today's finished work, for the column or for a sheet. Without a host action for quiz
// results the opener stays empty in both places, so the list can tell that results cannot be
// opened.
QWidget* PlanHomeColumn::doneTodaySection(const SubjectPlanSnapshot& snapshot, bool inSheet)
{
    DoneTodaySection::OpenQuizResults open = view_.onOpenQuizResults_;
    // In a peek the results open only once the sheet has closed.
    if (inSheet && view_.onOpenQuizResults_)
        open = [this](const QuizCompletionReference& reference) { view_.refresh_->openReceiptFollowUp(reference); };
    const QString token = PlanHomeContent::doneTodayRefreshToken(snapshot);
    auto* section = new DoneTodaySection(view_.dependencies_.subjectPlanRepository, view_.dependencies_.masteryRepository, view_.setId_,
                                         std::move(open), token, inSheet, snapshot.tasks);
    section->setObjectName(QStringLiteral("plan.doneToday"));
    return section;
}

// Counts for the all-sections row. While the map is loading the section count is empty rather than
// 0, so the row can tell an unread map from one without sections; the due count is 0 until then.
std::pair<std::optional<qint64>, qint64> PlanHomeColumn::bookMapCounts(const QList<SubjectPlanTask>& tasks,
                                                                       const QSet<QString>& due, bool plannerOn)
{
    std::optional<qint64> sectionCount;
    qint64 dueCount = 0;
    if (view_.sectionMap_->phase().phase != SectionMapViewModel::Phase::Case::loading) {
        const BookMap map = view_.sectionMap_->bookMap(tasks, due, plannerOn);
        sectionCount = map.counts.all;
        dueCount = map.counts.due;
    } else if (!view_.mapLoadStarted_) {
        // The map is read once, the first time the row shows without one.
        view_.mapLoadStarted_ = true;
        view_.sectionMap_->load();
    }
    return {sectionCount, dueCount};
}

QWidget* PlanHomeColumn::makeBookMapEntryRow(const QList<SubjectPlanTask>& tasks, const QSet<QString>& due, bool plannerOn)
{
    const auto [sectionCount, dueCount] = bookMapCounts(tasks, due, plannerOn);
    return new AllSectionsRow(sectionCount, dueCount, [this] { view_.actions_->perform(PlanHomeControl::allSectionsRow); });
}

// Makes the Book map screen from the host's factory if there is one, otherwise from the built-in
// mode. With the factory, neither bookMap_ nor the map-read flag is touched here, and reading the
// map is left to the host's content.
QWidget* PlanHomeColumn::makeMapScreen(const QTimeZone& zone)
{
    QWidget* content = nullptr;
    if (view_.sectionMapContentFactory_) {
        content = view_.sectionMapContentFactory_(zone);
    } else {
        // The mode reads its zone from the plan and the device itself; it reads the holds when shown.
        view_.bookMap_ = new PlanBookMapMode({view_.viewModel_, view_.sectionMap_, view_.focuses_, view_.holds_, view_.addAll_}, view_, view_.presentation_,
                                       view_.platform_.model.clock, view_.platform_.model.deviceTimeZone);
        // A right click shows the actions added to the widget itself as its context menu.
        view_.bookMap_->setContextMenuPolicy(Qt::ActionsContextMenu);
        content = view_.bookMap_;
        // A map read the all-sections row started is not started again.
        if (!view_.mapLoadStarted_) {
            view_.mapLoadStarted_ = true;
            view_.bookMap_->loadMapIfNeeded();
        }
    }
    return scrollAround(content, QStringLiteral("plan.map"));
}

} // namespace sorvel
