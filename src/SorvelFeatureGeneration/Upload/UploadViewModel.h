#pragma once

#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureGeneration/Upload/UploadFlowPort.h"
#include "SorvelFeatureGeneration/Upload/UploadItem.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationState.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class DurableUploadSnapshotsSubscription;
class UploadIntake;
class UploadPreparationMonitor;
class UploadTransferRun;

// The uploads of one subject for the signed-in user: the PDFs and decks added, their transfer
// (handed to the durable coordinator, or sent one after another from the app), their preparation
// on the server while an upload surface is shown, and the warm-up quizzes offered meanwhile. The
// list and the dismissed keys survive a restart in the saved session file.
//
// GUI thread. Repository calls and file copies run on the worker pool in the model's flows; each
// step after one finds its item again by id, so a removed or changed item makes it do nothing. The
// flows end with the model.
//
// The model owns the list, the dismissed keys, the error line and the last upload; the rest is kept
// by its parts, each reaching the model and the other parts through the `UploadFlowPort` it
// implements for them: the intake of picked files, the in-app transfer run and the preparation
// monitor (with the warm-up quizzes).
class UploadViewModel final : public QObject, private UploadFlowPort {
    Q_OBJECT
public:
    // Restores the saved session at `statePath` (none: nothing is restored or saved).
    UploadViewModel(UploadFeatureDependencies dependencies, QString setId, std::optional<QString> statePath,
                    UploadViewModelServices services, QObject* parent = nullptr);
    ~UploadViewModel() override;

    const UploadFeatureDependencies& dependencies() const override { return dependencies_; }
    const std::shared_ptr<Clock>& clock() const { return services_.clock; }
    const QString& setId() const override { return setId_; }
    const std::optional<QString>& statePath() const override { return statePath_; }
    bool isUploading() const override;
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    const std::optional<QString>& uploadedFileHash() const { return uploadedFileHash_; }
    const std::optional<QString>& uploadedFileName() const { return uploadedFileName_; }
    const QList<UploadItem>& items() const override { return items_; }
    const QList<SetFile>& preparationFiles() const { return preparation().files; }
    const QMap<QString, UploadIngestProgress>& preparationIngest() const { return preparation().ingest; }
    const QList<PdfUploadPlanStatus>& preparationPlans() const { return preparation().plans; }
    const std::optional<QString>& preparationError() const;
    const std::optional<Quiz>& warmupQuiz() const;
    const QMap<QString, Quiz>& warmupQuizzes() const;
    const QSet<QString>& finishedWarmupIds() const;
    bool planServed() const;
    const QSet<QString>& dismissed() const override { return dismissed_; }
    const QSet<QUuid>& rebuilding() const { return preparation().rebuilding; }
    int shownSurfaces() const override { return shownSurfaces_; }
    bool isMonitoring() const;

    // Refuses the whole batch when one file has the wrong extension, else stages it once each file
    // was checked on the worker pool (`isCheckingFiles` meanwhile).
    void addFiles(const QList<QUrl>& urls, UploadSourceKind accepts);
    bool isCheckingFiles() const;
    // An accepted batch (any mix of kinds): PDFs and decks go to the durable coordinator when it
    // takes them, the rest are staged and sent from the app. Nothing while a run is on.
    void stageFiles(const QList<QUrl>& urls);
    void surfaceDidAppear();
    void surfaceDidDisappear();
    void startMonitorIfNeeded() override;
    // Picks the background work up again without counting a surface (after a file was deleted).
    void resumeMonitoring();

    MaterialPreparationStatus preparationStatus(const UploadItem& item) const override;
    std::optional<SetFileFirstLook> firstLook(const UploadItem& item) const { return preparation().firstLook(item); }
    bool hasFirstLook() const override;
    bool canRetryIndexing(const UploadItem& item) const { return preparation().canRetryIndexing(item); }
    const UploadPreparationState& preparation() const;
    qint64 transferredBytes() const { return UploadPreparationState::transferredBytes(items_); }
    std::optional<double> transferRate() const;
    bool hasItems() const { return !items_.isEmpty(); }
    bool hasFailedItems() const;
    bool hasUnfinishedItems() const;
    int countUploadedItems() const;
    int countReadyItems() const;

    // Cancels the item's transfer (durable or in-app), or pauses it while it waits.
    void pauseTransfer(const QUuid& itemId);
    void pauseLocalTransfers();
    void retryDurableUpload(const QUuid& itemId);
    void retryIndexing(const QUuid& itemId);
    void retryTool(const QUuid& itemId, const QString& tool);
    void retryFailedFiles();
    void dismissResult(const QUuid& itemId);
    void dismissReadyItems();
    // Records the key and removes every item with it (onboarding dismisses files this way too).
    void dismissItems(const QString& key);
    void persistSession() override;

signals:
    void changed();

private:
    // ---- the port of the parts (UploadFlowPort.h) ----
    const UploadViewModelServices& services() const override { return services_; }
    UploadItem* item(const QUuid& itemId) override;
    void appendItem(UploadItem item) override { items_.append(std::move(item)); }
    void setItems(QList<UploadItem> items) override { items_ = std::move(items); }
    void forgetStagedCopies(const QList<UploadItem>& items) override;
    void setError(std::optional<QString> message) override { errorMessage_ = std::move(message); }
    void setUploadedFile(std::optional<QString> fileHash, std::optional<QString> fileName) override;
    void publish() override { emit changed(); }
    void subscribeToDurableUploads() override;
    TaskHandle spawn(std::function<void()> flow) override;
    void keep(const TaskHandle& task) override { tasks_.add(task); }
    void uploadWaitingItems() override;
    void dropOfferedWarmup() override;

    void restore();
    void handleDurableSnapshots(const QList<DurableUploadSnapshot>& snapshots);
    void archiveAcceptedUpload(const DurableUploadSnapshot& snapshot);
    void refreshFinishedWarmups();
    bool isStagedCopy(const UploadItem& item) const;

    UploadFeatureDependencies dependencies_;
    QString setId_;
    std::optional<QString> statePath_;
    UploadViewModelServices services_;
    std::optional<QString> errorMessage_;
    std::optional<QString> uploadedFileHash_;
    std::optional<QString> uploadedFileName_;
    QList<UploadItem> items_;
    QSet<QString> dismissed_;
    int shownSurfaces_ = 0;
    std::unique_ptr<DurableUploadSnapshotsSubscription> durableSubscription_;
    QSet<QUuid> durableArchived_;
    // Owned parts, children of the model made after the fixed state they read.
    UploadIntake* intake_ = nullptr;
    UploadTransferRun* transfer_ = nullptr;
    UploadPreparationMonitor* preparation_ = nullptr;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
