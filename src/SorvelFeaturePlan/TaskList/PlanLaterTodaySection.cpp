/*
 * Shows today's further open tasks as a list that folds, or a single row for the next session once
 * that list is empty. Static functions derive the inputs from a snapshot and split a list into its
 * shown and hidden parts. The setters store new inputs, the fold's button flips showFullPlan_, and
 * both go through rebuild(), which brings the widgets in line with the stored state. build() runs
 * once before that and makes the fixed widgets rebuild() relies on. Task rows can outlive a change
 * of the list, so their callbacks look the task up by id when they fire.
 */
#include "SorvelFeaturePlan/TaskList/PlanLaterTodaySection.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Type = Theme::Typography;

bool isTodo(const SubjectPlanTask& task) { return task.status.value == PlanTaskStatusCase::todo; }

} // namespace

PlanLaterTodaySection::PlanLaterTodaySection(QList<SubjectPlanTask> tasks,
                                             std::optional<SubjectPlanSnapshot::NextSessionPreview> tomorrow,
                                             QSet<QString> completingTaskIds, ObjectivesState objectivesState,
                                             TaskAction onOpen, TaskAction onStart, bool showsAnyOrder, QWidget* parent)
    : QWidget(parent), tasks_(std::move(tasks)), tomorrow_(std::move(tomorrow)), completing_(std::move(completingTaskIds)),
      objectivesState_(std::move(objectivesState)), onOpen_(std::move(onOpen)), onStart_(std::move(onStart)),
      showsAnyOrder_(showsAnyOrder)
{
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(6);
    // build() must come first: rebuild() uses the widgets it makes without checking them for null.
    // The second call also hides the section at once when it starts with nothing to show.
    build();
    rebuild();
}

QList<SubjectPlanTask> PlanLaterTodaySection::visibleTasks(const QList<SubjectPlanTask>& tasks, bool showFullPlan)
{
    if (showFullPlan || tasks.size() <= foldedCount)
        return tasks;
    return tasks.first(foldedCount);
}

qsizetype PlanLaterTodaySection::hiddenCount(const QList<SubjectPlanTask>& tasks, bool showFullPlan)
{
    // Five tasks folded leave 5 - 3 = 2 hidden; unfolded, or with three tasks or fewer, the count
    // is 0.
    return std::max<qsizetype>(tasks.size() - visibleTasks(tasks, showFullPlan).size(), 0);
}

QList<SubjectPlanTask> PlanLaterTodaySection::laterTasks(const SubjectPlanSnapshot& snapshot)
{
    QList<SubjectPlanTask> open;
    for (const auto& task : snapshot.tasks) {
        if (isTodo(task))
            open.append(task);
    }
    if (!open.isEmpty())
        open.removeFirst(); // the next-task bar offers that one
    return open;
}

std::optional<SubjectPlanSnapshot::NextSessionPreview> PlanLaterTodaySection::tomorrowPreview(const SubjectPlanSnapshot& snapshot)
{
    if (!snapshot.today.onPace || std::any_of(snapshot.tasks.begin(), snapshot.tasks.end(), isTodo))
        return std::nullopt;
    return snapshot.nextSessionPreview;
}

bool PlanLaterTodaySection::showsAnyOrder(const SubjectPlanSnapshot& snapshot)
{
    return std::none_of(snapshot.tasks.begin(), snapshot.tasks.end(), [](const SubjectPlanTask& task) {
        return isTodo(task) && task.admission && task.admission->state == QStringLiteral("blocked");
    });
}

void PlanLaterTodaySection::setTasks(QList<SubjectPlanTask> tasks, QSet<QString> completingTaskIds)
{
    // Both values are replaced before the one rebuild, since each row is drawn from the task and
    // its completing state together.
    tasks_ = std::move(tasks);
    completing_ = std::move(completingTaskIds);
    rebuild();
}

void PlanLaterTodaySection::setTomorrow(std::optional<SubjectPlanSnapshot::NextSessionPreview> tomorrow)
{
    if (tomorrow == tomorrow_)
        return;
    tomorrow_ = std::move(tomorrow);
    // rebuild() makes this group only when there is none and does not refill its texts. A changed
    // preview therefore needs the old group gone first, or the old title and minutes would stay on
    // screen.
    if (tomorrowGroup_) {
        discardWidget(tomorrowGroup_);
        tomorrowGroup_ = nullptr;
    }
    rebuild();
}

void PlanLaterTodaySection::setShowsAnyOrder(bool showsAnyOrder)
{
    showsAnyOrder_ = showsAnyOrder;
    rebuild();
}

QList<PlanTaskRow*> PlanLaterTodaySection::rows() const
{
    QList<PlanTaskRow*> rows;
    for (const QString& key : taskRows_->keys())
        if (auto* row = taskRows_->row<PlanTaskRow>(key))
            rows.append(row);
    return rows;
}

SorvelButton* PlanLaterTodaySection::showMoreButton() const
{
    // isHidden() asks about the button's own state, so the button is found even while the section
    // around it is not on screen yet, where isVisible() would be false.
    return showMore_ && !showMore_->isHidden() ? showMore_ : nullptr;
}

const SubjectPlanTask* PlanLaterTodaySection::taskWithId(const QString& id) const
{
    // The pointer goes into tasks_ and is good only until that list is next replaced. An id no
    // longer in the list gives null, which the row callbacks take as nothing to do.
    for (const SubjectPlanTask& task : tasks_)
        if (task.id == id)
            return &task;
    return nullptr;
}

void PlanLaterTodaySection::build()
{
    header_ = new SorvelSectionHeader(TaskListText::tr("Later today"), nullptr, this);
    stack_->addWidget(header_);
    group_ = new SorvelRowGroup(std::nullopt, this);
    stack_->addWidget(group_);
    taskRows_ = new SorvelKeyedBox(Qt::Vertical, group_);
    // Starts without a text: rebuild() sets title and chevron whenever it shows the button.
    showMore_ = new SorvelButton(QString(), SorvelTextButtonStyle{}, group_);
    showMore_->setObjectName(QStringLiteral("plan.laterToday.showMore"));
    // The chevron follows the label here; the button's own symbol slot leads.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // This stretch and the one after the chevron keep the two centred however wide the button
    // grows.
    row->addStretch(1);
    showMoreLabel_ = new ThemedText(QString(), [] { return Type::font(Type::TextStyle::subheadline, Type::Design::default_, Type::Weight::semibold); },
                                    Colors::accentText(), content);
    showMoreLabel_->setWrap(false);
    row->addWidget(showMoreLabel_);
    showMoreChevron_ = new SymbolView(QStringLiteral("chevron.down"),
                                      [] { return Type::font(Type::TextStyle::caption2, Type::Design::default_, Type::Weight::bold); },
                                      Colors::accentText(), content);
    row->addWidget(showMoreChevron_);
    row->addStretch(1);
    showMore_->setContent(content);
    showMore_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The last row that goes leaves the keyboard on the fold.
    taskRows_->setEmptyStop(showMore_);
    group_->setRows({taskRows_, showMore_});
    connect(showMore_, &QAbstractButton::clicked, this, [this] {
        // The rows past the folded ones fade in and out; the others stay put.
        const MotionTransition fold{.curve = Theme::Motion::standard()};
        // Has to be read before the rows change, as it is the height the animation starts from.
        const int before = height();
        showFullPlan_ = !showFullPlan_;
        // Folding: the rows from index 3 on are drawn leaving before rebuild() takes them out of
        // the box. With five tasks these are the rows at 3 and 4.
        if (!showFullPlan_)
            for (qsizetype i = foldedCount; i < taskRows_->rows().size(); ++i)
                drawLeaving(taskRows_->rows()[i], fold, this);
        rebuild();
        // Unfolding goes the other way round: the rows past the fold exist only after rebuild(),
        // so they are animated in here.
        if (showFullPlan_)
            for (qsizetype i = foldedCount; i < taskRows_->rows().size(); ++i)
                enterWithMotion(taskRows_->rows()[i], fold);
        // A section that is not on screen takes its new size without animation.
        if (isVisible())
            animateHeight(this, before, sizeHint().height(), fold.curve);
    });
    // rebuild() shows and hides this box, and with it the text and its side margins.
    anyOrder_ = new QWidget(this);
    auto* inset = new QHBoxLayout(anyOrder_);
    inset->setContentsMargins(4, 0, 4, 0);
    auto* note = new ThemedText(TaskListText::tr("Any order. Skipping one blocks nothing."), [] { return Type::caption().font(); },
                                Colors::textSecondary(), anyOrder_);
    note->setObjectName(QStringLiteral("plan.anyOrder"));
    inset->addWidget(note);
    stack_->addWidget(anyOrder_);
}

void PlanLaterTodaySection::rebuild()
{
    // Rows keyed by task: a changed task changes its row in place, and only rows of tasks that came
    // or went are made or taken away.
    const auto objectivesOf = [this](const SubjectPlanTask& task) {
        // Calling an empty std::function throws, so a section built without this callback treats
        // its tasks as having no objectives state.
        return objectivesState_ ? objectivesState_(task) : std::nullopt;
    };
    // The id ties a row to its task, here and in taskWithId(), which stops at the first match; ids
    // therefore have to be distinct within the list.
    taskRows_->setRows(
        visibleTasks(tasks_, showFullPlan_), [](const SubjectPlanTask& task) { return task.id; },
        [this, objectivesOf](const SubjectPlanTask& task) {
            return new PlanTaskRow(
                task, completing_.contains(task.id), objectivesOf(task),
                [this, id = task.id] {
                    // The row's callback keeps the id and not the task: the row can be given
                    // changed data later while the callback stays, and the lookup then passes on
                    // the current task.
                    if (const SubjectPlanTask* shown = taskWithId(id); shown && onOpen_)
                        onOpen_(*shown);
                },
                [this, id = task.id] {
                    if (const SubjectPlanTask* shown = taskWithId(id); shown && onStart_)
                        onStart_(*shown);
                });
        },
        [this, objectivesOf](PlanTaskRow& row, const SubjectPlanTask& task) {
            return row.setTask(task, completing_.contains(task.id), objectivesOf(task));
        });
    const qint64 hidden = hiddenCount(tasks_, showFullPlan_);
    // Unfolded, the hidden count is 0, so showFullPlan_ has to keep the button there for folding
    // back. Five tasks give "Show 2 more" when folded and "Show less" when unfolded.
    const bool folds = showFullPlan_ || hidden > 0;
    if (folds) {
        const QString title = showFullPlan_ ? TaskListText::tr("Show less")
                                            : QCoreApplication::translate("Plan", "Show %Ln more", nullptr, pluralCount(hidden));
        showMoreLabel_->setText(title);
        showMore_->setText(title);
        showMoreChevron_->setSymbol(showFullPlan_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    }
    showMore_->setVisible(folds);
    const bool any = !tasks_.isEmpty();
    header_->setVisible(any);
    group_->setVisible(any);
    anyOrder_->setVisible(any && showsAnyOrder_);
    // Made on first need and then kept: if tasks come back the group is only hidden below, and it
    // is shown again once they are gone.
    if (!any && tomorrow_ && !tomorrowGroup_) {
        tomorrowGroup_ = new QWidget(this);
        auto* column = new QVBoxLayout(tomorrowGroup_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(new SorvelSectionHeader(TaskListText::tr("Tomorrow"), nullptr, tomorrowGroup_));
        auto* group = new SorvelRowGroup(std::nullopt, tomorrowGroup_);
        group->addRow(new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("calendar")),
            .title = tomorrow_->taskTitle,
            .meta = QCoreApplication::translate("Plan", "~%Ln min", nullptr, pluralCount(tomorrow_->estimatedMinutes)),
        }, group));
        column->addWidget(group);
        stack_->addWidget(tomorrowGroup_);
    }
    if (tomorrowGroup_)
        tomorrowGroup_->setVisible(!any && tomorrow_);
    // Holding nothing, it takes no room either: the column's spacing around it would stay as an
    // empty band. Hidden on purpose also while it has no parent yet (a new widget is only hidden
    // until shown), so the column that takes it does not show it. (Shown again by its layout, once
    // it has one.)
    const bool empty = !any && !tomorrow_;
    // Calling show() on a widget without a parent would open it as a window of its own, so the
    // second branch asks for a parent first.
    if (empty && (!isHidden() || !testAttribute(Qt::WA_WState_ExplicitShowHide)))
        hide();
    else if (!empty && isHidden() && parentWidget())
        show();
}

} // namespace sorvel

#include "moc_PlanLaterTodaySection.cpp"
