#pragma once

#include "SorvelData/Rest/HttpReply.h"
#include "SorvelData/Rest/HttpRequest.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// Milliseconds with a fraction: the unit of exchange timings.
using FractionalMilliseconds = std::chrono::duration<double, std::milli>;

struct HttpTransportSettings {
    // An exchange fails when no byte moves for this long (a request's own idle time-out takes its
    // place for that request).
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    // Total limit of one exchange, however busy.
    std::chrono::milliseconds totalTimeout = std::chrono::seconds(120);
    // The most reply body bytes held in memory, counted after decompression: a larger reply ends the
    // exchange with NetworkError badServerResponse as soon as it passes the limit, so a small
    // compressed reply cannot make the process allocate without bound. (A request's own
    // replyBodyLimit keeps fewer and drops the rest; a download into a file is not held.)
    qsizetype maximumReplyBytes = qsizetype(256) << 20;

    bool operator==(const HttpTransportSettings&) const = default;
};

// When the phases of one exchange ended, counted from the moment the transfer was handed to the
// transport. Any of them may be missing.
struct TransferPhases {
    std::optional<FractionalMilliseconds> requestStart;  // connection ready (DNS, connect, TLS), request about to go
    std::optional<FractionalMilliseconds> responseStart; // first reply byte
    std::optional<FractionalMilliseconds> responseEnd;   // last reply byte
};

// Blocking HTTP(S) exchanges over libcurl, one per call, on the calling worker thread.
// Connections, TLS sessions and DNS answers are shared by every exchange of a transport and reused
// across calls. TLS peer and host verification are always on. A call made under a cancellation
// token ends promptly with CancellationError when the token is cancelled; transport failures are
// thrown as NetworkError. A request marked `freshConnection` never goes on a kept connection. A
// failure inside a callback (the caller's upload progress included) never crosses libcurl: the
// exchange is aborted and the failure thrown once libcurl has returned. Safe to use from many
// threads at once.
class HttpTransport {
public:
    explicit HttpTransport(HttpTransportSettings settings = {});
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // The process-wide transport (60 s idle, 120 s total), made on first use and never torn down.
    static std::shared_ptr<HttpTransport> shared();

    const HttpTransportSettings& settings() const { return settings_; }

    struct Result {
        HttpReply reply; // status 0: what arrived was not an HTTP reply
        std::optional<TransferPhases> phases;
    };
    // Bytes of the request body sent so far and expected in total.
    using Progress = std::function<void(qint64 sent, qint64 expected)>;

    // Sends the request with its in-memory body.
    Result send(const HttpRequest& request);
    // Sends the request with its body streamed from a file (the request's own body is ignored).
    Result upload(const HttpRequest& request, const QString& bodyFilePath, const Progress& onProgress = {});

private:
    struct Impl;
    HttpTransportSettings settings_;
    std::unique_ptr<Impl> impl_;
};

} // namespace sorvel
