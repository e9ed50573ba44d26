/*
 * Converts a pending generation to and from JSON, moving its start time between a QDateTime and
 * seconds counted from 2001 with millisecond precision.
 */
#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QTimeZone>
#include <cmath>

namespace sorvel {

namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
constexpr double referenceDateOffset = 978307200.0;
// About 300,000 years either side: far beyond any real record, well inside what QDateTime holds.
constexpr double largestSeconds = 1e13;

QDateTime dateFromReferenceSeconds(double seconds)
{
    // Has to come before the conversion below, as llround has no defined result for NaN, infinity
    // or a value too large for its type. The key is added by hand because the number itself was
    // already read without error.
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestSeconds)
        throw DecodingError::dataCorrupted(QStringLiteral("Date %1 is out of range").arg(seconds))
            .prependKey(QStringLiteral("startedAt"));
    // For example, 0.5 becomes 978307200.5 seconds after the Unix epoch, or 978307200500 ms, which
    // is half a second into 2001 UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + referenceDateOffset) * 1000.0)),
                                          QTimeZone::utc());
}

double referenceSeconds(const QDateTime& date) { return double(date.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset; }

} // namespace

PendingGenerationRecord PendingGenerationRecord::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // Braced initialisers run in the order written, so the first bad field listed here is the one
    // reported. A DecodingError loses no data in PendingGenerationsStore::load(), which keeps the
    // raw element and saves it back.
    return {.id = in.required<QString>("id"),
            .setId = in.required<QString>("setId"),
            .kind = in.required<PendingGenerationKind>("kind"),
            .label = in.required<QString>("label"),
            .startedAt = dateFromReferenceSeconds(in.required<double>("startedAt")),
            .request = in.optional<QuizGenerationRequest>("request"),
            .error = in.optional<QString>("error"),
            .failureReason = in.optional<QuizImportFailureReason>("failureReason")};
}

QJsonValue PendingGenerationRecord::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("setId", setId)
        .set("kind", kind)
        .set("label", label)
        .set("startedAt", referenceSeconds(startedAt))
        .setIfPresent("request", request)
        .setIfPresent("error", error)
        .setIfPresent("failureReason", failureReason)
        .value();
}

} // namespace sorvel
