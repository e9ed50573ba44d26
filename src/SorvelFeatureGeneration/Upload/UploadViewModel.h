#pragma once

#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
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

class CancellationToken;
class Clock;
class DurableUploadSnapshotsSubscription;
class RandomSource;

// The clock and randomness of the upload flow: the time of measurements and statuses, the monitor's
// 3 s wait and the ids of new items and staged copies.
struct UploadViewModelServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
};

// The uploads of one subject for the signed-in user: the PDFs and decks added, their transfer
// (handed to the durable coordinator, or sent one after another from the app), their preparation
// on the server while an upload surface is shown, and the warm-up quizzes offered meanwhile. The
// list and the dismissed keys survive a restart in the saved session file.
//
// GUI thread. Repository calls and file copies run on the worker pool in the model's flows; each
// step after one finds its item again by id, so a removed or changed item makes it do nothing. The
// flows end with the model.
class UploadViewModel : public QObject {
    Q_OBJECT
public:
    // Restores the saved session at `statePath` (none: nothing is restored or saved).
    UploadViewModel(UploadFeatureDependencies dependencies, QString setId, std::optional<QString> statePath,
                    UploadViewModelServices services, QObject* parent = nullptr);
    ~UploadViewModel() override;

    const UploadFeatureDependencies& dependencies() const { return dependencies_; }
    const std::shared_ptr<Clock>& clock() const { return services_.clock; }
    const QString& setId() const { return setId_; }
    const std::optional<QString>& statePath() const { return statePath_; }
    bool isUploading() const { return isUploading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    const std::optional<QString>& uploadedFileHash() const { return uploadedFileHash_; }
    const std::optional<QString>& uploadedFileName() const { return uploadedFileName_; }
    const QList<UploadItem>& items() const { return items_; }
    const QList<SetFile>& preparationFiles() const { return server_.files; }
    const QMap<QString, UploadIngestProgress>& preparationIngest() const { return server_.ingest; }
    const QList<PdfUploadPlanStatus>& preparationPlans() const { return server_.plans; }
    const std::optional<QString>& preparationError() const { return preparationError_; }
    const std::optional<Quiz>& warmupQuiz() const { return warmupQuiz_; }
    const QMap<QString, Quiz>& warmupQuizzes() const { return warmupQuizzes_; }
    const QSet<QString>& finishedWarmupIds() const { return finishedWarmupIds_; }
    bool planServed() const { return planServed_; }
    const QSet<QString>& dismissed() const { return dismissed_; }
    const QSet<QUuid>& rebuilding() const { return server_.rebuilding; }
    int shownSurfaces() const { return shownSurfaces_; }
    bool isMonitoring() const { return monitorRunning_; }

    // Refuses the whole batch when one file has the wrong extension, else stages it.
    void addFiles(const QList<QUrl>& urls, UploadSourceKind accepts);
    void surfaceDidAppear();
    void surfaceDidDisappear();
    void startMonitorIfNeeded();
    // Picks the background work up again without counting a surface (after a file was deleted).
    void resumeMonitoring();

    MaterialPreparationStatus preparationStatus(const UploadItem& item) const;
    std::optional<SetFileFirstLook> firstLook(const UploadItem& item) const { return server_.firstLook(item); }
    bool hasFirstLook() const;
    bool canRetryIndexing(const UploadItem& item) const { return server_.canRetryIndexing(item); }
    const UploadPreparationState& preparation() const { return server_; }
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
    void persistSession();

signals:
    void changed();

private:
    friend class UploadIntake;
    friend class UploadPreparationMonitor;
    friend class UploadTransferRun;

    void restore();
    void subscribeToDurableUploads();
    void handleDurableSnapshots(const QList<DurableUploadSnapshot>& snapshots);
    void archiveAcceptedUpload(const DurableUploadSnapshot& snapshot);
    void refreshFinishedWarmups();
    void uploadWaitingItems();
    // Deletes the staged copies of items that will not be sent again.
    void forgetStagedCopies(const QList<UploadItem>& items);
    bool isStagedCopy(const UploadItem& item) const;
    UploadItem* item(const QUuid& itemId);
    QUuid newId() const;
    QDateTime now() const;
    void publish() { emit changed(); }

    UploadFeatureDependencies dependencies_;
    QString setId_;
    std::optional<QString> statePath_;
    UploadViewModelServices services_;
    bool isUploading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> uploadedFileHash_;
    std::optional<QString> uploadedFileName_;
    QList<UploadItem> items_;
    UploadPreparationState server_;
    std::optional<QString> preparationError_;
    std::optional<Quiz> warmupQuiz_;
    QMap<QString, Quiz> warmupQuizzes_;
    QSet<QString> finishedWarmupIds_;
    bool planServed_ = false;
    std::optional<QDateTime> transferStartedAt_;
    qint64 transferBaseline_ = 0;
    QSet<QString> dismissed_;
    bool monitorRunning_ = false;
    quint64 monitorGeneration_ = 0;
    int shownSurfaces_ = 0;
    std::unique_ptr<DurableUploadSnapshotsSubscription> durableSubscription_;
    QSet<QUuid> durableArchived_;
    // The in-app transfers running, by item id: cancelling the token ends that transfer only.
    QMap<QUuid, std::shared_ptr<CancellationToken>> transfers_;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
