#pragma once

#include "SorvelData/Rest/APIClient.h"
#include "SorvelData/Rest/ExchangeObserver.h"
#include "SorvelData/Rest/HTTPMethod.h"
#include "SorvelData/Rest/HttpReply.h"

#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class ClientTelemetry;

// Watches the successful exchanges of the REST road (as their observer) and reports those with the
// API host in which one part took more than three seconds: waiting before the request went out,
// the wire between device and origin, receiving the body, or time outside the origin's measured
// work. Reports are posted through the telemetry while it lives. Fire and forget.
class SlowRequestBeacon final : public ExchangeObserver {
public:
    static constexpr FractionalMilliseconds threshold{3000};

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

    explicit SlowRequestBeacon(std::weak_ptr<const ClientTelemetry> telemetry);

    void exchangeFinished(const FinishedExchange& exchange) const noexcept override { reportIfSlow(exchange); }

    // Exchanges with the API host other than the "client-log" posts mark the launch's first
    // response; a slow one starts its report and returns at once.
    void reportIfSlow(const FinishedExchange& exchange) const noexcept;

    // The event a slow exchange produces, or nothing (no network work); marks no milestone.
    static std::optional<Event> makeEvent(const QString& endpoint, HTTPMethod method, const HttpReply& reply,
                                          const RequestTiming& timing);

    // The "dur" of the first "app" entry of a "Server-Timing" value that has one.
    static std::optional<FractionalMilliseconds> parseServerTiming(const std::optional<QString>& value);

private:
    std::weak_ptr<const ClientTelemetry> telemetry_;
};

} // namespace sorvel
