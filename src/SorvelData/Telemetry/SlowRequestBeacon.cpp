/*
 * Decides whether a finished exchange was slow, and in which part. reportIfSlow filters the
 * exchanges, marks the launch milestone and asks makeEvent for an event, which it hands to the
 * telemetry if that still exists. makeEvent combines the measured phases with the duration the
 * server states in its header and names the first slow part. Comparisons use the fractional
 * values; rounding and clamping apply only to the numbers put in the report.
 */
#include "SorvelData/Telemetry/SlowRequestBeacon.h"

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Telemetry/ClientTelemetry.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <cmath>

namespace sorvel {

namespace {

// The ceiling, 86,400,000 ms, both for reported values and for a server duration to be accepted.
constexpr FractionalMilliseconds maximum = std::chrono::hours(24);

// Gives a value from 0 to the maximum: 1234.5 becomes 1235, two days become 86,400,000, and
// negative or non-finite input becomes 0. The finite check comes first because converting NaN to
// an integer is undefined.
qint64 wholeMilliseconds(FractionalMilliseconds value)
{
    if (!std::isfinite(value.count()) || value.count() <= 0)
        return 0;
    return qint64(std::round(std::min(value, maximum).count()));
}

// Keeps a part that was not measured empty instead of turning it into 0.
std::optional<qint64> wholeMilliseconds(const std::optional<FractionalMilliseconds>& value)
{
    if (!value)
        return std::nullopt;
    return wholeMilliseconds(*value);
}

// The limit itself is not slow: 3000 ms gives false, 3000.1 ms gives true. A missing value is
// never slow.
bool isSlow(const std::optional<FractionalMilliseconds>& value)
{
    return value && *value > SlowRequestBeacon::threshold;
}

constexpr auto extraFields = json::fields(
    json::required("total", &SlowRequestBeacon::Extra::total),
    json::optional("queued", &SlowRequestBeacon::Extra::queued),
    json::optional("ttfb", &SlowRequestBeacon::Extra::ttfb),
    json::optional("serverDur", &SlowRequestBeacon::Extra::serverDur),
    json::optional("wire", &SlowRequestBeacon::Extra::wire),
    json::optional("body", &SlowRequestBeacon::Extra::body),
    json::optional("unattributed", &SlowRequestBeacon::Extra::unattributed),
    json::required("cached", &SlowRequestBeacon::Extra::cached),
    json::optional("ray", &SlowRequestBeacon::Extra::ray));
} // namespace

QJsonValue SlowRequestBeacon::Extra::toJson() const
{
    return json::encodeFields(extraFields, *this);
}

QJsonValue SlowRequestBeacon::Event::toJson() const
{
    return json::Writer()
        .set("kind", QStringLiteral("slow"))
        .set("method", method)
        .set("endpoint", endpoint)
        .set("url", url)
        .set("message", message)
        .setRaw("extra", extra.toJson())
        .value();
}

SlowRequestBeacon::SlowRequestBeacon(std::weak_ptr<const ClientTelemetry> telemetry) : telemetry_(std::move(telemetry))
{
}

// Entries are split at commas and their parameters at semicolons: "cdn;dur=5,
// app;desc=x;dur=120.5" gives 120.5. An "app" entry without a "dur" is passed over, and the search
// goes on to the next entry.
std::optional<FractionalMilliseconds> SlowRequestBeacon::parseServerTiming(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    for (const QString& entry : value->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList pieces;
        for (const QString& piece : entry.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            pieces.append(text::trimmedHorizontally(piece).toString());
        if (pieces.size() < 2 || pieces.first() != QLatin1String("app"))
            continue;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            if (!pieces.at(i).startsWith(QLatin1String("dur=")))
                continue;
            bool ok = false;
            const double duration = pieces.at(i).mid(4).toDouble(&ok);
            if (ok && std::isfinite(duration) && duration >= 0 && duration <= maximum.count())
                return FractionalMilliseconds(duration);
            // The first "dur" of an "app" entry decides, even when it is unusable: "app;dur=x,
            // app;dur=5" gives nothing, not 5.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<SlowRequestBeacon::Event> SlowRequestBeacon::makeEvent(const QString& endpoint, HTTPMethod method,
                                                                     const HttpReply& reply, const RequestTiming& timing)
{
    // Every part measured is at most its phase (the server's own duration is never negative), so
    // an exchange whose phases and total are all quick has no slow part: skip the header lookups.
    if (!isSlow(timing.queued) && !isSlow(timing.ttfb) && !isSlow(timing.download) && !isSlow(timing.total))
        return std::nullopt;
    const auto text = [](const std::optional<QByteArray>& value) {
        return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
    };
    const std::optional<QString> ray = text(reply.headers.combinedValue("cf-ray"));
    std::optional<FractionalMilliseconds> serverDur;
    // Without a server duration neither `wire` nor `unattributed` is computed, so a cached reply
    // can only be slow in its queued or download phase.
    if (!timing.cached)
        serverDur = parseServerTiming(text(reply.headers.combinedValue("Server-Timing")));
    std::optional<FractionalMilliseconds> wire;
    std::optional<FractionalMilliseconds> unattributed;
    // The first-byte time less the server's own work. A first byte at 4500 ms with 1000 ms of
    // server work leaves 3500, which is slow; with 4000 ms of server work it leaves 500, so a slow
    // server alone makes no event. The result may be negative, which is not slow and is sent as 0.
    if (timing.ttfb && serverDur)
        wire = *timing.ttfb - *serverDur;
    // Used only when there is no first-byte time, so `wire` and `unattributed` are never both set.
    if (!timing.ttfb && serverDur)
        unattributed = timing.total - *serverDur;

    // The first slow part in this order names the event. With 3200 ms queued and a 5000 ms
    // download, the message speaks of the time before sending, while `extra` still carries both
    // numbers. A slow total with no slow part ends in the last branch and gives no event.
    QString message;
    if (isSlow(timing.queued))
        message = QStringLiteral("slow before the request was sent");
    else if (isSlow(wire))
        message = QStringLiteral("slow on the wire between device and origin");
    else if (isSlow(timing.download))
        message = QStringLiteral("slow receiving the body after the first byte");
    else if (isSlow(unattributed))
        message = QStringLiteral("slow outside the origin's measured work, unattributed");
    else
        return std::nullopt;

    Event event;
    event.method = method;
    event.endpoint = endpoint;
    event.url = QStringLiteral("/api/") + endpoint;
    event.message = message;
    event.extra = Extra{.total = wholeMilliseconds(timing.total),
                        .queued = wholeMilliseconds(timing.queued),
                        .ttfb = wholeMilliseconds(timing.ttfb),
                        .serverDur = wholeMilliseconds(serverDur),
                        .wire = wholeMilliseconds(wire),
                        .body = wholeMilliseconds(timing.download),
                        .unattributed = wholeMilliseconds(unattributed),
                        .cached = timing.cached,
                        .ray = ray};
    return event;
}

void SlowRequestBeacon::reportIfSlow(const FinishedExchange& exchange) const noexcept
{
    // A report is never worth failing the exchange it watches, not even when cancelled.
    try {
        // This method is noexcept, so an exception leaving it would end the program; a
        // cancellation that gets past bestEffort is dropped by the catch below.
        bestEffort("telemetry.slowRequest.report", [&] {
            if (RestService::resolveHost(exchange.endpoint, exchange.host) != APIHost::api)
                return;
            // The telemetry's own posts are watched by this beacon as well. Without this check a
            // slow post would start a report about itself, and that report could start another.
            if (exchange.endpoint == QLatin1String("client-log"))
                return;
            // Marked before the slowness check, so a quick exchange counts as a first response
            // too.
            LaunchTrace::mark(LaunchTrace::Milestone::firstResponse);
            const std::optional<Event> event = makeEvent(exchange.endpoint, exchange.method, exchange.reply, exchange.timing);
            if (!event)
                return;
            // The locked pointer keeps the telemetry alive during the call; once the telemetry is
            // gone, the event is dropped.
            if (const std::shared_ptr<const ClientTelemetry> telemetry = telemetry_.lock())
                telemetry->reportSlowRequest(*event);
        });
    } catch (const CancellationError&) {
    }
}

} // namespace sorvel
