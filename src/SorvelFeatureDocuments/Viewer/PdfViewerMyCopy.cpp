/*
 * Loads the recognised text of the viewed file, numbers its pages against the PDF and renews its
 * signed image URLs before they expire. bundleFlow applies the cached bundle, then the fetched
 * one, both through applyOcrBundle, which also plans the next renewal. A renewed bundle takes the
 * same way, so the renewals go on until the mode is no longer My copy or stopURLRefresh is called.
 * Work on saved exhibits is handed to marks_, which reports its changes through this part's
 * changed().
 */
#include "SorvelFeatureDocuments/Viewer/PdfViewerMyCopy.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

namespace sorvel {

// The owner is asked for its dependencies during construction, so it must be able to answer before
// it makes this part.
PdfViewerMyCopy::PdfViewerMyCopy(const PdfViewerContext& context)
    : PdfViewerPart(context), marks_(this, tasks_, owner_.dependencies().savedExhibitsRepository, [this] { notify(); })
{
}

PdfViewerMyCopy::~PdfViewerMyCopy() { ocrRefreshTask_.cancel(); }

void PdfViewerMyCopy::clearOcrErrorMessage()
{
    if (!ocrErrorMessage_)
        return;
    ocrErrorMessage_.reset();
    notify();
}

void PdfViewerMyCopy::renumber()
{
    // Without a bundle there is nothing to number; applyOcrBundle reads the current page count
    // itself when one arrives.
    if (ocrBundle_)
        ocrNumbering_ = OcrPageNumbering::make(ocrBundle_->document.pages, owner_.pdfPageCount());
}

void PdfViewerMyCopy::stopURLRefresh()
{
    ocrRefreshTask_.cancel();
    ocrRefreshTask_ = {};
}

void PdfViewerMyCopy::loadOcrBundle(std::function<void()> done)
{
    spawn([self = Self(this), done] {
        bundleFlow(self);
        runThen(self, done);
    });
}

void PdfViewerMyCopy::bundleFlow(const Self& self)
{
    struct Setup {
        std::optional<QString> fileHash;
        QString setId;
        std::shared_ptr<UploadsRepository> uploads;
        bool shown = false;
    };
    const Setup setup = onModel(self, [](PdfViewerMyCopy& m) {
        Setup made{m.owner_.fileHash(), m.owner_.setId(), m.owner_.dependencies().uploadsRepository,
                   m.ocrBundle_.has_value()};
        if (made.fileHash) {
            // With a copy already on screen the fetch runs without the loading state.
            m.isOcrLoading_ = !made.shown;
            m.ocrErrorMessage_.reset();
            m.notify();
        }
        return made;
    });
    if (!setup.fileHash)
        return;
    const auto finish = [&] {
        onModel(self, [](PdfViewerMyCopy& m) {
            m.isOcrLoading_ = false;
            m.notify();
        });
    };
    // Without a repository the loading state set above still has to be taken back.
    if (!setup.uploads) {
        finish();
        return;
    }
    if (!setup.shown) {
        // The cached copy is shown before the server is asked.
        if (const auto cached = setup.uploads->cachedOcrBundle(setup.setId, *setup.fileHash))
            onModel(self, [&](PdfViewerMyCopy& m) { m.applyOcrBundle(*cached); });
    }
    try {
        const OcrBundle bundle = setup.uploads->fetchOcrBundle(setup.setId, *setup.fileHash);
        onModel(self, [&](PdfViewerMyCopy& m) { m.applyOcrBundle(bundle); });
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // The error is taken while the handler runs, because the step below runs on the GUI
        // thread, where no exception is current.
        const std::exception_ptr error = std::current_exception();
        onModel(self, [&](PdfViewerMyCopy& m) {
            // A copy on screen, cached or from an earlier load, stays readable, so the failure is
            // only logged. The learner sees a message only when there is nothing to read; finish()
            // sends the change for it.
            if (m.ocrBundle_)
                FeatureLog::warn(QStringLiteral("ocr-viewer.signed-url-refresh.failed"),
                                 {{QStringLiteral("fileHash"), *setup.fileHash}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
            else
                m.ocrErrorMessage_ = FeatureLog::userMessage(error);
        });
    }
    finish();
}

void PdfViewerMyCopy::applyOcrBundle(const OcrBundle& bundle)
{
    // Bundle and numbering change together before notify(), so a listener does not see new pages
    // with old numbers.
    ocrBundle_ = bundle;
    ocrNumbering_ = OcrPageNumbering::make(bundle.document.pages, owner_.pdfPageCount());
    notify();
    scheduleOcrURLRefresh(bundle);
}

void PdfViewerMyCopy::scheduleOcrURLRefresh(const OcrBundle& bundle)
{
    // The earlier wait ends first, so at most one renewal is planned, and none is left if the
    // conditions below fail.
    ocrRefreshTask_.cancel();
    ocrRefreshTask_ = {};
    const std::optional<QString>& fileHash = owner_.fileHash();
    const auto& uploads = owner_.dependencies().uploadsRepository;
    if (owner_.contentMode() != PdfViewerContentMode::ocr || !fileHash || bundle.imageUrls.isEmpty() || !uploads)
        return;
    const std::shared_ptr<Clock>& clock = owner_.services().clock;
    // Due five minutes before the URLs expire, never more than a day ahead; a minute once overdue.
    const double now = double(clock->now().toMSecsSinceEpoch()) / 1000.0;
    // expiresAt is in milliseconds, the sum in seconds. URLs valid for another hour give 3600 -
    // 300 = 3300 s; 4 minutes give -60, so the wait is 60 s; two days give 172500, cut to 86400.
    const double due = double(bundle.expiresAt) / 1000.0 - 300.0 - now;
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(due > 0 ? std::min(due, 86'400.0) : 60.0));
    ocrRefreshTask_ = runTask(
        this,
        [clock, uploads, setId = owner_.setId(), fileHash = *fileHash, delay] {
            clock->sleep(delay);
            // A wait that was cancelled must not go on to the fetch.
            checkCancellation();
            return uploads->fetchOcrBundle(setId, fileHash);
        },
        [this](OcrBundle fresh) { applyOcrBundle(fresh); },
        [this, bundle](std::exception_ptr) { scheduleOcrURLRefresh(bundle); });
}

void PdfViewerMyCopy::loadSavedExhibits(std::function<void()> done)
{
    marks_.load(owner_.setId(), QStringLiteral("ocr-exhibits.load.failed"), std::move(done));
}

void PdfViewerMyCopy::savedExhibitsFlow(const Self& self)
{
    // Waits for the load to end, so a mode switch finishes with the ids it could get.
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared ownership lets the load's callback still find the mutex and the flag when a cancelled
    // flow has already left.
    auto wait = std::make_shared<Wait>();
    onModel(self, [wait](PdfViewerMyCopy& m) {
        m.loadSavedExhibits([wait] {
            std::lock_guard lock(wait->mutex);
            wait->finished = true;
            wait->done.notify_all();
        });
    });
    auto token = currentCancellationToken();
    const auto wake = wakeOnCancel(token, wait->mutex, wait->done);
    std::unique_lock lock(wait->mutex);
    // The predicate also covers a load that ended before this wait began. Without a token only the
    // end of the load wakes the flow.
    wait->done.wait(lock, [&] { return wait->finished || (token && token->isCancelled()); });
    lock.unlock();
    // A wait ended by cancellation stops the flow here instead of going on as if the ids were
    // loaded.
    checkCancellation();
}

void PdfViewerMyCopy::saveExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    marks_.save(exhibit, std::move(done));
}

void PdfViewerMyCopy::removeExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    marks_.remove(exhibit, std::move(done));
}

void PdfViewerMyCopy::updateExhibitNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                                           std::function<void(bool)> done)
{
    marks_.updateNote(exhibit, note, std::move(done));
}

std::optional<OcrSavedExhibitsContext> PdfViewerMyCopy::savedExhibitsContext()
{
    const std::optional<QString>& fileHash = owner_.fileHash();
    if (!marks_.isReady() || !marks_.hasRepository() || !fileHash || !ocrBundle_)
        return std::nullopt;
    const std::optional<PdfViewUrl>& info = owner_.pdfInfo();
    // Until the PDF's info with a file name is there, exhibits are saved under this general name.
    const QString fileName = info && info->fileName ? *info->fileName : QStringLiteral("Document");
    return marks_.context(owner_.setId(), *fileHash, fileName, ocrBundle_->expiresAt);
}

} // namespace sorvel

#include "moc_PdfViewerMyCopy.cpp"
