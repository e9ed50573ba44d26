#pragma once

#include "SorvelData/APIs/UploadsAPI.h"
#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelData/Repositories/DemoMadeSubjects.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <QDir>
#include <chrono>
#include <memory>

namespace sorvel {

class Clock;
class OcrBundleCache;

// Uploaded files over the server: PDFs go chunked first and as one multipart request only where the
// server offers no chunked upload; decks are imported; PDFs and My copy documents download from
// signed https URLs (loopback http too in a development build) into files we name; OCR bundles go
// through the user's cache, one load per file at a time. Downloads and multipart bodies are written
// to the temporary directory. Holds no state of its own.
class LiveUploadsRepository final : public UploadsRepository {
public:
    // 500 MiB.
    static constexpr qint64 defaultMaxPdfUploadBytes = 524'288'000;

    LiveUploadsRepository(UploadsAPI api, RestService rest, std::shared_ptr<OcrBundleCache> ocrCache,
                          qint64 maxPdfUploadBytes = defaultMaxPdfUploadBytes, QString temporaryDirectory = QDir::tempPath());

    UploadedPdf uploadPdf(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress) override;
    UploadedPdf uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString& requestId,
                                    const UploadProgressHandler& onProgress) override;
    UploadedPdf importAnki(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress) override;
    QString downloadPdf(const QString& remoteAddress) override;
    QList<PdfChapter> fetchChapters(const QString& setId, const QString& fileHash) override;
    QList<PdfChapter> fetchOutlines(const QString& setId, const QString& fileHash) override;
    std::optional<UploadObjectivePreview> loadObjectivePreview(const QString& setId, const QString& fileHash) override;
    PdfViewUrl fetchPdfURL(const QString& setId, const QString& fileHash) override;
    std::optional<OcrBundle> cachedOcrBundle(const QString& setId, const QString& fileHash) override;
    OcrBundle fetchOcrBundle(const QString& setId, const QString& fileHash) override;
    void clearOcrCache() override;
    UploadSemanticSearchResult searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                          std::optional<qint64> topK) override;
    QList<PdfUploadPlanStatus> preparationPlans(const QString& setId) override;
    // A retry the server does not accept fails with the general sentence.
    void retryPreparation(const QString& setId, const QString& fileHash, const std::optional<QString>& requestId,
                          const std::optional<QString>& tool) override;
    void setQuestionBankMode(const QString& setId, const QString& fileHash, SetFileQuestionBank::Mode mode) override;

    // Page numbers count from one here, from zero on the wire; a blank title reads "Untitled".
    static PdfChapter chapter(const UploadOutlineItemDTO& item);
    // Image URLs are renewed once they expire within this margin.
    static constexpr std::chrono::seconds ocrRefreshMargin{300};

private:
    UploadedPdf uploadPdfFile(const QString& setId, const QString& filePath, const UploadProgressHandler& onProgress,
                              const std::optional<QString>& postUploadPlan);
    // Plain http to this machine is allowed in a development build only.
    bool allowsLoopback() const;
    QString download(const QUrl& url, HttpReply& head) const;

    UploadsAPI api_;
    RestService rest_;
    std::shared_ptr<OcrBundleCache> ocrCache_;
    qint64 maxPdfUploadBytes_;
    QString temporaryDirectory_;
};

// The demo session's uploads: everything answered here, nothing sent. Uploads succeed at once;
// the PDF is the demo sample, written afresh for each download; chapters, My copy and the PDF URL
// are fixed.
class DemoUploadsRepository final : public UploadsRepository {
public:
    static inline const QString demoPdfURL = QStringLiteral("https://example.com/demo.pdf");
    // Every page the demo plan names; the demo files and My copy have as many.
    static constexpr int demoPdfPageCount = 72;
    // On every page of the demo PDF and of its My copy.
    static constexpr const char* demoPageSentence = "Cells are the basic units of life; this page is sample reading.";

    // The name of the demo PDF wherever it is shown (the file list, the library, the viewer): a long
    // one under the launch argument "-ui-testing-long-file-name".
    static QString demoPdfName(const QStringList& launchArguments);

    // The clock dates the demo chapters; the launch arguments name the demo PDF (the application's
    // when no function is given); a PDF sent to a subject the learner made is told to `made`.
    explicit DemoUploadsRepository(std::shared_ptr<Clock> clock, QString temporaryDirectory = QDir::tempPath(),
                                   DemoLaunchArguments launchArguments = {}, std::shared_ptr<DemoMadeSubjects> made = nullptr);

    // The subject holds the sample PDF from now on.
    UploadedPdf uploadPdf(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress) override;
    UploadedPdf uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString& requestId,
                                    const UploadProgressHandler& onProgress) override;
    // Not configured ("Anki import"), with the sentence deckImportRefusal says.
    UploadedPdf importAnki(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress) override;
    // The demo imports no deck; it says so where decks are chosen.
    std::optional<QString> deckImportRefusal() const override;
    // Every PDF sent stands for the demo's sample, which is read already; it says so where PDFs are
    // chosen.
    std::optional<QString> pdfUploadNote() const override;
    QString downloadPdf(const QString& remoteAddress) override;
    QList<PdfChapter> fetchChapters(const QString& setId, const QString& fileHash) override;
    QList<PdfChapter> fetchOutlines(const QString& setId, const QString& fileHash) override;
    PdfViewUrl fetchPdfURL(const QString& setId, const QString& fileHash) override;
    std::optional<OcrBundle> cachedOcrBundle(const QString& setId, const QString& fileHash) override;
    OcrBundle fetchOcrBundle(const QString& setId, const QString& fileHash) override;
    // Every PDF stands for the sample, whose objectives are written already: its Book map's sections,
    // each with the demo's objectives about it, published, under the hash asked for.
    std::optional<UploadObjectivePreview> loadObjectivePreview(const QString& setId, const QString& fileHash) override;
    // The demo PDF's pages whose text holds the query, first pages first, at most `topK` (20).
    UploadSemanticSearchResult searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                          std::optional<qint64> topK) override;

    QList<PdfChapter> demoChapters() const;

private:
    std::shared_ptr<Clock> clock_;
    QString temporaryDirectory_;
    DemoLaunchArguments launchArguments_;
    std::shared_ptr<DemoMadeSubjects> made_;
};

// The demo sample PDF: `pageCount` pages of text (PDF 1.4, Helvetica), the demo occlusion figures drawn on
// their pages, the same bytes on every call.
QByteArray demoPdfBytes(int pageCount);
// Writes the sample to a new file "demo-<UUID>.pdf" in `directory` (atomically) and answers its path.
// Throws PosixError.
QString writeDemoPdf(const QString& directory, int pageCount);

} // namespace sorvel
