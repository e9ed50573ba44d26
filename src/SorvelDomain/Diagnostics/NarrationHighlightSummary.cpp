#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

NarrationHighlightSummary NarrationHighlightSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.segments = in.required<qint64>("segments"),
            .captions = in.required<qint64>("captions"),
            .placed = in.required<qint64>("placed"),
            .missed = in.required<qint64>("missed"),
            .finalized = in.optional<bool>("finalized")};
}

QJsonValue NarrationHighlightSummary::toJson() const
{
    return json::Writer()
        .set("segments", segments)
        .set("captions", captions)
        .set("placed", placed)
        .set("missed", missed)
        .setIfPresent("finalized", finalized)
        .value();
}

DiagnosticSink<NarrationHighlightSummary>& NarrationHighlightSummary::sink()
{
    static DiagnosticSink<NarrationHighlightSummary> instance;
    return instance;
}

} // namespace sorvel
