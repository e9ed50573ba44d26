#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Task.h"

namespace sorvel {

// Telemetry never throws to its callers and never logs: every failure (encoding, no token,
// network, error reply) ends the post silently, and nothing is kept for later.

void RestService::reportLaunchMeasure(const QMap<QString, qint64>& ms, bool prewarmed) const
{
    ClientLogPayload payload{ClientLogPayload::Kind::launch, LaunchMeasureBeacon::make(ms, prewarmed).toJson(),
                             clientLogSessionId(), clientVersion};
    runDetached([service = *this, payload = std::move(payload)] { service.postClientLog(payload); });
}

void RestService::reportNarrationHighlightSummary(const NarrationHighlightSummary& summary) const
{
    ClientLogPayload payload{ClientLogPayload::Kind::narration, NarrationHighlightBeacon::Event{summary}.toJson(),
                             clientLogSessionId(), clientVersion};
    runDetached([service = *this, payload = std::move(payload)] { service.postClientLog(payload); });
}

void RestService::postClientLog(const ClientLogPayload& payload) const
{
    try {
        if (payload.kind == ClientLogPayload::Kind::slowRequest && slowReportBudget && !slowReportBudget->take())
            return;
        const QByteArray body = json::toCompactJson(payload.toJson());
        performWithRetry(QStringLiteral("client-log"), HTTPMethod::post, body, {}, {});
    } catch (...) {
    }
}

void RestService::postFrontendError(const ClientFailureReport& report) const
{
    try {
        const QByteArray body = json::toCompactJson(report.toJson());
        performWithRetry(QStringLiteral("debug/fe-error"), HTTPMethod::post, body, {}, {});
    } catch (...) {
    }
}

} // namespace sorvel
