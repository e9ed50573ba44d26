/*
 * Lays out the plan across subjects as one scrolling column and keeps it in step with two models:
 * the dashboard's, which it is handed, and a today model it makes itself. Watchers set up in the
 * constructor call renderSections() when a part it shows changes. That call turns the models'
 * state into an ordered list of keys, and a keyed box makes, keeps or drops the widget behind each
 * key. Clicks go out through the optional actions or open one sheet at a time. The sheet class at
 * the end wraps the section and gives it the view that subject pages are pushed onto.
 */
#include "SorvelFeatureDashboard/PlanAcross/PlanAcrossSection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDashboard/Cards/DashboardDailyTimeAsk.h"
#include "SorvelFeatureDashboard/Cards/DashboardPlanErrorCard.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakCard.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakSheet.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossCard.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossForm.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossSheet.h"
#include "SorvelFeatureDashboard/DashboardSections.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;


namespace {

SorvelFootnote* footnote(const QString& text, const QString& name)
{
    auto* note = new SorvelFootnote(text);
    note->setObjectName(name);
    return note;
}

// Keeps "no planner home yet" (nullopt) apart from "a home with no subjects" (an empty list), so
// the watchers comparing this value see the step from one to the other as a change.
std::optional<QList<PlannerHomeSubjectSummary>> subjectsOf(const DashboardViewModel& model)
{
    return model.plannerHome() ? std::optional(model.plannerHome()->subjects) : std::nullopt;
}

// Today's tasks (or the word that there are none) and the daily study time row, each set in place
// as a new day is read; its key names which of them it holds.
class TodayBlock : public QWidget {
public:
    // What the reply lacks is not built and its pointer stays null: card_ without a today model,
    // time_ without capMinutes. set() tests both pointers before it uses them.
    TodayBlock(const PlannerTodayResponse& reply, TodayAcrossCard::Inputs card, std::function<void()> onChange)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(24);
        if (const std::optional<TodayAcrossModel> model = TodayAcrossModel::make(reply)) {
            // The caller hands over the card's callbacks with an empty model; the model made from
            // this reply is filled in here, before the inputs are moved into the card.
            card.model = *model;
            card_ = new TodayAcrossCard(std::move(card));
            column->addWidget(card_);
        } else {
            column->addWidget(footnote(localized("Nothing scheduled today.", "planPanel.today.empty"), QStringLiteral("plan.today.empty")));
        }
        if (reply.capMinutes) {
            auto* change = new SorvelButton(localized("Change", "planPanel.dailyTime.change"), SorvelTextButtonStyle{});
            change->setObjectName(QStringLiteral("plan.dailyTime.change"));
            connect(change, &QAbstractButton::clicked, this, std::move(onChange));
            auto* group = new SorvelRowGroup;
            time_ = new SorvelListRow({.icon = SorvelRowIcon::symbol(QStringLiteral("clock")),
                                       .title = localized("Daily study time", "planPanel.dailyTime.title"),
                                       .meta = TodayAcrossModel::minutesLabel(*reply.capMinutes),
                                       .identifier = QStringLiteral("plan.dailyTime"),
                                       .trailing = change});
            group->addRow(time_);
            column->addWidget(group);
        }
    }

    // What a day's reply holds, as the key of its block.
    static QString key(const PlannerTodayResponse& reply)
    {
        // Tasks with a cap give "today:tasks:time"; no tasks and no cap give "today:none". The key
        // must follow the constructor's two conditions exactly: when it changes, a block with
        // other parts is built, and when it stays, set() only refreshes the parts already there.
        return QStringLiteral("today:") + (TodayAcrossModel::make(reply) ? QStringLiteral("tasks") : QStringLiteral("none"))
               + (reply.capMinutes ? QStringLiteral(":time") : QString());
    }

    // Changes texts and models only and adds or removes no part. A reply whose shape differs has
    // another key() and so gets a block of its own rather than arriving here.
    void set(const PlannerTodayResponse& reply)
    {
        if (const std::optional<TodayAcrossModel> model = TodayAcrossModel::make(reply); model && card_)
            card_->setModel(*model);
        if (reply.capMinutes && time_)
            time_->setMeta(TodayAcrossModel::minutesLabel(*reply.capMinutes));
    }

private:
    TodayAcrossCard* card_ = nullptr;
    SorvelListRow* time_ = nullptr;
};

} // namespace

PlanAcrossSection::PlanAcrossSection(DashboardViewModel* home, const DashboardFeatureDependencies& dependencies,
                                     PlanAcrossActions actions, QWidget* parent)
    : QWidget(parent), home_(home), today_(new TodayAcrossViewModel(dependencies, this)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("plan.across"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 6, 16, 24);
    stack->setSpacing(24);
    stack->setSpacing(0);
    // The panel's sections by key, each kept while it shows and given its new values in place.
    sections_ = new SorvelKeyedBox(Qt::Vertical, column);
    sections_->setObjectName(QStringLiteral("plan.across.sections"));
    sections_->setSpacing(24);
    stack->addWidget(sections_);
    // The stretch takes the height left over, so a short plan stays at the top of the view instead
    // of being spread down it.
    stack->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll);

    // Each watcher pairs a value that renderSections() reads with the work to do when it changes.
    // A new section that reads another part of a model needs a watcher here too, or it would show
    // old values until something else caused a render.
    onPartChanged(home_, this, [this] { return DashboardSections::streakTile(*home_); }, [this] { renderSections(); });
    onPartChanged(home_, this, [this] { return home_->asksDailyTime(); }, [this] { renderSections(); });
    // isLoading() belongs to the watched value because the loading section depends on it: with no
    // home, the key "subjects:loading" is listed only while a load runs.
    onPartChanged(home_, this, [this] { return std::tuple(subjectsOf(*home_), home_->isLoading()); }, [this] { renderSections(); });
    onPartChanged(home_, this, [this] { return home_->errorMessage(); }, [this] { renderSections(); });
    // A change of subjects also makes today's reply out of date, so it is read again. Before the
    // first show this is skipped, since showEvent() does the first reload itself.
    onPartChanged(home_, this, [this] { return subjectsOf(*home_); }, [this] {
        if (shown_)
            today_->reload();
    });
    onPartChanged(today_, this, [this] { return today_->today(); }, [this] { renderSections(); });
    // The toast is watched together with toastPosts(), so the same words count as a change when
    // the posts value differs, and the toast is put up anew.
    onPartChanged(today_, this, [this] { return std::pair(today_->toast(), today_->toastPosts()); }, [this] { renderToast(); });
    renderSections();
}

PlanAcrossSection::~PlanAcrossSection() = default;

// First the keys are listed in display order, then the box is given them with one function that
// makes a section and one that refreshes a kept one. With a streak, no ask, tasks without a cap,
// two subjects and no error, the keys are "streak", "today:tasks", "subjects:list".
void PlanAcrossSection::renderSections()
{
    const DashboardSections::StreakTile streak = DashboardSections::streakTile(*home_);
    const std::optional<PlannerTodayResponse> today = today_->today();
    const std::optional<PlannerHomeResponse>& home = home_->plannerHome();
    const std::optional<QString> error = home_->errorMessage();
    QList<QString> keys;
    // The redacted streak has a key of its own because only the card's constructor takes the
    // redacted flag. When the real figures arrive the key changes and a new card is made; updating
    // the old one would set its model alone.
    if (streak.model)
        keys << (streak.redacted ? QStringLiteral("streak:waiting") : QStringLiteral("streak"));
    if (home_->asksDailyTime())
        keys << QStringLiteral("ask");
    if (today)
        keys << TodayBlock::key(*today);
    // Without a home there is a subjects section only while loading. After a failed load neither
    // branch adds a key, and the error card below speaks for the plan.
    if (!home) {
        if (home_->isLoading())
            keys << QStringLiteral("subjects:loading");
    } else {
        keys << (home->subjects.isEmpty() ? QStringLiteral("subjects:none") : QStringLiteral("subjects:list"));
    }
    if (error)
        keys << QStringLiteral("error");
    // Each section is keyed by what it is.
    const auto make = [this, streak, today, error](const QString& key) -> QWidget* {
        // Matches both streak keys. Here, as with today and error below, the optional may be
        // dereferenced because its key was listed only when it held a value.
        if (key.startsWith(QStringLiteral("streak")))
            return new StudyStreakCard(*streak.model, streak.redacted, [this] { showStreakSheet(); });
        if (key == QStringLiteral("ask"))
            return new DashboardDailyTimeAsk(home_);
        if (key.startsWith(QStringLiteral("today:")))
            return makeToday(*today);
        if (key == QStringLiteral("subjects:loading"))
            return new SorvelLoadState(SorvelLoadState::Phase::loading(localized("Loading today's plan...")),
                                       QStringLiteral("exclamationmark.triangle"));
        if (key == QStringLiteral("subjects:none"))
            return footnote(localized("Your plan starts after your first PDF.", "planPanel.empty.firstPdf"), QStringLiteral("plan.empty"));
        if (key == QStringLiteral("subjects:list"))
            return makeSubjects();
        // The one key left is "error". A new key needs a branch above this line, otherwise it
        // would end here and dereference an error that may be absent.
        return new DashboardPlanErrorCard(*error, home_);
    };
    // The refresh is chosen by the widget's type. The ask, the loading state, the footnotes and
    // the subjects block have no entry: they stay as made, and the subjects' rows are filled
    // separately below.
    const auto update = SorvelKeyedPiece::updateByType(
        [streak](StudyStreakCard& card, const QString&) { return card.setModel(*streak.model); },
        [today](TodayBlock& block, const QString&) { block.set(*today); },
        [error](DashboardPlanErrorCard& card, const QString&) { card.setMessage(*error); });
    sections_->setRows(keys, [](const QString& key) { return key; }, make, update);
    // Has to follow setRows(), which is where makeSubjects() creates the list that the rows go
    // into.
    if (home && !home->subjects.isEmpty())
        renderSubjects(*home);
    settleLayoutsAbove(sections_);
}

QWidget* PlanAcrossSection::makeToday(const PlannerTodayResponse& reply)
{
    // The model is left empty because TodayBlock fills it from the reply. The card's daily-time
    // callback and the row's "Change" button both lead to the same sheet.
    return new TodayBlock(reply,
                          {
                              .model = {},
                              .onStart =
                                  [this](const TodayAcrossModel::Row& row) {
                                      // The target is worked out at the click against the home
                                      // held at that moment, not the one from when the card was
                                      // made. With a task in it the task starts; without one the
                                      // subject opens instead. An action that was not given makes
                                      // the click do nothing.
                                      const TodayAcrossModel::Row::StartTarget target = row.startTarget(home_->plannerHome());
                                      if (target.task && actions_.startTask)
                                          actions_.startTask(target.subject, *target.task);
                                      else if (!target.task && actions_.openSubject)
                                          actions_.openSubject(target.subject);
                                  },
                              .onDailyTime = [this] { showDailyTimeSheet(); },
                              .onAsk =
                                  [this](const TodayAcrossModel::Row& row) {
                                      if (actions_.askAbout)
                                          actions_.askAbout(row.item);
                                  },
                          },
                          [this] { showDailyTimeSheet(); });
}

// Builds only the frame: header, hint and an empty list. The rows come from renderSubjects(), so a
// later home can change them without this block being made again.
QWidget* PlanAcrossSection::makeSubjects()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SorvelSectionHeader(localized("Subjects", "planPanel.subjects.title")));
    column->addWidget(new SorvelFootnote(localized("Today, sections and settings for one subject", "planPanel.subjects.hint")));
    auto* group = new SorvelRowGroup;
    subjectRows_ = new SorvelLazyColumn(group);
    subjectRows_->setObjectName(QStringLiteral("plan.subjects"));
    group->addRow(subjectRows_);
    column->addWidget(group);
    return block;
}

void PlanAcrossSection::renderSubjects(const PlannerHomeResponse& home)
{
    // The list is held by a QPointer, which turns null by itself when the subjects section is
    // removed.
    if (!subjectRows_)
        return;
    // Refilled before the rows are set, because makeSubjectRow() and the rows' click handlers read
    // this map by id.
    subjects_.clear();
    QList<PlannerHomeSubjectSummary> listed;
    for (const PlannerHomeSubjectSummary& subject : home.subjects) {
        // Rows are keyed by subject id, so an id may be listed once only. Ids a, b, a give the
        // rows a, b, and the first a's values are the ones shown.
        if (subjects_.contains(subject.subjectId))
            continue;
        subjects_.insert(subject.subjectId, subject);
        listed << subject;
    }
    // A row that stays shows its subject as it is now, in place.
    subjectRows_->setRows(
        listed, [](const PlannerHomeSubjectSummary& subject) { return subject.subjectId; },
        [this](const PlannerHomeSubjectSummary& subject) { return makeSubjectRow(subject.subjectId); },
        [this](SorvelListRow& shown, const PlannerHomeSubjectSummary& subject) {
            shown.setTitle(subject.title);
            shown.setMeta(subjectLine(subject));
        });
}

std::optional<QString> PlanAcrossSection::subjectLine(const PlannerHomeSubjectSummary& subject) const
{
    // Without the action there is no value at all rather than an empty string, so the row is given
    // no line under its title.
    return actions_.subjectLine ? std::optional(actions_.subjectLine(subject)) : std::nullopt;
}

SorvelListRow* PlanAcrossSection::makeSubjectRow(const QString& subjectId)
{
    // The id must already be in the map, because operator[] on a QHash inserts an empty subject
    // for an unknown one. The reference is good only until the map next changes, so the handler
    // below captures the id instead.
    const PlannerHomeSubjectSummary& subject = subjects_[subjectId];
    // The row opens its subject as the latest home has it.
    return new SorvelListRow({.title = subject.title,
                              .meta = subjectLine(subject),
                              .showsChevron = true,
                              .identifier = QStringLiteral("plan.subject.") + subjectId,
                              .onOpen = [this, subjectId] {
                                  // The subject may have left the plan since the row was made,
                                  // hence the test. value() hands over a copy, so refilling the
                                  // map while the page opens does not pull the subject away.
                                  if (subjects_.contains(subjectId))
                                      openSubjectPage(subjects_.value(subjectId));
                              }});
}

void PlanAcrossSection::renderToast()
{
    // The old toast goes first whatever comes next, so this one method replaces a toast, removes
    // it when the model has none, and places it afresh after a resize.
    if (toast_) {
        discardWidget(toast_);
        toast_ = nullptr;
    }
    if (!today_->toast())
        return;
    toast_ = new SorvelToast(*today_->toast(), nullptr, this);
    toast_->setObjectName(QStringLiteral("dashboard.today.toast"));
    // Its time runs from when the learner can see it.
    KeyboardConventions::whenOnScreen(toast_, [today = QPointer(today_)] {
        if (today)
            today->toastShown();
    });
    // Leaves at least 16 at either side and sits 24 above the bottom. In a 400 by 600 panel a 200
    // by 48 toast gets x = (400 - 200) / 2 = 100 and y = 600 - 24 - 48 = 528, and a wider one is
    // cut to 368.
    const QSize size = toast_->sizeHint().boundedTo(QSize(width() - 32, height()));
    toast_->setGeometry((width() - size.width()) / 2, height() - 24 - size.height(), size.width(), size.height());
    toast_->show();
    toast_->raise();
}

void PlanAcrossSection::openSubjectPage(const PlannerHomeSubjectSummary& subject)
{
    // A page is asked for only when there is both a sheet to push onto and an action to make it.
    // If either is missing, or the action returns null, the subject is opened through openSubject
    // instead.
    QWidget* page = planSheet_ && actions_.subjectPlan ? actions_.subjectPlan(subject, planSheet_) : nullptr;
    if (page) {
        planSheet_->push(page, subject.title, {});
        return;
    }
    if (actions_.openSubject)
        actions_.openSubject(subject);
}

void PlanAcrossSection::showStreakSheet()
{
    // Read again at the click, since the streak may have changed or gone since the card was made.
    const DashboardSections::StreakTile tile = DashboardSections::streakTile(*home_);
    if (sheet_ || !tile.model)
        return;
    sheet_ = SorvelSheetHost::present(this, new StudyStreakSheet(*tile.model));
}

void PlanAcrossSection::showDailyTimeSheet()
{
    // The streak and daily-time sheets share sheet_, so while it holds one of them the other does
    // not open on top.
    if (sheet_)
        return;
    const QPointer<PlanAcrossSection> self(this);
    sheet_ = SorvelSheetHost::present(this, new DailyTimeAcrossSheet(new DailyTimeAcrossForm(today_->onboardingRepository()), [self] {
                                          if (self)
                                              DashboardSections::dailyTimeSaved(self->home_, self->today_);
                                      }));
}

void PlanAcrossSection::refresh(std::function<void()> done)
{
    // The two loads run in turn: today is reloaded once the home's refresh has completed. If the
    // today model has gone by then, `done` is still called, so whoever waits on the pull is
    // released.
    const QPointer<TodayAcrossViewModel> today(today_);
    home_->refresh([today, done] {
        if (today)
            today->reload(done);
        else if (done)
            done();
    });
}

void PlanAcrossSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // exchange() sets the flag and returns its old value, so just the first show reloads. From
    // then on the flag lets a change of subjects reload today as well.
    if (!std::exchange(shown_, true))
        today_->reload();
}

void PlanAcrossSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The toast is placed by hand and no layout moves it, so a new size means working out its
    // place again.
    if (toast_)
        renderToast();
}

void PlanAcrossSection::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("plan.across.contextMenu"));
    // popup() returns at once while the menu stays open, so the menu lives on the heap and deletes
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* refresh = menu->addAction(localized("Refresh"));
    connect(refresh, &QAction::triggered, this, [this] { this->refresh(); });
    menu->popup(event->globalPos());
}

// ---- the sheet ----

PlanAcrossSheet::PlanAcrossSheet(DashboardViewModel* home, const DashboardFeatureDependencies& dependencies,
                                 PlanAcrossActions actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboard.planSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The function that makes the section refers to this constructor's parameters and moves
    // `actions` out of them. It therefore has to run once, while the view is being constructed;
    // the setSheet() call below already relies on section_.
    view_ = new PlanSheetView(
        Binding<PlanSheetSegment>{[] { return PlanSheetSegment::all; }, [](const PlanSheetSegment&) {}}, std::nullopt,
        localized("All subjects"),
        [&] { return section_ = new PlanAcrossSection(home, dependencies, std::move(actions)); }, {},
        [this] {
            // The host is looked up at the moment of closing. When the sheet is not inside one,
            // closing does nothing.
            if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
                host->dismiss();
        },
        this);
    // The sheet lies over the dashboard, not over a chat.
    view_->setBackTitle(PlanSheetCopy::backToDashboard());
    // The section is made while the view is still being constructed, so it cannot be given the
    // view then. From here on its rows can push subject pages onto this sheet.
    section_->setSheet(view_);
    layout->addWidget(view_);
}

} // namespace sorvel

#include "moc_PlanAcrossSection.cpp"
