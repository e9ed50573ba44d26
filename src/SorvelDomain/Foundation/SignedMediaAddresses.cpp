/*
 * Maps each address's key to a stamp from a rising counter, renewed whenever the address is
 * remembered, and drops the lower stamps once the map outgrows its capacity. Looking an address up
 * does not renew its stamp.
 */
#include "SorvelDomain/Foundation/SignedMediaAddresses.h"

#include <algorithm>
#include <vector>

namespace sorvel {

SignedMediaAddresses& SignedMediaAddresses::shared()
{
    static SignedMediaAddresses addresses;
    return addresses;
}

// An empty key means the address cannot count, and both callers stop on it. A missing port is read
// as 443, so writing the default port or leaving it out gives the same key.
QString SignedMediaAddresses::key(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return {};
    // Decoded, so that the web engine's way of writing the path and ours meet.
    return url.host().toLower() + u':' + QString::number(url.port(443)) + url.path(QUrl::FullyDecoded);
}

void SignedMediaAddresses::remember(const QUrl& url)
{
    const QString k = key(url);
    if (k.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    lastUse_.insert(k, ++uses_);
    if (lastUse_.size() <= capacity)
        return;
    // The least recently used half goes at once, so this costs little per address.
    std::vector<quint64> stamps;
    stamps.reserve(size_t(lastUse_.size()));
    for (const quint64 stamp : std::as_const(lastUse_))
        stamps.push_back(stamp);
    // With 20001 entries the middle is index 10000: the 10000 lowest stamps go and 10001 stay. No
    // two stamps are equal, as the counter rises under the lock.
    const auto middle = stamps.begin() + stamps.size() / 2;
    std::nth_element(stamps.begin(), middle, stamps.end());
    const quint64 oldestKept = *middle;
    lastUse_.removeIf([oldestKept](const auto& entry) { return entry.value() < oldestKept; });
}

bool SignedMediaAddresses::contains(const QUrl& url) const
{
    const QString k = key(url);
    if (k.isEmpty())
        return false;
    std::lock_guard lock(mutex_);
    return lastUse_.contains(k);
}

qsizetype SignedMediaAddresses::size() const
{
    std::lock_guard lock(mutex_);
    return lastUse_.size();
}

} // namespace sorvel
