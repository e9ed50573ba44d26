#pragma once

#include "SorvelDomain/Repositories/DocumentsRepository.h"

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

} // namespace sorvel
