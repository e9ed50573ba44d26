/*
 * Turns calls on a subject's documents, uploaded files and plan structure into single REST
 * requests and decodes the replies into typed values. Each call hands `rest` a path template, a
 * map that fills its placeholders and the reply type to decode, whose `fromJson` reads the JSON,
 * mostly through a field table. Changes answered with an "ok" flag then pass through
 * `requireConfirmed`, so they return normally only when that flag is true. The plan structure is
 * handled apart from the documents: its reply distinguishes a missing key from a null one, and its
 * save sorts server errors itself.
 */
#include "SorvelData/APIs/DocumentsAPI.h"

#include "SorvelData/APIs/ServerRejectionMapping.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// The names inside `${...}` must match the keys of the parameter maps built below; renaming one
// side alone leaves a placeholder without its value.
const QString documentsPath = QStringLiteral("flashcard-set/${flashcardSetId}/documents");
const QString documentPath = QStringLiteral("flashcard-set/${flashcardSetId}/documents/${documentId}");
const QString structurePath = QStringLiteral("flashcard-set/${flashcardSetId}/plan/structure");

// Serves the templates that name only the subject: the document list, document creation and both
// plan-structure calls.
RestService::Params subjectParams(const QString& flashcardSetId)
{
    return {{QStringLiteral("flashcardSetId"), flashcardSetId}};
}

RestService::Params documentParams(const QString& flashcardSetId, const QString& documentId)
{
    return {{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("documentId"), documentId}};
}

// Both plan-structure replies carry the structure under one key and may carry others.
struct StructureReply {
    // `Served` keeps three cases apart: key missing, key null and key with a value.
    // `fetchPlanStructure` relies on that difference.
    json::Served<AnyCodable> structure;
    static StructureReply fromJson(const QJsonValue& value) { return {json::Reader(value).served<AnyCodable>("structure")}; }
};

// A decoded reply whose flag is false is a refusal without a reason; it must not read as done.
void requireConfirmed(bool ok)
{
    if (!ok)
        throw SorvelError::unknown(QStringLiteral("The server did not make the change."));
}

} // namespace

namespace {
constexpr auto listResponseDTOFields = json::fields(
    json::required("documents", &DocumentsAPI::ListResponseDTO::documents));
} // namespace

DocumentsAPI::ListResponseDTO DocumentsAPI::ListResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(listResponseDTOFields, value);
}

namespace {
constexpr auto readResponseDTOFields = json::fields(
    json::required("document", &DocumentsAPI::ReadResponseDTO::document));
} // namespace

DocumentsAPI::ReadResponseDTO DocumentsAPI::ReadResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(readResponseDTOFields, value);
}

namespace {
constexpr auto createResponseDTOFields = json::fields(json::required("id", &DocumentsAPI::CreateResponseDTO::id));
} // namespace

DocumentsAPI::CreateResponseDTO DocumentsAPI::CreateResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(createResponseDTOFields, value);
}

namespace {
// One table drives both decoding and encoding, so the two directions cannot drift apart in their
// keys. Only "updatedAt" may be missing; then the member stays unset.
constexpr auto patchResponseDTOFields = json::fields(
    json::required("ok", &DocumentsAPI::PatchResponseDTO::ok),
    json::optional("updatedAt", &DocumentsAPI::PatchResponseDTO::updatedAt));
} // namespace

DocumentsAPI::PatchResponseDTO DocumentsAPI::PatchResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(patchResponseDTOFields, value);
}

QJsonValue DocumentsAPI::PatchResponseDTO::toJson() const
{
    return json::encodeFields(patchResponseDTOFields, *this);
}

namespace {
constexpr auto deleteResponseDTOFields = json::fields(json::required("ok", &DocumentsAPI::DeleteResponseDTO::ok));
} // namespace

DocumentsAPI::DeleteResponseDTO DocumentsAPI::DeleteResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(deleteResponseDTOFields, value);
}

QList<SetDocumentListItemDTO> DocumentsAPI::listDocuments(const QString& flashcardSetId) const
{
    // The wrapper object exists only on the wire; callers get the bare list.
    return rest.get<ListResponseDTO>(documentsPath, subjectParams(flashcardSetId)).documents;
}

DocumentsAPI::ReadResponseDTO DocumentsAPI::readDocument(const QString& flashcardSetId, const QString& documentId) const
{
    return rest.get<ReadResponseDTO>(documentPath, documentParams(flashcardSetId, documentId));
}

QString DocumentsAPI::createDocument(const QString& flashcardSetId, const CreateSetDocumentRequestDTO& body) const
{
    return rest.send<CreateResponseDTO>(documentsPath, HTTPMethod::post, json::toCompactJson(body.toJson()),
                                        subjectParams(flashcardSetId))
        .id;
}

DocumentsAPI::PatchResponseDTO DocumentsAPI::patchDocument(const QString& flashcardSetId, const QString& documentId,
                                                           const UpdateSetDocumentRequestDTO& body) const
{
    const auto reply = rest.send<PatchResponseDTO>(documentPath, HTTPMethod::patch, json::toCompactJson(body.toJson()),
                                                   documentParams(flashcardSetId, documentId));
    // The flag is checked before the reply is handed out, so a caller holding a PatchResponseDTO
    // can take `ok` as true and need only look at `updatedAt`.
    requireConfirmed(reply.ok);
    return reply;
}

void DocumentsAPI::deleteDocument(const QString& flashcardSetId, const QString& documentId) const
{
    // The reply has nothing but the flag, so it is checked and dropped; returning without an
    // exception is the sign of success.
    requireConfirmed(rest.delete_<DeleteResponseDTO>(documentPath, documentParams(flashcardSetId, documentId)).ok);
}

void DocumentsAPI::deleteUploadedFile(const QString& flashcardSetId, const QString& fileHash) const
{
    // Only the request runs inside the mapping. The check of the "ok" flag stays outside it, so a
    // false flag surfaces as the error made by `requireConfirmed`.
    const auto reply = mappingServerRejection([&] {
        return rest.delete_<DeleteResponseDTO>(
            QStringLiteral("uploads/${flashcardSetId}/${fileHash}"),
            {{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("fileHash"), fileHash}});
    });
    requireConfirmed(reply.ok);
}

std::optional<AnyCodable> DocumentsAPI::fetchPlanStructure(const QString& flashcardSetId) const
{
    const auto reply = rest.get<StructureReply>(structurePath, subjectParams(flashcardSetId));
    // Two kinds of "no structure" are told apart: `{}` gives an empty optional, while
    // `{"structure": null}` gives an optional that holds a JSON null. Callers must not treat the
    // two as one by accident.
    if (reply.structure.isAbsent())
        return std::nullopt;
    // The dereference is reached only when the key is present and not null, which the two tests
    // before it ensure.
    return reply.structure.isNull() ? AnyCodable::null() : *reply.structure;
}

std::optional<AnyCodable> DocumentsAPI::savePlanStructure(const QString& flashcardSetId, const AnyCodable& structure) const
{
    const QByteArray body = json::toCompactJson(structure.toJson());
    // Declared outside the `try` so that it is still in scope for the return after it.
    StructureReply reply;
    try {
        reply = rest.send<StructureReply>(structurePath, HTTPMethod::put, body, subjectParams(flashcardSetId));
    } catch (const HTTPError& error) {
        // The app-update refusal keeps its own sentence and kind, which the shell acts on.
        if (error.code == HTTPError::plannerProtocolRetiredCode)
            throw;
        // Reached only for refusals other than the app-update one, so that test has to stay first;
        // otherwise a refusal carrying a message would lose its kind here.
        if (const auto refusal = error.serverMessage())
            throw ServerRejectionError(refusal->first, refusal->second);
        // A bare `throw` passes on the very same HTTPError, status and code intact, when the
        // server gave no message to show.
        throw;
    }
    // Unlike the fetch, a null and a missing structure both end as an empty optional here, so an
    // empty result after a save does not mean that the save failed.
    return reply.structure.content;
}

} // namespace sorvel
