#include "SorvelData/Telemetry/TelemetrySinks.h"

#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Foundation/Task.h"

namespace sorvel {

TelemetrySinks TelemetrySinks::install(const RestService& service)
{
    TelemetrySinks installation;
    installation.failureTicket_ = clientFailureReportSink().install([service](const ClientFailureReport& report) {
        runDetached([service, report] { service.postFrontendError(report); });
    });
    installation.narrationTicket_ = NarrationHighlightSummary::sink().install(
        [service](const NarrationHighlightSummary& summary) { service.reportNarrationHighlightSummary(summary); });
    installation.launchTicket_ = LaunchTrace::sink().install(
        [service](const LaunchTrace::Report& report) { service.reportLaunchMeasure(report.ms, report.prewarmed); });
    installation.active_ = true;
    return installation;
}

void TelemetrySinks::clearAll()
{
    clientFailureReportSink().clear();
    NarrationHighlightSummary::sink().clear();
    LaunchTrace::sink().clear();
}

TelemetrySinks::TelemetrySinks(TelemetrySinks&& other) noexcept
    : active_(std::exchange(other.active_, false)), failureTicket_(other.failureTicket_),
      narrationTicket_(other.narrationTicket_), launchTicket_(other.launchTicket_)
{
}

TelemetrySinks& TelemetrySinks::operator=(TelemetrySinks&& other) noexcept
{
    if (this != &other) {
        clear();
        active_ = std::exchange(other.active_, false);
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
    if (!std::exchange(active_, false))
        return;
    clientFailureReportSink().clear(failureTicket_);
    NarrationHighlightSummary::sink().clear(narrationTicket_);
    LaunchTrace::sink().clear(launchTicket_);
}

} // namespace sorvel
