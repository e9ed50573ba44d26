#include "SorvelData/Repositories/UnbuiltRepositories.h"

#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {
[[noreturn]] void unbuilt(const char* feature) { throw SorvelError::notConfigured(QString::fromLatin1(feature)); }
} // namespace

QList<ChatThread> UnbuiltChatRepository::listConversations(const QString&) { unbuilt("Chat"); }
QString UnbuiltChatRepository::createConversation(const QString&, const std::optional<QString>&) { unbuilt("Chat"); }
ChatThread UnbuiltChatRepository::renameConversation(const QString&, const QString&, const QString&) { unbuilt("Chat"); }
void UnbuiltChatRepository::deleteConversation(const QString&, const QString&) { unbuilt("Chat"); }
QList<ChatMessage> UnbuiltChatRepository::listMessages(const QString&, const QString&) { unbuilt("Chat"); }
ChatMessage UnbuiltChatRepository::logMessage(const QString&, const QString&, const std::optional<ChatRole>&,
                                              const QString&, const std::optional<QList<ChatAttachment>>&,
                                              const std::optional<ChatMessagePayload>&)
{
    unbuilt("Chat");
}
ChatSendResult UnbuiltChatRepository::sendMessage(const QString&, const QString&, const QString&,
                                                  const std::optional<QList<ChatAttachment>>&, std::optional<bool>)
{
    unbuilt("Chat");
}
ChatSendResult UnbuiltChatRepository::editMessage(const QString&, const QString&, const QString&, const QString&,
                                                  const std::optional<QList<ChatAttachment>>&)
{
    unbuilt("Chat");
}
ChatMessageUiUpdate UnbuiltChatRepository::updateMessageUi(const QString&, const QString&, const QString&,
                                                           const std::optional<ChatMessagePayload>&)
{
    unbuilt("Chat");
}

QList<SetDocumentListItem> UnbuiltDocumentsRepository::listDocuments(const QString&) { unbuilt("Documents"); }
SetDocument UnbuiltDocumentsRepository::fetchDocument(const QString&, const QString&) { unbuilt("Documents"); }
SetDocument UnbuiltDocumentsRepository::createDocument(const QString&, const CreateSetDocumentInput&) { unbuilt("Documents"); }
SetDocument UnbuiltDocumentsRepository::updateDocument(const QString&, const QString&, const UpdateSetDocumentInput&)
{
    unbuilt("Documents");
}
void UnbuiltDocumentsRepository::deleteDocument(const QString&, const QString&) { unbuilt("Documents"); }
void UnbuiltDocumentsRepository::deleteUploadedFile(const QString&, const QString&) { unbuilt("Documents"); }
QSet<QString> UnbuiltDocumentsRepository::fetchExcludedFileHashes(const QString&) { unbuilt("Documents"); }
void UnbuiltDocumentsRepository::applyDetectedFileRole(const QString&, const QString&) { unbuilt("Documents"); }

UploadedPdf UnbuiltUploadsRepository::uploadPdf(const QString&, const QString&, const UploadProgressHandler&)
{
    unbuilt("Uploads");
}
QString UnbuiltUploadsRepository::downloadPdf(const QString&) { unbuilt("Uploads"); }
QList<PdfChapter> UnbuiltUploadsRepository::fetchChapters(const QString&, const QString&) { unbuilt("Uploads"); }
QList<PdfChapter> UnbuiltUploadsRepository::fetchOutlines(const QString&, const QString&) { unbuilt("Uploads"); }
PdfViewUrl UnbuiltUploadsRepository::fetchPdfURL(const QString&, const QString&) { unbuilt("Uploads"); }
std::optional<OcrBundle> UnbuiltUploadsRepository::cachedOcrBundle(const QString&, const QString&) { return std::nullopt; }
OcrBundle UnbuiltUploadsRepository::fetchOcrBundle(const QString&, const QString&) { unbuilt("Uploads"); }
UploadSemanticSearchResult UnbuiltUploadsRepository::searchFile(const QString&, const QString&, const QString&,
                                                                std::optional<qint64>)
{
    unbuilt("Uploads");
}

TovoBootstrapResponse UnbuiltTovoRepository::fetchBootstrap() { unbuilt("Tutor"); }
TovoProfile UnbuiltTovoRepository::fetchProfile() { unbuilt("Tutor"); }
TovoProfile UnbuiltTovoRepository::updateProfile(const TovoProfileUpdate&) { unbuilt("Tutor"); }
QString UnbuiltTovoRepository::updateFileChoice(const QString&) { unbuilt("Tutor"); }

} // namespace sorvel
