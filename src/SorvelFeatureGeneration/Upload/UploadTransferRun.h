#pragma once

#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QPointer>

namespace sorvel {

struct UploadedPdf;
class UploadsRepository;

// The in-app upload run: the waiting items without a durable upload, one file after another, each
// transfer cancellable on its own (pausing it), with live progress, a local copy of each PDF for
// the reader, and every outcome recorded on its item and saved. Files staged while the run goes on
// are sent by it too.
class UploadTransferRun {
public:
    // Does nothing while a run is on.
    static void start(UploadViewModel& model);
    // The repository call for the file's kind; any other extension is refused.
    static UploadedPdf uploadFile(UploadsRepository& repository, const QString& setId, const QString& path,
                                  const std::function<void(qint64 sent, qint64 expected)>& onProgress);

private:
    struct Inputs {
        UploadFeatureDependencies dependencies;
        QString setId;
        std::shared_ptr<Clock> clock;
    };
    static void send(const QPointer<UploadViewModel>& model, const Inputs& in, const QUuid& itemId);
};

} // namespace sorvel
