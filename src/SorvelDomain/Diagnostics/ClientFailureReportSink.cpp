/*
 * Holds the one sink for client failure reports, built on first use and shared by callers.
 */
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"

namespace sorvel {

DiagnosticSink<ClientFailureReport>& clientFailureReportSink()
{
    static DiagnosticSink<ClientFailureReport> instance;
    return instance;
}

} // namespace sorvel
