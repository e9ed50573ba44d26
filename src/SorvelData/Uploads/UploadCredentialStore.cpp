/*
 * Credentials sit in a map under their account name, and one mutex is held through each call, so
 * threads can share the store.
 */
#include "SorvelData/Uploads/UploadCredentialStore.h"

namespace sorvel {

void InMemoryUploadCredentialStore::saveCredential(const QString& credential, const QString& account)
{
    std::lock_guard lock(mutex_);
    // The account is the key, the reverse of the parameter order.
    values_.insert(account, credential);
}

std::optional<QString> InMemoryUploadCredentialStore::readCredential(const QString& account)
{
    std::lock_guard lock(mutex_);
    const auto found = values_.constFind(account);
    if (found == values_.cend())
        return std::nullopt;
    return *found;
}

void InMemoryUploadCredentialStore::deleteCredential(const QString& account)
{
    std::lock_guard lock(mutex_);
    values_.remove(account);
}

} // namespace sorvel
