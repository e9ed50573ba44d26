#include "SorvelDomain/SetFiles/SetDocument.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

namespace {

template <class Input>
Input readInput(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.title = in.optional<QString>("title"),
            .docJSON = in.optional<QString>("docJSON"),
            .tags = in.optional<QList<QString>>("tags"),
            .fileHash = in.optional<QString>("fileHash"),
            .chunkId = in.optional<QString>("chunkId"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices")};
}

template <class Input>
QJsonValue writeInput(const Input& input)
{
    return json::Writer()
        .setIfPresent("title", input.title)
        .setIfPresent("docJSON", input.docJSON)
        .setIfPresent("tags", input.tags)
        .setIfPresent("fileHash", input.fileHash)
        .setIfPresent("chunkId", input.chunkId)
        .setIfPresent("pageIndices", input.pageIndices)
        .value();
}

} // namespace

SetDocumentGeneration SetDocumentGeneration::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.kind = in.required<QString>("kind"),
            .status = in.required<QString>("status"),
            .mode = in.optional<QString>("mode"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .copyVerbatim = in.optional<bool>("copyVerbatim")};
}

QJsonValue SetDocumentGeneration::toJson() const
{
    return json::Writer()
        .set("kind", kind)
        .set("status", status)
        .setIfPresent("mode", mode)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("copyVerbatim", copyVerbatim)
        .value();
}

SetDocumentListItem SetDocumentListItem::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .title = in.optional<QString>("title"),
            .tags = in.optional<QList<QString>>("tags"),
            .fileHash = in.optional<QString>("fileHash"),
            .generation = in.optional<SetDocumentGeneration>("generation"),
            .createdAt = in.optional<QDateTime>("createdAt"),
            .updatedAt = in.optional<QDateTime>("updatedAt")};
}

QJsonValue SetDocumentListItem::toJson() const
{
    return json::Writer()
        .set("id", id)
        .setIfPresent("title", title)
        .setIfPresent("tags", tags)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("generation", generation)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("updatedAt", updatedAt)
        .value();
}

SetDocument SetDocument::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .title = in.optional<QString>("title"),
            .tags = in.optional<QList<QString>>("tags"),
            .fileHash = in.optional<QString>("fileHash"),
            .generation = in.optional<SetDocumentGeneration>("generation"),
            .createdAt = in.optional<QDateTime>("createdAt"),
            .updatedAt = in.optional<QDateTime>("updatedAt"),
            .docJSON = in.optional<QString>("docJSON"),
            .docHtml = in.optional<QString>("docHtml"),
            .docFmt = in.optional<QString>("docFmt"),
            .docStoragePath = in.optional<QString>("docStoragePath"),
            .docSizeBytes = in.optional<qint64>("docSizeBytes"),
            .chunkId = in.optional<QString>("chunkId"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices"),
            .imageIds = in.optional<QList<QString>>("imageIds"),
            .audioIds = in.optional<QList<QString>>("audioIds"),
            .videoIds = in.optional<QList<QString>>("videoIds"),
            .sourceChunkIds = in.optional<QList<QString>>("sourceChunkIds"),
            .sourcePageIndices = in.optional<QList<qint64>>("sourcePageIndices"),
            .sourceHeadingPaths = in.optional<QList<QList<QString>>>("sourceHeadingPaths")};
}

QJsonValue SetDocument::toJson() const
{
    return json::Writer()
        .set("id", id)
        .setIfPresent("title", title)
        .setIfPresent("tags", tags)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("generation", generation)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("updatedAt", updatedAt)
        .setIfPresent("docJSON", docJSON)
        .setIfPresent("docHtml", docHtml)
        .setIfPresent("docFmt", docFmt)
        .setIfPresent("docStoragePath", docStoragePath)
        .setIfPresent("docSizeBytes", docSizeBytes)
        .setIfPresent("chunkId", chunkId)
        .setIfPresent("pageIndices", pageIndices)
        .setIfPresent("imageIds", imageIds)
        .setIfPresent("audioIds", audioIds)
        .setIfPresent("videoIds", videoIds)
        .setIfPresent("sourceChunkIds", sourceChunkIds)
        .setIfPresent("sourcePageIndices", sourcePageIndices)
        .setIfPresent("sourceHeadingPaths", sourceHeadingPaths)
        .value();
}

CreateSetDocumentInput CreateSetDocumentInput::fromJson(const QJsonValue& value)
{
    return readInput<CreateSetDocumentInput>(value);
}

QJsonValue CreateSetDocumentInput::toJson() const { return writeInput(*this); }

UpdateSetDocumentInput UpdateSetDocumentInput::fromJson(const QJsonValue& value)
{
    return readInput<UpdateSetDocumentInput>(value);
}

QJsonValue UpdateSetDocumentInput::toJson() const { return writeInput(*this); }

} // namespace sorvel
