#pragma once

#include "SorvelData/Rest/HttpReply.h"
#include "SorvelData/Rest/HttpRequest.h"
#include "SorvelData/Rest/HttpTransport.h"

#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// Phase timings of one exchange.
struct RequestTiming {
    FractionalMilliseconds total{0};              // around the whole exchange, on the monotonic clock
    std::optional<FractionalMilliseconds> queued;   // handed to the transport to request start
    std::optional<FractionalMilliseconds> ttfb;     // request start to first reply byte
    std::optional<FractionalMilliseconds> download; // first to last reply byte
    // A reply served from a local cache. This client keeps no reply cache, so it stays false; the
    // slow-request report still carries it.
    bool cached = false;

    bool operator==(const RequestTiming&) const = default;
};

// The lowest layer of the REST client: sends one fully built request unchanged, times it and
// sorts the reply into success or HTTPError. No headers, no URL building, no retries.
class APIClient {
public:
    // Over the process-wide shared transport.
    APIClient();
    explicit APIClient(std::shared_ptr<HttpTransport> session);

    // The transport every exchange of this client goes over.
    const std::shared_ptr<HttpTransport>& session() const { return session_; }

    struct Reply {
        HttpReply reply;
        RequestTiming timing;
    };

    // A 2xx reply, or a 304 to a request that carries "If-None-Match" (not modified), is success.
    // Throws HTTPError for a non-HTTP reply ("Invalid response") or any other status; transport
    // failures (NetworkError, CancellationError) pass through unchanged. The exchange is timed on
    // the clock's uptime.
    Reply send(const HttpRequest& request, const Clock& clock) const;

    static RequestTiming makeTiming(const std::optional<TransferPhases>& phases, FractionalMilliseconds total);

private:
    std::shared_ptr<HttpTransport> session_;
};

} // namespace sorvel
