/*
 * Connects the process-wide diagnostic sinks to one telemetry and disconnects them again. install
 * registers three receivers and keeps a ticket for each, and clear hands those tickets back to the
 * sinks. `active_` tells whether this object still has tickets to hand back, so exactly one object
 * is responsible for them after a move.
 */
#include "SorvelData/Telemetry/TelemetrySinks.h"

#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Foundation/Task.h"

namespace sorvel {

TelemetrySinks TelemetrySinks::install(std::shared_ptr<const ClientTelemetry> telemetry)
{
    TelemetrySinks installation;
    // The receivers hold the telemetry strongly, so it lives at least as long as they do.
    // postFrontendError blocks, so this one runs detached with its own copy of the report; the
    // other two call methods that start their posts themselves.
    installation.failureTicket_ = clientFailureReportSink().install([telemetry](const ClientFailureReport& report) {
        runDetached([telemetry, report] { telemetry->postFrontendError(report); });
    });
    installation.narrationTicket_ = NarrationHighlightSummary::sink().install(
        [telemetry](const NarrationHighlightSummary& summary) { telemetry->reportNarrationHighlightSummary(summary); });
    installation.launchTicket_ = LaunchTrace::sink().install(
        [telemetry](const LaunchTrace::Report& report) { telemetry->reportLaunchMeasure(report.ms, report.prewarmed); });
    // Moved only now, because the three receivers above copy the pointer.
    installation.telemetry_ = std::move(telemetry);
    installation.active_ = true;
    return installation;
}

void TelemetrySinks::clearAll()
{
    clientFailureReportSink().clear();
    NarrationHighlightSummary::sink().clear();
    LaunchTrace::sink().clear();
}

// Making the source inactive stops its destructor from removing the receivers this object has
// taken over. Its ticket numbers stay behind unused.
TelemetrySinks::TelemetrySinks(TelemetrySinks&& other) noexcept
    : active_(std::exchange(other.active_, false)), telemetry_(std::move(other.telemetry_)),
      failureTicket_(other.failureTicket_),
      narrationTicket_(other.narrationTicket_), launchTicket_(other.launchTicket_)
{
}

TelemetrySinks& TelemetrySinks::operator=(TelemetrySinks&& other) noexcept
{
    if (this != &other) {
        // Must run before the tickets are overwritten, or the receivers held until now could no
        // longer be removed by ticket. The self check keeps an object assigned to itself from
        // clearing its own receivers.
        clear();
        active_ = std::exchange(other.active_, false);
        telemetry_ = std::move(other.telemetry_);
        failureTicket_ = other.failureTicket_;
        narrationTicket_ = other.narrationTicket_;
        launchTicket_ = other.launchTicket_;
    }
    return *this;
}

TelemetrySinks::~TelemetrySinks()
{
    clear();
}

void TelemetrySinks::clear()
{
    telemetry_.reset();
    // Makes clear repeatable: a second call, or the destructor after an explicit clear, stops
    // here.
    if (!std::exchange(active_, false))
        return;
    clientFailureReportSink().clear(failureTicket_);
    NarrationHighlightSummary::sink().clear(narrationTicket_);
    LaunchTrace::sink().clear(launchTicket_);
}

} // namespace sorvel
