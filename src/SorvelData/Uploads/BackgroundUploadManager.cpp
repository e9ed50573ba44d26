#include "SorvelData/Uploads/BackgroundUploadManager.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QObject>

namespace sorvel {

const std::shared_ptr<BackgroundUploadManager>& BackgroundUploadManager::shared()
{
    static const auto manager = std::make_shared<BackgroundUploadManager>();
    return manager;
}

void BackgroundUploadManager::activate(const QString& userId, const BuildConfig&, std::shared_ptr<TokenProvider> tokenProvider,
                                       const QString&)
{
    std::lock_guard lock(mutex_);
    userId_ = userId;
    tokenProvider_ = std::move(tokenProvider);
}

void BackgroundUploadManager::deactivate()
{
    std::lock_guard lock(mutex_);
    userId_.reset();
    tokenProvider_.reset();
}

std::optional<QString> BackgroundUploadManager::activeUserId() const
{
    std::lock_guard lock(mutex_);
    return userId_;
}

void BackgroundUploadManager::setCredentialStore(std::shared_ptr<UploadCredentialStoring> store)
{
    std::lock_guard lock(mutex_);
    credentialStore_ = std::move(store);
}

std::shared_ptr<UploadCredentialStoring> BackgroundUploadManager::credentialStore() const
{
    std::lock_guard lock(mutex_);
    return credentialStore_;
}

QList<DurableUploadSnapshot> BackgroundUploadManager::snapshots() const { return {}; }

std::unique_ptr<DurableUploadSnapshotsSubscription> BackgroundUploadManager::snapshotsPublisher(QObject* context,
                                                                                               SnapshotsReceiver receiver)
{
    // The current list, which never changes yet.
    postCall(context, [receiver = std::move(receiver)] { receiver({}); });
    return std::make_unique<DurableUploadSnapshotsSubscription>();
}

QUuid BackgroundUploadManager::enqueueUpload(const QString&, const QString&, const UploadIntent&, const QUuid&)
{
    throw SorvelError::notConfigured(QStringLiteral("Durable uploads"));
}

void BackgroundUploadManager::cancelUpload(const QUuid&) {}
void BackgroundUploadManager::retryUpload(const QUuid&) {}
void BackgroundUploadManager::removeUpload(const QUuid&) {}
void BackgroundUploadManager::reconcileUploads() {}

bool DurableUploadRollout::isEnabled(const UserDefaultsStore& preferences)
{
    const QString key = QString::fromLatin1(enabledKey);
    return !preferences.defaults()->object(key) || preferences.boolValue(PreferenceKey{key});
}

} // namespace sorvel
