#pragma once

#include "SorvelDomain/Diagnostics/DiagnosticSink.h"

#include <QJsonValue>
#include <optional>

namespace sorvel {

// Diagnostic counts of how well a narration was highlighted in the text.
struct NarrationHighlightSummary {
    qint64 segments = 0;
    qint64 captions = 0;
    qint64 placed = 0;
    qint64 missed = 0;
    std::optional<bool> finalized;

    static NarrationHighlightSummary fromJson(const QJsonValue& value);
    // "finalized" is left out when absent.
    QJsonValue toJson() const;
    bool operator==(const NarrationHighlightSummary&) const = default;

    // The process-wide receiver; the data layer installs one per signed-in user.
    static DiagnosticSink<NarrationHighlightSummary>& sink();
};

} // namespace sorvel
