/*
 * Shows one plan task as a list row with its lane and Start control and, when the task reads pages
 * of a file, a second line with the objectives button and a panel below it. Whether that second
 * line exists is settled in the constructor, so setTask() updates a row in place only while the
 * task's id and that fact stay the same. Changes then flow through showStartControl() and dim()
 * for the task, and through setObjectives(), rebuildObjectives() and showPanel() for the
 * objectives. The panel's open flag is kept in the row and shared with the button through a
 * binding.
 */
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskObjectives.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Type = Theme::Typography;

// The first source that reads pages of a file: a non-empty file hash and a first page.
const PlanTaskSourceRef* spanSource(const SubjectPlanTask& task)
{
    // The result points into the task's own list, so it must not be kept once the task is changed
    // or moved. Null means that no source qualifies.
    for (const auto& ref : task.sourceRefs) {
        if (ref.fileHash && !ref.fileHash->isEmpty() && ref.pageStart)
            return &ref;
    }
    return nullptr;
}

} // namespace

// Both check kinds share one label here, while kindSymbol() gives each its own symbol. An unknown
// kind ends in the general word after the switch.
QString PlanTaskRow::kindLabel(const PlanTaskKind& kind)
{
    switch (kind.value) {
    case PlanTaskKindCase::read_section:
        return TaskListText::tr("Reading", "Plan task kind");
    case PlanTaskKindCase::review_flashcards:
        return TaskListText::tr("Flashcards", "Plan task kind");
    case PlanTaskKindCase::quiz:
        return TaskListText::tr("Quiz", "Plan task kind");
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check:
        return TaskListText::tr("Check", "Plan task kind");
    case PlanTaskKindCase::practice_set:
        return TaskListText::tr("Practice", "Plan task kind");
    case PlanTaskKindCase::chat_reflection:
        return TaskListText::tr("Reflection", "Plan task kind");
    case PlanTaskKindCase::unknown:
        break;
    }
    return TaskListText::tr("Task", "Plan task kind");
}

QString PlanTaskRow::kindSymbol(const PlanTaskKind& kind)
{
    switch (kind.value) {
    case PlanTaskKindCase::read_section:
        return QStringLiteral("book.pages");
    case PlanTaskKindCase::review_flashcards:
        return QStringLiteral("bolt.fill");
    case PlanTaskKindCase::quiz:
        return QStringLiteral("brain");
    case PlanTaskKindCase::understanding_check:
        return QStringLiteral("lightbulb.fill");
    case PlanTaskKindCase::thinking_check:
        return QStringLiteral("puzzlepiece.fill");
    case PlanTaskKindCase::practice_set:
        return QStringLiteral("pencil.and.outline");
    case PlanTaskKindCase::chat_reflection:
        return QStringLiteral("bubble.left.and.text.bubble.right.fill");
    case PlanTaskKindCase::unknown:
        break;
    }
    return QStringLiteral("checklist");
}

// translate() fills in %Ln and picks the plural form, then arg() puts the kind in for %1: a quiz
// of 25 minutes gives "Quiz · 25 min".
QString PlanTaskRow::metaLine(const SubjectPlanTask& task)
{
    return QCoreApplication::translate("Plan", "%1 · %Ln min", nullptr, pluralCount(task.recommendedMinutes)).arg(kindLabel(task.kind));
}

// Looks only at the source that spanSource() picks, even when a later one has a better label. The
// module label comes first, then the last heading; one that is blank after trimming is passed
// over. A module label of spaces with the headings "Unit 2" and "Osmosis " gives "Osmosis".
std::optional<QString> PlanTaskRow::sectionLabel(const SubjectPlanTask& task)
{
    const PlanTaskSourceRef* ref = spanSource(task);
    if (!ref)
        return std::nullopt;
    std::optional<QString> lastHeading;
    if (ref->headingPath && !ref->headingPath->isEmpty())
        lastHeading = ref->headingPath->last();
    for (const auto& candidate : {ref->moduleLabel, lastHeading}) {
        if (!candidate)
            continue;
        const QString trimmed = candidate->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

bool PlanTaskRow::hasObjectivesSpan(const SubjectPlanTask& task)
{
    return spanSource(task) != nullptr;
}

QString PlanTaskRow::startIdentifier(const SubjectPlanTask& task)
{
    return QStringLiteral("plan.start.") + task.kind.raw + u'.' + task.id;
}

PlanTaskRow::PlanTaskRow(SubjectPlanTask task, bool isCompleting, std::optional<PlanTaskObjectivesState> objectives,
                         std::function<void()> onOpen, std::function<void()> onStart, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), isCompleting_(isCompleting), objectives_(std::move(objectives)),
      onOpen_(std::move(onOpen)), onStart_(std::move(onStart))
{
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    // This one answer decides where Start goes and whether the detail line and the panel box are
    // made at all. Without a span their pointers stay null, which is why other methods test them
    // first.
    const bool hasSpan = hasObjectivesSpan(task_);

    auto* trailing = new QWidget(this);
    trailingRow_ = new QHBoxLayout(trailing);
    trailingRow_->setContentsMargins(0, 0, 0, 0);
    trailingRow_->setSpacing(6);
    laneChip_ = new PlanLaneChip(task_.lane, trailing);
    trailingRow_->addWidget(laneChip_, 0, Qt::AlignVCenter);
    startSlot_ = new SorvelKeyedSlot(trailing);
    // A task without a span has Start beside the lane chip. With a span, the slot is left out of
    // this layout and moves to the detail line below.
    if (!hasSpan)
        trailingRow_->addWidget(startSlot_, 0, Qt::AlignVCenter);
    listRow_ = new SorvelListRow({
        .icon = SorvelRowIcon::symbol(kindSymbol(task_.kind)),
        .title = task_.title,
        .meta = metaLine(task_),
        .showsChevron = true,
        .identifier = QStringLiteral("plan.task.") + task_.id,
        .onOpen = onOpen_,
        .trailing = trailing,
    }, this);
    stack_->addWidget(listRow_);
    // Start going as the task is done or being saved, the row's main part takes the keyboard.
    startSlot_->setEmptyStop(listRow_->mainPart());

    if (hasSpan) {
        detail_ = new QWidget(this);
        detailLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, detail_);
        detailLayout_->setSpacing(6);
        stack_->addWidget(detail_);
        panelBox_ = new QWidget(this);
        auto* panelLayout = new QVBoxLayout(panelBox_);
        panelLayout->setSpacing(0);
        panelSlot_ = new SorvelKeyedSlot(panelBox_);
        panelLayout->addWidget(panelSlot_);
        stack_->addWidget(panelBox_);
        // Changing a widget's parent hides it in Qt, so showStartControl() has to come after this
        // to show the slot again. rebuildObjectives() then adds it to the detail line's layout.
        startSlot_->setParent(detail_);
        rebuildObjectives();
    }
    showStartControl();

    dim();

    onThemeChange(this, [this] {
        // At accessibility text sizes the button and Start stand one above the other and the
        // indent shrinks, which leaves more width for the text. The panel is indented 12 more than
        // the detail line (64 against 52, 28 against 16), the button's own inner margin, so its
        // left edge meets the button's text.
        const bool large = ThemeEnvironment::shared().isAccessibilitySize();
        if (detailLayout_) {
            detailLayout_->setDirection(large ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            detailLayout_->setSpacing(large ? 4 : 6);
            detailLayout_->setContentsMargins(large ? 16 : 52, 0, 8, 6);
        }
        if (panelBox_)
            panelBox_->layout()->setContentsMargins(large ? 28 : 64, 0, 16, 16);
    });
}

// Makes a new control for the current status and saving flag, or null when the status has nothing
// to show. The saving look is fixed as the button is made, so a change of isCompleting_ needs a
// new button; showStartControl() gets one by changing the key.
QWidget* PlanTaskRow::makeStartControl()
{
    switch (task_.status.value) {
    case PlanTaskStatusCase::todo: {
        const bool completing = isCompleting_;
        auto* button = new SorvelButton(TaskListText::tr("Start"), [completing](const SorvelButton& self) {
            ButtonLook look = buttonLook(SorvelTextButtonStyle{}, self);
            if (completing)
                look.labelColor = ThemeColor(); // keeps its place under the spinner
            return look;
        });
        button->setObjectName(startIdentifier(task_));
        button->setAccessibleName(TaskListText::tr("Start: %1").arg(task_.title));
        // Off while a save runs, so the task cannot be started a second time, and off when the row
        // was given no start handler.
        button->setEnabled(onStart_ && !isCompleting_);
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (onStart_)
                onStart_();
        });
        if (isCompleting_) {
            // The spinner is laid over the whole button and its holder lets the mouse through.
            auto* overlay = new QStackedLayout(button);
            overlay->setStackingMode(QStackedLayout::StackAll);
            auto* holder = new QWidget(button);
            holder->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* centre = new QHBoxLayout(holder);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::accentText(), holder), 0,
                              Qt::AlignCenter);
            overlay->addWidget(holder);
        }
        return button;
    }
    case PlanTaskStatusCase::done: {
        auto* check = new SymbolView(QStringLiteral("checkmark"),
                                     [] { return Type::font(Type::TextStyle::footnote, Type::Design::default_, Type::Weight::bold); },
                                     Colors::textSecondary());
        check->setAccessibleName(TaskListText::tr("Done"));
        return check;
    }
    case PlanTaskStatusCase::skipped:
    case PlanTaskStatusCase::unknown:
        break;
    }
    return nullptr;
}

// The installed effect itself records whether the row is dimmed, so a call that changes nothing
// returns early. Setting a null effect also deletes the old one.
void PlanTaskRow::dim()
{
    if (isCompleting_ == (graphicsEffect() != nullptr))
        return;
    if (!isCompleting_) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.6);
    setGraphicsEffect(dim);
}

// Returns false, with the row unchanged, for another task or when the task gains or loses its
// span; the caller then needs a new row. Otherwise the row keeps its widgets and only the parts
// that differ are renewed.
bool PlanTaskRow::setTask(SubjectPlanTask task, bool isCompleting, std::optional<PlanTaskObjectivesState> objectives)
{
    if (task.id != task_.id || hasObjectivesSpan(task) != hasObjectivesSpan(task_))
        return false;
    if (!(task == task_) || isCompleting != isCompleting_) {
        // Compared before the move below, after which the old lane is gone.
        const bool laneChanges = task.lane != task_.lane;
        task_ = std::move(task);
        isCompleting_ = isCompleting;
        listRow_->setTitle(task_.title);
        listRow_->setMeta(metaLine(task_));
        if (laneChanges) {
            auto* chip = new PlanLaneChip(task_.lane, laneChip_->parentWidget());
            // replaceWidget() hands back the old layout item, which the caller has to delete; the
            // chip itself is not deleted with it. The chip is hidden at once because deleteLater()
            // waits for the event loop, and the new one needs show() as its parent may already be
            // on screen.
            delete trailingRow_->replaceWidget(laneChip_, chip);
            laneChip_->hide();
            laneChip_->deleteLater();
            laneChip_ = chip;
            chip->show();
        }
        showStartControl();
        dim();
    }
    setObjectives(std::move(objectives));
    return true;
}

QAbstractButton* PlanTaskRow::startButton() const { return startSlot_->part<QAbstractButton>(); }

void PlanTaskRow::showStartControl()
{
    // Start, the done mark or nothing, keyed by what it shows: Start made again as a save begins or
    // ends (off under its spinner while it runs), the mark as the task is done. The keyboard on the
    // Start that goes goes to the one in its place when it is on, else to the row's main part.
    std::optional<QString> shown;
    switch (task_.status.value) {
    case PlanTaskStatusCase::todo:
        shown = isCompleting_ ? QStringLiteral("start.saving") : QStringLiteral("start");
        break;
    case PlanTaskStatusCase::done:
        shown = QStringLiteral("done");
        break;
    case PlanTaskStatusCase::skipped:
    case PlanTaskStatusCase::unknown:
        break;
    }
    // A hidden widget cannot take the keyboard, so the slot is shown before its part is set. It is
    // hidden only after setPart(), once the old part has gone.
    if (shown)
        startSlot_->show();
    startSlot_->setPart(
        shown, [](const QString& key) { return key; }, [this](const QString&) { return makeStartControl(); },
        [this](QWidget& part, const QString&) {
            // Refreshes the accessible name with the current title, as the title can change while
            // the key stays the same. The cast leaves a part that is not a button alone.
            if (auto* start = qobject_cast<QAbstractButton*>(&part))
                start->setAccessibleName(TaskListText::tr("Start: %1").arg(task_.title));
        });
    startSlot_->setVisible(shown.has_value());
}

// Equal objectives return early, so an open panel is not made again for nothing. The counter goes
// up before the rebuild because showPanel() uses it as the panel's key: going from 0 to 1 is what
// replaces the panel.
void PlanTaskRow::setObjectives(std::optional<PlanTaskObjectivesState> objectives)
{
    if (objectives == objectives_)
        return;
    objectives_ = std::move(objectives);
    ++objectivesShown_;
    if (detail_)
        rebuildObjectives();
}

void PlanTaskRow::rebuildObjectives()
{
    // The button stays while the task has objectives, showing their state as it comes: the
    // keyboard on it stays there as they land.
    if (objectivesButton_ && objectives_) {
        objectivesButton_->setState(*objectives_, sectionLabel(task_));
        showPanel();
        return;
    }
    // Reached when the button has to appear or go. Deleting a layout item leaves its widget alive,
    // so the widgets are removed separately, except the Start slot, which is added again below.
    while (QLayoutItem* item = detailLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != startSlot_) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    objectivesButton_ = nullptr;
    if (objectives_) {
        // The flag belongs to the row and not to the button, so a panel left open is open again if
        // the objectives go away and come back.
        objectivesButton_ = new PlanTaskObjectivesButton(
            *objectives_, sectionLabel(task_),
            Binding<bool>{[this] { return showObjectives_; }, [this](const bool& on) { showObjectives_ = on; }}, detail_);
        detailLayout_->addWidget(objectivesButton_, 1);
        connect(objectivesButton_, &PlanTaskObjectivesButton::expandedChanged, this, &PlanTaskRow::showPanel);
    } else {
        // Takes the place of the button's stretch, so Start stays at the far end of the line.
        detailLayout_->addStretch(1);
    }
    detailLayout_->addWidget(startSlot_, 0, Qt::AlignVCenter);
    showPanel();
}

PlanTaskObjectivesPanel* PlanTaskRow::objectivesPanel() const
{
    return panelSlot_ ? panelSlot_->part<PlanTaskObjectivesPanel>() : nullptr;
}

void PlanTaskRow::showPanel()
{
    // The learner's toggle opens and closes the panel with a fade and the row's height follows;
    // building the row does not.
    const MotionTransition toggle{.curve = Theme::Motion::standard()};
    // False while the row is being built or is off screen; the panel then appears at its final
    // size.
    const bool animated = isVisible();
    // Measured before the part is swapped, since the height animation starts from what is on
    // screen now.
    const int before = panelBox_->isVisible() ? panelBox_->height() : 0;
    // The panel shows the objectives as they stand: kept while they do, made again as they change.
    const QString key = QString::number(objectivesShown_);
    // A panel needs objectives, an open flag and a state that has left loading; when one is
    // missing, the slot is emptied.
    const std::optional<PlanTaskObjectivesState> shown =
        objectives_ && showObjectives_ && objectives_->hasPanel() ? objectives_ : std::nullopt;
    // The old part has to be drawn leaving before setPart() takes it away. This happens when the
    // panel closes or its key changes, and not when the same panel stays.
    QWidget* const was = panelSlot_->part();
    if (animated && was && (!shown || panelSlot_->keys().value(0) != key))
        drawLeaving(was, toggle, this);
    panelSlot_->setPart(
        shown, [key](const PlanTaskObjectivesState&) { return key; },
        [this](const PlanTaskObjectivesState& state) { return new PlanTaskObjectivesPanel(task_, state, sectionLabel(task_)); });
    QWidget* const now = panelSlot_->part();
    // Only a newly made panel fades in; one that was kept is already on screen.
    if (animated && now && now != was)
        enterWithMotion(now, toggle);
    if (!animated) {
        panelBox_->setVisible(now != nullptr);
        return;
    }
    // The box has to be visible during the animation even when closing. Opening to a hint of 120
    // runs from 0 to 120; closing runs from 120 to 0, and the callback then hides the box.
    panelBox_->setVisible(true);
    const int after = now ? panelBox_->sizeHint().height() : 0;
    const bool open = now != nullptr;
    animateHeight(panelBox_, before, after, toggle.curve, [box = panelBox_, open] { box->setVisible(open); });
}

} // namespace sorvel

#include "moc_PlanTaskRow.cpp"
