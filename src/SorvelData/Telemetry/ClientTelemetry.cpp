/*
 * Turns launch, narration and slow-request reports into "client-log" posts, and sends failure
 * reports to an endpoint of their own. The report methods build the event's JSON on the caller's
 * thread and pass it to startPost, which adds the session id and app version and runs the blocking
 * postClientLog detached. postFrontendError has no such step, so its caller chooses where to
 * block.
 */
#include "SorvelData/Telemetry/ClientTelemetry.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Task.h"

namespace sorvel {

ClientTelemetry::ClientTelemetry(RestService service, std::shared_ptr<SlowReportBudget> budget)
    : service_(std::move(service)), budget_(std::move(budget))
{
}

std::shared_ptr<ClientTelemetry> ClientTelemetry::make(RestService service, std::shared_ptr<SlowReportBudget> budget)
{
    // Reports travel over the shared transport, whatever transport the user's calls use.
    service.client = APIClient(HttpTransport::shared());
    // The constructor is private, out of make_shared's reach, hence the plain new. The shared_ptr
    // must exist before the beacon takes its weak pointer and before startPost calls
    // shared_from_this.
    std::shared_ptr<ClientTelemetry> telemetry(new ClientTelemetry(std::move(service), std::move(budget)));
    // The beacon holds the telemetry weakly, so the telemetry's service watching its own posts
    // makes no ownership cycle.
    telemetry->beacon_ = std::make_shared<const SlowRequestBeacon>(std::weak_ptr<const ClientTelemetry>(telemetry));
    // Set after construction because the beacon needs the finished telemetry; it replaces an
    // observer that came with the copied service.
    telemetry->service_.observer = telemetry->beacon_;
    return telemetry;
}

void ClientTelemetry::startPost(ClientLogPayload::Kind kind, QJsonValue event) const
{
    ClientLogPayload payload{kind, std::move(event), clientLogSessionId(), service_.clientVersion};
    // Capturing `self` keeps the telemetry alive until the post has ended, even if its other
    // owners let go meanwhile.
    runDetached([self = shared_from_this(), payload = std::move(payload)] { self->postClientLog(payload); });
}

void ClientTelemetry::reportLaunchMeasure(const QMap<QString, qint64>& ms, bool prewarmed) const
{
    startPost(ClientLogPayload::Kind::launch, LaunchMeasureBeacon::make(ms, prewarmed).toJson());
}

void ClientTelemetry::reportNarrationHighlightSummary(const NarrationHighlightSummary& summary) const
{
    startPost(ClientLogPayload::Kind::narration, NarrationHighlightBeacon::Event{summary}.toJson());
}

void ClientTelemetry::reportSlowRequest(const SlowRequestBeacon::Event& event) const
{
    startPost(ClientLogPayload::Kind::slowRequest, event.toJson());
}

void ClientTelemetry::postClientLog(const ClientLogPayload& payload) const
{
    bestEffort("telemetry.clientLog.post", [&] {
        // A place is taken before the body is encoded and sent, so a post that then fails has
        // still used it. Launch and narration payloads do not count, and a null budget means no
        // limit.
        if (payload.kind == ClientLogPayload::Kind::slowRequest && budget_ && !budget_->take())
            return;
        const QByteArray body = json::toCompactJson(payload.toJson());
        service_.performWithRetry(QStringLiteral("client-log"), HTTPMethod::post, body, {}, {});
    });
}

void ClientTelemetry::postFrontendError(const ClientFailureReport& report) const
{
    bestEffort("telemetry.frontendError.post", [&] {
        const QByteArray body = json::toCompactJson(report.toJson());
        service_.performWithRetry(QStringLiteral("debug/fe-error"), HTTPMethod::post, body, {}, {});
    });
}

} // namespace sorvel
