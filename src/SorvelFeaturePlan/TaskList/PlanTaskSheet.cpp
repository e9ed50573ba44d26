#include "SorvelFeaturePlan/TaskList/PlanTaskSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/TaskList/PlanPeekLead.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Type = Theme::Typography;

SorvelButton* actionRow(const QString& title, const QString& symbol, const QString& identifier, QWidget* parent)
{
    auto* button = new SorvelButton(title, SorvelActionRowButtonStyle{}, parent);
    button->setSymbol(symbol);
    button->setObjectName(identifier);
    return button;
}

SorvelButton* textButton(const QString& title, ThemeColor color, QWidget* parent)
{
    return new SorvelButton(
        title,
        [color](const SorvelButton& self) {
            ButtonLook look = buttonLook(SorvelTextButtonStyle{}, self);
            look.labelColor = color;
            return look;
        },
        parent);
}

} // namespace

std::optional<PlanTaskSheet::NarrationAction> PlanTaskSheet::narrationAction(PlanRowNarrationStatus status)
{
    switch (status) {
    case PlanRowNarrationStatus::hidden:
        return std::nullopt;
    case PlanRowNarrationStatus::idle:
        return NarrationAction{TaskListText::tr("Generate narration"), QStringLiteral("speaker.wave.2"), true};
    case PlanRowNarrationStatus::preparing:
        return NarrationAction{TaskListText::tr("Generating narration"), QStringLiteral("hourglass"), false};
    case PlanRowNarrationStatus::ready:
        return NarrationAction{TaskListText::tr("Narration ready"), QStringLiteral("checkmark"), false};
    case PlanRowNarrationStatus::failed:
        return NarrationAction{TaskListText::tr("Retry narration"), QStringLiteral("exclamationmark.triangle"), true};
    }
    return std::nullopt;
}

void PlanTaskSheet::refuseNarration(const QString& sentence)
{
    if (!narration_)
        return;
    narration_->setText(sentence);
    narration_->setAccessibleName(sentence);
    narration_->setEnabled(false);
}

bool PlanTaskSheet::offersMarkDone(const PlanTaskKind& kind)
{
    return kind.value == PlanTaskKindCase::read_section || kind.value == PlanTaskKindCase::chat_reflection;
}

PlanTaskSheet::PlanTaskSheet(SubjectPlanTask task, bool isCompleting, PlanRowNarrationStatus narrationStatus,
                             std::function<void()> onPrepareNarration, std::function<void()> onComplete,
                             std::function<void()> onSkip, std::function<void()> onStart,
                             std::optional<StartRefusal> refusal, QWidget* parent)
    : QWidget(parent), task_(std::move(task))
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(new PlanPeekLead(task_.title, PlanTaskRow::metaLine(task_), nullptr, content));
    if (refusal) {
        refusal_ = new ThemedText(refusal->sentence, [] { return Type::font(Type::TextStyle::subheadline); }, Colors::textPrimary(),
                                  content);
        refusal_->setObjectName(QStringLiteral("plan.taskSheet.refusal"));
        stack->addWidget(refusal_);
    }

    auto* group = new SorvelRowGroup(std::nullopt, content);
    // Skip and its question are both rows of the list, one of them hidden: the list hands the
    // keyboard from the one that hides to the one standing in its place.
    actions_ = new SorvelKeyedBox(Qt::Vertical, group);
    group->setRows({actions_});
    QList<QString> keys;
    QList<QWidget*> rows;
    if (const auto shown = narrationAction(narrationStatus)) {
        narration_ = actionRow(shown->title, shown->symbol, QStringLiteral("plan.taskSheet.narration"), actions_);
        narration_->setEnabled(shown->enabled);
        connect(narration_, &QAbstractButton::clicked, this, [onPrepareNarration] { onPrepareNarration(); });
        keys << QStringLiteral("narration");
        rows << narration_;
    }
    if (offersMarkDone(task_.kind)) {
        complete_ = actionRow(TaskListText::tr("Mark done"), QStringLiteral("checkmark"), QStringLiteral("plan.taskSheet.complete"), actions_);
        complete_->setEnabled(!isCompleting);
        connect(complete_, &QAbstractButton::clicked, this, [onComplete] { onComplete(); });
        keys << QStringLiteral("complete");
        rows << complete_;
    }
    skip_ = actionRow(TaskListText::tr("Skip"), QStringLiteral("forward"), QStringLiteral("plan.taskSheet.skip"), actions_);
    skip_->setRole(SorvelButton::Role::destructive);
    skip_->setEnabled(!isCompleting);
    connect(skip_, &QAbstractButton::clicked, this, [this] { setConfirmingSkip(true); });
    keys << QStringLiteral("skip");
    rows << skip_;

    confirmation_ = new QWidget(actions_);
    confirmation_->setMinimumHeight(52);
    confirmationLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, confirmation_);
    confirmationLayout_->setContentsMargins(16, 4, 8, 4);
    question_ = new ThemedText(TaskListText::tr("Skip this task today?"),
                               [] { return Type::font(Type::TextStyle::subheadline, Type::Design::default_, Type::Weight::semibold); },
                               Colors::textPrimary(), confirmation_);
    confirmationButtons_ = new QWidget(confirmation_);
    auto* buttons = new QHBoxLayout(confirmationButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    keep_ = textButton(TaskListText::tr("Keep"), Colors::textPrimary(), confirmationButtons_);
    keep_->setObjectName(QStringLiteral("plan.taskSheet.keep"));
    connect(keep_, &QAbstractButton::clicked, this, [this] { setConfirmingSkip(false); });
    skipConfirm_ = textButton(TaskListText::tr("Skip task"), Colors::dangerText(), confirmationButtons_);
    skipConfirm_->setRole(SorvelButton::Role::destructive);
    skipConfirm_->setObjectName(QStringLiteral("plan.taskSheet.skipConfirm"));
    connect(skipConfirm_, &QAbstractButton::clicked, this, [onSkip] { onSkip(); });
    buttons->addWidget(keep_);
    buttons->addWidget(skipConfirm_);
    confirmation_->installEventFilter(this);
    confirmation_->hide();
    keys << QStringLiteral("skipQuestion");
    rows << confirmation_;
    actions_->setRows(keys, [&rows](qsizetype index) { return rows[index]; });
    // The actions are rows of one list: one Tab stop that the arrows walk, so Tab goes from them
    // straight to Start.
    KeyboardConventions::makeRowsOneTabStop(actions_);
    stack->addWidget(group);
    stack->addStretch(1);

    if (refusal) {
        // What the learner can do instead is what they came for: the keyboard lands on it.
        start_ = new SorvelButton(refusal->insteadTitle, SorvelPrimaryButtonStyle{});
        start_->setObjectName(QStringLiteral("plan.taskSheet.instead"));
        KeyboardConventions::markLanding(start_);
        connect(start_, &QAbstractButton::clicked, this, [onInstead = refusal->onInstead] {
            if (onInstead)
                onInstead();
        });
    } else {
        start_ = new SorvelButton(TaskListText::tr("Start"), SorvelPrimaryButtonStyle{});
        start_->setSymbol(QStringLiteral("play.fill"));
        start_->setObjectName(QStringLiteral("plan.taskSheet.start"));
        connect(start_, &QAbstractButton::clicked, this, [onStart] { onStart(); });
    }
    start_->setEnabled(!isCompleting);
    start_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    sheet_ = new SorvelPeekSheet(TaskListText::tr("Task"), std::nullopt, content, start_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet_);
    arrangeConfirmation();
}

void PlanTaskSheet::setConfirmingSkip(bool on)
{
    if (on != confirmingSkip_ && isVisible()) {
        const MotionTransition swap{.curve = Theme::Motion::standard()};
        drawLeaving(on ? skip_ : confirmation_, swap);
        enterWithMotion(on ? confirmation_ : skip_, swap);
    }
    // The row the learner worked hides; the list hands its keyboard to the one standing in its
    // place, its ring as it was: Keep (the answer that changes nothing, the question's main
    // control) for Skip, Skip again for Keep.
    confirmingSkip_ = on;
    actions_->setRows(actions_->keys(), {}, [this](QWidget* row, qsizetype) {
        if (row == skip_)
            skip_->setVisible(!confirmingSkip_);
        else if (row == confirmation_)
            confirmation_->setVisible(confirmingSkip_);
        return true;
    });
    arrangeConfirmation();
}

bool PlanTaskSheet::confirmationIsOneLine() const
{
    return confirmationLayout_->direction() == QBoxLayout::LeftToRight;
}

bool PlanTaskSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == confirmation_ && event->type() == QEvent::Resize)
        arrangeConfirmation();
    return QWidget::eventFilter(watched, event);
}

void PlanTaskSheet::arrangeConfirmation()
{
    // One line when the question and both buttons fit the width at their ideal sizes, else the
    // question above the buttons.
    const QMargins margins = confirmationLayout_->contentsMargins();
    const int available = confirmation_->width() - margins.left() - margins.right();
    const int needed = question_->sizeHint().width() + 8 + confirmationButtons_->sizeHint().width();
    const bool oneLine = needed <= available;
    if (oneLine == confirmationIsOneLine() && confirmationLayout_->count() > 0)
        return;
    while (confirmationLayout_->count() > 0)
        delete confirmationLayout_->takeAt(0);
    if (oneLine) {
        confirmationLayout_->setDirection(QBoxLayout::LeftToRight);
        confirmationLayout_->setSpacing(8);
        confirmationLayout_->addWidget(question_, 1, Qt::AlignVCenter);
        confirmationLayout_->addWidget(confirmationButtons_, 0, Qt::AlignVCenter);
    } else {
        confirmationLayout_->setDirection(QBoxLayout::TopToBottom);
        confirmationLayout_->setSpacing(4);
        confirmationLayout_->addWidget(question_);
        confirmationLayout_->addWidget(confirmationButtons_, 0, Qt::AlignLeading);
    }
}

} // namespace sorvel

#include "moc_PlanTaskSheet.cpp"
