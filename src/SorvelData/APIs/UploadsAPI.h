#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelData/Wire/UploadOutlineDTOs.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// What the back end knows about one uploaded file of a subject (named by set id and content hash):
// its objective preview, chapters, outlines and the signed URLs of the PDF and its OCR output; the
// upload plan requests of a subject's files; a file's question-bank mode. Every call goes once
// through the pipeline on the API host with its defaults; failures reach the caller unchanged.
// Blocking.
struct UploadsAPI {
    struct PreparationResponse {
        QList<PdfUploadPlanStatus> plans{};
        static PreparationResponse fromJson(const QJsonValue& value);
    };

    // The body of a preparation retry; a non-blank request id makes the POST a keyed one.
    struct RetryPreparationBody {
        std::optional<QString> requestId{};
        std::optional<QString> tool{};
        QJsonValue toJson() const;
    };

    struct RetryPreparationResponse {
        bool accepted = false;
        static RetryPreparationResponse fromJson(const QJsonValue& value);
    };

    struct QuestionBankModeBody {
        SetFileQuestionBank::Mode mode = SetFileQuestionBank::Mode::verbatim;
        static QuestionBankModeBody fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
    };

    struct ChaptersResponseDTO {
        QList<UploadOutlineItemDTO> outline{};
        static ChaptersResponseDTO fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const ChaptersResponseDTO&) const = default;
    };

    struct OutlinesResponseDTO {
        struct OutlinesDTO {
            std::optional<QList<UploadOutlineItemDTO>> toc{};
            static OutlinesDTO fromJson(const QJsonValue& value);
            QJsonValue toJson() const;
            bool operator==(const OutlinesDTO&) const = default;
        };
        std::optional<OutlinesDTO> outlines{};
        std::optional<QString> preferredOutline{};
        std::optional<AnyCodable> meta{};

        static OutlinesResponseDTO fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const OutlinesResponseDTO&) const = default;
    };

    struct PdfUrlResponseDTO {
        QString url{};
        std::optional<QString> storagePath{};
        // A JSON integer only; carried, never interpreted here.
        std::optional<qint64> expiresAt{};
        std::optional<QString> fingerprint{};
        std::optional<QString> fileName{};
        std::optional<QString> contentType{};

        static PdfUrlResponseDTO fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const PdfUrlResponseDTO&) const = default;
    };

    struct SemanticSearchInput {
        QString query{};
        std::optional<qint64> topK{};
        static SemanticSearchInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const SemanticSearchInput&) const = default;
    };

    struct SemanticSearchResponseDTO {
        std::optional<QList<SemanticSearchHitDTO>> hits{};
        std::optional<QString> status{};
        std::optional<QString> embeddingsStatus{};
        std::optional<QString> message{};
        static SemanticSearchResponseDTO fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const SemanticSearchResponseDTO&) const = default;
    };

    RestService rest;

    UploadObjectivePreview fetchObjectivePreview(const QString& flashcardSetId, const QString& fileHash) const;
    QList<PdfUploadPlanStatus> fetchPreparation(const QString& setId) const;
    // Succeeds only when the reply carries a valid "mode".
    void setQuestionBankMode(const QString& flashcardSetId, const QString& fileHash, SetFileQuestionBank::Mode mode) const;
    ChaptersResponseDTO fetchChapters(const QString& flashcardSetId, const QString& fileHash) const;
    OutlinesResponseDTO fetchOutlines(const QString& flashcardSetId, const QString& fileHash) const;
    PdfUrlResponseDTO fetchPdfURL(const QString& flashcardSetId, const QString& fileHash) const;
    OcrSignedURLInfo fetchOcrURL(const QString& flashcardSetId, const QString& fileHash) const;
};

} // namespace sorvel
