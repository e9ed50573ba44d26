/*
 * Keeps at most one sheet on screen in step with the screen's peek, and acts on what was chosen in
 * it after it has gone. A changed peek enters through peekChanged(), which dismisses the sheet on
 * show and presents the next. The host's closing callback leads to sheetGone(), which empties the
 * shared state (`host_`, `sheet_`, `shownId_`) before it touches the screen again, and then to
 * handlePeekFollowUp().
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeeks.h"

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreenPort.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

namespace sorvel {

PlanHomePeeks::PlanHomePeeks(PlanHomeModels models, PlanHomeScreenPort& screen, QWidget* anchor,
                             std::shared_ptr<Clock> clock, OpenQuizResults onOpenQuizResults,
                             PlanHomePeekSheet::DoneTodayFactory doneToday, PlanHomePeekSheet::OpenObjectives openObjectives,
                             QObject* parent)
    : QObject(parent), models_(std::move(models)), screen_(screen), anchor_(anchor), clock_(std::move(clock)),
      onOpenQuizResults_(std::move(onOpenQuizResults)), doneToday_(std::move(doneToday)),
      openObjectives_(std::move(openObjectives))
{
    // A task refused as the learner asked to start it opens its own sheet, which says why.
    if (PlanHomeViewModel* viewModel = models_.viewModel)
        onPartChanged(&viewModel->tasks(), this, [tasks = &viewModel->tasks()] { return tasks->refusedTask(); },
                      [this, tasks = &viewModel->tasks()] {
                          const std::optional<SubjectPlanTask> refused = tasks->refusedTask();
                          if (!refused)
                              return;
                          // Cleared before the peek is set, so the same refusal is not acted on
                          // twice; `refused` is a copy and stays usable.
                          tasks->clearRefusedTask();
                          screen_.setPeek(PlanHomePeek::task(*refused));
                      });
}

SorvelSheetHost* PlanHomePeeks::host() const
{
    return host_.get();
}

void PlanHomePeeks::peekChanged()
{
    const std::optional<PlanHomePeek> peek = screen_.peek();
    const std::optional<QString> id = peek ? std::optional(peek->id()) : std::nullopt;
    // An unchanged identity needs nothing while its sheet is up, nor does no peek when none was
    // shown. With A shown and B asked for, the ids differ: A is dismissed, then B presented.
    if (id == shownId_ && (host_.get() || !id))
        return;
    if (host_.get())
        // Dismissing runs the follow-up of the sheet that goes; the next one opens after it.
        host_->dismiss();
    if (peek)
        present(*peek);
}

void PlanHomePeeks::present(const PlanHomePeek& peek)
{
    // Returning before `shownId_` is written leaves the peek unrecorded, so a later call can try
    // again.
    if (!anchor_)
        return;
    shownId_ = peek.id();
    auto* sheet = new PlanHomePeekSheet(peek, models_.viewModel, clock_, doneToday_, openObjectives_,
                                        [this](const PlanHomePeekFollowUp& followUp) { screen_.setPeekFollowUp(followUp); });
    sheet_ = sheet;
    // `sheet` is captured just to be compared: a callback from a sheet that is no longer the
    // current one must not tear down its successor.
    host_ = SorvelSheetHost::present(anchor_, sheet, [self = QPointer<PlanHomePeeks>(this), sheet] {
        if (self && self->sheet_ == sheet)
            self->sheetGone();
    });
    connect(sheet, &PlanHomePeekSheet::dismissRequested, this, [this, sheet] {
        if (host_.get() && sheet_ == sheet)
            host_->dismiss();
    });
}

void PlanHomePeeks::sheetGone()
{
    host_ = nullptr;
    sheet_ = nullptr;
    const std::optional<PlanHomePeek> peek = screen_.peek();
    // Emptied before setPeek(), which can lead back into peekChanged(): with neither a peek nor a
    // shown id, that call returns at once.
    const std::optional<QString> goneId = std::exchange(shownId_, std::nullopt);
    // A sheet closed by the learner or by its own action clears the peek; one replaced by another
    // peek leaves the new one in place.
    if (peek && peek->id() == goneId)
        screen_.setPeek(std::nullopt);
    handlePeekFollowUp();
}

void PlanHomePeeks::handlePeekFollowUp()
{
    const std::optional<PlanHomePeekFollowUp> followUp = screen_.peekFollowUp();
    // Taken out of the screen before it is carried out, so an action that leads back here finds
    // nothing to repeat.
    screen_.setPeekFollowUp(std::nullopt);
    if (!followUp)
        return;
    PlanHomeViewModel* viewModel = models_.viewModel;
    // The payload is dereferenced untested, so the kind must come with its value: a plan task for
    // start, complete and skip, a completion for receipt.
    switch (followUp->kind()) {
    case PlanHomePeekFollowUp::Kind::start:
        // The time the sheet went, not the time the action was chosen.
        if (viewModel)
            viewModel->tasks().launchTask(followUp->planTask()->id, followUp->planTask(), std::nullopt, clock_->now());
        return;
    case PlanHomePeekFollowUp::Kind::complete:
        if (viewModel)
            viewModel->tasks().completeTask(*followUp->planTask());
        return;
    case PlanHomePeekFollowUp::Kind::skip:
        if (viewModel)
            viewModel->tasks().skipTask(*followUp->planTask());
        return;
    case PlanHomePeekFollowUp::Kind::receipt:
        if (onOpenQuizResults_)
            onOpenQuizResults_(*followUp->completion());
        return;
    case PlanHomePeekFollowUp::Kind::chooseExamDate: screen_.setShowingPlanSettings(true); return;
    case PlanHomePeekFollowUp::Kind::openQuizzes:
        if (viewModel && viewModel->onOpenTab())
            viewModel->onOpenTab()({.destination = QStringLiteral("quizzes")});
        return;
    }
}

} // namespace sorvel

#include "moc_PlanHomePeeks.cpp"
