/*
 * Keeps the reading sheets in step with two model values, the plan's reading task and the map's
 * section reading. A change in either one runs sync(), which compares the values with the sheets
 * held and then dismisses or presents. News travels back through callbacks: closing a sheet clears
 * its model value, completions and saves apply a snapshot, and excerpts end in sendTaskExcerpt().
 * The callbacks hold QPointers, so one that runs after its target is gone does nothing.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReadingSessions.h"

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

namespace sorvel {

PlanHomeReadingSessions::PlanHomeReadingSessions(PlanHomeModels models, std::optional<DocumentsFeatureDependencies> documents,
                                                 ReadingSessionServices services, QWidget* anchor, QObject* parent)
    : QObject(parent), models_(std::move(models)), documents_(std::move(documents)), services_(std::move(services)),
      anchor_(anchor)
{
    if (models_.viewModel)
        onPartChanged(&models_.viewModel->tasks(), this, [tasks = &models_.viewModel->tasks()] { return tasks->readingTask(); },
                      [this] { sync(); });
    if (models_.sectionMap)
        onPartChanged(models_.sectionMap, this, [map = models_.sectionMap] { return map->reading(); },
                      [this] { sync(); });
    // Picks up a reading that was already set before this object was made, since no change would
    // announce it.
    sync();
}

SorvelSheetHost* PlanHomeReadingSessions::taskSheet() const
{
    return taskSheet_.get();
}

SorvelSheetHost* PlanHomeReadingSessions::sectionSheet() const
{
    return sectionSheet_.get();
}

std::optional<qint64> PlanHomeReadingSessions::todayPlannedMinutes(const std::optional<SubjectPlanSnapshot>& snapshot)
{
    if (!snapshot)
        return std::nullopt;
    // With a plain-language estimate of 25 and 40 recommended minutes the answer is 25; the 40
    // counts only when the plan has no plain-language part.
    if (snapshot->todayInPlainLanguage)
        return snapshot->todayInPlainLanguage->estimatedMinutes;
    return snapshot->today.recommendedMinutes;
}

PdfStudySessionView::Opener PlanHomeReadingSessions::taskOpener(const SubjectPlanTask& task)
{
    PdfStudySessionView::Opener opener;
    QPointer<PlanHomeViewModel> viewModel = models_.viewModel;
    // Without a plan model the opener goes back as it was made, with none of the callbacks below
    // set.
    if (!viewModel)
        return opener;
    opener.currentSnapshot = viewModel->snapshot();
    opener.nextTask = viewModel->nextTodoTask(task);
    // Worked out from the snapshot just stored in the opener, so the minutes and the plan handed
    // over agree.
    opener.todayPlannedMinutes = todayPlannedMinutes(opener.currentSnapshot);
    // Only the model value is cleared here. The sheet goes because that change runs sync(), which
    // finds a sheet without a task.
    opener.onDismiss = [viewModel] {
        if (viewModel)
            viewModel->tasks().clearReadingTask();
    };
    opener.onCompleted = [viewModel](const std::optional<SubjectPlanSnapshot>& snapshot) {
        if (viewModel)
            viewModel->applySnapshot(snapshot, false);
    };
    // The model starts the next plan task itself; the task handed over is not needed.
    opener.onOpenNextTask = [viewModel](const SubjectPlanTask&) {
        if (viewModel)
            viewModel->successor().continueAfterReading();
    };
    opener.onExcerptHandoff = [self = QPointer<PlanHomeReadingSessions>(this)](const PdfExcerptHandoff& handoff) {
        if (self)
            self->sendTaskExcerpt(handoff);
    };
    return opener;
}

PdfStudySessionView::Opener PlanHomeReadingSessions::sectionOpener()
{
    PdfStudySessionView::Opener opener;
    QPointer<SectionMapViewModel> map = models_.sectionMap;
    opener.onDismiss = [map] {
        if (map)
            map->endReading();
    };
    opener.onExcerptHandoff = [self = QPointer<PlanHomeReadingSessions>(this)](const PdfExcerptHandoff& handoff) {
        if (self)
            self->sendSectionExcerpt(handoff);
    };
    return opener;
}

void PlanHomeReadingSessions::sectionReadSaved(const PlanActivityResult& result)
{
    if (models_.viewModel)
        models_.viewModel->applySnapshot(result.snapshot, false);
    if (models_.sectionMap)
        models_.sectionMap->load();
    // A snapshot that came with projectionPending set is applied above and still read again here,
    // because it does not yet show the save in full.
    if ((!result.snapshot || result.projectionPending) && models_.viewModel)
        models_.viewModel->reads().refetchSnapshot();
}

void PlanHomeReadingSessions::sendTaskExcerpt(const PdfExcerptHandoff& handoff)
{
    if (models_.viewModel)
        models_.viewModel->sendExcerptToChat(handoff);
}

void PlanHomeReadingSessions::sendSectionExcerpt(const PdfExcerptHandoff& handoff)
{
    // The map gives up its reading before the excerpt goes on; from there both kinds of reading
    // share one path to the chat.
    if (models_.sectionMap)
        models_.sectionMap->endReading();
    sendTaskExcerpt(handoff);
}

void PlanHomeReadingSessions::sync()
{
    // A value here also proves that its model is present, so the presenting branches below use
    // that model without another test.
    const std::optional<SubjectPlanTask> task = models_.viewModel ? models_.viewModel->tasks().readingTask() : std::nullopt;
    const std::optional<MapSectionRead> section = models_.sectionMap ? models_.sectionMap->reading() : std::nullopt;
    // Without the documents bundle nothing can be read here; the readings stay set.
    if (!documents_ || !anchor_)
        return;
    // The holder is emptied before the sheet is dismissed. The sheet's close callback tests the
    // holder, so a dismissal from here is not taken for the learner closing it.
    if (!task && taskSheet_.get())
        taskSheet_.release()->dismiss();
    if (!section && sectionSheet_.get())
        sectionSheet_.release()->dismiss();

    if (task && !taskSheet_.get()) {
        auto* view = new PdfStudySessionView(models_.viewModel->setId(), *task, models_.viewModel->dependencies(),
                                             *documents_, taskOpener(*task), services_);
        // Held as a QPointer only: it turns null when the view is deleted, so taskSession() may
        // return null.
        taskSession_ = view;
        // A sheet the learner closes ends the reading.
        taskSheet_ = SorvelSheetHost::present(anchor_, view, [self = QPointer<PlanHomeReadingSessions>(this)] {
            // A sheet still held means the learner closed it. The holder is cleared before the
            // reading, because clearing the reading brings sync() back, and it must not find a
            // sheet to dismiss a second time.
            if (self && self->models_.viewModel && self->taskSheet_.get()) {
                self->taskSheet_ = nullptr;
                self->models_.viewModel->tasks().clearReadingTask();
            }
        });
    }
    if (section && !sectionSheet_.get()) {
        QPointer<PlanHomeReadingSessions> self(this);
        // The set id and dependencies come from the plan when there is one; a map alone gives its
        // own id and default dependencies. The save callback goes in with the model, as
        // sectionOpener() carries only the dismissal and the excerpts.
        auto model = PdfStudySessionView::makeSectionReadModel(
            models_.viewModel ? models_.viewModel->setId() : models_.sectionMap->setId(), *section,
            models_.viewModel ? models_.viewModel->dependencies() : PlanFeatureDependencies{}, *documents_, services_,
            [self](const PlanActivityResult& result) {
                if (self)
                    self->sectionReadSaved(result);
            });
        auto* view = new PdfStudySessionView(std::move(model), sectionOpener());
        sectionSession_ = view;
        sectionSheet_ = SorvelSheetHost::present(anchor_, view, [self] {
            if (self && self->models_.sectionMap && self->sectionSheet_.get()) {
                self->sectionSheet_ = nullptr;
                self->models_.sectionMap->endReading();
            }
        });
    }
}

} // namespace sorvel

#include "moc_PlanHomeReadingSessions.cpp"
