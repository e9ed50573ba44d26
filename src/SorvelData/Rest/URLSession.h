#pragma once

#include "SorvelData/Rest/URLRequest.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

struct URLSessionConfiguration {
    // Idle time-out: an exchange fails when no byte moves for this long (a request's own
    // timeoutInterval takes its place for that request).
    double timeoutIntervalForRequest = 60;
    // Total limit of one exchange, however busy.
    double timeoutIntervalForResource = 120;

    bool operator==(const URLSessionConfiguration&) const = default;
};

// Phase instants of one exchange, in seconds from the moment the transfer was handed to the
// transport (the fetch start). Any instant may be missing.
struct URLTransactionMetrics {
    std::optional<double> fetchStart;
    std::optional<double> requestStart;  // connection ready (DNS, connect and TLS done), request about to go
    std::optional<double> responseStart; // first reply byte
    std::optional<double> responseEnd;   // last reply byte
    bool fromLocalCache = false;         // always false: there is no URL cache here
};

// The transport: blocking HTTP(S) exchanges over libcurl, one per call, on the calling worker
// thread. Connections, TLS sessions and DNS answers are shared by every exchange of a session and
// reused across calls. TLS peer and host verification are always on. A call made under a
// cancellation token ends promptly with CancellationError when the token is cancelled; transport
// failures are thrown as URLError. Safe to use from many threads at once.
class URLSession {
public:
    explicit URLSession(URLSessionConfiguration configuration = {});
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // The process-wide session (60 s idle, 120 s total), made on first use and never torn down.
    static std::shared_ptr<URLSession> shared();

    const URLSessionConfiguration& configuration() const { return configuration_; }

    struct Result {
        QByteArray body;
        std::optional<HTTPURLResponse> response; // nothing when the reply was not HTTP
        std::optional<URLTransactionMetrics> metrics;
    };
    // Bytes of the request body sent so far and expected in total.
    using Progress = std::function<void(qint64 sent, qint64 expected)>;

    // Sends the request with its in-memory body.
    Result data(const URLRequest& request);
    // Sends the request with its body streamed from a file (the request's own body is ignored).
    Result upload(const URLRequest& request, const QString& bodyFilePath, const Progress& onProgress = {});

private:
    struct Impl;
    URLSessionConfiguration configuration_;
    std::unique_ptr<Impl> impl_;
};

} // namespace sorvel
