#pragma once

#include "SorvelData/Rest/HTTPMethod.h"

#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <optional>

namespace sorvel {

// How a request may use a local cache of replies. This client keeps no reply cache, so every
// choice loads from the network; callers still state their intent in one place.
enum class CacheLoadControl { preferNetwork, alwaysNetwork, preferCache };

// Per-call settings of one REST call; everything absent (or empty) by default.
struct RestOverride {
    std::optional<APIHost> host;                        // absent: chosen from the endpoint
    QMap<QString, QString> headers;                     // extra request header fields
    std::optional<std::chrono::milliseconds> timeoutInterval; // idle time-out instead of 60 s
    std::optional<QList<std::chrono::nanoseconds>> transientRetryBackoffNanoseconds; // this call's own retry delays
    std::optional<CacheLoadControl> cachePolicy;
    // "/" and "?" in query values go out percent-encoded, for endpoints whose values are ids that
    // hold them (a time zone such as "America/New_York").
    bool encodesSlashInQuery = false;

    bool operator==(const RestOverride&) const = default;

    // Fluent copies, so call sites name only what they change.
    RestOverride withHost(APIHost value) const { auto copy = *this; copy.host = value; return copy; }
    RestOverride withSlashEncodedInQuery() const { auto copy = *this; copy.encodesSlashInQuery = true; return copy; }
    RestOverride withHeader(const QString& name, const QString& value) const
    {
        auto copy = *this;
        copy.headers.insert(name, value);
        return copy;
    }
    RestOverride withTimeout(std::chrono::milliseconds value) const
    {
        auto copy = *this;
        copy.timeoutInterval = value;
        return copy;
    }
    RestOverride withTransientRetryBackoff(QList<std::chrono::nanoseconds> delays) const
    {
        auto copy = *this;
        copy.transientRetryBackoffNanoseconds = std::move(delays);
        return copy;
    }
    RestOverride withCachePolicy(CacheLoadControl value) const
    {
        auto copy = *this;
        copy.cachePolicy = value;
        return copy;
    }
};

} // namespace sorvel
