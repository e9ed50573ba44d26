/*
 * Holds the page, the target page and the content mode of one viewer, and forwards nearly every
 * other reading and action to one of four parts built in the constructor. A part's change signal
 * is passed on as the model's own, so a screen listens to one object. Switching the content mode
 * is the one action here that spans several parts: it updates the state and publishes at once,
 * then loads and searches in a background flow. Flows started here go into one shared task bag,
 * which the destructor cancels before it deletes the parts.
 */
#include "SorvelFeatureDocuments/Viewer/PdfViewerViewModel.h"

#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerDocument.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerFileState.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerMyCopy.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Looks the text up in the "Documents" translation context; Qt returns the source text itself when
// there is no translation.
QString viewerText(const char* text) { return QCoreApplication::translate("Documents", text); }

// Makes a part of `model` whose changed() the model passes on.
template <class Part, class... Args>
Part* makePart(PdfViewerViewModel& model, const PdfViewerContext& context, Args&&... args)
{
    // The part is a bare pointer that the model's destructor deletes. Signal is connected to
    // signal, so no slot of the model runs in between.
    auto* part = new Part(context, std::forward<Args>(args)...);
    QObject::connect(part, &PdfViewerPart::changed, &model, &PdfViewerViewModel::changed);
    return part;
}

} // namespace

// The index counts from 0 and the page number from 1: an initial index of 4 starts on page 5,
// while none or a negative one starts on page 1. The target keeps the index as given, including
// none.
PdfViewerViewModel::PdfViewerViewModel(PdfViewerInput input, QObject* parent)
    : QObject(parent), dependencies_(std::move(input.dependencies)), setId_(std::move(input.setId)),
      fileHash_(std::move(input.fileHash)), services_(std::move(input.services)),
      currentPageNumber_(std::max<qint64>(input.initialPageIndex.value_or(0) + 1, 1)),
      targetPageIndex_(input.initialPageIndex)
{
    // The parts get the model's own task bag, so this bag must already be constructed here and
    // must outlive them.
    const PdfViewerContext context{*this, *this, tasks_};
    document_ = makePart<PdfViewerDocument>(*this, context);
    fileState_ = makePart<PdfViewerFileState>(*this, context, input.fileProcessing);
    myCopy_ = makePart<PdfViewerMyCopy>(*this, context);
    search_ = makePart<PdfViewerSearch>(*this, context);
}

PdfViewerViewModel::~PdfViewerViewModel()
{
    // Every flow stops first, while all it reaches still stands; then the parts go, newest first
    // (each cancelling its own timers), before the members they reach.
    tasks_.cancelAll();
    // Deleted by hand because QObject would delete its children only in the base destructor, when
    // the members of this class are already gone.
    QObject* const parts[] = {search_, myCopy_, fileState_, document_};
    for (QObject* part : parts)
        delete part;
}

// The flow is tied to the task bag, so it falls under the cancelling in the destructor.
void PdfViewerViewModel::spawn(std::function<void()> flow) { spawnFlow(this, tasks_, std::move(flow)); }

// The last step of a flow: it brings `done` back to the model's thread. It is static and takes a
// guarded pointer because the model may be gone by the time the flow gets here; an empty `done`
// posts nothing.
void PdfViewerViewModel::runThen(const Self& self, std::function<void()> done)
{
    if (done)
        postToModel(self, [done](PdfViewerViewModel&) { done(); });
}

// The parts' readings and actions -------------------------------------------------------------------

bool PdfViewerViewModel::isLoading() const { return document_->isLoading(); }
const std::optional<QString>& PdfViewerViewModel::errorMessage() const { return document_->errorMessage(); }
const std::optional<QString>& PdfViewerViewModel::pdfPath() const { return document_->pdfPath(); }
const std::optional<PdfViewUrl>& PdfViewerViewModel::pdfInfo() const { return document_->pdfInfo(); }
std::optional<qint64> PdfViewerViewModel::pdfPageCount() const { return document_->pdfPageCount(); }
const QList<PdfChapter>& PdfViewerViewModel::outline() const { return document_->outline(); }
void PdfViewerViewModel::loadDocument(std::function<void()> done) { document_->loadDocument(std::move(done)); }
void PdfViewerViewModel::loadOutline(const QString& fileHash, std::function<void()> done)
{
    document_->loadOutline(fileHash, std::move(done));
}
void PdfViewerViewModel::updatePageCount(const QString& path, qint64 count) { document_->updatePageCount(path, count); }

bool PdfViewerViewModel::fileProcessing() const { return fileState_->fileProcessing(); }
bool PdfViewerViewModel::fileFailed() const { return fileState_->fileFailed(); }
bool PdfViewerViewModel::fileRefused() const { return fileState_->fileRefused(); }
bool PdfViewerViewModel::fileGone() const { return fileState_->fileGone(); }
const std::optional<QString>& PdfViewerViewModel::fileNotice() const { return fileState_->fileNotice(); }
void PdfViewerViewModel::clearFileNotice() { fileState_->clearFileNotice(); }
std::optional<QString> PdfViewerViewModel::statusNotice() const { return fileState_->statusNotice(); }
void PdfViewerViewModel::watchFileProcessing(std::chrono::milliseconds interval, std::function<void()> done)
{
    fileState_->watchFileProcessing(interval, std::move(done));
}
void PdfViewerViewModel::stopWatchingFileProcessing() { fileState_->stopWatchingFileProcessing(); }
void PdfViewerViewModel::refreshFileState(std::function<void(std::optional<SetFileIngestState>)> done)
{
    fileState_->refreshFileState(std::move(done));
}

const std::optional<OcrBundle>& PdfViewerViewModel::ocrBundle() const { return myCopy_->ocrBundle(); }
const OcrPageNumbering& PdfViewerViewModel::ocrNumbering() const { return myCopy_->ocrNumbering(); }
bool PdfViewerViewModel::isOcrLoading() const { return myCopy_->isOcrLoading(); }
const std::optional<QString>& PdfViewerViewModel::ocrErrorMessage() const { return myCopy_->ocrErrorMessage(); }
void PdfViewerViewModel::clearOcrErrorMessage() { myCopy_->clearOcrErrorMessage(); }
const QSet<QString>& PdfViewerViewModel::savedExhibitIds() const { return myCopy_->marks().savedIds(); }
const QSet<QString>& PdfViewerViewModel::pendingExhibitIds() const { return myCopy_->marks().pendingIds(); }
bool PdfViewerViewModel::savedExhibitsReady() const { return myCopy_->marks().isReady(); }
void PdfViewerViewModel::forgetSavedExhibit(const QString& documentId) { myCopy_->forgetSavedExhibit(documentId); }
void PdfViewerViewModel::loadOcrBundle(std::function<void()> done) { myCopy_->loadOcrBundle(std::move(done)); }
void PdfViewerViewModel::loadSavedExhibits(std::function<void()> done) { myCopy_->loadSavedExhibits(std::move(done)); }
void PdfViewerViewModel::saveExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    myCopy_->saveExhibit(exhibit, std::move(done));
}
void PdfViewerViewModel::removeExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    myCopy_->removeExhibit(exhibit, std::move(done));
}
void PdfViewerViewModel::updateExhibitNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                                           std::function<void(bool)> done)
{
    myCopy_->updateExhibitNote(exhibit, note, std::move(done));
}
std::optional<OcrSavedExhibitsContext> PdfViewerViewModel::savedExhibitsContext()
{
    return myCopy_->savedExhibitsContext();
}

const QString& PdfViewerViewModel::searchQuery() const { return search_->searchQuery(); }
bool PdfViewerViewModel::isSearching() const { return search_->isSearching(); }
const std::optional<QString>& PdfViewerViewModel::searchMessage() const { return search_->searchMessage(); }
const QList<SemanticSearchHit>& PdfViewerViewModel::searchHits() const { return search_->searchHits(); }
const QList<OcrSearchHit>& PdfViewerViewModel::ocrSearchHits() const { return search_->ocrSearchHits(); }
void PdfViewerViewModel::setSearchQuery(const QString& query) { search_->setSearchQuery(query); }
void PdfViewerViewModel::runSearch(std::function<void()> done) { search_->runSearch(std::move(done)); }

bool PdfViewerViewModel::isSearchAvailable() const
{
    // A file in preparation has no search in either mode. A failed one can still be searched in My
    // copy, since that search runs locally and not on the server.
    if (fileState_->fileProcessing())
        return false;
    return !fileState_->fileFailed() || contentMode_ == PdfViewerContentMode::ocr;
}

// The port --------------------------------------------------------------------------------------------

std::function<void(const QString&)> PdfViewerViewModel::outlineFlow()
{
    // The flow may run after the part has been deleted, so it captures a guarded pointer and
    // neither the part nor the model directly.
    return [document = QPointer(document_)](const QString& fileHash) {
        PdfViewerDocument::outlineFlow(document, fileHash);
    };
}

std::function<std::optional<SetFileIngestState>()> PdfViewerViewModel::fileStateFlow()
{
    return [fileState = QPointer(fileState_)] { return PdfViewerFileState::stateFlow(fileState); };
}

// My copy's page numbering depends on the PDF's page count, so a new count has to be passed from
// one part to the other here.
void PdfViewerViewModel::pageCountChanged() { myCopy_->renumber(); }

void PdfViewerViewModel::markPreparing() { fileState_->markPreparing(); }

// The page ------------------------------------------------------------------------------------------

void PdfViewerViewModel::setCurrentPageNumber(qint64 page)
{
    // Numbers below 1 are dropped, and repeating the current page emits nothing, so a reader
    // reporting the same page again causes no refresh. The target is left alone: reading on does
    // not ask a reader to move.
    if (page < 1 || page == currentPageNumber_)
        return;
    currentPageNumber_ = page;
    publish();
}

void PdfViewerViewModel::setTargetPageIndex(std::optional<qint64> index)
{
    targetPageIndex_ = index;
    // Raised even when the index is unchanged or none; comparing indexes alone would miss a second
    // jump to the same page.
    ++targetPageRevision_;
    publish();
}

// Content mode --------------------------------------------------------------------------------------

void PdfViewerViewModel::setContentMode(PdfViewerContentMode mode, std::function<void()> done)
{
    // My copy does not exist before the file is prepared.
    if (mode == PdfViewerContentMode::ocr && fileState_->fileProcessing()) {
        // The mode stays as it was, yet `done` still runs, directly within this call, so a caller
        // waiting for it is not left hanging.
        if (done)
            done();
        return;
    }
    if (mode == contentMode_) {
        if (mode == PdfViewerContentMode::pdf) {
            if (done)
                done();
            return;
        }
        // Read here, before the flow starts, because the flow itself runs on a worker. Asking for
        // My copy again thus retries a missing bundle but keeps one already loaded; the saved
        // exhibits are loaded again either way.
        const bool shown = myCopy_->ocrBundle().has_value();
        spawn([self = Self(this), myCopy = QPointer(myCopy_), shown, done] {
            if (!shown)
                PdfViewerMyCopy::bundleFlow(myCopy);
            PdfViewerMyCopy::savedExhibitsFlow(myCopy);
            runThen(self, done);
        });
        return;
    }
    // Carries the reading position over to the other reader: on page 7 the target becomes index 6.
    // It is set before publish(), so listeners see the new mode and its target together.
    targetPageIndex_ = std::max<qint64>(currentPageNumber_ - 1, 0);
    ++targetPageRevision_;
    contentMode_ = mode;
    // The two modes have different kinds of hits, so the old ones go; a query that is not blank is
    // run again at the end of the flow below.
    search_->clearResults();
    if (mode == PdfViewerContentMode::pdf)
        myCopy_->stopURLRefresh();
    else
        document_->countPagesIfUnknown();
    // Published before the flow starts, so the screen changes mode without waiting for the loads.
    publish();
    // The order matters: the search in My copy reads the bundle, so the bundle is loaded first.
    // `done` comes last, after the search too.
    spawn([self = Self(this), myCopy = QPointer(myCopy_), search = QPointer(search_), mode, done] {
        if (mode == PdfViewerContentMode::ocr) {
            PdfViewerMyCopy::bundleFlow(myCopy);
            PdfViewerMyCopy::savedExhibitsFlow(myCopy);
        }
        // Asked only after the loads, so a query typed in the meantime is the one that counts.
        const bool pendingQuery =
            onModel(search, [](PdfViewerSearch& s) { return !text::isBlank(s.searchQuery()); });
        if (pendingQuery)
            PdfViewerSearch::searchFlow(search);
        runThen(self, done);
    });
}

// Exhibit pages count from 1: page 12 becomes index 11, and a page of 0 or less becomes index 0.
void PdfViewerViewModel::openSavedExhibit(const SavedExhibit& exhibit, std::function<void()> done)
{
    const qint64 page = exhibit.pageNumber;
    const auto target = [this, page, done] {
        setTargetPageIndex(std::max<qint64>(page - 1, 0));
        if (done)
            done();
    };
    // The jump is handed over as `done` because the mode switch sets its own target, the current
    // page; run earlier, the jump would be overwritten. In My copy already, it happens at once
    // with no reload.
    if (contentMode_ != PdfViewerContentMode::ocr)
        setContentMode(PdfViewerContentMode::ocr, target);
    else
        target();
}

std::optional<ReaderAskRequest> PdfViewerViewModel::askRequest(Binding<std::optional<QString>> conversationId,
                                                               std::function<void()> onUploadFile,
                                                               std::function<void(qint64 page)> onJumpToPage) const
{
    // Without a file or a chat in the dependencies there is nothing to ask, and the caller must
    // handle the empty result.
    if (!fileHash_ || !dependencies_.askChat)
        return std::nullopt;
    const std::optional<PdfViewUrl>& info = document_->pdfInfo();
    // Until the file's info is known, or when it carries no name, the translated word "PDF" stands
    // in for the file name.
    return ReaderAskRequest{
        .setId = setId_,
        .fileHash = *fileHash_,
        .fileName = info && info->fileName ? *info->fileName : viewerText("PDF"),
        .conversationId = std::move(conversationId),
        .onUploadFile = std::move(onUploadFile),
        .onJumpToPage = std::move(onJumpToPage),
    };
}
} // namespace sorvel

#include "moc_PdfViewerViewModel.cpp"
