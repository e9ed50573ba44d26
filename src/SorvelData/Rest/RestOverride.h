#pragma once

#include "SorvelData/Rest/HTTPMethod.h"
#include "SorvelData/Rest/URLRequest.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// Per-call settings of one REST call; everything absent (or empty) by default.
struct RestOverride {
    std::optional<APIHost> host;                  // absent: chosen from the endpoint
    QMap<QString, QString> headers;               // extra request header fields
    std::optional<double> timeoutInterval;        // seconds, instead of 60
    std::optional<QList<quint64>> transientRetryBackoffNanoseconds; // this call's own retry delays
    std::optional<URLRequestCachePolicy> cachePolicy;

    bool operator==(const RestOverride&) const = default;

    // Fluent copies, so call sites name only what they change.
    RestOverride withHost(APIHost value) const { auto copy = *this; copy.host = value; return copy; }
    RestOverride withHeader(const QString& name, const QString& value) const
    {
        auto copy = *this;
        copy.headers.insert(name, value);
        return copy;
    }
    RestOverride withTimeout(double seconds) const { auto copy = *this; copy.timeoutInterval = seconds; return copy; }
    RestOverride withTransientRetryBackoff(QList<quint64> nanoseconds) const
    {
        auto copy = *this;
        copy.transientRetryBackoffNanoseconds = std::move(nanoseconds);
        return copy;
    }
    RestOverride withCachePolicy(URLRequestCachePolicy value) const
    {
        auto copy = *this;
        copy.cachePolicy = value;
        return copy;
    }
};

} // namespace sorvel
