/*
 * Relays the upload, download, PDF reading and preparation calls to the wrapped repository,
 * arguments in the same order and results untouched. It holds no state besides `base`, which is
 * dereferenced without a check and so must not be null. Each method reaches only its namesake on
 * `base`, so a decorator that changes one leaves the others as they were.
 */
#include "SorvelDomain/Repositories/ForwardingUploadsRepository.h"

namespace sorvel {

UploadedPdf ForwardingUploadsRepository::uploadPdf(const QString& setId, const QString& fileURL,
                                                   const UploadProgressHandler& onProgress)
{
    // The handler goes down as received, so progress is reported by the inner repository alone; a
    // decorator that wants to see it must wrap the handler before passing it on.
    return base->uploadPdf(setId, fileURL, onProgress);
}

UploadedPdf ForwardingUploadsRepository::uploadOnboardingPdf(const QString& setId, const QString& fileURL,
                                                             const QString& requestId,
                                                             const UploadProgressHandler& onProgress)
{
    return base->uploadOnboardingPdf(setId, fileURL, requestId, onProgress);
}

UploadedPdf ForwardingUploadsRepository::importAnki(const QString& setId, const QString& fileURL,
                                                    const UploadProgressHandler& onProgress)
{
    return base->importAnki(setId, fileURL, onProgress);
}

// These two have to stay const to match the port: without it they would be new overloads, and
// `override` in the header would reject them.
std::optional<QString> ForwardingUploadsRepository::deckImportRefusal() const { return base->deckImportRefusal(); }
std::optional<QString> ForwardingUploadsRepository::pdfUploadNote() const { return base->pdfUploadNote(); }

QString ForwardingUploadsRepository::downloadPdf(const QString& remoteAddress)
{
    return base->downloadPdf(remoteAddress);
}

QList<PdfChapter> ForwardingUploadsRepository::fetchChapters(const QString& setId, const QString& fileHash)
{
    return base->fetchChapters(setId, fileHash);
}

QList<PdfChapter> ForwardingUploadsRepository::fetchOutlines(const QString& setId, const QString& fileHash)
{
    return base->fetchOutlines(setId, fileHash);
}

std::optional<UploadObjectivePreview>
ForwardingUploadsRepository::loadObjectivePreview(const QString& setId, const QString& fileHash)
{
    // An empty optional is passed up as it is, not turned into an error or a second request.
    return base->loadObjectivePreview(setId, fileHash);
}

PdfViewUrl ForwardingUploadsRepository::fetchPdfURL(const QString& setId, const QString& fileHash)
{
    return base->fetchPdfURL(setId, fileHash);
}

std::optional<OcrBundle> ForwardingUploadsRepository::cachedOcrBundle(const QString& setId, const QString& fileHash)
{
    // Asks only for what the inner repository has cached; a miss does not lead on to
    // fetchOcrBundle, so the caller decides whether to fetch.
    return base->cachedOcrBundle(setId, fileHash);
}

OcrBundle ForwardingUploadsRepository::fetchOcrBundle(const QString& setId, const QString& fileHash)
{
    return base->fetchOcrBundle(setId, fileHash);
}

void ForwardingUploadsRepository::clearOcrCache()
{
    // Nothing is cached at this level, so clearing the inner repository is all there is to do.
    base->clearOcrCache();
}

UploadSemanticSearchResult
ForwardingUploadsRepository::searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                        std::optional<qint64> topK)
{
    // An absent topK stays absent, leaving the choice of a result count to the inner repository.
    return base->searchFile(setId, fileHash, query, topK);
}

QList<PdfUploadPlanStatus> ForwardingUploadsRepository::preparationPlans(const QString& setId)
{
    return base->preparationPlans(setId);
}

void ForwardingUploadsRepository::retryPreparation(const QString& setId, const QString& fileHash,
                                                   const std::optional<QString>& requestId,
                                                   const std::optional<QString>& tool)
{
    base->retryPreparation(setId, fileHash, requestId, tool);
}

void ForwardingUploadsRepository::setQuestionBankMode(const QString& setId, const QString& fileHash,
                                                      SetFileQuestionBank::Mode mode)
{
    base->setQuestionBankMode(setId, fileHash, mode);
}

} // namespace sorvel
