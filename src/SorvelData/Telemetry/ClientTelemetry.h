#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Telemetry/ClientLog.h"
#include "SorvelData/Telemetry/SlowRequestBeacon.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"

#include <QMap>
#include <QString>
#include <memory>

namespace sorvel {

// The client's reports about its own health to the back end: "client-log" events (slow requests,
// the launch, narration summaries) and failure reports to "debug/fe-error". It owns the service it
// posts through, a copy of the signed-in user's service over the shared transport, and that
// service's observer is the telemetry's own slow-request beacon. Telemetry never throws to its
// callers and never logs: every failure (encoding, no token, network, error reply) ends a post
// silently, and nothing is kept for later.
//
//   auto telemetry = ClientTelemetry::make(service);
//   service.observer = telemetry->slowRequestBeacon(); // the user's calls are watched too
//   auto sinks = TelemetrySinks::install(telemetry);   // kept by the session scope
class ClientTelemetry : public std::enable_shared_from_this<ClientTelemetry> {
public:
    // Slow-request reports use up `budget` (by default the one of the whole run).
    static std::shared_ptr<ClientTelemetry> make(RestService service,
                                                 std::shared_ptr<SlowReportBudget> budget = SlowReportBudget::shared());

    const RestService& service() const { return service_; }
    const std::shared_ptr<SlowReportBudget>& slowReportBudget() const { return budget_; }
    // The observer for the services whose exchanges are checked; it posts through this telemetry
    // while it lives, and does not keep it alive.
    std::shared_ptr<const SlowRequestBeacon> slowRequestBeacon() const { return beacon_; }

    // Each starts its post and returns at once.
    void reportLaunchMeasure(const QMap<QString, qint64>& ms, bool prewarmed) const;
    void reportNarrationHighlightSummary(const NarrationHighlightSummary& summary) const;
    void reportSlowRequest(const SlowRequestBeacon::Event& event) const;

    // Posts one payload to "client-log" (blocking); slow-request payloads use up the budget.
    void postClientLog(const ClientLogPayload& payload) const;
    // Posts one failure report to "debug/fe-error" (blocking).
    void postFrontendError(const ClientFailureReport& report) const;

private:
    ClientTelemetry(RestService service, std::shared_ptr<SlowReportBudget> budget);
    void startPost(ClientLogPayload::Kind kind, QJsonValue event) const;

    RestService service_;
    std::shared_ptr<SlowReportBudget> budget_;
    std::shared_ptr<const SlowRequestBeacon> beacon_;
};

} // namespace sorvel
