#include "SorvelMac/Auth/KeychainUploadCredentialStore.h"

#include "SorvelDomain/Foundation/Log.h"
#include "SorvelMac/Auth/CredentialStore.h"

#include <QStringDecoder>

namespace sorvel {

KeychainUploadCredentialStore::KeychainUploadCredentialStore(QString service, std::shared_ptr<CredentialStore> durable)
    : service_(std::move(service)), durable_(durable ? std::move(durable) : std::make_shared<SecretServiceCredentialStore>(service_))
{
}

void KeychainUploadCredentialStore::noteUnavailable(const QString& reason)
{
    if (!unavailable_.exchange(true))
        Log::error(QStringLiteral("uploads.credentials.unavailable"), {{QStringLiteral("error"), reason}});
}

void KeychainUploadCredentialStore::saveCredential(const QString& credential, const QString& account)
{
    if (!unavailable_) {
        try {
            // Removed first: a save that fails must not leave an older upload's credential behind.
            durable_->remove(account);
            durable_->write(account, credential.toUtf8());
            return;
        } catch (const CredentialStoreUnavailable& error) {
            noteUnavailable(error.description());
        }
    }
    memory_.saveCredential(credential, account);
}

std::optional<QString> KeychainUploadCredentialStore::readCredential(const QString& account)
{
    if (!unavailable_) {
        try {
            const std::optional<QByteArray> bytes = durable_->read(account);
            if (!bytes)
                return std::nullopt;
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = decoder.decode(*bytes);
            if (decoder.hasError())
                return std::nullopt;
            return text;
        } catch (const CredentialStoreUnavailable& error) {
            noteUnavailable(error.description());
        }
    }
    return memory_.readCredential(account);
}

void KeychainUploadCredentialStore::deleteCredential(const QString& account)
{
    memory_.deleteCredential(account);
    if (unavailable_)
        return;
    try {
        durable_->remove(account);
    } catch (const CredentialStoreUnavailable& error) {
        noteUnavailable(error.description());
    }
}

} // namespace sorvel
