/*
 * Holds the narration's small helpers: a tally of highlight placements, a test for errors that
 * mean a plan task is gone, and logging that sends each event to both the Qt category and the
 * feature log.
 */
#include "SorvelFeaturePlan/Narration/NarrationRecords.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/PlanTaskNarration.h"

#include <QLoggingCategory>

namespace sorvel {

namespace {
Q_LOGGING_CATEGORY(narrationLog, "app.sorvel.desktop.narration")
} // namespace

void NarrationHighlightTally::record(const QString& segmentId, bool placed)
{
    // Reports of false, true, false for one segment leave true; a first report of false still
    // creates an entry, which counts as missed.
    placedBySegmentId[segmentId] = placed || placedBySegmentId.value(segmentId, false);
}

NarrationHighlightSummary NarrationHighlightTally::summary(const PlanTaskNarrationManifest& manifest) const
{
    // Segments and captions come from the manifest, placed and missed from the tally. With 10
    // segments of which 4 were recorded, placed and missed add up to 4, not 10.
    NarrationHighlightSummary result{.segments = manifest.segments.size(), .finalized = manifest.audio.finalized};
    for (const auto& segment : manifest.segments)
        result.captions += segment.caption.value_or(false) ? 1 : 0;
    for (const bool placed : placedBySegmentId)
        (placed ? result.placed : result.missed) += 1;
    return result;
}

bool isPlanTaskGoneError(const std::exception& error)
{
    // A 409 decides whatever the text says; any other status still goes through the phrase check
    // below.
    if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&error);
        status && status->httpStatusCode() == 409)
        return true;
    const auto* described = dynamic_cast<const Error*>(&error);
    const QString text = described ? described->description() : QString::fromUtf8(error.what());
    // Matching is by substring and case. "Plan task not found" has no short form, so a plain "not
    // found" does not match.
    static const char* const phrases[] = {
        "Plan task is no longer active", "no longer active", "Plan task is blocked by an earlier task",
        "blocked by an earlier task", "Plan task is outside quiz artifact window", "outside quiz artifact window",
        "Plan task quiz link is stale", "quiz link is stale", "Plan task not found"};
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase), Qt::CaseSensitive))
            return true;
    return false;
}

bool isPlanTaskGoneError(const std::exception_ptr& error)
{
    // Stays false if the inspection never calls the lambda.
    bool gone = false;
    inspectError(error, [&](const std::exception& failure) { gone = isPlanTaskGoneError(failure); });
    return gone;
}

void logNarrationError(const QString& event, const QMap<QString, QString>& fields)
{
    // Without noquote() the stream would put quotes around the message and escape it.
    qCCritical(narrationLog).noquote() << FeatureLog::message(event, fields);
    FeatureLog::error(event, fields);
}

void logNarrationWarning(const QString& event, const QMap<QString, QString>& fields)
{
    qCWarning(narrationLog).noquote() << FeatureLog::message(event, fields);
    FeatureLog::warn(event, fields);
}

} // namespace sorvel
