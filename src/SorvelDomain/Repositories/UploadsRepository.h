#pragma once

#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Repositories/UploadProgress.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Uploading PDFs and decks, downloading PDFs, chapters and outlines, objective previews, signed PDF
// URLs, OCR bundles, semantic search in a file, file preparation and the question-bank mode. File
// URLs are paths on this device. Every operation may block and throws the implementation's error,
// except clearOcrCache; never call it on the GUI thread.
class UploadsRepository {
public:
    virtual ~UploadsRepository() = default;

    virtual UploadedPdf uploadPdf(const QString& setId, const QString& fileURL,
                                  const UploadProgressHandler& onProgress) = 0;
    // Default: uploadPdf; the request id never reaches the server.
    virtual UploadedPdf uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString& requestId,
                                            const UploadProgressHandler& onProgress);
    // Default: not configured ("Anki import").
    virtual UploadedPdf importAnki(const QString& setId, const QString& fileURL,
                                   const UploadProgressHandler& onProgress);
    // Why no deck can be imported here, when none can: said where decks are chosen, before any
    // upload. Answers at once, on any thread. Default: nothing (decks are imported).
    virtual std::optional<QString> deckImportRefusal() const;
    // What becomes of a PDF added here, when it is not read as sent: said where PDFs are chosen,
    // before any upload. Answers at once, on any thread. Default: nothing (PDFs are read).
    virtual std::optional<QString> pdfUploadNote() const;
    // Answers the local file of the downloaded PDF.
    virtual QString downloadPdf(const QString& remoteAddress) = 0;
    virtual QList<PdfChapter> fetchChapters(const QString& setId, const QString& fileHash) = 0;
    // The preferred outline's chapters.
    virtual QList<PdfChapter> fetchOutlines(const QString& setId, const QString& fileHash) = 0;
    // Default: nothing.
    virtual std::optional<UploadObjectivePreview> loadObjectivePreview(const QString& setId, const QString& fileHash);
    virtual PdfViewUrl fetchPdfURL(const QString& setId, const QString& fileHash) = 0;
    // From the cache only.
    virtual std::optional<OcrBundle> cachedOcrBundle(const QString& setId, const QString& fileHash) = 0;
    virtual OcrBundle fetchOcrBundle(const QString& setId, const QString& fileHash) = 0;
    // Never fails. Default: nothing.
    virtual void clearOcrCache();
    virtual UploadSemanticSearchResult searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                                  std::optional<qint64> topK) = 0;
    // One status per file being prepared. Default: none.
    virtual QList<PdfUploadPlanStatus> preparationPlans(const QString& setId);
    // Default: nothing.
    virtual void retryPreparation(const QString& setId, const QString& fileHash,
                                  const std::optional<QString>& requestId, const std::optional<QString>& tool);
    // Default: nothing.
    virtual void setQuestionBankMode(const QString& setId, const QString& fileHash, SetFileQuestionBank::Mode mode);
};

} // namespace sorvel
