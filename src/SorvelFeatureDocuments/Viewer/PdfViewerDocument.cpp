/*
 * Brings a PDF to the viewer, from the disk cache when it can and from the server when it must,
 * along with its page count, its outline and a record of the view. The work runs in spawned flows
 * that reach the model's fields through onModel(). A load shows a cached copy first, then fetches
 * the file's details, settles the path, reads the outline and records the view. Path and page
 * count changes go through setters that tell the owner and then notify.
 */
#include "SorvelFeatureDocuments/Viewer/PdfViewerDocument.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/UploadProcessingRefusal.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureContracts/Media/ReadingMedia.h"

#include <QFile>

namespace sorvel {

PdfViewerDocument::PdfViewerDocument(const PdfViewerContext& context)
    : PdfViewerPart(context), cache_(owner_.services().pdfCacheDirectory, owner_.services().clock)
{
}

PdfViewerDocument::~PdfViewerDocument() = default;

void PdfViewerDocument::loadDocument(std::function<void()> done)
{
    // Without a file there is nothing to load, and `done` runs before this call returns. In the
    // other case it runs later, so a caller must be ready for both.
    if (!owner_.fileHash()) {
        if (done)
            done();
        return;
    }
    const QString fileHash = *owner_.fileHash();
    // A copy on disk is shown before any request, found by its name alone.
    const std::optional<QString> probe = cache_.filePath(fileHash);
    const bool hadLocalCopy = probe && QFile::exists(*probe);
    // A path already set stays during a reload, so the document on screen is not swapped for the
    // unchecked copy.
    if (hadLocalCopy && !pdfPath_)
        setPdfPath(*probe);
    isLoading_ = true;
    errorMessage_.reset();
    notify();
    // The flow gets copies of what it needs, the cache included, and a Self handle in place of a
    // bare pointer to the model.
    spawn([self = Self(this), fileHash, hadLocalCopy, done, cache = cache_,
           uploads = owner_.dependencies().uploadsRepository, setId = owner_.setId(),
           fileState = owner_.fileStateFlow()] {
        // The file state is checked beside the load; the load ends only after it.
        ChildTask<bool> stateCheck([fileState] {
            fileState();
            return true;
        });
        try {
            // Thrown inside the try so that a missing repository is treated like a failed request:
            // logged when a copy is on screen, shown as an error when there is none.
            if (!uploads)
                throw Error(QStringLiteral("No uploads repository."));
            const PdfViewUrl info = uploads->fetchPdfURL(setId, fileHash);
            onModel(self, [&](PdfViewerDocument& m) {
                m.pdfInfo_ = info;
                m.notify();
            });
            QString path;
            // The earlier probe went by name alone. Here the copy must also match the server's
            // fingerprint, and a file that fails the check is downloaded again.
            if (const auto valid = cache.validatedFilePath(fileHash, info.fingerprint)) {
                path = *valid;
            } else {
                const QString downloaded = uploads->downloadPdf(info.url);
                try {
                    path = cache.storeMoving(downloaded, fileHash, info.fingerprint);
                } catch (...) {
                    // Nothing else would ever remove the download.
                    QFile::remove(downloaded);
                    throw;
                }
            }
            // When the validated file is the copy already on screen, the path is equal and
            // setPdfPath() returns without disturbing the reader.
            onModel(self, [&](PdfViewerDocument& m) { m.setPdfPath(path); });
            // A failed outline request is dealt with inside outlineFlow() and does not come back
            // as a load error, so the view below is still recorded.
            outlineFlow(self, fileHash);
            onModel(self, [](PdfViewerDocument& m) { m.recordView(); });
        } catch (const CancellationError&) {
            // Cancellation is not a failure to report: it leaves the flow here, without a message,
            // a log entry or a call to `done`.
            throw;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            onModel(self, [&](PdfViewerDocument& m) {
                if (hadLocalCopy) {
                    // The copy stays on screen; a failed refresh is not the learner's concern.
                    FeatureLog::warn(QStringLiteral("pdf-viewer.remote-refresh.failed"),
                                     {{QStringLiteral("fileHash"), fileHash}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
                } else {
                    m.errorMessage_ = FeatureLog::userMessage(error);
                    m.notify();
                }
            });
        }
        // Stands after the try block, so the check is waited for when the load succeeded and when
        // it failed.
        bestEffort("pdf-viewer.file-state", [&] { stateCheck.get(); });
        onModel(self, [](PdfViewerDocument& m) {
            m.isLoading_ = false;
            m.notify();
        });
        // Comes after isLoading_ has been cleared, so `done` finds the load finished.
        runThen(self, done);
    });
}

void PdfViewerDocument::setPdfPath(const QString& path)
{
    if (pdfPath_ == path)
        return;
    // In the PDF the reader reports the count once it has opened the file, which it does as it hears
    // of the new path: the count is settled before anyone hears.
    std::optional<qint64> count;
    if (owner_.contentMode() == PdfViewerContentMode::ocr) {
        if (ReadingMedia* media = ReadingMedia::shared())
            count = media->pdfPageCount(path);
    }
    // Both fields change before anyone is told, so a listener cannot pair the new path with the
    // old count. Outside OCR mode, going from a 12-page file to another one leaves the count
    // unknown until the reader reports it.
    pdfPath_ = path;
    pdfPageCount_ = count;
    owner_.pageCountChanged();
    notify();
}

void PdfViewerDocument::setPdfPageCount(std::optional<qint64> count)
{
    if (count == pdfPageCount_)
        return;
    pdfPageCount_ = count;
    owner_.pageCountChanged();
    notify();
}

void PdfViewerDocument::updatePageCount(const QString& path, qint64 count)
{
    // A reader may report late. A count for file A that arrives when file B is already shown is
    // dropped.
    if (pdfPath_ == path)
        setPdfPageCount(count);
}

// Fills the gap setPdfPath() leaves outside OCR mode. A known count is kept, so the file is not
// opened again for it.
void PdfViewerDocument::countPagesIfUnknown()
{
    if (!pdfPath_ || pdfPageCount_)
        return;
    if (ReadingMedia* media = ReadingMedia::shared())
        setPdfPageCount(media->pdfPageCount(*pdfPath_));
}

void PdfViewerDocument::recordView()
{
    auto repository = owner_.dependencies().studyActivityRepository;
    const std::optional<QString>& fileHash = owner_.fileHash();
    // These early returns leave the flag clear, so a call made before the repository or the file
    // was there does not use up the one recording.
    if (didRecordView_ || !fileHash || !repository)
        return;
    // Set before the event is sent: a reload does not record a second view, and neither does a
    // failed send.
    didRecordView_ = true;
    const PdfViewerServices& services = owner_.services();
    // Built here and not in the task, so the time is that of the view and not of the sending. The
    // file name is present once the file's details have been fetched.
    const StudyActivityEvent event{
        .id = randomUuidText(*services.random),
        .at = services.clock->now().toMSecsSinceEpoch(),
        .type = StudyActivityEventType::view,
        .item = StudyActivityItem::pdfs(owner_.setId(), *fileHash, pdfInfo_ ? pdfInfo_->fileName : std::nullopt),
        .meta = std::nullopt,
    };
    // Not in the task bag: the view is recorded when the viewer closes at once.
    runTask(this, [repository, event] { repository->recordEvent(event); }, [] {}, "pdf-viewer.view-event");
}

void PdfViewerDocument::loadOutline(const QString& fileHash, std::function<void()> done)
{
    spawn([self = Self(this), fileHash, done] {
        outlineFlow(self, fileHash);
        runThen(self, done);
    });
}

// Runs inside a spawned flow, from loadDocument() or loadOutline(), and so takes the repository
// and the set id through onModel() first.
void PdfViewerDocument::outlineFlow(const Self& self, const QString& fileHash)
{
    const auto [uploads, setId] = onModel(self, [](PdfViewerDocument& m) {
        return std::pair(m.owner_.dependencies().uploadsRepository, m.owner_.setId());
    });
    if (!uploads)
        return;
    try {
        const QList<PdfChapter> chapters = uploads->fetchOutlines(setId, fileHash);
        onModel(self, [&](PdfViewerDocument& m) {
            m.outline_ = chapters;
            m.notify();
        });
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        onModel(self, [&](PdfViewerDocument& m) {
            // A server still processing the upload has no outline to give, so the old one is
            // cleared and the owner is told. After any other failure the outline stays as it was
            // and the error goes to the log.
            if (isUploadProcessingRefusal(error)) {
                m.outline_.clear();
                m.owner_.markPreparing();
                m.notify();
                return;
            }
            FeatureLog::warn(QStringLiteral("pdf-viewer.outline.failed"),
                             {{QStringLiteral("fileHash"), fileHash}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
        });
    }
}

} // namespace sorvel

#include "moc_PdfViewerDocument.cpp"
