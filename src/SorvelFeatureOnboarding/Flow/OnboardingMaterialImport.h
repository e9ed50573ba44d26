#pragma once

#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "SorvelDomain/Repositories/UploadProgress.h"

namespace sorvel {

class DurableUploadCoordinating;
class UploadsRepository;
struct UploadedPdf;

// Picked PDFs into the batch: screened by type and size, copied into the staging folder (one
// folder per import, one per file), recorded in the draft, then sent by the transfer run. Also the
// single-file upload the run uses: the durable background upload first, the direct upload when
// the server does not admit it. File work runs on the worker pool.
class OnboardingMaterialImport {
public:
    using Model = OnboardingContainerViewModel;

    static Model::PdfPartition partitionBySize(const QStringList& paths);
    // Why a pick cannot enter the batch: not a PDF, or larger than the limit; nothing when it can.
    static std::optional<QString> refusalOf(const QString& path);
    static void importPdfs(const QPointer<Model>& model, const QStringList& paths);
    // Copies a pick into `folder` (made when missing) and describes it as a batch file; throws the
    // learner's sentence when the folder or the copy cannot be made.
    static OnboardingMaterialFile stageCopy(const QString& path, const QString& folder, const QUuid& id);

    struct Uploads {
        std::shared_ptr<DurableUploadCoordinating> durableUploads;
        std::shared_ptr<UploadsRepository> uploadsRepository;
    };
    static UploadedPdf uploadMaterialFile(const Uploads& uploads, const OnboardingMaterialFile& file, const QString& setId,
                                          const UploadProgressHandler& onProgress);
    // Follows one durable upload until the server accepted the file; blocks, cancellable.
    static UploadedPdf awaitDurableUpload(DurableUploadCoordinating& coordinator, const QString& setId,
                                          const OnboardingMaterialFile& file, const UploadProgressHandler& onProgress);
    // Records bytes sent of one batch file; any thread (it hops to the model's). Reports for a file
    // that has its hash are dropped.
    static void recordTransferProgress(const QPointer<Model>& model, const QUuid& fileId, qint64 sent, qint64 expected);
    // The progress handler of one file for the upload: recordTransferProgress.
    static UploadProgressHandler progressHandler(const QPointer<Model>& model, const QUuid& fileId);
};

} // namespace sorvel
