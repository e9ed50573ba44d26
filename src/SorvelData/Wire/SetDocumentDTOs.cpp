#include "SorvelData/Wire/SetDocumentDTOs.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A document may come without a generation, but a generation that is present needs both kind and
// status; lacking one, it fails the document around it.
constexpr auto setDocumentGenerationDTOFields = json::fields(
    json::required("kind", &SetDocumentGenerationDTO::kind),
    json::required("status", &SetDocumentGenerationDTO::status),
    json::optional("mode", &SetDocumentGenerationDTO::mode),
    json::optional("chapterId", &SetDocumentGenerationDTO::chapterId),
    json::optional("query", &SetDocumentGenerationDTO::query),
    json::optional("copyVerbatim", &SetDocumentGenerationDTO::copyVerbatim));
} // namespace

SetDocumentGenerationDTO SetDocumentGenerationDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setDocumentGenerationDTOFields, value);
}

QJsonValue SetDocumentGenerationDTO::toJson() const
{
    return json::encodeFields(setDocumentGenerationDTOFields, *this);
}

// Filled by position, so the order must match SetDocumentGeneration. Both kind and status are
// plain text, and swapping them might compile without a warning.
SetDocumentGeneration SetDocumentGenerationDTO::toDomain() const
{
    return {kind, status, mode, chapterId, query, copyVerbatim};
}

namespace {
// Shared by the list item and the full document, so both carry a missing generation over as
// missing instead of as an empty one.
std::optional<SetDocumentGeneration> domainGeneration(const std::optional<SetDocumentGenerationDTO>& generation)
{
    if (!generation)
        return std::nullopt;
    return generation->toDomain();
}

constexpr auto setDocumentListItemDTOFields = json::fields(
    json::required("id", &SetDocumentListItemDTO::id),
    json::optional("title", &SetDocumentListItemDTO::title),
    json::optional("tags", &SetDocumentListItemDTO::tags),
    json::optional("fileHash", &SetDocumentListItemDTO::fileHash),
    json::optional("generation", &SetDocumentListItemDTO::generation),
    json::optional("createdAt", &SetDocumentListItemDTO::createdAt),
    json::optional("updatedAt", &SetDocumentListItemDTO::updatedAt));
} // namespace

SetDocumentListItemDTO SetDocumentListItemDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setDocumentListItemDTOFields, value);
}

QJsonValue SetDocumentListItemDTO::toJson() const
{
    return json::encodeFields(setDocumentListItemDTOFields, *this);
}

SetDocumentListItem SetDocumentListItemDTO::toDomain() const
{
    // Also filled by position: createdAt comes before updatedAt, and as both have the same type,
    // nothing but this order keeps them apart.
    return {id, title, tags, fileHash, domainGeneration(generation), parseISO8601Date(createdAt), parseISO8601Date(updatedAt)};
}

namespace {
// Each heading path is wrapped in an object, as in {"path": ["Part 1", "Scope"]}. One entry
// without path fails the whole document.
constexpr auto sourceHeadingPathDTOFields = json::fields(
    json::required("path", &SetDocumentDTO::SourceHeadingPathDTO::path));
} // namespace

SetDocumentDTO::SourceHeadingPathDTO SetDocumentDTO::SourceHeadingPathDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(sourceHeadingPathDTOFields, value);
}

QJsonValue SetDocumentDTO::SourceHeadingPathDTO::toJson() const
{
    return json::encodeFields(sourceHeadingPathDTOFields, *this);
}

namespace {
// Only id is required. The table sets no rule between doc, docHtml and docStoragePath, so a
// document can arrive with several of them or with none, and readers must check each.
constexpr auto setDocumentDTOFields = json::fields(
    json::required("id", &SetDocumentDTO::id),
    json::optional("title", &SetDocumentDTO::title),
    json::optional("tags", &SetDocumentDTO::tags),
    json::optional("fileHash", &SetDocumentDTO::fileHash),
    json::optional("generation", &SetDocumentDTO::generation),
    json::optional("createdAt", &SetDocumentDTO::createdAt),
    json::optional("updatedAt", &SetDocumentDTO::updatedAt),
    json::optional("doc", &SetDocumentDTO::doc),
    json::optional("docHtml", &SetDocumentDTO::docHtml),
    json::optional("docFmt", &SetDocumentDTO::docFmt),
    json::optional("docStoragePath", &SetDocumentDTO::docStoragePath),
    json::optional("docSizeBytes", &SetDocumentDTO::docSizeBytes),
    json::optional("chunkId", &SetDocumentDTO::chunkId),
    json::optional("pageIndices", &SetDocumentDTO::pageIndices),
    json::optional("imageIds", &SetDocumentDTO::imageIds),
    json::optional("audioIds", &SetDocumentDTO::audioIds),
    json::optional("videoIds", &SetDocumentDTO::videoIds),
    json::optional("sourceChunkIds", &SetDocumentDTO::sourceChunkIds),
    json::optional("sourcePageIndices", &SetDocumentDTO::sourcePageIndices),
    json::optional("sourceHeadingPaths", &SetDocumentDTO::sourceHeadingPaths));
} // namespace

SetDocumentDTO SetDocumentDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setDocumentDTOFields, value);
}

QJsonValue SetDocumentDTO::toJson() const
{
    return json::encodeFields(setDocumentDTOFields, *this);
}

SetDocument SetDocumentDTO::toDomain() const
{
    // Unwraps the objects into plain lists: [{"path": ["A", "B"]}, {"path": ["C"]}] becomes [["A",
    // "B"], ["C"]].
    std::optional<QList<QList<QString>>> headingPaths;
    if (sourceHeadingPaths) {
        // Creating the list before the loop keeps an empty list that was received distinct from
        // none at all; filling it only on the first element would lose that difference.
        headingPaths.emplace();
        for (const SourceHeadingPathDTO& heading : *sourceHeadingPaths)
            headingPaths->append(heading.path);
    }
    // The test for docJSON asks whether doc is present, not whether it has content, so an empty
    // object is still passed to jsonString. The names must stay in the declaration order of
    // SetDocument, as C++ demands of designated initializers.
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

// The create and update bodies carry the same optional fields.
template <class Body>
constexpr auto requestFields = json::fields(
    json::optional("title", &Body::title),
    json::optional("doc", &Body::doc),
    json::optional("tags", &Body::tags),
    json::optional("fileHash", &Body::fileHash),
    json::optional("chunkId", &Body::chunkId),
    json::optional("pageIndices", &Body::pageIndices));

} // namespace

// The shared requestFields template is instantiated per body type, because the table stores
// pointers to that type's own members. No field is required, so an empty object decodes to an
// empty request.
CreateSetDocumentRequestDTO CreateSetDocumentRequestDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(requestFields<CreateSetDocumentRequestDTO>, value);
}

QJsonValue CreateSetDocumentRequestDTO::toJson() const
{
    return json::encodeFields(requestFields<CreateSetDocumentRequestDTO>, *this);
}

// A field added to requestFields must exist in both body types, or one of the two instantiations
// will not compile.
UpdateSetDocumentRequestDTO UpdateSetDocumentRequestDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(requestFields<UpdateSetDocumentRequestDTO>, value);
}

// Leaving a member unset and setting it to an empty list are different requests: an unset tags is
// not sent, an empty tags is a present value.
QJsonValue UpdateSetDocumentRequestDTO::toJson() const
{
    return json::encodeFields(requestFields<UpdateSetDocumentRequestDTO>, *this);
}

// Text such as {"type": "doc"} yields an object. The text [1] is valid JSON but no object, and
// gives nullopt just like broken text, so a caller cannot tell bad content from missing content by
// the result.
std::optional<AnyCodable::Object> setDocumentBody(const std::optional<QString>& docJSON)
{
    if (!docJSON)
        return std::nullopt;
    const auto parsed = AnyCodable::parse(*docJSON);
    // The parse result must be tested first, since asObject is called through it.
    if (!parsed || !parsed->asObject())
        return std::nullopt;
    // The object is returned by value, so the result does not depend on the local parsed value,
    // which ends with this call.
    return *parsed->asObject();
}

} // namespace sorvel
