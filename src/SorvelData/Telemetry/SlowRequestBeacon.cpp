#include "SorvelData/Telemetry/SlowRequestBeacon.h"

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Task.h"

#include <cmath>

namespace sorvel {

namespace {

constexpr double maximumMs = 86'400'000;

qint64 wholeMilliseconds(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return qint64(std::round(std::min(value, maximumMs)));
}

std::optional<qint64> wholeMilliseconds(const std::optional<double>& value)
{
    if (!value.has_value())
        return std::nullopt;
    return wholeMilliseconds(value.value_or(0.0));
}

bool isSlow(const std::optional<double>& value)
{
    return value && *value > SlowRequestBeacon::thresholdMs;
}

// Tabs and Unicode space separators; line breaks are kept.
QString trimBlanks(const QString& text)
{
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QJsonValue SlowRequestBeacon::Extra::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("total"), total)
        .setIfPresent(QStringLiteral("queued"), queued)
        .setIfPresent(QStringLiteral("ttfb"), ttfb)
        .setIfPresent(QStringLiteral("serverDur"), serverDur)
        .setIfPresent(QStringLiteral("wire"), wire)
        .setIfPresent(QStringLiteral("body"), body)
        .setIfPresent(QStringLiteral("unattributed"), unattributed)
        .set(QStringLiteral("cached"), cached)
        .setIfPresent(QStringLiteral("ray"), ray)
        .value();
}

QJsonValue SlowRequestBeacon::Event::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("kind"), QStringLiteral("slow"))
        .set(QStringLiteral("method"), method)
        .set(QStringLiteral("endpoint"), endpoint)
        .set(QStringLiteral("url"), url)
        .set(QStringLiteral("message"), message)
        .setRaw(QStringLiteral("extra"), extra.toJson())
        .value();
}

std::optional<double> SlowRequestBeacon::parseServerTiming(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    for (const QString& entry : value->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList pieces;
        for (const QString& piece : entry.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            pieces.append(trimBlanks(piece));
        if (pieces.size() < 2 || pieces.first() != QLatin1String("app"))
            continue;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            if (!pieces.at(i).startsWith(QLatin1String("dur=")))
                continue;
            bool ok = false;
            const double duration = pieces.at(i).mid(4).toDouble(&ok);
            if (ok && std::isfinite(duration) && duration >= 0 && duration <= maximumMs)
                return duration;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<SlowRequestBeacon::Event> SlowRequestBeacon::makeEvent(const QString& endpoint, HTTPMethod method,
                                                                     const HTTPURLResponse& response,
                                                                     const RequestTiming& timing)
{
    // Every part measured is at most its phase (the server's own duration is never negative), so
    // an exchange whose phases and total are all quick has no slow part: skip the header lookups.
    if (!isSlow(timing.queued) && !isSlow(timing.ttfb) && !isSlow(timing.download) && !isSlow(timing.total))
        return std::nullopt;
    const std::optional<QString> serverTiming = response.value(QStringLiteral("Server-Timing"));
    const std::optional<QString> ray = response.value(QStringLiteral("cf-ray"));
    std::optional<double> serverDur;
    if (!timing.cached)
        serverDur = parseServerTiming(serverTiming);
    const std::optional<double> wire =
        timing.ttfb && serverDur ? std::optional<double>(*timing.ttfb - *serverDur) : std::nullopt;
    const std::optional<double> unattributed =
        !timing.ttfb && serverDur ? std::optional<double>(timing.total - *serverDur) : std::nullopt;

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

void SlowRequestBeacon::reportIfSlow(const QString& endpoint, HTTPMethod method, std::optional<APIHost> host,
                                     const HTTPURLResponse& response, const RequestTiming& timing,
                                     const RestService& service)
{
    if (RestService::resolveHost(endpoint, host) != APIHost::api)
        return;
    if (endpoint == QLatin1String("client-log"))
        return;
    LaunchTrace::mark(LaunchTrace::Milestone::firstResponse);
    const std::optional<Event> event = makeEvent(endpoint, method, response, timing);
    if (!event)
        return;
    ClientLogPayload payload{ClientLogPayload::Kind::slowRequest, event->toJson(), clientLogSessionId(),
                             service.clientVersion};
    // The report always travels over the shared session, whatever transport the call used.
    RestService poster = service;
    poster.client = APIClient(URLSession::shared());
    runDetached([poster = std::move(poster), payload = std::move(payload)] { poster.postClientLog(payload); });
}

} // namespace sorvel
