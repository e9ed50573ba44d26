#pragma once

#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Diagnostics/DiagnosticSink.h"

namespace sorvel {

// The process-wide receiver of client failure reports; the data layer installs one per signed-in
// user. While none is installed, reports are dropped.
DiagnosticSink<ClientFailureReport>& clientFailureReportSink();

} // namespace sorvel
