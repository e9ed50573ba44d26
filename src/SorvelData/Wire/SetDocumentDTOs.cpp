#include "SorvelData/Wire/SetDocumentDTOs.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

SetDocumentGenerationDTO SetDocumentGenerationDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.kind = in.required<QString>(QStringLiteral("kind")),
            .status = in.required<QString>(QStringLiteral("status")),
            .mode = in.optional<QString>(QStringLiteral("mode")),
            .chapterId = in.optional<QString>(QStringLiteral("chapterId")),
            .query = in.optional<QString>(QStringLiteral("query")),
            .copyVerbatim = in.optional<bool>(QStringLiteral("copyVerbatim"))};
}

QJsonValue SetDocumentGenerationDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("status"), status)
        .setIfPresent(QStringLiteral("mode"), mode)
        .setIfPresent(QStringLiteral("chapterId"), chapterId)
        .setIfPresent(QStringLiteral("query"), query)
        .setIfPresent(QStringLiteral("copyVerbatim"), copyVerbatim)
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
    return {.id = in.required<QString>(QStringLiteral("id")),
            .title = in.optional<QString>(QStringLiteral("title")),
            .tags = in.optional<QList<QString>>(QStringLiteral("tags")),
            .fileHash = in.optional<QString>(QStringLiteral("fileHash")),
            .generation = in.optional<SetDocumentGenerationDTO>(QStringLiteral("generation")),
            .createdAt = in.optional<QString>(QStringLiteral("createdAt")),
            .updatedAt = in.optional<QString>(QStringLiteral("updatedAt"))};
}

QJsonValue SetDocumentListItemDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("id"), id)
        .setIfPresent(QStringLiteral("title"), title)
        .setIfPresent(QStringLiteral("tags"), tags)
        .setIfPresent(QStringLiteral("fileHash"), fileHash)
        .setIfPresent(QStringLiteral("generation"), generation)
        .setIfPresent(QStringLiteral("createdAt"), createdAt)
        .setIfPresent(QStringLiteral("updatedAt"), updatedAt)
        .value();
}

SetDocumentListItem SetDocumentListItemDTO::toDomain() const
{
    return {id, title, tags, fileHash, domainGeneration(generation), parseISO8601Date(createdAt), parseISO8601Date(updatedAt)};
}

SetDocumentDTO::SourceHeadingPathDTO SetDocumentDTO::SourceHeadingPathDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.path = in.required<QList<QString>>(QStringLiteral("path"))};
}

QJsonValue SetDocumentDTO::SourceHeadingPathDTO::toJson() const
{
    return json::Writer().set(QStringLiteral("path"), path).value();
}

SetDocumentDTO SetDocumentDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>(QStringLiteral("id")),
            .title = in.optional<QString>(QStringLiteral("title")),
            .tags = in.optional<QList<QString>>(QStringLiteral("tags")),
            .fileHash = in.optional<QString>(QStringLiteral("fileHash")),
            .generation = in.optional<SetDocumentGenerationDTO>(QStringLiteral("generation")),
            .createdAt = in.optional<QString>(QStringLiteral("createdAt")),
            .updatedAt = in.optional<QString>(QStringLiteral("updatedAt")),
            .doc = in.optional<AnyCodable::Object>(QStringLiteral("doc")),
            .docHtml = in.optional<QString>(QStringLiteral("docHtml")),
            .docFmt = in.optional<QString>(QStringLiteral("docFmt")),
            .docStoragePath = in.optional<QString>(QStringLiteral("docStoragePath")),
            .docSizeBytes = in.optional<qint64>(QStringLiteral("docSizeBytes")),
            .chunkId = in.optional<QString>(QStringLiteral("chunkId")),
            .pageIndices = in.optional<QList<qint64>>(QStringLiteral("pageIndices")),
            .imageIds = in.optional<QList<QString>>(QStringLiteral("imageIds")),
            .audioIds = in.optional<QList<QString>>(QStringLiteral("audioIds")),
            .videoIds = in.optional<QList<QString>>(QStringLiteral("videoIds")),
            .sourceChunkIds = in.optional<QList<QString>>(QStringLiteral("sourceChunkIds")),
            .sourcePageIndices = in.optional<QList<qint64>>(QStringLiteral("sourcePageIndices")),
            .sourceHeadingPaths = in.optional<QList<SourceHeadingPathDTO>>(QStringLiteral("sourceHeadingPaths"))};
}

QJsonValue SetDocumentDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("id"), id)
        .setIfPresent(QStringLiteral("title"), title)
        .setIfPresent(QStringLiteral("tags"), tags)
        .setIfPresent(QStringLiteral("fileHash"), fileHash)
        .setIfPresent(QStringLiteral("generation"), generation)
        .setIfPresent(QStringLiteral("createdAt"), createdAt)
        .setIfPresent(QStringLiteral("updatedAt"), updatedAt)
        .setIfPresent(QStringLiteral("doc"), doc)
        .setIfPresent(QStringLiteral("docHtml"), docHtml)
        .setIfPresent(QStringLiteral("docFmt"), docFmt)
        .setIfPresent(QStringLiteral("docStoragePath"), docStoragePath)
        .setIfPresent(QStringLiteral("docSizeBytes"), docSizeBytes)
        .setIfPresent(QStringLiteral("chunkId"), chunkId)
        .setIfPresent(QStringLiteral("pageIndices"), pageIndices)
        .setIfPresent(QStringLiteral("imageIds"), imageIds)
        .setIfPresent(QStringLiteral("audioIds"), audioIds)
        .setIfPresent(QStringLiteral("videoIds"), videoIds)
        .setIfPresent(QStringLiteral("sourceChunkIds"), sourceChunkIds)
        .setIfPresent(QStringLiteral("sourcePageIndices"), sourcePageIndices)
        .setIfPresent(QStringLiteral("sourceHeadingPaths"), sourceHeadingPaths)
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
    return {.title = in.optional<QString>(QStringLiteral("title")),
            .doc = in.optional<AnyCodable::Object>(QStringLiteral("doc")),
            .tags = in.optional<QList<QString>>(QStringLiteral("tags")),
            .fileHash = in.optional<QString>(QStringLiteral("fileHash")),
            .chunkId = in.optional<QString>(QStringLiteral("chunkId")),
            .pageIndices = in.optional<QList<qint64>>(QStringLiteral("pageIndices"))};
}

template <class Body>
QJsonValue requestToJson(const Body& body)
{
    return json::Writer()
        .setIfPresent(QStringLiteral("title"), body.title)
        .setIfPresent(QStringLiteral("doc"), body.doc)
        .setIfPresent(QStringLiteral("tags"), body.tags)
        .setIfPresent(QStringLiteral("fileHash"), body.fileHash)
        .setIfPresent(QStringLiteral("chunkId"), body.chunkId)
        .setIfPresent(QStringLiteral("pageIndices"), body.pageIndices)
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
