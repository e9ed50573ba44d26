#pragma once

#include <QMap>
#include <QString>
#include <mutex>
#include <optional>

namespace sorvel {

// Where the credential the server issues for one upload lives between runs; the record keeps only
// the account name. Saves and deletes never fail; a read that cannot be served gives nothing, which
// the callers treat as a missing credential.
class UploadCredentialStoring {
public:
    virtual ~UploadCredentialStoring() = default;
    // Replaces any earlier credential of the account.
    virtual void saveCredential(const QString& credential, const QString& account) = 0;
    virtual std::optional<QString> readCredential(const QString& account) = 0;
    virtual void deleteCredential(const QString& account) = 0;
};

// Credentials for this run only.
class InMemoryUploadCredentialStore final : public UploadCredentialStoring {
public:
    void saveCredential(const QString& credential, const QString& account) override;
    std::optional<QString> readCredential(const QString& account) override;
    void deleteCredential(const QString& account) override;

private:
    std::mutex mutex_;
    QMap<QString, QString> values_;
};

// Extra run time around a piece of work, where the platform grants it. The desktop keeps running
// anyway, so the only implementation grants none.
class BackgroundTimeVending {
public:
    virtual ~BackgroundTimeVending() = default;
    virtual qint64 beginBackgroundTime(const QString& name) = 0;
    virtual void endBackgroundTime(qint64 token) = 0;
};

class NoBackgroundTime final : public BackgroundTimeVending {
public:
    qint64 beginBackgroundTime(const QString&) override { return 0; }
    void endBackgroundTime(qint64) override {}
};

} // namespace sorvel
