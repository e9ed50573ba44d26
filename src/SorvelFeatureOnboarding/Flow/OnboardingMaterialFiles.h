#pragma once

#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/Repositories/UploadProgress.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

namespace sorvel {

class DurableUploadCoordinating;
class UploadsRepository;
struct UploadedPdf;

// A picked PDF on its way into the batch and to the server: screened by type and size, copied into
// the staging folder, and sent on its own, the durable background upload first and the direct
// upload when the server does not admit it. The import, the replacement and the transfer run share
// these; nothing here touches the flow's state.
class OnboardingMaterialFiles {
public:
    // A pick larger than this is refused before anything is copied.
    static constexpr qint64 maximumPdfBytes = 524'288'000;

    // Refuses, each with its own sentence, a pick over the limit, one that is no regular file that can
    // be read, and a PDF that is empty or whose bytes are no PDF; a pick of another extension passes
    // on to the import, which refuses it. Blocks: off the GUI thread.
    static OnboardingPdfPartition partitionBySize(const QStringList& paths);
    // Why a pick cannot enter the batch: not a PDF (by name or content), empty, unreadable, or larger
    // than the limit; nothing when it can. Blocks: off the GUI thread.
    static std::optional<QString> refusalOf(const QString& path);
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
};

} // namespace sorvel
