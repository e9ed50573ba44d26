#include "SorvelData/Wire/UploadOutlineDTOs.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

UploadOutlineItemDTO::PageRangeDTO UploadOutlineItemDTO::PageRangeDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.start = in.required<qint64>(QStringLiteral("start")),
            .end = in.required<qint64>(QStringLiteral("end"))};
}

QJsonValue UploadOutlineItemDTO::PageRangeDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("start"), start)
        .set(QStringLiteral("end"), end)
        .value();
}

UploadOutlineItemDTO UploadOutlineItemDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>(QStringLiteral("id")),
            .ordinal = in.optional<qint64>(QStringLiteral("ordinal")),
            .title = in.optional<QString>(QStringLiteral("title")),
            .headingPath = in.optional<QList<QString>>(QStringLiteral("headingPath")),
            .pageRange = in.required<PageRangeDTO>(QStringLiteral("pageRange")),
            .source = in.required<QString>(QStringLiteral("source")),
            .confidence = in.optional<double>(QStringLiteral("confidence")),
            .indexVersion = in.optional<qint64>(QStringLiteral("indexVersion")),
            .builderVersion = in.optional<QString>(QStringLiteral("builderVersion"))};
}

QJsonValue UploadOutlineItemDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("id"), id)
        .setIfPresent(QStringLiteral("ordinal"), ordinal)
        .setIfPresent(QStringLiteral("title"), title)
        .setIfPresent(QStringLiteral("headingPath"), headingPath)
        .set(QStringLiteral("pageRange"), pageRange)
        .set(QStringLiteral("source"), source)
        .setIfPresent(QStringLiteral("confidence"), confidence)
        .setIfPresent(QStringLiteral("indexVersion"), indexVersion)
        .setIfPresent(QStringLiteral("builderVersion"), builderVersion)
        .value();
}

SemanticSearchHitDTO SemanticSearchHitDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>(QStringLiteral("id")),
            .chapterId = in.optional<QString>(QStringLiteral("chapterId")),
            .headingPath = in.optional<QList<QString>>(QStringLiteral("headingPath")),
            .pageIndices = in.optional<QList<qint64>>(QStringLiteral("pageIndices")),
            .pageStart = in.optional<qint64>(QStringLiteral("pageStart")),
            .pageEnd = in.optional<qint64>(QStringLiteral("pageEnd")),
            .position = in.optional<qint64>(QStringLiteral("position")),
            .text = in.required<QString>(QStringLiteral("text")),
            .score = in.required<double>(QStringLiteral("score")),
            .vecScore = in.optional<double>(QStringLiteral("vecScore")),
            .bm25Score = in.optional<double>(QStringLiteral("bm25Score"))};
}

QJsonValue SemanticSearchHitDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("id"), id)
        .setIfPresent(QStringLiteral("chapterId"), chapterId)
        .setIfPresent(QStringLiteral("headingPath"), headingPath)
        .setIfPresent(QStringLiteral("pageIndices"), pageIndices)
        .setIfPresent(QStringLiteral("pageStart"), pageStart)
        .setIfPresent(QStringLiteral("pageEnd"), pageEnd)
        .setIfPresent(QStringLiteral("position"), position)
        .set(QStringLiteral("text"), text)
        .set(QStringLiteral("score"), score)
        .setIfPresent(QStringLiteral("vecScore"), vecScore)
        .setIfPresent(QStringLiteral("bm25Score"), bm25Score)
        .value();
}

} // namespace sorvel
