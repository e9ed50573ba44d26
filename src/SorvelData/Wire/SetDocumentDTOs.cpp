#include "SorvelData/Wire/SetDocumentDTOs.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

SetDocumentGenerationDTO SetDocumentGenerationDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.kind = in.required<QString>("kind"),
            .status = in.required<QString>("status"),
            .mode = in.optional<QString>("mode"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .copyVerbatim = in.optional<bool>("copyVerbatim")};
}

QJsonValue SetDocumentGenerationDTO::toJson() const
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

SetDocumentGeneration SetDocumentGenerationDTO::toDomain() const
{
    return {kind, status, mode, chapterId, query, copyVerbatim};
}

namespace {
std::optional<SetDocumentGeneration> domainGeneration(const std::optional<SetDocumentGenerationDTO>& generation)
{
    if (!generation)
        return std::nullopt;
    return generation->toDomain();
}
} // namespace

SetDocumentListItemDTO SetDocumentListItemDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .title = in.optional<QString>("title"),
            .tags = in.optional<QList<QString>>("tags"),
            .fileHash = in.optional<QString>("fileHash"),
            .generation = in.optional<SetDocumentGenerationDTO>("generation"),
            .createdAt = in.optional<QString>("createdAt"),
            .updatedAt = in.optional<QString>("updatedAt")};
}

QJsonValue SetDocumentListItemDTO::toJson() const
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

SetDocumentListItem SetDocumentListItemDTO::toDomain() const
{
    return {id, title, tags, fileHash, domainGeneration(generation), parseISO8601Date(createdAt), parseISO8601Date(updatedAt)};
}

SetDocumentDTO::SourceHeadingPathDTO SetDocumentDTO::SourceHeadingPathDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.path = in.required<QList<QString>>("path")};
}

QJsonValue SetDocumentDTO::SourceHeadingPathDTO::toJson() const
{
    return json::Writer().set("path", path).value();
}

SetDocumentDTO SetDocumentDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .title = in.optional<QString>("title"),
            .tags = in.optional<QList<QString>>("tags"),
            .fileHash = in.optional<QString>("fileHash"),
            .generation = in.optional<SetDocumentGenerationDTO>("generation"),
            .createdAt = in.optional<QString>("createdAt"),
            .updatedAt = in.optional<QString>("updatedAt"),
            .doc = in.optional<AnyCodable::Object>("doc"),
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
            .sourceHeadingPaths = in.optional<QList<SourceHeadingPathDTO>>("sourceHeadingPaths")};
}

QJsonValue SetDocumentDTO::toJson() const
{
    return json::Writer()
        .set("id", id)
        .setIfPresent("title", title)
        .setIfPresent("tags", tags)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("generation", generation)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("updatedAt", updatedAt)
        .setIfPresent("doc", doc)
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

SetDocument SetDocumentDTO::toDomain() const
{
    std::optional<QList<QList<QString>>> headingPaths;
    if (sourceHeadingPaths) {
        headingPaths.emplace();
        for (const SourceHeadingPathDTO& heading : *sourceHeadingPaths)
            headingPaths->append(heading.path);
    }
    return {
        .id = id,
        .title = title,
        .tags = tags,
        .fileHash = fileHash,
        .generation = domainGeneration(generation),
        .createdAt = parseISO8601Date(createdAt),
        .updatedAt = parseISO8601Date(updatedAt),
        .docJSON = doc ? AnyCodable::object(*doc).jsonString() : std::nullopt,
        .docHtml = docHtml,
        .docFmt = docFmt,
        .docStoragePath = docStoragePath,
        .docSizeBytes = docSizeBytes,
        .chunkId = chunkId,
        .pageIndices = pageIndices,
        .imageIds = imageIds,
        .audioIds = audioIds,
        .videoIds = videoIds,
        .sourceChunkIds = sourceChunkIds,
        .sourcePageIndices = sourcePageIndices,
        .sourceHeadingPaths = headingPaths,
    };
}

namespace {

template <class Body>
Body requestFromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.title = in.optional<QString>("title"),
            .doc = in.optional<AnyCodable::Object>("doc"),
            .tags = in.optional<QList<QString>>("tags"),
            .fileHash = in.optional<QString>("fileHash"),
            .chunkId = in.optional<QString>("chunkId"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices")};
}

template <class Body>
QJsonValue requestToJson(const Body& body)
{
    return json::Writer()
        .setIfPresent("title", body.title)
        .setIfPresent("doc", body.doc)
        .setIfPresent("tags", body.tags)
        .setIfPresent("fileHash", body.fileHash)
        .setIfPresent("chunkId", body.chunkId)
        .setIfPresent("pageIndices", body.pageIndices)
        .value();
}

} // namespace

CreateSetDocumentRequestDTO CreateSetDocumentRequestDTO::fromJson(const QJsonValue& value)
{
    return requestFromJson<CreateSetDocumentRequestDTO>(value);
}

QJsonValue CreateSetDocumentRequestDTO::toJson() const
{
    return requestToJson(*this);
}

UpdateSetDocumentRequestDTO UpdateSetDocumentRequestDTO::fromJson(const QJsonValue& value)
{
    return requestFromJson<UpdateSetDocumentRequestDTO>(value);
}

QJsonValue UpdateSetDocumentRequestDTO::toJson() const
{
    return requestToJson(*this);
}

std::optional<AnyCodable::Object> setDocumentBody(const std::optional<QString>& docJSON)
{
    if (!docJSON)
        return std::nullopt;
    const auto parsed = AnyCodable::parse(*docJSON);
    if (!parsed || !parsed->asObject())
        return std::nullopt;
    return *parsed->asObject();
}

} // namespace sorvel
