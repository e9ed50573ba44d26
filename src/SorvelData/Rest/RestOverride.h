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
};

} // namespace sorvel
