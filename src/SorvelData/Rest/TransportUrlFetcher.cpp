/*
 * Adapts an HTTP transport to the URL fetching interface, passing on only the status code and body
 * of each reply.
 */
#include "SorvelData/Rest/TransportUrlFetcher.h"

#include "SorvelData/Rest/HttpTransport.h"

namespace sorvel {

TransportUrlFetcher::TransportUrlFetcher(std::shared_ptr<HttpTransport> transport)
    : transport_(transport ? std::move(transport) : HttpTransport::shared())
{
}

// Whatever send() throws reaches the caller unchanged.
UrlFetching::Reply TransportUrlFetcher::get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    auto result = transport_->send(request);
    return {.statusCode = result.reply.statusCode, .body = std::move(result.reply.body)};
}

} // namespace sorvel
