#pragma once

#include "SorvelDomain/Plan/PlanEntryRole.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// A subject's documents (study guides and notes) and the per-file plan settings kept in its plan
// structure. Every operation may block and throws the implementation's error; never call it on
// the GUI thread. A default that fails changes nothing and sends nothing.
class DocumentsRepository {
public:
    virtual ~DocumentsRepository() = default;

    // The subject's documents in the order the back end gives.
    virtual QList<SetDocumentListItem> listDocuments(const QString& setId) = 0;
    virtual SetDocument fetchDocument(const QString& setId, const QString& documentId) = 0;
    // Answers the created document, read back after creation.
    virtual SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) = 0;
    // Only the fields present change.
    virtual SetDocument updateDocument(const QString& setId, const QString& documentId,
                                       const UpdateSetDocumentInput& input) = 0;
    virtual void deleteDocument(const QString& setId, const QString& documentId) = 0;
    virtual void deleteUploadedFile(const QString& setId, const QString& fileHash) = 0;
    // Why the file cannot be deleted here, when it cannot: said where its delete is chosen, before
    // the learner is asked to confirm it. Answers at once, on any thread. Default: nothing (files
    // are deleted).
    virtual std::optional<QString> fileDeleteRefusal(const QString& setId, const QString& fileHash);
    // The hashes of the files left out of the plan.
    virtual QSet<QString> fetchExcludedFileHashes(const QString& setId) = 0;
    virtual void applyDetectedFileRole(const QString& setId, const QString& fileHash) = 0;
    // Default: applyDetectedFileRole; whether the file is a detected question bank is dropped.
    virtual void includeSource(const QString& setId, const QString& fileHash, bool detectedBank);
    // Default: not configured ("plan/structure").
    virtual std::optional<QMap<QString, SetFileSchedule>> editSource(const QString& setId, const QString& fileHash,
                                                                     const SetFileSourceEdit& edit);
    // The plan settings of the subject's files by file hash. Default: none.
    virtual QMap<QString, SetFileSchedule> fileSchedules(const QString& setId);
    // Default: not configured ("plan/source-schedule").
    virtual SetFileScheduleReply updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch);
    // Answers the rows added, which undoAddAllToPlan takes to undo the addition. Default: not
    // configured ("plan/structure").
    virtual std::optional<AddedPlanRows> addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                                      const QSet<QString>& practiceOnly);
    // Default: not configured ("plan/structure").
    virtual std::optional<QMap<QString, SetFileSchedule>> undoAddAllToPlan(const QString& setId,
                                                                           const AddedPlanRows& added);
};

} // namespace sorvel
