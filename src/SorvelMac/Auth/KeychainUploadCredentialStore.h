#pragma once

#include "SorvelData/Uploads/UploadCredentialStore.h"

#include <QString>
#include <atomic>
#include <memory>

namespace sorvel {

class CredentialStore;

// Upload credentials in the desktop's Secret Service, one secret per service and upload account,
// so uploads resumed after a restart still find theirs. Nothing is reported to the caller: a save
// that does not reach the store shows later as a read that gives nothing. When no Secret Service
// answers, the credentials of this run are kept in memory from then on (logged once), so the
// uploads of this run still go through. Blocking; call off the GUI thread.
class KeychainUploadCredentialStore final : public UploadCredentialStoring {
public:
    static inline const QString defaultService = QStringLiteral("app.sorvel.desktop.uploads");

    // `durable` defaults to the Secret Service under `service`.
    explicit KeychainUploadCredentialStore(QString service = defaultService, std::shared_ptr<CredentialStore> durable = nullptr);

    const QString& service() const { return service_; }

    void saveCredential(const QString& credential, const QString& account) override;
    std::optional<QString> readCredential(const QString& account) override;
    void deleteCredential(const QString& account) override;

private:
    // Switches to memory for the rest of the run.
    void noteUnavailable(const QString& reason);

    QString service_;
    std::shared_ptr<CredentialStore> durable_;
    InMemoryUploadCredentialStore memory_;
    std::atomic<bool> unavailable_ = false;
};

} // namespace sorvel
