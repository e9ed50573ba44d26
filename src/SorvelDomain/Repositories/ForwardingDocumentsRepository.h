#pragma once

#include "SorvelDomain/Repositories/DocumentsRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingDocumentsRepository : public DocumentsRepository {
public:
    explicit ForwardingDocumentsRepository(std::shared_ptr<DocumentsRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<DocumentsRepository> base;

    QList<SetDocumentListItem> listDocuments(const QString& setId) override;
    SetDocument fetchDocument(const QString& setId, const QString& documentId) override;
    SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) override;
    SetDocument updateDocument(const QString& setId, const QString& documentId,
                               const UpdateSetDocumentInput& input) override;
    void deleteDocument(const QString& setId, const QString& documentId) override;
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override;
    std::optional<QString> fileDeleteRefusal(const QString& setId, const QString& fileHash) override;
    QSet<QString> fetchExcludedFileHashes(const QString& setId) override;
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override;
    void includeSource(const QString& setId, const QString& fileHash, bool detectedBank) override;
    std::optional<QMap<QString, SetFileSchedule>> editSource(const QString& setId, const QString& fileHash,
                                                             const SetFileSourceEdit& edit) override;
    QMap<QString, SetFileSchedule> fileSchedules(const QString& setId) override;
    SetFileScheduleReply updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch) override;
    std::optional<AddedPlanRows> addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                              const QSet<QString>& practiceOnly) override;
    std::optional<QMap<QString, SetFileSchedule>>
    undoAddAllToPlan(const QString& setId, const AddedPlanRows& added) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingDocumentsRepository>,
              "ForwardingDocumentsRepository forwards every operation of DocumentsRepository");

} // namespace sorvel
