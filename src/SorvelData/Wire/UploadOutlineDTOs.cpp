#include "SorvelData/Wire/UploadOutlineDTOs.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

UploadOutlineItemDTO::PageRangeDTO UploadOutlineItemDTO::PageRangeDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.start = in.required<qint64>("start"),
            .end = in.required<qint64>("end")};
}

QJsonValue UploadOutlineItemDTO::PageRangeDTO::toJson() const
{
    return json::Writer()
        .set("start", start)
        .set("end", end)
        .value();
}

UploadOutlineItemDTO UploadOutlineItemDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .ordinal = in.optional<qint64>("ordinal"),
            .title = in.optional<QString>("title"),
            .headingPath = in.optional<QList<QString>>("headingPath"),
            .pageRange = in.required<PageRangeDTO>("pageRange"),
            .source = in.required<QString>("source"),
            .confidence = in.optional<double>("confidence"),
            .indexVersion = in.optional<qint64>("indexVersion"),
            .builderVersion = in.optional<QString>("builderVersion")};
}

QJsonValue UploadOutlineItemDTO::toJson() const
{
    return json::Writer()
        .set("id", id)
        .setIfPresent("ordinal", ordinal)
        .setIfPresent("title", title)
        .setIfPresent("headingPath", headingPath)
        .set("pageRange", pageRange)
        .set("source", source)
        .setIfPresent("confidence", confidence)
        .setIfPresent("indexVersion", indexVersion)
        .setIfPresent("builderVersion", builderVersion)
        .value();
}

SemanticSearchHitDTO SemanticSearchHitDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .chapterId = in.optional<QString>("chapterId"),
            .headingPath = in.optional<QList<QString>>("headingPath"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices"),
            .pageStart = in.optional<qint64>("pageStart"),
            .pageEnd = in.optional<qint64>("pageEnd"),
            .position = in.optional<qint64>("position"),
            .text = in.required<QString>("text"),
            .score = in.required<double>("score"),
            .vecScore = in.optional<double>("vecScore"),
            .bm25Score = in.optional<double>("bm25Score")};
}

QJsonValue SemanticSearchHitDTO::toJson() const
{
    return json::Writer()
        .set("id", id)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("headingPath", headingPath)
        .setIfPresent("pageIndices", pageIndices)
        .setIfPresent("pageStart", pageStart)
        .setIfPresent("pageEnd", pageEnd)
        .setIfPresent("position", position)
        .set("text", text)
        .set("score", score)
        .setIfPresent("vecScore", vecScore)
        .setIfPresent("bm25Score", bm25Score)
        .value();
}

} // namespace sorvel
