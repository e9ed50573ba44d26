/*
 * Supplies a reading session with its document in two forms, the PDF and its text version,
 * together with the learner's saved exhibits. loadPdf() shows a cached file first, then asks the
 * server for the current one and downloads it if the cache has no match. The text version follows
 * the same pattern, and while it is shown its bundle is renewed before it expires. Results come
 * back through runTask callbacks that update the members and emit changed(). The PDF's page count
 * links the two forms, since the text version's page numbering is worked out from it.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureContracts/Media/ReadingMedia.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace sorvel {

namespace {

// A bundle is fetched again this long before it expires, so that its image links are replaced
// while they still work.
constexpr qint64 refreshMarginSeconds = 300;
constexpr qint64 longestRefreshDelaySeconds = 86'400;
// Used once the renewal time has passed, for an overdue bundle as well as after a failed renewal;
// it keeps a failing server from being asked in a tight loop.
constexpr qint64 overdueRefreshDelaySeconds = 60;


// A document service this build does not have yet is no state of the learner's: the document is
// simply not available.
QString documentFailureMessage(const std::exception_ptr& error, const QString& unavailable)
{
    // Stays false unless the error turns out to be a SorvelError of that case, so other failures
    // get the general user message.
    bool notConfigured = false;
    inspectError(error, [&notConfigured](const std::exception& e) {
        const auto* failure = dynamic_cast<const SorvelError*>(&e);
        notConfigured = failure && failure->errorCase() == SorvelError::Case::notConfigured;
    });
    return notConfigured ? unavailable : FeatureLog::userMessage(error);
}

// What the first step of loadPdf() brings back. validated holds the path of a cached file that
// matches the server's fingerprint; when it is empty the file has to be downloaded.
struct PdfAnswer {
    PdfViewUrl info;
    std::optional<QString> validated;
    qint64 elapsedMs = 0;
};

// Result of the download step. bytes is -1 if the downloaded file could not be found when it was
// measured, and serves the log only.
struct DownloadedPdf {
    QString path;
    qint64 bytes = -1;
    qint64 elapsedMs = 0;
};

} // namespace

// cache_ and marks_ are built from inputs_, because the parameter has already been moved from.
// Members are initialised in the order of their declaration, so inputs_ must stay declared ahead
// of them.
PdfStudySessionDocument::PdfStudySessionDocument(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), cache_(inputs_.pdfCacheDirectory, inputs_.clock),
      marks_(this, tasks_, inputs_.dependencies.savedExhibitsRepository, [this] { emit changed(); })
{
}

PdfStudySessionDocument::~PdfStudySessionDocument()
{
    // The renewal task is held apart from tasks_ and needs its own cancel. The PDF load and the
    // view event are not in tasks_ either, so they are not cancelled here.
    ocrRefreshTask_.cancel();
    tasks_.cancelAll();
}

// Text version -------------------------------------------------------------------------------------

void PdfStudySessionDocument::toggleContentMode()
{
    switchContentMode(contentMode_ == PlannedReadingContentMode::ocr ? PlannedReadingContentMode::pdf
                                                                     : PlannedReadingContentMode::ocr);
}

void PdfStudySessionDocument::switchContentMode(PlannedReadingContentMode target)
{
    // Asking again for the text version acts as a reload: with a bundle present just the exhibits
    // are loaded, without one the whole text version is tried again. Asking again for the PDF does
    // nothing.
    if (target == contentMode_) {
        if (target == PlannedReadingContentMode::ocr)
            ocrBundle_ ? loadSavedExhibits() : loadTextVersion();
        return;
    }
    // Set before anything is loaded, because scheduleOcrRefresh() and setPdfPath() both read the
    // mode.
    contentMode_ = target;
    if (inputs_.onModeSwitch)
        inputs_.onModeSwitch();
    emit changed();
    if (target == PlannedReadingContentMode::pdf) {
        // Nobody looks at the text version's images in PDF mode, so renewal stops. The bundle
        // itself is kept, and switching back shows it while a new one is fetched.
        ocrRefreshTask_.cancel();
        ocrRefreshTask_ = {};
        return;
    }
    loadTextVersion();
}

void PdfStudySessionDocument::loadTextVersion()
{
    refreshOcrBundle();
    loadSavedExhibits();
}

void PdfStudySessionDocument::clearOcrErrorMessage()
{
    ocrErrorMessage_.reset();
    emit changed();
}

void PdfStudySessionDocument::refreshOcrBundle()
{
    // Applies to section reads that have a file. The isOcrLoading_ test keeps a second call from
    // starting another first load.
    const auto fileHash = inputs_.task.primaryFileHash();
    if (inputs_.task.kind.value != PlanTaskKindCase::read_section || !fileHash || isOcrLoading_ ||
        !inputs_.dependencies.uploadsRepository)
        return;
    // The loading state is meant for an empty view. With a bundle already on screen the refresh
    // runs quietly behind it.
    const bool shown = ocrBundle_.has_value();
    isOcrLoading_ = !shown;
    ocrErrorMessage_.reset();
    emit changed();
    auto repository = inputs_.dependencies.uploadsRepository;
    // Kept as a function because it is needed in three places: directly for a bundle already
    // shown, and after the cache lookup whether that succeeds or fails.
    const auto fetch = [this, repository, fileHash] {
        tasks_.add(runTask(
            this, [repository, setId = inputs_.setId, fileHash = *fileHash] { return repository->fetchOcrBundle(setId, fileHash); },
            [this](OcrBundle bundle) {
                applyOcrBundle(bundle);
                isOcrLoading_ = false;
                emit changed();
            },
            [this, fileHash](std::exception_ptr error) {
                // A failed refresh must not replace readable text with an error, so it is just
                // logged when a bundle is there, be it from the cache or an earlier fetch.
                if (ocrBundle_)
                    FeatureLog::warn(QStringLiteral("pdf-study-session.ocr-refresh.failed"),
                                     {{QStringLiteral("fileHash"), *fileHash}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
                else
                    ocrErrorMessage_ = documentFailureMessage(
                        error, QCoreApplication::translate("Plan", "My copy of this PDF is not available."));
                isOcrLoading_ = false;
                emit changed();
            }));
    };
    if (shown) {
        fetch();
        return;
    }
    // The cached bundle bridges the wait and the server is asked in any case. isOcrLoading_ stays
    // true until that fetch ends, and a failed cache lookup is treated like an empty one.
    tasks_.add(runTask(
        this, [repository, setId = inputs_.setId, fileHash = *fileHash] { return repository->cachedOcrBundle(setId, fileHash); },
        [this, fetch](std::optional<OcrBundle> cached) {
            if (cached)
                applyOcrBundle(*cached);
            fetch();
        },
        [fetch](std::exception_ptr) { fetch(); }));
}

void PdfStudySessionDocument::applyOcrBundle(const OcrBundle& bundle)
{
    ocrBundle_ = bundle;
    // The numbering depends on both the bundle's pages and the PDF's page count, which may still
    // be unknown; setPdfPageCount() works it out again when the count arrives.
    ocrNumbering_ = OcrPageNumbering::make(bundle.document.pages, pdfPageCount_);
    emit changed();
    scheduleOcrRefresh(bundle);
}

void PdfStudySessionDocument::scheduleOcrRefresh(const OcrBundle& bundle)
{
    // Cancelling first keeps at most one renewal pending, however often bundles arrive.
    ocrRefreshTask_.cancel();
    ocrRefreshTask_ = {};
    const auto fileHash = inputs_.task.primaryFileHash();
    // A bundle without image links has nothing that needs renewing. The mode test also covers a
    // fetch that finishes after the learner went back to the PDF.
    if (contentMode_ != PlannedReadingContentMode::ocr || !fileHash || bundle.imageUrls.isEmpty() ||
        !inputs_.dependencies.uploadsRepository)
        return;
    // expiresAt is in milliseconds and the rest in seconds. A bundle that expires in an hour is
    // renewed after 3600 - 300 = 3300 seconds; one with 200 seconds left is overdue by 100 and
    // waits 60; one with three days left is capped at 86,400.
    const qint64 renewAt = bundle.expiresAt / 1000 - refreshMarginSeconds;
    const qint64 remaining = renewAt - inputs_.clock->now().toSecsSinceEpoch();
    const std::chrono::seconds delay(remaining > 0 ? std::min(remaining, longestRefreshDelaySeconds)
                                                   : overdueRefreshDelaySeconds);
    // Wait and fetch form one task, so a single handle covers both. Success schedules the next
    // renewal from the new expiry through applyOcrBundle(); failure schedules again from the old
    // bundle, whose renewal time has usually passed by then, so the next try follows after 60
    // seconds.
    ocrRefreshTask_ = runTask(
        this,
        [clock = inputs_.clock, repository = inputs_.dependencies.uploadsRepository, setId = inputs_.setId,
         fileHash = *fileHash, delay] {
            clock->sleep(delay);
            return repository->fetchOcrBundle(setId, fileHash);
        },
        [this](OcrBundle fresh) { applyOcrBundle(fresh); },
        [this, bundle](std::exception_ptr) { scheduleOcrRefresh(bundle); });
}

void PdfStudySessionDocument::setPdfPath(const QString& path)
{
    if (pdfPath_ == path)
        return;
    pdfPath_ = path;
    // In the PDF the reader reports the count once it has opened the file (after this change).
    std::optional<qint64> count;
    // In text mode no PDF reader is open to report the count, so it is read from the file here.
    // Without a media service it stays unknown.
    if (contentMode_ == PlannedReadingContentMode::ocr) {
        if (ReadingMedia* media = ReadingMedia::shared())
            count = media->pdfPageCount(path);
    }
    // In PDF mode this clears the count of the former file, which must not be applied to the new
    // one.
    setPdfPageCount(count);
    emit changed();
}

void PdfStudySessionDocument::setPdfPageCount(std::optional<qint64> count)
{
    if (count == pdfPageCount_)
        return;
    pdfPageCount_ = count;
    // The new count may change how the text version's pages are numbered, so the numbering is
    // redone before changed() goes out.
    if (ocrBundle_)
        ocrNumbering_ = OcrPageNumbering::make(ocrBundle_->document.pages, pdfPageCount_);
    emit changed();
}

void PdfStudySessionDocument::reportPdfPageCount(const std::optional<QString>& documentPath, qint64 pageCount)
{
    // A report may arrive after the file was replaced; one for another path is dropped so that its
    // count does not end up with the present file.
    if (documentPath == pdfPath_)
        setPdfPageCount(pageCount);
}

// Saved exhibits -------------------------------------------------------------------------------------

void PdfStudySessionDocument::loadSavedExhibits()
{
    marks_.load(inputs_.setId, QStringLiteral("pdf-study-session.ocr-exhibits.load.failed"));
}

std::optional<OcrSavedExhibitsContext> PdfStudySessionDocument::ocrSavedExhibitsContext()
{
    const auto fileHash = inputs_.task.primaryFileHash();
    // Exhibits can be offered only when the saved ones are loaded and there is a repository, a
    // file and a text version to attach them to.
    if (!marks_.isReady() || !marks_.hasRepository() || !fileHash || !ocrBundle_)
        return std::nullopt;
    // The name is taken from the server's answer if there is one, then from the task's source
    // title, and from the task's own title as a last resort.
    QString fileName = inputs_.task.title;
    if (pdfInfo_ && pdfInfo_->fileName)
        fileName = *pdfInfo_->fileName;
    else if (const auto title = inputs_.task.primarySourceTitle())
        fileName = *title;
    return marks_.context(inputs_.setId, *fileHash, fileName, ocrBundle_->expiresAt);
}

void PdfStudySessionDocument::saveExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    marks_.save(exhibit, std::move(done));
}

void PdfStudySessionDocument::removeExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    marks_.remove(exhibit, std::move(done));
}

void PdfStudySessionDocument::updateExhibitNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                                                 std::function<void(bool)> done)
{
    marks_.updateNote(exhibit, note, std::move(done));
}

// The PDF ------------------------------------------------------------------------------------------

void PdfStudySessionDocument::loadPdf()
{
    const auto fileHash = inputs_.task.primaryFileHash();
    if (!fileHash) {
        inputs_.setErrorMessage(QCoreApplication::translate("Plan", "This task has no associated PDF."));
        emit changed();
        return;
    }
    // A load in flight is not started twice; a failed one may be tried again.
    if (pdfPath_ || isLoading_ || !inputs_.dependencies.uploadsRepository)
        return;
    // No fingerprint is known before the server answers, so any cached copy is accepted for now
    // and shown at once. The answer below decides whether it is still current.
    const auto cached = cache_.cachedFilePath(*fileHash, std::nullopt);
    if (cached)
        setPdfPath(*cached);
    // Remembered for failPdfLoad(): a failure matters to the learner only when there is no copy to
    // read.
    const bool hadCachedCopy = cached.has_value();
    isLoading_ = true;
    inputs_.setErrorMessage(std::nullopt);
    emit changed();
    auto repository = inputs_.dependencies.uploadsRepository;
    // The work uses copies of the cache, clock and ids instead of the members, so it does not
    // depend on this object while it runs.
    runTask(
        this,
        [repository, cache = cache_, clock = inputs_.clock, setId = inputs_.setId, fileHash = *fileHash] {
            const auto started = clock->uptime();
            PdfAnswer answer{.info = repository->fetchPdfURL(setId, fileHash), .validated = std::nullopt};
            answer.validated = cache.validatedFilePath(fileHash, answer.info.fingerprint);
            answer.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock->uptime() - started).count();
            return answer;
        },
        [this, repository, fileHash = *fileHash, hadCachedCopy](PdfAnswer answer) {
            // Stored before recordView() is called, which takes the file name from it.
            pdfInfo_ = answer.info;
            FeatureLog::info(QStringLiteral("pdf-study-session.load.pdf-url"),
                             {{QStringLiteral("cacheHit"), answer.validated ? QStringLiteral("true") : QStringLiteral("false")},
                              {QStringLiteral("ms"), QString::number(answer.elapsedMs)}});
            // A matching cached file ends the load without a download. If it is the one already
            // shown, setPdfPath() returns early and the reader is left undisturbed.
            if (answer.validated) {
                setPdfPath(*answer.validated);
                recordView();
                isLoading_ = false;
                emit changed();
                return;
            }
            // isLoading_ stays true into the second step, so loadPdf() cannot start another load
            // between the answer and the download.
            emit changed();
            runTask(
                this,
                [repository, cache = cache_, clock = inputs_.clock, info = answer.info, fileHash] {
                    const auto started = clock->uptime();
                    const QString downloaded = repository->downloadPdf(info.url);
                    DownloadedPdf result{.path = downloaded};
                    const QFileInfo file(downloaded);
                    // The size has to be read before storeMoving() takes the file away from this
                    // path.
                    result.bytes = file.exists() ? file.size() : -1;
                    result.elapsedMs =
                        std::chrono::duration_cast<std::chrono::milliseconds>(clock->uptime() - started).count();
                    try {
                        result.path = cache.storeMoving(downloaded, fileHash, info.fingerprint);
                    } catch (...) {
                        // Nothing else would ever remove the download.
                        QFile::remove(downloaded);
                        throw;
                    }
                    return result;
                },
                [this](DownloadedPdf downloaded) {
                    FeatureLog::info(QStringLiteral("pdf-study-session.load.download"),
                                     {{QStringLiteral("bytes"), QString::number(downloaded.bytes)},
                                      {QStringLiteral("ms"), QString::number(downloaded.elapsedMs)}});
                    // Replaces an outdated cached copy if one was shown; the new path also resets
                    // the page count.
                    setPdfPath(downloaded.path);
                    recordView();
                    isLoading_ = false;
                    emit changed();
                },
                [this, hadCachedCopy, fileHash](std::exception_ptr error) { failPdfLoad(error, hadCachedCopy, fileHash); });
        },
        [this, hadCachedCopy, fileHash = *fileHash](std::exception_ptr error) { failPdfLoad(error, hadCachedCopy, fileHash); });
}

void PdfStudySessionDocument::failPdfLoad(const std::exception_ptr& error, bool hadCachedCopy, const QString& fileHash)
{
    // These values are logged when the error carries neither a code nor an HTTP status.
    QString code = QStringLiteral("sorvel.Error:0");
    QString status = QStringLiteral("0");
    inspectError(error, [&](const std::exception& failure) {
        if (const auto* coded = dynamic_cast<const CodedError*>(&failure))
            code = coded->domain() + u':' + QString::number(coded->code());
        if (const auto* http = dynamic_cast<const HTTPStatusProviding*>(&failure); http && http->httpStatusCode())
            status = QString::number(*http->httpStatusCode());
    });
    // With a cached copy on screen the failure goes to the log alone and the learner reads on.
    if (hadCachedCopy) {
        FeatureLog::warn(QStringLiteral("pdf-study-session.remote-refresh.failed"),
                         {{QStringLiteral("fileHash"), fileHash}, {QStringLiteral("error"), code}});
    } else {
        FeatureLog::warn(QStringLiteral("pdf-study-session.load.failed"),
                         {{QStringLiteral("error"), code}, {QStringLiteral("httpStatus"), status}});
        inputs_.setErrorMessage(
            documentFailureMessage(error, QCoreApplication::translate("Plan", "This PDF is not available.")));
    }
    // Lets loadPdf() run again, though it goes ahead only while pdfPath_ is empty, that is when no
    // copy could be shown.
    isLoading_ = false;
    emit changed();
}

void PdfStudySessionDocument::recordView()
{
    const auto fileHash = inputs_.task.primaryFileHash();
    auto repository = inputs_.dependencies.studyActivityRepository;
    if (didRecordView_ || !repository || !fileHash)
        return;
    // Marked before the event is sent, so a session records its view at most once and a failed
    // event is not repeated. Without a repository or file hash the flag stays clear.
    didRecordView_ = true;
    const auto item = StudyActivityItem::pdfs(inputs_.setId, *fileHash, pdfInfo_ ? pdfInfo_->fileName : std::nullopt);
    const StudyActivityEvent event{.id = randomUuidText(*inputs_.random),
                                   .at = inputs_.clock->now().toMSecsSinceEpoch(),
                                   .type = StudyActivityEventType::view,
                                   .item = item,
                                   .meta = std::nullopt};
    // Not in the bag: the view is recorded even when the reader closes right after opening.
    runTask(this, [repository, event] { repository->recordEvent(event); }, [] {}, "reading.viewEvent.record");
}

} // namespace sorvel

#include "moc_PdfStudySessionDocument.cpp"
