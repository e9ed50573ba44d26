/*
 * Fills an action bar with one task's texts and callbacks and puts the lane chip and the
 * objectives drawer into its accessory. The panel is not kept while the drawer is closed: a toggle
 * of the objectives button runs rebuildDrawer(), which removes the old panel and makes a new one
 * if the binding says open. Outside accessibility sizes the panel sits in a scroll area, whose
 * height follows the height eventFilter() measures, limited by objectivesMaxHeight_.
 */
#include "SorvelFeaturePlan/TaskList/PlanNextTaskBar.h"

#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskObjectives.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// `widget` behind a leading inset.
QWidget* inset(QWidget* widget, int leading, int trailing, int vertical, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(leading, vertical, trailing, vertical);
    row->setSpacing(0);
    // The layout makes the box the widget's parent, so deleting the box later deletes the widget
    // as well.
    row->addWidget(widget);
    return box;
}

} // namespace

PlanNextTaskBar::PlanNextTaskBar(SubjectPlanTask task, bool isCompleting, std::optional<PlanTaskObjectivesState> objectives,
                                 qreal objectivesMaxHeight, Binding<bool> objectivesOpen, std::function<void()> onOpen,
                                 std::function<void()> onStart, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), objectives_(std::move(objectives)),
      objectivesMaxHeight_(objectivesMaxHeight), objectivesOpen_(std::move(objectivesOpen))
{
    setObjectName(QStringLiteral("plan.bar"));
    const bool large = ThemeEnvironment::shared().isAccessibilitySize();

    auto* accessory = new QWidget;
    auto* parts = new QVBoxLayout(accessory);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(0);
    if (task_.lane && PlanLaneChip::title(*task_.lane)) {
        auto* chip = new PlanLaneChip(task_.lane);
        auto* row = new QWidget(accessory);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(large ? 0 : 40, 0, 0, 0);
        line->addWidget(chip);
        line->addStretch(1);
        parts->addWidget(row);
    }
    // Without objectives drawerStack_ stays null, which tells rebuildDrawer() that there is no
    // drawer to fill.
    if (objectives_) {
        auto* drawer = new QWidget(accessory);
        drawerStack_ = new QVBoxLayout(drawer);
        drawerStack_->setContentsMargins(0, 0, 0, 0);
        drawerStack_->setSpacing(0);
        objectivesButton_ = new PlanTaskObjectivesButton(*objectives_, PlanTaskRow::sectionLabel(task_), objectivesOpen_);
        objectivesButton_->setObjectName(QStringLiteral("plan.bar.objectives"));
        drawerStack_->addWidget(inset(objectivesButton_, large ? 0 : 40, 0, 0, drawer));
        // The slot reads the open state from objectivesOpen_, the binding the button was given
        // too, so the new value has to be in the binding by the time this signal comes.
        connect(objectivesButton_, &PlanTaskObjectivesButton::expandedChanged, this, &PlanNextTaskBar::rebuildDrawer);
        parts->addWidget(drawer);
    }

    SorvelActionBar::Inputs inputs;
    inputs.icon = PlanTaskRow::kindSymbol(task_.kind);
    inputs.title = task_.title;
    inputs.meta = PlanTaskRow::metaLine(task_);
    inputs.actionTitle = TaskListText::tr("Start");
    inputs.actionAccessibilityLabel = TaskListText::tr("Start: %1").arg(task_.title);
    inputs.actionBelow = true;
    inputs.openIdentifier = QStringLiteral("plan.bar.open");
    inputs.actionIdentifier = PlanTaskRow::startIdentifier(task_);
    inputs.onOpen = std::move(onOpen);
    inputs.onAction = std::move(onStart);
    inputs.accessory = accessory;
    bar_ = new SorvelActionBar(std::move(inputs), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bar_);
    // Disabling the bar disables everything in it; otherwise the surroundings decide.
    if (isCompleting)
        bar_->setEnabled(false);
    // The binding can be open from the start, with no signal to announce it, so the first build
    // happens here.
    rebuildDrawer();
}

qreal PlanNextTaskBar::drawerHeight(qreal objectivesMaxHeight, qreal panelHeight)
{
    // With a cap of 300, a panel of 220 gets 220, while one of 480 gets 300 and scrolls.
    return std::min(objectivesMaxHeight, panelHeight);
}

void PlanNextTaskBar::setObjectivesMaxHeight(qreal objectivesMaxHeight)
{
    // Stored even without a drawer, so that one opened later starts with the new cap.
    objectivesMaxHeight_ = objectivesMaxHeight;
    if (drawer_)
        drawer_->setFixedHeight(int(drawerHeight(objectivesMaxHeight_, panelHeight_)));
}

void PlanNextTaskBar::rebuildDrawer()
{
    if (!drawerStack_)
        return;
    // deleteLater() acts only once control is back in the event loop, so the old box is hidden now
    // to give up its place in the layout. The pointers are cleared at once because eventFilter()
    // and the accessors would otherwise still reach widgets that are about to go.
    if (panelBox_) {
        panelBox_->hide();
        panelBox_->deleteLater();
        panelBox_ = nullptr;
        panel_ = nullptr;
        drawer_ = nullptr;
    }
    if (!objectives_ || !objectives_->hasPanel() || !objectivesOpen_.get())
        return;
    const bool large = ThemeEnvironment::shared().isAccessibilitySize();
    panel_ = new PlanTaskObjectivesPanel(task_, *objectives_, PlanTaskRow::sectionLabel(task_));
    if (large) {
        panelBox_ = inset(panel_, 6, 8, 6, nullptr);
    } else {
        QWidget* padded = inset(panel_, 52, 8, 6, nullptr);
        padded->installEventFilter(this);
        drawer_ = new QScrollArea;
        drawer_->setFrameShape(QFrame::NoFrame);
        // The padded panel takes the viewport's width, the same width eventFilter() measures its
        // height for.
        drawer_->setWidgetResizable(true);
        drawer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        drawer_->setWidget(padded);
        // panelHeight_ survives closing: the first opening starts at 0 until the panel is
        // measured, a later one at the last measured height.
        drawer_->setFixedHeight(int(drawerHeight(objectivesMaxHeight_, panelHeight_)));
        panelBox_ = drawer_;
    }
    drawerStack_->addWidget(panelBox_);
}

bool PlanNextTaskBar::eventFilter(QObject* watched, QEvent* event)
{
    // The padded panel reports its height whenever its geometry changes; the drawer follows it.
    if (drawer_ && watched == drawer_->widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        auto* padded = static_cast<QWidget*>(watched);
        const int width = drawer_->viewport()->width();
        const qreal measured = padded->hasHeightForWidth() ? padded->heightForWidth(width) : padded->sizeHint().height();
        // Setting the drawer's height can bring further layout events; an unchanged measurement
        // ends that chain. Zero and negative heights, which Qt gives when there is no usable size,
        // are ignored.
        if (measured > 0 && measured != panelHeight_) {
            panelHeight_ = measured;
            drawer_->setFixedHeight(int(drawerHeight(objectivesMaxHeight_, panelHeight_)));
        }
    }
    // The base class does not consume the event, so the panel still handles it itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace sorvel

#include "moc_PlanNextTaskBar.cpp"
