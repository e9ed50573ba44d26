#pragma once

#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

// The repositories whose APIs and stores are not built yet. Every operation without a default body
// fails with SorvelError::notConfigured naming the feature; operations with a default body keep it.
// The live and demo repositories of these ports derive from them until their own work replaces them.
namespace sorvel {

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


} // namespace sorvel
