#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <chrono>
#include <mutex>
#include <optional>

namespace sorvel {

// The store could not be reached or refused (no Secret Service on this desktop, a locked keyring
// the user did not open, no answer in time).
class CredentialStoreUnavailable : public Error {
public:
    using Error::Error;
};

// Where the session's secret lives between runs: secrets by account name. Blocking; call off the
// GUI thread. Failures to reach the store throw CredentialStoreUnavailable.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Nothing when no secret is kept for the account.
    virtual std::optional<QByteArray> read(const QString& account) = 0;
    virtual void write(const QString& account, const QByteArray& secret) = 0;
    // Removing what is not there succeeds.
    virtual void remove(const QString& account) = 0;
};

// Secrets kept for this run only.
class InMemoryCredentialStore final : public CredentialStore {
public:
    std::optional<QByteArray> read(const QString& account) override;
    void write(const QString& account, const QByteArray& secret) override;
    void remove(const QString& account) override;

private:
    std::mutex mutex_;
    QMap<QString, QByteArray> secrets_;
};

// The desktop's Secret Service (through QtKeychain), under the application's service name. No
// plain-file fallback: without a Secret Service the store is unavailable. The jobs run on the
// application's thread; a store that does not answer within `timeout` counts as unavailable.
class SecretServiceCredentialStore final : public CredentialStore {
public:
    explicit SecretServiceCredentialStore(QString service, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    std::optional<QByteArray> read(const QString& account) override;
    void write(const QString& account, const QByteArray& secret) override;
    void remove(const QString& account) override;

private:
    QString service_;
    std::chrono::milliseconds timeout_;
};

} // namespace sorvel
