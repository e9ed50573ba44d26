#pragma once

#include <QByteArray>
#include <QUrl>

namespace sorvel {

// A plain GET of a URL the server handed out (a signed download link): no headers of our own, no
// retries. Blocks; transport failures are thrown (CancellationError when the task is cancelled).
// The data module implements it over the shared HTTP transport.
class UrlFetching {
public:
    struct Reply {
        // 0 when what came back was no HTTP reply.
        int statusCode = 0;
        QByteArray body;
    };

    virtual ~UrlFetching() = default;
    virtual Reply get(const QUrl& url) = 0;
};

} // namespace sorvel
