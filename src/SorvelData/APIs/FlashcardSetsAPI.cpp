/*
 * Creates and deletes subjects and attaches a study library to one, each by posting a small JSON
 * body through `rest`. The input structs write their own JSON and the reply structs read theirs,
 * so the three calls at the end only join a path, a body and a reply type. Creation alone reads
 * its reply and maps server refusals; the other two report success simply by returning.
 */
#include "SorvelData/APIs/FlashcardSetsAPI.h"

#include "SorvelData/APIs/ServerRejectionMapping.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// All keys are marked required, so default values are written too: a subject named "Biology" is
// sent with "isPublic" false, an empty "description" and "path" and an empty "tags" list.
constexpr auto createFlashcardSetInputFields = json::fields(
    json::required("name", &FlashcardSetsAPI::CreateFlashcardSetInput::name),
    json::required("isPublic", &FlashcardSetsAPI::CreateFlashcardSetInput::isPublic),
    json::required("description", &FlashcardSetsAPI::CreateFlashcardSetInput::description),
    json::required("tags", &FlashcardSetsAPI::CreateFlashcardSetInput::tags),
    json::required("path", &FlashcardSetsAPI::CreateFlashcardSetInput::path));
} // namespace

QJsonValue FlashcardSetsAPI::CreateFlashcardSetInput::toJson() const
{
    return json::encodeFields(createFlashcardSetInputFields, *this);
}

namespace {
constexpr auto createFlashcardSetResponseFields = json::fields(
    json::required("setId", &FlashcardSetsAPI::CreateFlashcardSetResponse::setId),
    json::optional("reused", &FlashcardSetsAPI::CreateFlashcardSetResponse::reused));
} // namespace

FlashcardSetsAPI::CreateFlashcardSetResponse FlashcardSetsAPI::CreateFlashcardSetResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(createFlashcardSetResponseFields, value);
}

QJsonValue FlashcardSetsAPI::DeleteFlashcardSetInput::toJson() const
{
    return json::Writer().set(QStringLiteral("setId"), setId).value();
}

QJsonValue FlashcardSetsAPI::CorpusAttachment::toJson() const
{
    return json::Writer().set(QStringLiteral("setId"), setId).set(QStringLiteral("vertical"), vertical).value();
}

CreatedFlashcardSet FlashcardSetsAPI::createSubject(const QString& name) const
{
    return mappingServerRejection([&] {
        const QByteArray body = json::toCompactJson(CreateFlashcardSetInput{.name = name}.toJson());
        const auto reply = rest.send<CreateFlashcardSetResponse>(QStringLiteral("create-flashcard-set"), HTTPMethod::post, body);
        // A reply without "reused" counts as a newly made subject; only an explicit true tells the
        // caller that an existing one was returned.
        return CreatedFlashcardSet{reply.setId, reply.reused.value_or(false)};
    });
}

void FlashcardSetsAPI::deleteSubject(const QString& setId) const
{
    // The decoded reply is empty and ignored, so failure shows only as an exception. There is no
    // mapping here: errors leave as `rest` throws them, unlike in `createSubject`.
    rest.send<DeleteFlashcardSetResponse>(QStringLiteral("delete-flashcard-set"), HTTPMethod::post,
                                          json::toCompactJson(DeleteFlashcardSetInput{setId}.toJson()));
}

void FlashcardSetsAPI::attachCorpus(const QString& setId, const QString& vertical) const
{
    // Both ids travel in the body, not in the path, so no parameter map is needed. Errors pass
    // through unmapped, as for a deletion.
    rest.send<CorpusAttachmentResponse>(QStringLiteral("corpus/attach"), HTTPMethod::post,
                                        json::toCompactJson(CorpusAttachment{setId, vertical}.toJson()));
}

} // namespace sorvel
