#pragma once

#include "SorvelFeatureGeneration/Upload/UploadFlowPort.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class CancellationToken;
class Clock;
struct UploadedPdf;
class UploadsRepository;

// The in-app upload run: the waiting items without a durable upload, one file after another, each
// transfer cancellable on its own (pausing it), with live progress, a local copy of each PDF for
// the reader, and every outcome recorded on its item and saved. Files staged while the run goes on
// are sent by it too.
//
// Owned by the upload model; it keeps whether a run is on, what the run started from (for the rate)
// and the cancellation of each transfer, and records outcomes on the items through the model's port.
class UploadTransferRun : public QObject {
    Q_OBJECT
public:
    UploadTransferRun(UploadFlowPort& home, QObject* parent);

    bool isUploading() const { return isUploading_; }
    // Bytes per second since the run began; none while no run is on.
    std::optional<double> transferRate() const;
    // Does nothing while a run is on.
    void start();
    // Cancels the item's transfer when one runs; false when none does.
    bool cancel(const QUuid& itemId);
    void cancelAll();
    // The repository call for the file's kind; any other extension is refused.
    static UploadedPdf uploadFile(UploadsRepository& repository, const QString& setId, const QString& path,
                                  const std::function<void(qint64 sent, qint64 expected)>& onProgress);

private:
    struct Inputs {
        UploadFeatureDependencies dependencies;
        QString setId;
        std::shared_ptr<Clock> clock;
    };
    static void send(const QPointer<UploadTransferRun>& part, const Inputs& in, const QUuid& itemId);

    UploadFlowPort& home_;
    bool isUploading_ = false;
    std::optional<QDateTime> transferStartedAt_;
    qint64 transferBaseline_ = 0;
    // The in-app transfers running, by item id: cancelling the token ends that transfer only.
    QMap<QUuid, std::shared_ptr<CancellationToken>> transfers_;
};

} // namespace sorvel
