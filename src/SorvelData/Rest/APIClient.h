#pragma once

#include "SorvelData/Rest/URLRequest.h"
#include "SorvelData/Rest/URLSession.h"

#include <QByteArray>
#include <memory>
#include <optional>

namespace sorvel {

// Phase timings of one exchange, in milliseconds.
struct RequestTiming {
    double total = 0;                // around the whole exchange, on the monotonic clock
    std::optional<double> queued;    // fetch start to request start
    std::optional<double> ttfb;      // request start to first reply byte
    std::optional<double> download;  // first to last reply byte
    bool cached = false;             // always false here: this client keeps no URL cache

    bool operator==(const RequestTiming&) const = default;
};

// The lowest layer of the REST client: sends one fully built request unchanged, times it and
// sorts the reply into success or HTTPError. No headers, no URL building, no retries.
class APIClient {
public:
    // Over the process-wide shared session.
    APIClient();
    explicit APIClient(std::shared_ptr<URLSession> session);

    const std::shared_ptr<URLSession>& session() const { return session_; }

    struct Reply {
        QByteArray body;
        HTTPURLResponse response;
        RequestTiming timing;
    };

    // A 2xx reply, or a 304 to a request that carries "If-None-Match" (not modified), is success.
    // Throws HTTPError for a non-HTTP reply ("Invalid response") or any other status; transport
    // failures (URLError, CancellationError) pass through unchanged.
    Reply send(const URLRequest& request) const;

    static RequestTiming makeTiming(const std::optional<URLTransactionMetrics>& metrics, double total);

private:
    std::shared_ptr<URLSession> session_;
};

} // namespace sorvel
