#include "SorvelData/APIs/UploadsAPI.h"

namespace sorvel {

namespace {
RestService::Params fileParams(const QString& flashcardSetId, const QString& fileHash)
{
    return {{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("fileHash"), fileHash}};
}
} // namespace

UploadsAPI::PreparationResponse UploadsAPI::PreparationResponse::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QList<PdfUploadPlanStatus>>("plans")};
}

QJsonValue UploadsAPI::RetryPreparationBody::toJson() const
{
    return json::Writer().setIfPresent("requestId", requestId).setIfPresent("tool", tool).value();
}

UploadsAPI::RetryPreparationResponse UploadsAPI::RetryPreparationResponse::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<bool>("accepted")};
}

UploadsAPI::QuestionBankModeBody UploadsAPI::QuestionBankModeBody::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<SetFileQuestionBank::Mode>("mode")};
}

QJsonValue UploadsAPI::QuestionBankModeBody::toJson() const
{
    return json::Writer().set("mode", mode).value();
}

UploadsAPI::ChaptersResponseDTO UploadsAPI::ChaptersResponseDTO::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QList<UploadOutlineItemDTO>>("outline")};
}

QJsonValue UploadsAPI::ChaptersResponseDTO::toJson() const
{
    return json::Writer().set("outline", outline).value();
}

UploadsAPI::OutlinesResponseDTO::OutlinesDTO UploadsAPI::OutlinesResponseDTO::OutlinesDTO::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).optional<QList<UploadOutlineItemDTO>>("toc")};
}

QJsonValue UploadsAPI::OutlinesResponseDTO::OutlinesDTO::toJson() const
{
    return json::Writer().setIfPresent("toc", toc).value();
}

UploadsAPI::OutlinesResponseDTO UploadsAPI::OutlinesResponseDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.optional<OutlinesDTO>("outlines"), in.optional<QString>("preferredOutline"),
            in.optional<AnyCodable>("meta")};
}

QJsonValue UploadsAPI::OutlinesResponseDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("outlines", outlines)
        .setIfPresent("preferredOutline", preferredOutline)
        .setIfPresent("meta", meta)
        .value();
}

UploadsAPI::PdfUrlResponseDTO UploadsAPI::PdfUrlResponseDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QString>("url"),         in.optional<QString>("storagePath"),
            in.optional<qint64>("expiresAt"),    in.optional<QString>("fingerprint"),
            in.optional<QString>("fileName"),    in.optional<QString>("contentType")};
}

QJsonValue UploadsAPI::PdfUrlResponseDTO::toJson() const
{
    return json::Writer()
        .set("url", url)
        .setIfPresent("storagePath", storagePath)
        .setIfPresent("expiresAt", expiresAt)
        .setIfPresent("fingerprint", fingerprint)
        .setIfPresent("fileName", fileName)
        .setIfPresent("contentType", contentType)
        .value();
}

UploadsAPI::SemanticSearchInput UploadsAPI::SemanticSearchInput::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QString>("query"), in.optional<qint64>("topK")};
}

QJsonValue UploadsAPI::SemanticSearchInput::toJson() const
{
    return json::Writer().set("query", query).setIfPresent("topK", topK).value();
}

UploadsAPI::SemanticSearchResponseDTO UploadsAPI::SemanticSearchResponseDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.optional<QList<SemanticSearchHitDTO>>("hits"), in.optional<QString>("status"),
            in.optional<QString>("embeddingsStatus"), in.optional<QString>("message")};
}

QJsonValue UploadsAPI::SemanticSearchResponseDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("hits", hits)
        .setIfPresent("status", status)
        .setIfPresent("embeddingsStatus", embeddingsStatus)
        .setIfPresent("message", message)
        .value();
}

UploadObjectivePreview UploadsAPI::fetchObjectivePreview(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.get<UploadObjectivePreview>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/objective-preview"),
                                            fileParams(flashcardSetId, fileHash));
}

QList<PdfUploadPlanStatus> UploadsAPI::fetchPreparation(const QString& setId) const
{
    return rest
        .send<PreparationResponse>(QStringLiteral("upload-preparation/${setId}"), HTTPMethod::get, std::nullopt,
                                   {{QStringLiteral("setId"), setId}})
        .plans;
}

void UploadsAPI::setQuestionBankMode(const QString& flashcardSetId, const QString& fileHash,
                                     SetFileQuestionBank::Mode mode) const
{
    rest.put<QuestionBankModeBody>(QStringLiteral("flashcard-set/${flashcardSetId}/files/${fileHash}/question-bank-mode"),
                                   std::optional<QuestionBankModeBody>(QuestionBankModeBody{mode}),
                                   fileParams(flashcardSetId, fileHash));
}

UploadsAPI::ChaptersResponseDTO UploadsAPI::fetchChapters(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.send<ChaptersResponseDTO>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/chapters"),
                                          HTTPMethod::get, std::nullopt, fileParams(flashcardSetId, fileHash));
}

UploadsAPI::OutlinesResponseDTO UploadsAPI::fetchOutlines(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.send<OutlinesResponseDTO>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/outlines"),
                                          HTTPMethod::get, std::nullopt, fileParams(flashcardSetId, fileHash));
}

UploadsAPI::PdfUrlResponseDTO UploadsAPI::fetchPdfURL(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.get<PdfUrlResponseDTO>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/pdf-url"),
                                       fileParams(flashcardSetId, fileHash));
}

OcrSignedURLInfo UploadsAPI::fetchOcrURL(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.get<OcrSignedURLInfo>(QStringLiteral("uploads/${flashcardSetId}/${fileHash}/ocr-url"),
                                      fileParams(flashcardSetId, fileHash));
}

} // namespace sorvel
