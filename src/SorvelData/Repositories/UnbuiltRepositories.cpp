/*
 * Makes each documents operation fail at once with a notConfigured error naming the feature,
 * without looking at its arguments.
 */
#include "SorvelData/Repositories/UnbuiltRepositories.h"

#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {
// Marked as never returning, which is what lets the functions below declare a result and yet have
// no return statement. The feature name is read as Latin-1, so keep it to those characters.
[[noreturn]] void unbuilt(const char* feature) { throw SorvelError::notConfigured(QString::fromLatin1(feature)); }
} // namespace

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

} // namespace sorvel
