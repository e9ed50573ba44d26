#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Repositories/UploadProgress.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace sorvel {

class CancellationToken;
class OnboardingDraftRepository;
class OnboardingFlowPort;
struct OnboardingFlows;
struct OnboardingMaterialFile;

// Moves the batch to the server: makes sure the first subject exists, sends the unsent files one at
// a time (a failed file does not stop the others; a cancelled one stops the run), and once every
// file is accepted starts the identity poll and a curriculum guess from the course schedule. One
// run at a time, guarded by `isUploadingMaterials`, the batch's lock (an import holds it too while
// it copies). Runs on the worker pool.
//
// Owned by the onboarding model; it reaches the draft and the other parts through the model's port.
// It owns the lock, the file being sent and its cancellation, the bytes sent per file and the run's
// start, the hashes this session sent and each file's error. Lives on the GUI thread; changed()
// follows every change of them.
class OnboardingMaterialTransfer : public QObject {
    Q_OBJECT
public:
    OnboardingMaterialTransfer(OnboardingFlowPort& home, QObject* parent);

    bool isUploadingMaterials() const { return isUploadingMaterials_; }
    void setUploadingMaterials(bool uploading);
    const QMap<QUuid, QString>& materialErrors() const { return materialErrors_; }
    void setMaterialError(const QUuid& id, const QString& message);
    void clearMaterialError(const QUuid& id);
    const QMap<QUuid, MaterialTransfer>& materialTelemetry() const { return materialTelemetry_; }
    const QSet<QString>& acceptedHashes() const { return acceptedHashes_; }
    const std::optional<QDateTime>& materialTransferStartedAt() const { return materialTransferStartedAt_; }
    qint64 materialTransferBaseline() const { return materialTransferBaseline_; }

    TaskHandle transferMaterials();
    // Cancels the upload of the file being sent; the run stops after it.
    void cancelMaterialTransfer();
    // Asks the server to prepare one sent file again, then refreshes the preparation picture.
    TaskHandle retryPreparation(const OnboardingMaterialFile& file);
    // Records bytes sent of one batch file; any thread (it hops to the GUI thread). Reports for a
    // file that has its hash are dropped.
    UploadProgressHandler progressHandler(const QUuid& fileId);

    // The run's body, on the worker pool.
    static void run(const QPointer<OnboardingMaterialTransfer>& part);

signals:
    void changed();

private:
    // A file the server accepted after the model went: its hash goes into the stored draft, so the
    // next start does not send it again.
    static void recordAccepted(OnboardingDraftRepository& drafts, const QUuid& fileId, const QString& fileHash);
    // The subject made for the batch after the model went: it goes into the stored draft, so the
    // next start sends the files to it instead of making another.
    static void recordSubject(OnboardingDraftRepository& drafts, const QString& setId);
    static UploadProgressHandler progressHandlerOf(const QPointer<OnboardingMaterialTransfer>& part, const QUuid& fileId);
    static void retryPreparationFlow(const QPointer<OnboardingMaterialTransfer>& part, const OnboardingFlows& flows,
                                     const OnboardingMaterialFile& file);
    // Gives up the run's lock.
    void endRun();

    OnboardingFlowPort& home_;
    bool isUploadingMaterials_ = false;
    // The upload of the file being sent; cancelling it fails that file and stops the run.
    std::shared_ptr<CancellationToken> materialTransferTask_{};
    QMap<QUuid, QString> materialErrors_{};
    QMap<QUuid, MaterialTransfer> materialTelemetry_{};
    QSet<QString> acceptedHashes_{};
    std::optional<QDateTime> materialTransferStartedAt_{};
    qint64 materialTransferBaseline_ = 0;
};

} // namespace sorvel
