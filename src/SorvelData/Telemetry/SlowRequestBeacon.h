#pragma once

#include "SorvelData/Rest/APIClient.h"
#include "SorvelData/Rest/HTTPMethod.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

class RestService;

// After each successful exchange with the API host, reports exchanges in which one part took more
// than three seconds: waiting before the request went out, the wire between device and origin,
// receiving the body, or time outside the origin's measured work. Fire and forget.
class SlowRequestBeacon {
public:
    static constexpr double thresholdMs = 3000;

    struct Extra {
        qint64 total = 0;
        std::optional<qint64> queued;
        std::optional<qint64> ttfb;
        std::optional<qint64> serverDur;
        std::optional<qint64> wire;
        std::optional<qint64> body;
        std::optional<qint64> unattributed;
        bool cached = false;
        std::optional<QString> ray;
        QJsonValue toJson() const;
        bool operator==(const Extra&) const = default;
    };
    struct Event {
        HTTPMethod method = HTTPMethod::get;
        QString endpoint;
        QString url;
        QString message;
        Extra extra;
        QJsonValue toJson() const;
        bool operator==(const Event&) const = default;
    };

    static void reportIfSlow(const QString& endpoint, HTTPMethod method, std::optional<APIHost> host,
                             const HTTPURLResponse& response, const RequestTiming& timing, const RestService& service);

    // The event a slow exchange produces, or nothing (no network work); marks no milestone.
    static std::optional<Event> makeEvent(const QString& endpoint, HTTPMethod method, const HTTPURLResponse& response,
                                          const RequestTiming& timing);

    // The "dur" of the first "app" entry of a "Server-Timing" value that has one, in milliseconds.
    static std::optional<double> parseServerTiming(const std::optional<QString>& value);
};

} // namespace sorvel
