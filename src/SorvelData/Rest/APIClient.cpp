/*
 * Sends one request over the transport between two uptime readings, then returns the reply with
 * its timing or throws HTTPError. The timing is built before the status is judged, so a refused
 * reply drops it.
 */
#include "SorvelData/Rest/APIClient.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDomain/Foundation/Clock.h"

namespace sorvel {

APIClient::APIClient() : session_(HttpTransport::shared()) {}

APIClient::APIClient(std::shared_ptr<HttpTransport> session) : session_(std::move(session)) {}

APIClient::Reply APIClient::send(const HttpRequest& request, const Clock& clock) const
{
    // Uptime keeps counting through suspend, as the transfer's own phases do.
    const std::chrono::nanoseconds start = clock.uptime();
    HttpTransport::Result result = session_->send(request);
    const RequestTiming timing = makeTiming(result.phases, FractionalMilliseconds(clock.uptime() - start));

    const int status = result.reply.statusCode;
    // The transport leaves the status at 0 when no HTTP status line arrived, so this error carries
    // the body but no status code.
    if (status == 0)
        throw HTTPError(QStringLiteral("Invalid response"), std::nullopt, std::move(result.reply.body));
    if ((status >= 200 && status <= 299) || (status == 304 && request.headers.contains("If-None-Match")))
        return {std::move(result.reply), timing};
    throw HTTPError::fromResponse(status, std::move(result.reply.body));
}

RequestTiming APIClient::makeTiming(const std::optional<TransferPhases>& phases, FractionalMilliseconds total)
{
    // Phases count from the hand-over to the transport, so the request start is the time queued.
    RequestTiming timing;
    timing.total = total;
    if (!phases || !phases->requestStart)
        return timing;
    timing.queued = *phases->requestStart;
    if (!phases->responseStart)
        return timing;
    // Each phase needs the mark before it, so the fields fill in order and stop at the first gap.
    // Marks at 12, 90 and 130 ms give 12 queued, 78 to the first byte and 40 of download.
    timing.ttfb = *phases->responseStart - *phases->requestStart;
    if (!phases->responseEnd)
        return timing;
    timing.download = *phases->responseEnd - *phases->responseStart;
    return timing;
}

} // namespace sorvel
