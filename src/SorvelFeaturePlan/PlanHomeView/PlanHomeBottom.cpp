#include "SorvelFeaturePlan/PlanHomeView/PlanHomeBottom.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldViews.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanSheet.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/TaskList/PlanNextTaskBar.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace sorvel {

using TaskListText::tr;

PlanHomeBottom::PlanHomeBottom(PlanHomeView& view) : view_(view) {}

void PlanHomeBottom::renderBar(const std::optional<SubjectPlanSnapshot>& snapshot)
{
    const std::optional<SubjectPlanTask> task = snapshot ? PlanHomeContent::nextTask(*snapshot) : std::nullopt;
    const std::optional<QString> taskId = task ? std::optional<QString>(task->id) : std::nullopt;
    // An objectives drawer opened for one task never stays open for the next.
    if (view_.barTaskId_ && taskId != view_.barTaskId_ && view_.barObjectivesOpen_) {
        view_.barObjectivesOpen_ = false;
        emit view_.barObjectivesOpenChanged();
    }
    if (taskId)
        view_.barTaskId_ = taskId;
    std::optional<BarInputs> inputs;
    if (task)
        inputs = BarInputs{*task, view_.viewModel_->tasks().completingTaskIds().contains(task->id),
                           PlanHomeObjectives::objectivesState(*task, view_.viewModel_->objectives().spanObjectives()),
                           0.4 * view_.viewportHeight_};
    if (inputs && view_.bar_ && inputs == shownBar_) {
        view_.barHost_->show();
        return;
    }
    shownBar_ = inputs;
    // The old bar goes once the new one shows: the keyboard on its Start goes on to the new Start.
    PlanNextTaskBar* old = std::exchange(view_.bar_, nullptr);
    const auto discardOld = qScopeGuard([old] { discardWidget(old); });
    if (!task) {
        view_.barHost_->hide();
        return;
    }
    view_.bar_ = new PlanNextTaskBar(
        *task, inputs->completing, inputs->objectives, inputs->drawerHeight,
        Binding<bool>{[this] { return view_.barObjectivesOpen_; }, [this](const bool& open) { view_.setBarObjectivesOpen(open); }},
        [this, task = *task] { view_.actions_->perform(PlanHomeControl::nextTaskBarOpen, {.task = task}); },
        [this, task = *task] { view_.actions_->perform(PlanHomeControl::nextTaskBarStart, {.task = task}); });
    view_.bar_->setObjectName(QStringLiteral("plan.nextTaskBar"));
    // The next task is what the learner opened the plan for: the keyboard starts on its Start, also
    // when the bar comes after the screen opened.
    KeyboardConventions::markLanding(view_.bar_->actionBar()->startButton());
    view_.barHost_->layout()->addWidget(view_.bar_);
    view_.bar_->show(); // now, not on the layout's next turn of the event loop
    view_.barHost_->show();
}

void PlanHomeBottom::renderToast()
{
    if (!view_.viewModel_)
        return;
    PlanHomeContent::ToastSources sources;
    sources.readyQuiz = view_.sectionMap_->readyQuizId().has_value();
    sources.holdUndo = view_.holds_->undo().has_value();
    sources.addAllUndo = view_.addAll_->undo().has_value();
    sources.excerptToast = view_.viewModel_->excerptToast();
    sources.mapToast = view_.sectionMap_->toast();
    sources.focusesToast = view_.focuses_->toast();
    sources.holdsToast = view_.holds_->toast();
    sources.addAllToast = view_.addAll_->toast();
    const PlanHomeContent::Toast chosen = PlanHomeContent::chooseToast(sources);
    // A message's time runs from when it is on screen: its owner is told then, the first in the
    // order the toast was chosen in.
    const auto messageSeen = [model = QPointer(view_.viewModel_), map = QPointer(view_.sectionMap_),
                              focuses = QPointer(view_.focuses_), holds = QPointer(view_.holds_),
                              addAll = QPointer(view_.addAll_)](const QString& text) {
        if (model && model->excerptToast() == text)
            model->excerptToastShown();
        else if (map && map->toast() == text)
            map->toastShown();
        else if (focuses && focuses->toast() == text)
            focuses->toastShown();
        else if (holds && holds->toast() == text)
            holds->toastShown();
        else if (addAll && addAll->toast() == text)
            addAll->toastShown();
    };
    // The undo toasts redraw for their sending flag even when the winner stays the same.
    if (chosen == view_.shownToast_ && chosen.kind != PlanHomeContent::Toast::Kind::holdUndo
        && chosen.kind != PlanHomeContent::Toast::Kind::addAllUndo && (view_.toast_ || chosen.kind == PlanHomeContent::Toast::Kind::none)) {
        // The same words posted again while on show are seen now, with time of their own.
        if (chosen.kind == PlanHomeContent::Toast::Kind::message && view_.toast_->isVisible())
            messageSeen(chosen.text);
        return;
    }
    // A new toast comes in from the bottom edge and the old one leaves that way; a redraw stays put.
    const bool changed = !(chosen == view_.shownToast_);
    const MotionTransition toastMotion{.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom};
    view_.shownToast_ = chosen;
    if (changed)
        leaveWithMotion(view_.toast_, toastMotion);
    else
        discardWidget(view_.toast_);
    view_.toast_ = nullptr;
    switch (chosen.kind) {
    case PlanHomeContent::Toast::Kind::none:
        return;
    case PlanHomeContent::Toast::Kind::quizReady: {
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* open = new SorvelButton(StatusCardTexts::text("Open", "map.quizReady.open"),
                                      SorvelTextButtonStyle{});
        open->setObjectName(QStringLiteral("map.quizReady.open"));
        QObject::connect(open, &QAbstractButton::clicked, &view_, [this] { view_.actions_->perform(PlanHomeControl::quizReadyOpen); });
        auto* dismiss = new SorvelButton(QString(), SorvelTextButtonStyle{});
        dismiss->setSymbol(QStringLiteral("xmark"));
        dismiss->setAccessibleName(tr("Dismiss"));
        dismiss->setObjectName(QStringLiteral("map.quizReady.dismiss"));
        QObject::connect(dismiss, &QAbstractButton::clicked, &view_, [this] { view_.actions_->perform(PlanHomeControl::quizReadyDismiss); });
        row->addWidget(open);
        row->addWidget(dismiss);
        view_.toast_ = new SorvelToast(tr("Your new quiz is ready."), actions);
        break;
    }
    case PlanHomeContent::Toast::Kind::holdUndo:
        // On a toast's surface, as the other toasts are.
        view_.toast_ = new SorvelToast(view_.holds_->undo()->message,
                                       SectionHoldUndoToast::control(*view_.holds_->undo(), view_.holds_->undoSending(), [this] {
                                           view_.actions_->perform(PlanHomeControl::sectionHoldUndo);
                                       }));
        // A learner who brought the keyboard to Undo gets to press it: the offer waits for them.
        KeyboardConventions::holdWhileReached(view_.toast_, [holds = QPointer(view_.holds_)](bool held) {
            if (holds)
                holds->holdUndo(held);
        });
        KeyboardConventions::whenOnScreen(view_.toast_, [holds = QPointer(view_.holds_)] {
            if (holds)
                holds->undoShown();
        });
        break;
    case PlanHomeContent::Toast::Kind::addAllUndo:
        view_.toast_ = new AddAllToPlanUndoToast(*view_.addAll_->undo(), view_.addAll_->undoSending(), [this] { view_.actions_->perform(PlanHomeControl::addAllUndo); });
        KeyboardConventions::holdWhileReached(view_.toast_, [addAll = QPointer(view_.addAll_)](bool held) {
            if (addAll)
                addAll->holdUndo(held);
        });
        KeyboardConventions::whenOnScreen(view_.toast_, [addAll = QPointer(view_.addAll_)] {
            if (addAll)
                addAll->undoShown();
        });
        break;
    case PlanHomeContent::Toast::Kind::message:
        view_.toast_ = new SorvelToast(chosen.text);
        // A hold's or an add's notice shown here gives its time from now, as on the section's own line.
        KeyboardConventions::whenOnScreen(view_.toast_, [messageSeen, text = chosen.text] { messageSeen(text); });
        break;
    }
    view_.toast_->setObjectName(QStringLiteral("plan.toast"));
    view_.toast_->setParent(&view_);
    view_.toast_->show();
    placeToast();
    if (changed)
        enterWithMotion(view_.toast_, toastMotion);
}

void PlanHomeBottom::placeToast()
{
    if (!view_.toast_)
        return;
    // 24 points above the bottom of the screen, or of the plan above its next-task bar.
    const QSize hint = view_.toast_->sizeHint();
    if (const int room = PlanHomeView::toastRoomFor(hint.height()); view_.toastRoom_->height() < room) {
        view_.toastRoom_->setFixedHeight(room);
        view_.layout_->activate();
    }
    const int bottom = (view_.barHost_->isVisible() ? view_.barHost_->geometry().top() : view_.height()) - 24;
    const int width = std::min(hint.width(), std::max(0, view_.width() - 32));
    view_.toast_->setGeometry((view_.width() - width) / 2, std::max(0, bottom - hint.height()), width, hint.height());
    view_.toast_->raise();
}

} // namespace sorvel
