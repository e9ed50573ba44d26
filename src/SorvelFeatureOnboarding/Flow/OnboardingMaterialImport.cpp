/*
 * Takes picked PDFs from the learner's choice to a recorded batch. importPicked screens the paths
 * and hands the accepted ones to importPdfs, whose importFlow stages the copies, has record write
 * them into the draft and then starts the transfer. File work alternates with short onModel steps,
 * which are where the draft and the port are touched. The uploading flag serves as the lock: each
 * flow claims it in its first model step, and importPicked must give it back before importPdfs can
 * claim it.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialImport.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialFiles.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

namespace sorvel {

namespace {

QString say(const char* text) { return QCoreApplication::translate("Onboarding", text); }

} // namespace

OnboardingMaterialImport::OnboardingMaterialImport(OnboardingFlowPort& home, QObject* parent) : QObject(parent), home_(home) {}

// The task gets a guarded pointer and the flows taken at the call, so it never holds the part by a
// bare pointer.
TaskHandle OnboardingMaterialImport::importPdfs(const QStringList& paths)
{
    return home_.spawn([part = QPointer(this), flows = home_.flows(), paths] { importFlow(part, flows, paths); });
}

TaskHandle OnboardingMaterialImport::importPicked(const QStringList& paths,
                                                  std::function<void(const std::optional<QString>&)> refused)
{
    return home_.spawn([part = QPointer(this), paths, refused = std::move(refused)] {
        // When the batch is filled, the lock is taken or nothing was picked, the flow ends here
        // and `refused` is not called.
        const bool started = onModel(part, [&](OnboardingMaterialImport& import) {
            OnboardingFlowPort& home = import.home_;
            if (!home.draft().materialBatch().isEmpty() || home.isUploadingMaterials() || paths.isEmpty())
                return false;
            home.setUploadingMaterials(true);
            return true;
        });
        if (!started)
            return;
        // Tells the guard below that the lock was already given back. Without it, the guard could
        // clear the lock after the import started in the last step had claimed it.
        bool ended = false;
        // A check cancelled or failed gives the lock back too, while the model lives.
        const auto end = qScopeGuard([&] {
            if (!ended)
                postToModel(part, [](OnboardingMaterialImport& import) { import.home_.setUploadingMaterials(false); });
        });
        const OnboardingPdfPartition partition = OnboardingMaterialFiles::partitionBySize(paths);
        onModel(part, [&](OnboardingMaterialImport& import) {
            ended = true;
            import.home_.setUploadingMaterials(false);
            // Called even when every pick passes, then with no value. Two refusals arrive as one
            // text of two lines.
            if (refused)
                refused(partition.messages.isEmpty() ? std::nullopt
                                                     : std::optional(partition.messages.join(QLatin1Char('\n'))));
            // Must follow the release of the lock, because importFlow does nothing while the
            // uploading flag is set.
            if (!partition.accepted.isEmpty())
                import.importPdfs(partition.accepted);
        });
    });
}

// Claims the lock, stages each pick, records the batch and starts the transfer. A failed copy ends
// in a preparation error, a cancellation in deleted copies.
void OnboardingMaterialImport::importFlow(const QPointer<OnboardingMaterialImport>& part, const OnboardingFlows& flows,
                                          const QStringList& paths)
{
    struct Start {
        QString root;
        std::shared_ptr<RandomSource> random;
    };
    // The check and the claim share one model step, so of two imports started together the second
    // finds the flag set and ends. The root and the random source are taken along so that copying
    // needs no further model access.
    const auto start = onModel(part, [&](OnboardingMaterialImport& import) -> std::optional<Start> {
        OnboardingFlowPort& home = import.home_;
        // The import only fills an empty batch; files of a batch change by replacement and removal.
        if (!home.draft().materialBatch().isEmpty() || home.isUploadingMaterials() || paths.isEmpty())
            return std::nullopt;
        home.setUploadingMaterials(true);
        home.setPreparationError(std::nullopt);
        return Start{home.services().stagingRoot, home.services().random};
    });
    if (!start)
        return;

    // Declared outside the guarded block so that copies made before a cancellation can still be
    // found and deleted.
    QList<OnboardingMaterialFile> batch;
    const std::exception_ptr failure = failureOf([&] {
        if (start->root.isEmpty())
            throw Error(say("Sorvel could not find its folder for your files."));
        const QString batchFolder = OnboardingStagingFolder::child(start->root, randomUuidText(*start->random));
        for (const QString& path : paths) {
            // One wrong extension ends the whole import, even after earlier picks were copied.
            if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf"))
                throw SorvelError::validation(say("Choose PDF files."));
            // One folder per pick keeps two picks of one name apart.
            const QString folder = OnboardingStagingFolder::child(batchFolder, randomUuidText(*start->random));
            // The file's id is drawn apart from its folder's name. An import of two picks draws
            // five ids: one for the batch folder and two for each pick.
            batch.append(OnboardingMaterialFiles::stageCopy(path, folder, QUuid::fromString(randomUuidText(*start->random))));
        }
    });
    // Copies no draft records are nobody's: once the flow ends before the draft holds them (the
    // model was released), they go.
    const auto abandon = [&] {
        for (const OnboardingMaterialFile& file : batch)
            OnboardingStagingFolder::deleteStagedCopy(start->root, file.localURL);
    };
    // Tested before the general failure, because a cancellation is passed on to the task and not
    // shown as an error.
    if (isError<CancellationError>(failure)) {
        abandon();
        std::rethrow_exception(failure);
    }
    if (failure) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(part, [&](OnboardingMaterialImport& import) {
            import.home_.setPreparationError(message);
            import.home_.setUploadingMaterials(false);
        });
        return;
    }

    // Only record is covered: once it succeeds the draft refers to the copies, and deleting them
    // would leave the batch without its files.
    try {
        // The first pick names the subject, without its last suffix: "Unit.1.pdf" gives "Unit.1".
        // The list is not empty, as the first step made sure.
        record(part, batch, QFileInfo(paths.first()).completeBaseName());
    } catch (const CancellationError&) {
        abandon();
        throw;
    }
    // The materials step's watch may start its own run on the new batch first; whichever run holds
    // the lock gives it up, so nothing is cleared here.
    flows.transferMaterials();
}

// Replaces the batch and resets the answers tied to earlier material in one edit, so no half-reset
// draft is saved.
void OnboardingMaterialImport::record(const QPointer<OnboardingMaterialImport>& part, const QList<OnboardingMaterialFile>& batch,
                                      const QString& subjectName)
{
    onModel(part, [&](OnboardingMaterialImport& import) {
        OnboardingFlowPort& home = import.home_;
        const QDateTime now = home.now();
        home.editDraft([&](OnboardingDraft& draft) {
            draft.studyOptionSelections.clear();
            draft.noMaterialsYet = false;
            draft.noMaterialsSubjectName.reset();
            draft.setMaterialBatch(batch);
            draft.materialPreparationComplete = false;
            // One manual schedule is made, however many files the batch has.
            draft.courseSchedules = {OnboardingSubjectSchedule::manual(subjectName, {})};
            draft.setUpcomingExams({}, now, home.services().zone);
            draft.identityGoalDate.reset();
            draft.reviewStartDate.reset();
            draft.excludedParts.clear();
            draft.readingScheduleConfirmed = false;
            draft.aiStudyPlannerEnabled = true;
            draft.pureLearningMode = false;
            draft.publicCurriculumVertical.reset();
            draft.applyInferredCurriculum(std::nullopt);
            draft.curriculumInference.reset();
        });
        home.saveDraft();
        // Released last: by now the batch is filled, which keeps a new import out, and the
        // transfer run can claim the lock.
        home.setUploadingMaterials(false);
    });
}

} // namespace sorvel
