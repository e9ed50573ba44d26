#pragma once

#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/TovoRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

// The repositories whose APIs and stores are not built yet. Every operation without a default body
// fails with SorvelError::notConfigured naming the feature; operations with a default body keep it.
// The live and demo repositories of these ports derive from them until their own work replaces them.
namespace sorvel {

class UnbuiltChatRepository : public ChatRepository {
public:
    using ChatRepository::sendMessage;
    QList<ChatThread> listConversations(const QString& setId) override;
    QString createConversation(const QString& setId, const std::optional<QString>& title) override;
    ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) override;
    void deleteConversation(const QString& setId, const QString& conversationId) override;
    QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) override;
    ChatMessage logMessage(const QString& setId, const QString& conversationId, const std::optional<ChatRole>& role,
                           const QString& text, const std::optional<QList<ChatAttachment>>& attachments,
                           const std::optional<ChatMessagePayload>& ui) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    ChatSendResult editMessage(const QString& setId, const QString& conversationId, const QString& messageId,
                               const QString& text, const std::optional<QList<ChatAttachment>>& attachments) override;
    ChatMessageUiUpdate updateMessageUi(const QString& setId, const QString& conversationId, const QString& messageId,
                                        const std::optional<ChatMessagePayload>& ui) override;
};

class UnbuiltDocumentsRepository : public DocumentsRepository {
public:
    QList<SetDocumentListItem> listDocuments(const QString& setId) override;
    SetDocument fetchDocument(const QString& setId, const QString& documentId) override;
    SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) override;
    SetDocument updateDocument(const QString& setId, const QString& documentId,
                               const UpdateSetDocumentInput& input) override;
    void deleteDocument(const QString& setId, const QString& documentId) override;
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override;
    QSet<QString> fetchExcludedFileHashes(const QString& setId) override;
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override;
};

class UnbuiltUploadsRepository : public UploadsRepository {
public:
    UploadedPdf uploadPdf(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress) override;
    QString downloadPdf(const QString& remoteAddress) override;
    QList<PdfChapter> fetchChapters(const QString& setId, const QString& fileHash) override;
    QList<PdfChapter> fetchOutlines(const QString& setId, const QString& fileHash) override;
    PdfViewUrl fetchPdfURL(const QString& setId, const QString& fileHash) override;
    // Nothing is cached yet.
    std::optional<OcrBundle> cachedOcrBundle(const QString& setId, const QString& fileHash) override;
    OcrBundle fetchOcrBundle(const QString& setId, const QString& fileHash) override;
    UploadSemanticSearchResult searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                          std::optional<qint64> topK) override;
};

class UnbuiltTovoRepository : public TovoRepository {
public:
    TovoBootstrapResponse fetchBootstrap() override;
    TovoProfile fetchProfile() override;
    TovoProfile updateProfile(const TovoProfileUpdate& update) override;
    QString updateFileChoice(const QString& fileChoice) override;
};

} // namespace sorvel
