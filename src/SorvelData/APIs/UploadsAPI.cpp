/*
 * Translates upload records between JSON and structs and issues the REST calls that carry them.
 * Each field table pairs wire keys with struct members; a record's fromJson, and its toJson where
 * it has one, pass the same table to the shared codec, so both directions agree on the keys. A
 * fetch method names a path template and its parameters, sends a GET through rest and hands back
 * the decoded reply, while setQuestionBankMode sends a PUT. Nothing is kept between calls, so they
 * need no particular order.
 */
#include "SorvelData/APIs/UploadsAPI.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The keys must be spelled exactly like the ${...} placeholders in the path templates below. With
// set "s1" and hash "ab", "uploads/${flashcardSetId}/${fileHash}/chapters" stands for
// "uploads/s1/ab/chapters".
RestService::Params fileParams(const QString& flashcardSetId, const QString& fileHash)
{
    return {{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("fileHash"), fileHash}};
}
} // namespace

namespace {
// Required, so a reply without "plans" is an error and cannot pass for a subject that has no
// plans, which is an empty array.
constexpr auto preparationResponseFields = json::fields(
    json::required("plans", &UploadsAPI::PreparationResponse::plans));
} // namespace

UploadsAPI::PreparationResponse UploadsAPI::PreparationResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(preparationResponseFields, value);
}

// Written by hand instead of through a table: a member without a value adds no key. With only the
// tool set, the body holds "tool" alone.
QJsonValue UploadsAPI::RetryPreparationBody::toJson() const
{
    return json::Writer().setIfPresent("requestId", requestId).setIfPresent("tool", tool).value();
}

namespace {
// Required, so the struct's default of false never stands in for an answer the server did not
// give.
constexpr auto retryPreparationResponseFields = json::fields(
    json::required("accepted", &UploadsAPI::RetryPreparationResponse::accepted));
} // namespace

UploadsAPI::RetryPreparationResponse UploadsAPI::RetryPreparationResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(retryPreparationResponseFields, value);
}

namespace {
// One table for both directions of the mode call: it writes the PUT body and reads the reply, so a
// changed key changes both.
constexpr auto questionBankModeBodyFields = json::fields(
    json::required("mode", &UploadsAPI::QuestionBankModeBody::mode));
} // namespace

UploadsAPI::QuestionBankModeBody UploadsAPI::QuestionBankModeBody::fromJson(const QJsonValue& value)
{
    return json::decodeFields(questionBankModeBodyFields, value);
}

QJsonValue UploadsAPI::QuestionBankModeBody::toJson() const
{
    return json::encodeFields(questionBankModeBodyFields, *this);
}

namespace {
constexpr auto chaptersResponseDTOFields = json::fields(
    json::required("outline", &UploadsAPI::ChaptersResponseDTO::outline));
} // namespace

UploadsAPI::ChaptersResponseDTO UploadsAPI::ChaptersResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(chaptersResponseDTOFields, value);
}

QJsonValue UploadsAPI::ChaptersResponseDTO::toJson() const
{
    return json::encodeFields(chaptersResponseDTOFields, *this);
}

namespace {
// Describes the inner object only; "toc" sits one level below "outlines", as in {"outlines":
// {"toc": [...]}}.
constexpr auto outlinesResponseDTOOutlinesDTOFields = json::fields(
    json::optional("toc", &UploadsAPI::OutlinesResponseDTO::OutlinesDTO::toc));
} // namespace

UploadsAPI::OutlinesResponseDTO::OutlinesDTO UploadsAPI::OutlinesResponseDTO::OutlinesDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(outlinesResponseDTOOutlinesDTOFields, value);
}

QJsonValue UploadsAPI::OutlinesResponseDTO::OutlinesDTO::toJson() const
{
    return json::encodeFields(outlinesResponseDTOOutlinesDTOFields, *this);
}

namespace {
// Every key is optional, so an empty object still decodes, to a record with nothing set. Callers
// have to check "outlines" and then its "toc" before they reach a list.
constexpr auto outlinesResponseDTOFields = json::fields(
    json::optional("outlines", &UploadsAPI::OutlinesResponseDTO::outlines),
    json::optional("preferredOutline", &UploadsAPI::OutlinesResponseDTO::preferredOutline),
    json::optional("meta", &UploadsAPI::OutlinesResponseDTO::meta));
} // namespace

UploadsAPI::OutlinesResponseDTO UploadsAPI::OutlinesResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(outlinesResponseDTOFields, value);
}

QJsonValue UploadsAPI::OutlinesResponseDTO::toJson() const
{
    return json::encodeFields(outlinesResponseDTOFields, *this);
}

namespace {
// Only the address itself is indispensable; a reply of just {"url": "..."} decodes and leaves the
// other members empty.
constexpr auto pdfUrlResponseDTOFields = json::fields(
    json::required("url", &UploadsAPI::PdfUrlResponseDTO::url),
    json::optional("storagePath", &UploadsAPI::PdfUrlResponseDTO::storagePath),
    json::optional("expiresAt", &UploadsAPI::PdfUrlResponseDTO::expiresAt),
    json::optional("fingerprint", &UploadsAPI::PdfUrlResponseDTO::fingerprint),
    json::optional("fileName", &UploadsAPI::PdfUrlResponseDTO::fileName),
    json::optional("contentType", &UploadsAPI::PdfUrlResponseDTO::contentType));
} // namespace

UploadsAPI::PdfUrlResponseDTO UploadsAPI::PdfUrlResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(pdfUrlResponseDTOFields, value);
}

QJsonValue UploadsAPI::PdfUrlResponseDTO::toJson() const
{
    return json::encodeFields(pdfUrlResponseDTOFields, *this);
}

namespace {
// An absent "topK" stays absent after decoding; no default number is put in its place.
constexpr auto semanticSearchInputFields = json::fields(
    json::required("query", &UploadsAPI::SemanticSearchInput::query),
    json::optional("topK", &UploadsAPI::SemanticSearchInput::topK));
} // namespace

UploadsAPI::SemanticSearchInput UploadsAPI::SemanticSearchInput::fromJson(const QJsonValue& value)
{
    return json::decodeFields(semanticSearchInputFields, value);
}

QJsonValue UploadsAPI::SemanticSearchInput::toJson() const
{
    return json::encodeFields(semanticSearchInputFields, *this);
}

namespace {
// Keeping "hits" optional preserves the difference between a reply without the key and one with an
// empty list, which "status" or "message" may accompany.
constexpr auto semanticSearchResponseDTOFields = json::fields(
    json::optional("hits", &UploadsAPI::SemanticSearchResponseDTO::hits),
    json::optional("status", &UploadsAPI::SemanticSearchResponseDTO::status),
    json::optional("embeddingsStatus", &UploadsAPI::SemanticSearchResponseDTO::embeddingsStatus),
    json::optional("message", &UploadsAPI::SemanticSearchResponseDTO::message));
} // namespace

UploadsAPI::SemanticSearchResponseDTO UploadsAPI::SemanticSearchResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(semanticSearchResponseDTOFields, value);
}

QJsonValue UploadsAPI::SemanticSearchResponseDTO::toJson() const
{
    return json::encodeFields(semanticSearchResponseDTOFields, *this);
}

// The reply is decoded straight into the domain record, with no DTO of this struct in between.
UploadObjectivePreview UploadsAPI::fetchObjectivePreview(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.get<UploadObjectivePreview>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/objective-preview"),
                                            fileParams(flashcardSetId, fileHash));
}

// Builds its own parameter map because this template's placeholder is "setId", not the
// "flashcardSetId" that fileParams() supplies. The wrapper object is dropped and only its list is
// returned.
QList<PdfUploadPlanStatus> UploadsAPI::fetchPreparation(const QString& setId) const
{
    return rest
        .send<PreparationResponse>(QStringLiteral("upload-preparation/${setId}"), HTTPMethod::get, std::nullopt,
                                   {{QStringLiteral("setId"), setId}})
        .plans;
}

// The template argument is the type of the reply, which has the same shape as the body. Decoding
// it is what proves the reply valid; the decoded mode is then discarded, so callers learn of
// success only by the absence of an exception.
void UploadsAPI::setQuestionBankMode(const QString& flashcardSetId, const QString& fileHash,
                                     SetFileQuestionBank::Mode mode) const
{
    rest.put<QuestionBankModeBody>(QStringLiteral("flashcard-set/${flashcardSetId}/files/${fileHash}/question-bank-mode"),
                                   std::optional<QuestionBankModeBody>(QuestionBankModeBody{mode}),
                                   fileParams(flashcardSetId, fileHash));
}

UploadsAPI::ChaptersResponseDTO UploadsAPI::fetchChapters(const QString& flashcardSetId, const QString& fileHash) const
{
    // The nullopt is the request body: a GET carries none.
    return rest.send<ChaptersResponseDTO>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/chapters"),
                                          HTTPMethod::get, std::nullopt, fileParams(flashcardSetId, fileHash));
}

// Returns the whole DTO, including "preferredOutline" and "meta", so choosing among the outlines
// is left to the caller.
UploadsAPI::OutlinesResponseDTO UploadsAPI::fetchOutlines(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.send<OutlinesResponseDTO>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/outlines"),
                                          HTTPMethod::get, std::nullopt, fileParams(flashcardSetId, fileHash));
}

// Asks the server anew on each call and stores nothing here; whoever holds on to the result has to
// watch "expiresAt" on its own.
UploadsAPI::PdfUrlResponseDTO UploadsAPI::fetchPdfURL(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.get<PdfUrlResponseDTO>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/pdf-url"),
                                       fileParams(flashcardSetId, fileHash));
}

// Same file parameters as the PDF call but another endpoint and another reply type, so the two
// results are not interchangeable.
OcrSignedURLInfo UploadsAPI::fetchOcrURL(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.get<OcrSignedURLInfo>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/ocr-url"),
                                      fileParams(flashcardSetId, fileHash));
}

} // namespace sorvel
