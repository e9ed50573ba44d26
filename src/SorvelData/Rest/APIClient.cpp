#include "SorvelData/Rest/APIClient.h"

#include "SorvelData/Rest/HTTPError.h"

#include <time.h>

namespace sorvel {

namespace {

// Continuous monotonic time (keeps counting through suspend), in milliseconds.
double continuousMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

} // namespace

APIClient::APIClient() : session_(URLSession::shared()) {}

APIClient::APIClient(std::shared_ptr<URLSession> session) : session_(std::move(session)) {}

APIClient::Reply APIClient::send(const URLRequest& request) const
{
    const double start = continuousMilliseconds();
    URLSession::Result result = session_->data(request);
    const double total = continuousMilliseconds() - start;
    const RequestTiming timing = makeTiming(result.metrics, total);

    if (!result.response)
        throw HTTPError(QStringLiteral("Invalid response"), std::nullopt, result.body);
    const int status = result.response->statusCode;
    if (status >= 200 && status <= 299)
        return {std::move(result.body), std::move(*result.response), timing};
    if (status == 304 && request.value(QStringLiteral("If-None-Match")).has_value())
        return {std::move(result.body), std::move(*result.response), timing};
    throw HTTPError::fromResponse(status, result.body);
}

RequestTiming APIClient::makeTiming(const std::optional<URLTransactionMetrics>& metrics, double total)
{
    RequestTiming timing;
    timing.total = total;
    if (!metrics)
        return timing;
    timing.cached = metrics->fromLocalCache;
    if (!metrics->fetchStart || !metrics->requestStart)
        return timing;
    timing.queued = (*metrics->requestStart - *metrics->fetchStart) * 1000.0;
    if (!metrics->responseStart)
        return timing;
    timing.ttfb = (*metrics->responseStart - *metrics->requestStart) * 1000.0;
    if (!metrics->responseEnd)
        return timing;
    timing.download = (*metrics->responseEnd - *metrics->responseStart) * 1000.0;
    return timing;
}

} // namespace sorvel
