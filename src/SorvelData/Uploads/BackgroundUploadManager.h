#pragma once

#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelData/Uploads/BackgroundUploadTransport.h"
#include "SorvelData/Uploads/DurableUploadAPI.h"
#include "SorvelData/Uploads/DurableUploadRecord.h"
#include "SorvelData/Uploads/UploadActor.h"
#include "SorvelData/Uploads/UploadCredentialStore.h"
#include "SorvelData/Uploads/UploadPartDecisions.h"
#include "SorvelData/Uploads/UploadSnapshotFeed.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace sorvel {

class Clock;
class DurableUploadJournal;
class RandomSource;
class UploadStagingStore;

// The process's queue of background uploads that survive restarts, switched on for one signed-in
// user at a time. Every upload is a journal record first: enqueue stages and hashes a copy, the
// server admits it, its parts go out through the transport in batches, and once every part is
// confirmed it is finalised; the receipt stays a day. Every change is written to the journal and
// then republished as the whole snapshot list, rebuilt from the journal.
//
// Threads: the manager's state lives on its own serial thread (never the GUI thread), where every
// step that reads or changes it runs; network calls, staging and part files run between those steps
// on the caller's thread or on threads of the manager's own, which hold the manager while they run.
// Transport events arrive on the transport's event thread: an outcome's journal change is made
// there, what follows runs on a new thread. Delays sleep on the injected clock, with jitter from the
// injected randomness, and end at deactivation and destruction. Snapshots reach each receiver on
// its context's thread; progress republishes at most ten times a second, other changes at once.
class BackgroundUploadManager final : public DurableUploadCoordinating,
                                      public DurableUploadEventSink,
                                      public std::enable_shared_from_this<BackgroundUploadManager> {
public:
    struct Dependencies {
        std::shared_ptr<DurableUploadJournal> journal = nullptr;
        // Null: one over the journal, copying in 1 MiB chunks.
        std::shared_ptr<UploadStagingStore> staging = nullptr;
        // Null: a BackgroundUploadTransport for the application's upload session.
        std::shared_ptr<DurableUploadTransporting> transport = nullptr;
        // Null: in memory.
        std::shared_ptr<UploadCredentialStoring> credentials = nullptr;
        std::shared_ptr<Clock> clock = nullptr;
        std::shared_ptr<RandomSource> random = nullptr;
    };

    // What to do once a part upload has finished.
    using PartAction = UploadPartAction;

    // What a status read found: the server's open upload, a final answer already applied to the
    // record, or nothing (another or no user, no API, a failure other than 404).
    struct StatusReadOpen {
        DurableUploadStatus status;
    };
    enum class StatusReadEnd { settled, unknown };
    using StatusRead = std::variant<StatusReadOpen, StatusReadEnd>;

    static constexpr qint64 stagingChunkBytes = 1'048'576;
    static constexpr qint64 finalizeRetryLimit = 8;
    static constexpr qint64 acceptedRecordLifetimeSeconds = 86'400;
    // The longest a server's Retry-After is waited.
    static constexpr double longestRetryAfterSeconds = UploadPartDecisions::longestRetryAfterSeconds;
    static constexpr std::chrono::milliseconds progressInterval{100};

    // The process's manager over DurableUploadJournal::defaultRoot() and the system clock; made on
    // first use.
    static const std::shared_ptr<BackgroundUploadManager>& shared();
    static std::shared_ptr<BackgroundUploadManager> make(Dependencies dependencies);
    ~BackgroundUploadManager() override;

    // Switches durable uploads on for the user, over the uploads base URL of `config`, and starts a
    // reconciliation. Requests of the upload API carry a token only while that user is active.
    void activate(const QString& userId, const BuildConfig& config, std::shared_ptr<TokenProvider> tokenProvider,
                  const QString& clientVersion);
    // Switches them off: the snapshot list empties and waiting delays end; the journal and running
    // part tasks stay.
    void deactivate();
    std::optional<QString> activeUserId() const;

    // Where upload credentials are kept: the program puts in the desktop's Secret Service before
    // the first activation; otherwise they live in memory.
    void setCredentialStore(std::shared_ptr<UploadCredentialStoring> store);
    std::shared_ptr<UploadCredentialStoring> credentialStore() const;
    void setBackgroundTime(std::shared_ptr<BackgroundTimeVending> vendor);
    std::shared_ptr<BackgroundTimeVending> backgroundTime() const;
    const std::shared_ptr<DurableUploadTransporting>& transport() const { return transport_; }

    QList<DurableUploadSnapshot> snapshots() const override;
    std::unique_ptr<DurableUploadSnapshotsSubscription> snapshotsPublisher(QObject* context,
                                                                           SnapshotsReceiver receiver) override;
    // Throws SorvelError::unauthorized while inactive, the staging error, the server's error, or
    // DurableUploadNotAdmitted. A second call with a journalled id returns it at once. A cancel or
    // removal made while the file is staged stays in force: the id is returned and nothing is sent.
    QUuid enqueueUpload(const QString& fileURL, const QString& setId, const UploadIntent& intent,
                        const QUuid& uploadId) override;
    void cancelUpload(const QUuid& uploadId) override;
    void retryUpload(const QUuid& uploadId) override;
    void removeUpload(const QUuid& uploadId) override;
    // One pass over the user's records. A call while a pass runs returns at once, and the running
    // pass then goes round once more, so what the call was for is not lost.
    void reconcileUploads() override;

    void partDidSendBytes(const QUuid& uploadId, qint64 part, qint64 totalBytesSent) override;
    void partDidFinish(const DurableUploadPartOutcome& outcome) override;
    void backgroundEventsDidFinish() override;

    // ---- decisions (UploadPartDecisions), pure apart from the random draw ----

    static DurableUploadRecord::Blocker blockerForServerError(const std::exception_ptr& error)
    {
        return UploadPartDecisions::blockerForServerError(error);
    }
    static PartAction partAction(const DurableUploadPartOutcome& outcome, qint64 retryCount, bool signedURL, RandomSource& random)
    {
        return UploadPartDecisions::partAction(outcome, retryCount, signedURL, random);
    }
    static double jitter(RandomSource& random) { return UploadPartDecisions::jitter(random); }
    static double backoffSeconds(qint64 n, RandomSource& random) { return UploadPartDecisions::backoffSeconds(n, random); }
    static void recordPartOutcome(DurableUploadRecord& record, const DurableUploadPartOutcome& outcome, const PartAction& action,
                                  const QDateTime& now)
    {
        UploadPartDecisions::recordPartOutcome(record, outcome, action, now);
    }
    static void applyAdmission(DurableUploadRecord& record, const DurableUploadAdmission& admission, const BuildConfig& config)
    {
        UploadPartDecisions::applyAdmission(record, admission, config);
    }
    static DurableUploadPartRequest makePartRequest(qint64 part, const QString& partFile, const DurableUploadRecord& record,
                                                    const QUrl& uploadsBaseURL, const QString& fileHash,
                                                    const std::optional<QString>& credential)
    {
        return UploadPartDecisions::makePartRequest(part, partFile, record, uploadsBaseURL, fileHash, credential);
    }
    static DurableUploadSnapshot snapshot(const DurableUploadRecord& record, const QMap<qint64, qint64>& liveBytes,
                                          const QString& journalRoot);

private:
    friend class UploadReconciliation;

    explicit BackgroundUploadManager(Dependencies dependencies);

    struct Session {
        QString userId;
        std::shared_ptr<const DurableUploadAPI> api;
        std::optional<QUrl> uploadsBaseURL;
        BuildConfig config;
    };
    // On the serial thread.
    std::optional<Session> sessionFor(const QString& userId) const;
    bool isActiveUser(const QString& userId) const;
    void publishSnapshots();
    void publishProgress();

    // Flows: on any thread but the serial one.
    void publish();
    void spawnFlow(std::function<void(BackgroundUploadManager&)> flow);
    void scheduleFlow(double seconds, std::function<void(BackgroundUploadManager&)> flow);
    QList<DurableUploadTaskHandle> liveTasks();
    void advance(const DurableUploadRecord& record);
    void submitParts(const DurableUploadRecord& record);
    void finalize(const DurableUploadRecord& record);
    void finishAccepted(const DurableUploadRecord& record);
    void applyPartAction(qint64 part, const DurableUploadRecord& record, const PartAction& action);
    std::optional<DurableUploadRecord> admit(const DurableUploadRecord& record);
    StatusRead readStatus(const DurableUploadRecord& record);
    void cancelOnServer(const QUuid& uploadId);
    void forgetCancelled(const QUuid& uploadId);
    void settleAfterFailedCancel(const QUuid& uploadId);
    void blockIfOpen(const QUuid& uploadId, const DurableUploadRecord::Blocker& blocker);

    std::shared_ptr<DurableUploadJournal> journal_;
    std::shared_ptr<UploadStagingStore> staging_;
    std::shared_ptr<DurableUploadTransporting> transport_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;
    UploadSnapshotFeed feed_;

    // Read from any thread.
    mutable std::mutex mutex_;
    std::shared_ptr<UploadCredentialStoring> credentials_;
    std::shared_ptr<BackgroundTimeVending> backgroundTime_;
    std::optional<QString> activeUser_;

    // The serial thread's.
    std::optional<Session> session_;
    QMap<QUuid, QMap<qint64, qint64>> liveBytes_;
    bool reconciling_ = false;
    bool reconcileAgain_ = false;
    // Records this process is staging right now: their copy is still being made.
    QSet<QUuid> stagingNow_;
    std::optional<std::chrono::nanoseconds> lastPublish_;
    bool progressPending_ = false;

    // Last, so it stops before anything its steps use goes.
    UploadActor actor_;
};

// The rollout switch of durable uploads: on unless "sorvel.durableUploads.enabled" holds false.
namespace DurableUploadRollout {
inline constexpr auto enabledKey = "sorvel.durableUploads.enabled";
bool isEnabled(const UserDefaultsStore& preferences);
} // namespace DurableUploadRollout

} // namespace sorvel
