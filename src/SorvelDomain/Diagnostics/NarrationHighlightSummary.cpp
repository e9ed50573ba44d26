/*
 * Reads and writes the highlight counts through one field table, so both directions share the same
 * JSON keys, and owns the process-wide sink for the summaries.
 */
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The four counts are required entries, and only finalized may be missing. A key renamed here
// changes for reading and writing at once.
constexpr auto narrationHighlightSummaryFields = json::fields(
    json::required("segments", &NarrationHighlightSummary::segments),
    json::required("captions", &NarrationHighlightSummary::captions),
    json::required("placed", &NarrationHighlightSummary::placed),
    json::required("missed", &NarrationHighlightSummary::missed),
    json::optional("finalized", &NarrationHighlightSummary::finalized));
} // namespace

NarrationHighlightSummary NarrationHighlightSummary::fromJson(const QJsonValue& value)
{
    return json::decodeFields(narrationHighlightSummaryFields, value);
}

QJsonValue NarrationHighlightSummary::toJson() const
{
    return json::encodeFields(narrationHighlightSummaryFields, *this);
}

DiagnosticSink<NarrationHighlightSummary>& NarrationHighlightSummary::sink()
{
    static DiagnosticSink<NarrationHighlightSummary> instance;
    return instance;
}

} // namespace sorvel
