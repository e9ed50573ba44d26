#include "SorvelDomain/Library/LibraryRecords.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

const LibraryState& LibraryState::empty()
{
    static const LibraryState state;
    return state;
}

LibraryFileEntry LibraryFileEntry::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.hash = in.required<QString>("hash"),
            .fileName = in.required<QString>("fileName"),
            .uploadDate = in.optional<QDateTime>("uploadDate"),
            .contentType = in.optional<QString>("contentType"),
            .kind = in.optional<QString>("kind"),
            .documentLibraryVisibility = in.optional<QString>("documentLibraryVisibility"),
            .sourceKind = in.optional<QString>("sourceKind"),
            .sourceFileHash = in.optional<QString>("sourceFileHash"),
            .pageCount = in.optional<qint64>("pageCount"),
            .processedPageCount = in.optional<qint64>("processedPageCount"),
            .ingestState = in.optional<SetFileIngestState>("ingestState"),
            .plannerParticipation = in.optional<QString>("plannerParticipation")};
}

QJsonValue LibraryFileEntry::toJson() const
{
    return json::Writer()
        .set("hash", hash)
        .set("fileName", fileName)
        .setIfPresent("uploadDate", uploadDate)
        .setIfPresent("contentType", contentType)
        .setIfPresent("kind", kind)
        .setIfPresent("documentLibraryVisibility", documentLibraryVisibility)
        .setIfPresent("sourceKind", sourceKind)
        .setIfPresent("sourceFileHash", sourceFileHash)
        .setIfPresent("pageCount", pageCount)
        .setIfPresent("processedPageCount", processedPageCount)
        .setIfPresent("ingestState", ingestState)
        .setIfPresent("plannerParticipation", plannerParticipation)
        .value();
}

LibraryReviewSummary LibraryReviewSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.schemaVersion = in.required<qint64>("schemaVersion"),
            .startedNoDue = in.required<qint64>("startedNoDue"),
            .reviewDueByEpochHour = in.required<QMap<QString, qint64>>("reviewDueByEpochHour"),
            .needsRecompute = in.required<bool>("needsRecompute")};
}

QJsonValue LibraryReviewSummary::toJson() const
{
    return json::Writer()
        .set("schemaVersion", schemaVersion)
        .set("startedNoDue", startedNoDue)
        .set("reviewDueByEpochHour", reviewDueByEpochHour)
        .set("needsRecompute", needsRecompute)
        .value();
}

bool isLibraryPreviewSubject(const std::optional<QString>& path, const QStringList& tags, bool hasPublicExpiry)
{
    return path == QStringLiteral("/public-tools") || tags.contains(QStringLiteral("public-tool")) || hasPublicExpiry;
}

size_t qHash(const LibraryFileEntry& e, size_t seed)
{
    seed = qHashMulti(seed, e.hash, e.fileName, hashOptional(e.uploadDate), hashOptional(e.contentType),
                      hashOptional(e.kind));
    seed = qHashMulti(seed, hashOptional(e.documentLibraryVisibility), hashOptional(e.sourceKind),
                      hashOptional(e.sourceFileHash));
    return qHashMulti(seed, hashOptional(e.pageCount), hashOptional(e.processedPageCount),
                      hashOptional(e.ingestState), hashOptional(e.plannerParticipation));
}

size_t qHash(const LibraryReviewSummary& s, size_t seed)
{
    seed = qHashMulti(seed, s.schemaVersion, s.startedNoDue, s.needsRecompute);
    for (auto it = s.reviewDueByEpochHour.cbegin(); it != s.reviewDueByEpochHour.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

} // namespace sorvel
