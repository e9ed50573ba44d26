#include "SorvelData/Repositories/UnbuiltRepositories.h"

#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {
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

} // namespace sorvel
