/*
 * Passes each document, file and schedule operation to the same operation of `base` and returns
 * its result. Nothing is cached or combined at this layer, so related operations are linked only
 * by what the caller or `base` does with them. Exceptions from `base` pass through uncaught.
 */
#include "SorvelDomain/Repositories/ForwardingDocumentsRepository.h"

namespace sorvel {

QList<SetDocumentListItem> ForwardingDocumentsRepository::listDocuments(const QString& setId)
{
    return base->listDocuments(setId);
}

SetDocument ForwardingDocumentsRepository::fetchDocument(const QString& setId, const QString& documentId)
{
    return base->fetchDocument(setId, documentId);
}

SetDocument ForwardingDocumentsRepository::createDocument(const QString& setId, const CreateSetDocumentInput& input)
{
    return base->createDocument(setId, input);
}

SetDocument ForwardingDocumentsRepository::updateDocument(const QString& setId, const QString& documentId,
                                                          const UpdateSetDocumentInput& input)
{
    return base->updateDocument(setId, documentId, input);
}

void ForwardingDocumentsRepository::deleteDocument(const QString& setId, const QString& documentId)
{
    base->deleteDocument(setId, documentId);
}

// Does not ask fileDeleteRefusal first. A caller that wants the refusal has to request it
// separately, and a decorator that changes one of the two leaves the other as it is.
void ForwardingDocumentsRepository::deleteUploadedFile(const QString& setId, const QString& fileHash)
{
    base->deleteUploadedFile(setId, fileHash);
}

std::optional<QString> ForwardingDocumentsRepository::fileDeleteRefusal(const QString& setId, const QString& fileHash)
{
    return base->fileDeleteRefusal(setId, fileHash);
}

QSet<QString> ForwardingDocumentsRepository::fetchExcludedFileHashes(const QString& setId)
{
    return base->fetchExcludedFileHashes(setId);
}

void ForwardingDocumentsRepository::applyDetectedFileRole(const QString& setId, const QString& fileHash)
{
    base->applyDetectedFileRole(setId, fileHash);
}

void ForwardingDocumentsRepository::includeSource(const QString& setId, const QString& fileHash, bool detectedBank)
{
    base->includeSource(setId, fileHash, detectedBank);
}

// An empty optional and an optional holding an empty map are different answers, and both are
// returned as they came.
std::optional<QMap<QString, SetFileSchedule>>
ForwardingDocumentsRepository::editSource(const QString& setId, const QString& fileHash, const SetFileSourceEdit& edit)
{
    return base->editSource(setId, fileHash, edit);
}

QMap<QString, SetFileSchedule> ForwardingDocumentsRepository::fileSchedules(const QString& setId)
{
    return base->fileSchedules(setId);
}

SetFileScheduleReply
ForwardingDocumentsRepository::updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch)
{
    return base->updateSourceSchedule(setId, patch);
}

// The value inside the returned optional has the type that undoAddAllToPlan takes. No copy is kept
// here, so the caller has to hold on to it to be able to undo.
std::optional<AddedPlanRows>
ForwardingDocumentsRepository::addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                            const QSet<QString>& practiceOnly)
{
    return base->addAllToPlan(setId, files, practiceOnly);
}

std::optional<QMap<QString, SetFileSchedule>>
ForwardingDocumentsRepository::undoAddAllToPlan(const QString& setId, const AddedPlanRows& added)
{
    return base->undoAddAllToPlan(setId, added);
}

} // namespace sorvel
