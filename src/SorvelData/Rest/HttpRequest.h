#pragma once

#include "SorvelData/Rest/HttpHeaders.h"

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <optional>

namespace sorvel {

// Calls to one address mostly pass copies of one QUrl around, which are equal without a look at
// their parts.
inline bool sameUrl(const QUrl& a, const QUrl& b)
{
    return const_cast<QUrl&>(a).data_ptr() == const_cast<QUrl&>(b).data_ptr() || a == b;
}

// One fully built HTTP request.
struct HttpRequest {
    QUrl url;
    QByteArray method = QByteArrayLiteral("GET");
    HttpHeaders headers;
    std::optional<QByteArray> body;
    // The exchange fails when no byte moves for this long; absent: the transport's own idle time-out.
    std::optional<std::chrono::milliseconds> idleTimeout;
    // Reply body bytes kept; the rest is read and dropped. Absent: the whole body (up to the
    // transport's limit).
    std::optional<qsizetype> replyBodyLimit;
    // Sent on a new connection only. libcurl sends a request again, on a new connection, when a
    // kept one dies before any reply: a request the server cannot recognise as a repeat must not
    // risk that.
    bool freshConnection = false;
};

} // namespace sorvel
