#pragma once

#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelData/Uploads/UploadCredentialStore.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// The process's queue of background uploads that survive restarts, switched on for one signed-in
// user at a time. So far it keeps no jobs: the queue, its journal and its transport come with the
// durable uploads; until then an upload cannot be queued and the snapshots stay empty.
class BackgroundUploadManager final : public DurableUploadCoordinating {
public:
    // Made on first use; every session scope gets this one.
    static const std::shared_ptr<BackgroundUploadManager>& shared();

    // Switches durable uploads on for the user, over the uploads base URL of `config`.
    void activate(const QString& userId, const BuildConfig& config, std::shared_ptr<TokenProvider> tokenProvider,
                  const QString& clientVersion);
    // Switches them off: the user and the credentials are forgotten.
    void deactivate();
    std::optional<QString> activeUserId() const;

    // Where upload credentials are kept: the program puts in the desktop's Secret Service; until
    // then (and in tests) they live in memory.
    void setCredentialStore(std::shared_ptr<UploadCredentialStoring> store);
    std::shared_ptr<UploadCredentialStoring> credentialStore() const;

    QList<DurableUploadSnapshot> snapshots() const override;
    std::unique_ptr<DurableUploadSnapshotsSubscription> snapshotsPublisher(QObject* context,
                                                                           SnapshotsReceiver receiver) override;
    // Fails with SorvelError::notConfigured ("Durable uploads").
    QUuid enqueueUpload(const QString& fileURL, const QString& setId, const UploadIntent& intent,
                        const QUuid& uploadId) override;
    void cancelUpload(const QUuid& uploadId) override;
    void retryUpload(const QUuid& uploadId) override;
    void removeUpload(const QUuid& uploadId) override;
    void reconcileUploads() override;

private:
    mutable std::mutex mutex_;
    std::optional<QString> userId_;
    std::shared_ptr<TokenProvider> tokenProvider_;
    std::shared_ptr<UploadCredentialStoring> credentialStore_ = std::make_shared<InMemoryUploadCredentialStore>();
};

// The rollout switch of durable uploads: on unless "sorvel.durableUploads.enabled" holds false.
namespace DurableUploadRollout {
inline constexpr auto enabledKey = "sorvel.durableUploads.enabled";
bool isEnabled(const UserDefaultsStore& preferences);
} // namespace DurableUploadRollout

} // namespace sorvel
