#include "SorvelFeaturePlan/TaskList/PlanLaterTodaySection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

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
    tasks_ = std::move(tasks);
    completing_ = std::move(completingTaskIds);
    rebuild();
}

void PlanLaterTodaySection::rebuild()
{
    while (QLayoutItem* item = stack_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    showMore_ = nullptr;
    buildRows();
    // Holding nothing, it takes no room either: the column's spacing around it would stay as an
    // empty band. (Shown again by its layout, once it has one.)
    const bool empty = stack_->count() == 0;
    if (empty != isHidden() && (empty || parentWidget()))
        setHidden(empty);
}

void PlanLaterTodaySection::buildRows()
{
    if (!tasks_.isEmpty()) {
        stack_->addWidget(new SorvelSectionHeader(TaskListText::tr("Later today"), nullptr, this));
        auto* group = new SorvelRowGroup(std::nullopt, this);
        for (const auto& task : visibleTasks(tasks_, showFullPlan_)) {
            auto* row = new PlanTaskRow(
                task, completing_.contains(task.id), objectivesState_ ? objectivesState_(task) : std::nullopt,
                [this, task] { if (onOpen_) onOpen_(task); }, [this, task] { if (onStart_) onStart_(task); }, group);
            rows_.append(row);
            group->addRow(row);
        }
        if (showFullPlan_ || hiddenCount(tasks_, showFullPlan_) > 0) {
            const QString title = showFullPlan_ ? TaskListText::tr("Show less")
                                                : TaskListText::tr("Show %Ln more", nullptr, int(hiddenCount(tasks_, showFullPlan_)));
            showMore_ = new SorvelButton(title, SorvelTextButtonStyle{}, group);
            // The chevron follows the label here; the button's own symbol slot leads.
            auto* content = new QWidget;
            auto* row = new QHBoxLayout(content);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addStretch(1);
            auto* label = new ThemedText(title, [] { return Type::font(Type::TextStyle::subheadline, Type::Design::default_, Type::Weight::semibold); },
                                         Colors::accentText(), content);
            label->setWrap(false);
            row->addWidget(label);
            row->addWidget(new SymbolView(showFullPlan_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                          [] { return Type::font(Type::TextStyle::caption2, Type::Design::default_, Type::Weight::bold); },
                                          Colors::accentText(), content));
            row->addStretch(1);
            showMore_->setContent(content);
            showMore_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(showMore_, &QAbstractButton::clicked, this, [this] {
                // The rows past the folded ones fade in and out; the others stay put.
                const MotionTransition fold{.curve = Theme::Motion::standard()};
                const int before = height();
                showFullPlan_ = !showFullPlan_;
                if (!showFullPlan_)
                    for (qsizetype i = foldedCount; i < rows_.size(); ++i)
                        drawLeaving(rows_[i], fold, this);
                rebuild();
                if (showFullPlan_)
                    for (qsizetype i = foldedCount; i < rows_.size(); ++i)
                        enterWithMotion(rows_[i], fold);
                if (isVisible())
                    animateHeight(this, before, sizeHint().height(), fold.curve);
            });
            group->addRow(showMore_);
        }
        stack_->addWidget(group);
        if (showsAnyOrder_) {
            auto* box = new QWidget(this);
            auto* inset = new QHBoxLayout(box);
            inset->setContentsMargins(4, 0, 4, 0);
            auto* note = new ThemedText(TaskListText::tr("Any order. Skipping one blocks nothing."), [] { return Type::caption().font(); },
                                        Colors::textSecondary(), box);
            note->setObjectName(QStringLiteral("plan.anyOrder"));
            inset->addWidget(note);
            stack_->addWidget(box);
        }
        return;
    }
    if (tomorrow_) {
        stack_->addWidget(new SorvelSectionHeader(TaskListText::tr("Tomorrow"), nullptr, this));
        auto* group = new SorvelRowGroup(std::nullopt, this);
        auto* row = new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("calendar")),
            .title = tomorrow_->taskTitle,
            .meta = TaskListText::tr("~%Ln min", nullptr, int(tomorrow_->estimatedMinutes)),
        }, group);
        group->addRow(row);
        stack_->addWidget(group);
    }
}

} // namespace sorvel

#include "moc_PlanLaterTodaySection.cpp"
