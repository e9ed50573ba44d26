/*
 * Maps documents, list rows and the create and update bodies to and from JSON through constant
 * field tables. Each type's fromJson and toJson share one table, so a key is spelled once for both
 * directions, and a new struct member reaches JSON only after it is added to the table. Apart from
 * the choice of a title to display, there is no other logic here.
 */
#include "SorvelDomain/SetFiles/SetDocument.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// The create and update bodies carry the same optional fields.
template <class Input>
constexpr auto inputFields = json::fields(
    json::optional("title", &Input::title),
    json::optional("docJSON", &Input::docJSON),
    json::optional("tags", &Input::tags),
    json::optional("fileHash", &Input::fileHash),
    json::optional("chunkId", &Input::chunkId),
    json::optional("pageIndices", &Input::pageIndices));

// Only kind and status are required; the remaining fields are optional details of how the document
// was generated.
constexpr auto setDocumentGenerationFields = json::fields(
    json::required("kind", &SetDocumentGeneration::kind),
    json::required("status", &SetDocumentGeneration::status),
    json::optional("mode", &SetDocumentGeneration::mode),
    json::optional("chapterId", &SetDocumentGeneration::chapterId),
    json::optional("query", &SetDocumentGeneration::query),
    json::optional("copyVerbatim", &SetDocumentGeneration::copyVerbatim));
} // namespace

SetDocumentGeneration SetDocumentGeneration::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setDocumentGenerationFields, value);
}

QJsonValue SetDocumentGeneration::toJson() const
{
    return json::encodeFields(setDocumentGenerationFields, *this);
}

namespace {
// These seven entries are repeated in setDocumentFields, so a change to a shared key has to be
// made in both tables. The body is not among them: a list row carries no document content.
constexpr auto setDocumentListItemFields = json::fields(
    json::required("id", &SetDocumentListItem::id),
    json::optional("title", &SetDocumentListItem::title),
    json::optional("tags", &SetDocumentListItem::tags),
    json::optional("fileHash", &SetDocumentListItem::fileHash),
    json::optional("generation", &SetDocumentListItem::generation),
    json::optional("createdAt", &SetDocumentListItem::createdAt),
    json::optional("updatedAt", &SetDocumentListItem::updatedAt));
} // namespace

SetDocumentListItem SetDocumentListItem::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setDocumentListItemFields, value);
}

QString SetDocumentListItem::displayTitle() const
{
    // An absent title becomes an empty string, so it takes the same path as a blank one. A title
    // of "  Cells " is shown as "Cells", while toJson still writes the stored title with its
    // spaces.
    const QString trimmed = text::trimmed(title.value_or(QString()));
    return trimmed.isEmpty() ? QCoreApplication::translate("Documents", "Untitled document") : trimmed;
}

QJsonValue SetDocumentListItem::toJson() const
{
    return json::encodeFields(setDocumentListItemFields, *this);
}

namespace {
// The table must sit above the two methods that use it. docJSON is mapped as a plain string, so
// the rich-text tree inside it is not parsed or checked here, and a reader of the body has to
// parse that text itself.
constexpr auto setDocumentFields = json::fields(
    json::required("id", &SetDocument::id),
    json::optional("title", &SetDocument::title),
    json::optional("tags", &SetDocument::tags),
    json::optional("fileHash", &SetDocument::fileHash),
    json::optional("generation", &SetDocument::generation),
    json::optional("createdAt", &SetDocument::createdAt),
    json::optional("updatedAt", &SetDocument::updatedAt),
    json::optional("docJSON", &SetDocument::docJSON),
    json::optional("docHtml", &SetDocument::docHtml),
    json::optional("docFmt", &SetDocument::docFmt),
    json::optional("docStoragePath", &SetDocument::docStoragePath),
    json::optional("docSizeBytes", &SetDocument::docSizeBytes),
    json::optional("chunkId", &SetDocument::chunkId),
    json::optional("pageIndices", &SetDocument::pageIndices),
    json::optional("imageIds", &SetDocument::imageIds),
    json::optional("audioIds", &SetDocument::audioIds),
    json::optional("videoIds", &SetDocument::videoIds),
    json::optional("sourceChunkIds", &SetDocument::sourceChunkIds),
    json::optional("sourcePageIndices", &SetDocument::sourcePageIndices),
    json::optional("sourceHeadingPaths", &SetDocument::sourceHeadingPaths));
} // namespace

SetDocument SetDocument::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setDocumentFields, value);
}

QJsonValue SetDocument::toJson() const
{
    return json::encodeFields(setDocumentFields, *this);
}

CreateSetDocumentInput CreateSetDocumentInput::fromJson(const QJsonValue& value)
{
    // The table is a template over the input type, so both input structs must keep members with
    // the listed names; removing one from either struct stops the build. No entry is required, so
    // a body may set any subset of the fields.
    return json::decodeFields(inputFields<CreateSetDocumentInput>, value);
}

QJsonValue CreateSetDocumentInput::toJson() const
{
    return json::encodeFields(inputFields<CreateSetDocumentInput>, *this);
}

UpdateSetDocumentInput UpdateSetDocumentInput::fromJson(const QJsonValue& value)
{
    return json::decodeFields(inputFields<UpdateSetDocumentInput>, value);
}

QJsonValue UpdateSetDocumentInput::toJson() const
{
    // Unset and empty differ here: an unset title means leave it unchanged, while a title set to
    // an empty string is a value to be sent.
    return json::encodeFields(inputFields<UpdateSetDocumentInput>, *this);
}

} // namespace sorvel
