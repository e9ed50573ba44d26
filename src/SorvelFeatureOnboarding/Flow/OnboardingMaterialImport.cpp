#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialImport.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialTransfer.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sorvel {

namespace {

QString say(const char* text) { return QCoreApplication::translate("Onboarding", text); }

QString tooLarge(const QString& fileName) { return say("%1: choose a PDF no larger than 500 MB.").arg(fileName); }

} // namespace

OnboardingContainerViewModel::PdfPartition OnboardingMaterialImport::partitionBySize(const QStringList& paths)
{
    Model::PdfPartition partition;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A size that cannot be read lets the pick through; the import records the copy's size.
        if (info.exists() && info.size() > Model::maximumPdfBytes)
            partition.messages.append(tooLarge(info.fileName()));
        else
            partition.accepted.append(path);
    }
    return partition;
}

std::optional<QString> OnboardingMaterialImport::refusalOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().toLower() != QLatin1String("pdf"))
        return say("Choose PDF files.");
    if (info.exists() && info.size() > Model::maximumPdfBytes)
        return tooLarge(info.fileName());
    return std::nullopt;
}

OnboardingMaterialFile OnboardingMaterialImport::stageCopy(const QString& path, const QString& folder, const QUuid& id)
{
    const QString fileName = QFileInfo(path).fileName();
    if (!QDir().mkpath(folder))
        throw Error(say("Sorvel could not make room for %1. Check the free space and try again.").arg(fileName));
    const QString destination = OnboardingStagingFolder::child(folder, fileName);
    try {
        AtomicFileWriter(destination).copyIn(path);
    } catch (const Error& error) {
        FeatureLog::error(QStringLiteral("onboarding.material.copy.failed"), FeatureLog::errorFields(error));
        throw Error(say("Sorvel could not copy %1. Try again.").arg(fileName));
    }
    return OnboardingMaterialFile{
        .id = id, .fileName = fileName, .localURL = QUrl::fromLocalFile(destination), .byteCount = QFileInfo(destination).size()};
}

void OnboardingMaterialImport::importPdfs(const QPointer<Model>& model, const QStringList& paths)
{
    struct Start {
        QString root;
        std::shared_ptr<RandomSource> random;
    };
    const auto start = onModel(model, [&](Model& m) -> std::optional<Start> {
        // The import only fills an empty batch; files of a batch change by replacement and removal.
        if (!m.draft_.materialBatch().isEmpty() || m.isUploadingMaterials_ || paths.isEmpty())
            return std::nullopt;
        m.isUploadingMaterials_ = true;
        m.preparationError_.reset();
        emit m.changed();
        return Start{m.services_.stagingRoot, m.services_.random};
    });
    if (!start)
        return;

    QList<OnboardingMaterialFile> batch;
    const std::exception_ptr failure = failureOf([&] {
        if (start->root.isEmpty())
            throw Error(say("Sorvel could not find its folder for your files."));
        const QString batchFolder = OnboardingStagingFolder::child(start->root, randomUuidText(*start->random));
        for (const QString& path : paths) {
            if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf"))
                throw SorvelError::validation(say("Choose PDF files."));
            // One folder per pick keeps two picks of one name apart.
            const QString folder = OnboardingStagingFolder::child(batchFolder, randomUuidText(*start->random));
            batch.append(stageCopy(path, folder, QUuid::fromString(randomUuidText(*start->random))));
        }
    });
    if (failure) {
        const QString message = FeatureLog::userMessage(failure);
        onModel(model, [&](Model& m) {
            m.preparationError_ = message;
            m.isUploadingMaterials_ = false;
            emit m.changed();
        });
        return;
    }

    onModel(model, [&](Model& m) {
        OnboardingDraft& draft = m.draft_;
        draft.studyOptionSelections.clear();
        draft.noMaterialsYet = false;
        draft.noMaterialsSubjectName.reset();
        draft.setMaterialBatch(batch);
        draft.materialPreparationComplete = false;
        draft.courseSchedules = {OnboardingSubjectSchedule::manual(QFileInfo(paths.first()).completeBaseName(), {})};
        draft.setUpcomingExams({}, m.now(), m.services_.zone);
        draft.identityGoalDate.reset();
        draft.reviewStartDate.reset();
        draft.excludedParts.clear();
        draft.readingScheduleConfirmed = false;
        draft.aiStudyPlannerEnabled = true;
        draft.pureLearningMode = false;
        draft.publicCurriculumVertical.reset();
        draft.applyInferredCurriculum(std::nullopt);
        draft.curriculumInference.reset();
        m.saveDraft();
        m.isUploadingMaterials_ = false;
        emit m.changed();
    });
    // The materials step's watch may start its own run on the new batch first; whichever run holds
    // the lock gives it up, so nothing is cleared here.
    OnboardingMaterialTransfer::run(model);
}

UploadedPdf OnboardingMaterialImport::uploadMaterialFile(const Uploads& uploads, const OnboardingMaterialFile& file,
                                                         const QString& setId, const UploadProgressHandler& onProgress)
{
    if (uploads.durableUploads) {
        try {
            return awaitDurableUpload(*uploads.durableUploads, setId, file, onProgress);
        } catch (const DurableUploadNotAdmitted&) {
            FeatureLog::error(QStringLiteral("onboarding.durable.not-admitted"));
        }
    }
    if (!uploads.uploadsRepository)
        throw SorvelError::notConfigured(QStringLiteral("Uploads"));
    const QString path = file.localURL.toLocalFile();
    if (file.requestId)
        return uploads.uploadsRepository->uploadOnboardingPdf(setId, path, *file.requestId, onProgress);
    return uploads.uploadsRepository->uploadPdf(setId, path, onProgress);
}

UploadedPdf OnboardingMaterialImport::awaitDurableUpload(DurableUploadCoordinating& coordinator, const QString& setId,
                                                         const OnboardingMaterialFile& file,
                                                         const UploadProgressHandler& onProgress)
{
    const auto ofFile = [&](const QList<DurableUploadSnapshot>& snapshots) -> const DurableUploadSnapshot* {
        for (const DurableUploadSnapshot& snapshot : snapshots)
            if (snapshot.uploadId == file.id)
                return &snapshot;
        return nullptr;
    };
    // An upload the coordinator already knows is reconciled, never queued twice.
    if (ofFile(coordinator.snapshots()))
        coordinator.reconcileUploads();
    else
        coordinator.enqueueUpload(file.localURL.toLocalFile(), setId,
                                  file.requestId ? UploadIntent::onboardingPlan(*file.requestId) : UploadIntent{}, file.id);

    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        throw CancellationError();
    Channel<QList<DurableUploadSnapshot>> published;
    const auto subscription = coordinator.snapshotsPublisher(
        app, [sender = published.sender()](const QList<DurableUploadSnapshot>& snapshots) { sender.send(snapshots); });
    while (const auto snapshots = published.next()) {
        const DurableUploadSnapshot* snapshot = ofFile(*snapshots);
        if (!snapshot)
            continue;
        if (onProgress)
            onProgress(snapshot->confirmedBytes, snapshot->totalBytes);
        switch (snapshot->phase) {
        case DurableUploadPhase::preparing:
        case DurableUploadPhase::queued:
        case DurableUploadPhase::transferring:
        case DurableUploadPhase::finishing:
            break;
        case DurableUploadPhase::accepted:
            if (snapshot->fileHash)
                return UploadedPdf{.fileHash = *snapshot->fileHash, .fileName = snapshot->fileName};
            break;
        case DurableUploadPhase::blocked:
            throw SorvelError::validation(snapshot->message.value_or(say("This upload stopped. Try again.")));
        case DurableUploadPhase::cancelled:
            throw CancellationError();
        }
    }
    throw CancellationError();
}

void OnboardingMaterialImport::recordTransferProgress(const QPointer<Model>& model, const QUuid& fileId, qint64 sent,
                                                      qint64 expected)
{
    postToModel(model, [fileId, sent, expected](Model& m) {
        const auto& batch = m.draft_.materialBatch();
        const auto file = std::find_if(batch.begin(), batch.end(), [&](const OnboardingMaterialFile& f) { return f.id == fileId; });
        // A late report for a file that has its hash changes nothing.
        if (file == batch.end() || file->fileHash)
            return;
        m.materialTelemetry_.insert(fileId, MaterialTransfer{.sent = sent, .expected = expected, .measuredAt = m.now()});
        emit m.changed();
    });
}

UploadProgressHandler OnboardingMaterialImport::progressHandler(const QPointer<Model>& model, const QUuid& fileId)
{
    return [model, fileId](qint64 sent, qint64 expected) { recordTransferProgress(model, fileId, sent, expected); };
}

} // namespace sorvel
