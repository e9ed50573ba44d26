#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

NarrationHighlightSummary NarrationHighlightSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.segments = in.required<qint64>(QStringLiteral("segments")),
            .captions = in.required<qint64>(QStringLiteral("captions")),
            .placed = in.required<qint64>(QStringLiteral("placed")),
            .missed = in.required<qint64>(QStringLiteral("missed")),
            .finalized = in.optional<bool>(QStringLiteral("finalized"))};
}

QJsonValue NarrationHighlightSummary::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("segments"), segments)
        .set(QStringLiteral("captions"), captions)
        .set(QStringLiteral("placed"), placed)
        .set(QStringLiteral("missed"), missed)
        .setIfPresent(QStringLiteral("finalized"), finalized)
        .value();
}

DiagnosticSink<NarrationHighlightSummary>& NarrationHighlightSummary::sink()
{
    static DiagnosticSink<NarrationHighlightSummary> instance;
    return instance;
}

} // namespace sorvel
