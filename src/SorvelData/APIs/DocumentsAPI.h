#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelData/Wire/SetDocumentDTOs.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// A subject's documents, its uploaded files' deletion and its plan structure (a server-owned JSON
// value read and written whole). Every call goes once through the pipeline's rules on the API host.
// A patch or delete the server answers with "ok" false fails, so a refusal never reads as done.
// Blocking.
struct DocumentsAPI {
    struct ListResponseDTO {
        QList<SetDocumentListItemDTO> documents{};
        static ListResponseDTO fromJson(const QJsonValue& value);
    };
    struct ReadResponseDTO {
        SetDocumentDTO document{};
        static ReadResponseDTO fromJson(const QJsonValue& value);
    };
    struct CreateResponseDTO {
        QString id{};
        static CreateResponseDTO fromJson(const QJsonValue& value);
    };
    struct PatchResponseDTO {
        bool ok = false;
        std::optional<QString> updatedAt{};
        static PatchResponseDTO fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const PatchResponseDTO&) const = default;
    };
    struct DeleteResponseDTO {
        bool ok = false;
        static DeleteResponseDTO fromJson(const QJsonValue& value);
    };

    RestService rest;

    QList<SetDocumentListItemDTO> listDocuments(const QString& flashcardSetId) const;
    ReadResponseDTO readDocument(const QString& flashcardSetId, const QString& documentId) const;
    // The new document's id.
    QString createDocument(const QString& flashcardSetId, const CreateSetDocumentRequestDTO& body) const;
    PatchResponseDTO patchDocument(const QString& flashcardSetId, const QString& documentId,
                                   const UpdateSetDocumentRequestDTO& body) const;
    void deleteDocument(const QString& flashcardSetId, const QString& documentId) const;
    // A refusal with the server's sentence becomes ServerRejectionError.
    void deleteUploadedFile(const QString& flashcardSetId, const QString& fileHash) const;
    // The value under "structure" (JSON null included); nothing when the key is missing.
    std::optional<AnyCodable> fetchPlanStructure(const QString& flashcardSetId) const;
    // Sends the structure itself as the body; answers the saved structure, nothing when the reply
    // has none or null. A refusal with the server's sentence becomes ServerRejectionError, except
    // the app-update refusal, which passes unchanged.
    std::optional<AnyCodable> savePlanStructure(const QString& flashcardSetId, const AnyCodable& structure) const;
};

} // namespace sorvel
