#include "SorvelFeatureDocuments/Viewer/PdfViewerViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/UploadProcessingRefusal.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureContracts/Media/ReadingMedia.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"

#include <QCoreApplication>
#include <QFile>

namespace sorvel {

namespace {

QString viewerText(const char* text) { return QCoreApplication::translate("Documents", text); }

QString searchOpensLater() { return viewerText("Search opens when your file is ready."); }

// Runs a repository read whose failure only means "no answer".
template <class Read>
auto answerOrNothing(Read read) -> std::optional<std::invoke_result_t<Read&>>
{
    try {
        return read();
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

PdfViewerViewModel::PdfViewerViewModel(PdfViewerInput input, QObject* parent)
    : QObject(parent), dependencies_(std::move(input.dependencies)), setId_(std::move(input.setId)),
      fileHash_(std::move(input.fileHash)), services_(std::move(input.services)),
      cache_(services_.pdfCacheDirectory, services_.clock),
      currentPageNumber_(std::max<qint64>(input.initialPageIndex.value_or(0) + 1, 1)),
      targetPageIndex_(input.initialPageIndex), fileProcessing_(input.fileProcessing),
      marks_(this, tasks_, dependencies_.savedExhibitsRepository, [this] { publish(); })
{
}

PdfViewerViewModel::~PdfViewerViewModel()
{
    ocrRefreshTask_.cancel();
    watchTask_.cancel();
    tasks_.cancelAll();
}

void PdfViewerViewModel::spawn(std::function<void()> flow) { spawnFlow(this, tasks_, std::move(flow)); }

void PdfViewerViewModel::runThen(const Self& self, std::function<void()> done)
{
    if (done)
        postToModel(self, [done](PdfViewerViewModel&) { done(); });
}

// Small setters -------------------------------------------------------------------------------------

void PdfViewerViewModel::setCurrentPageNumber(qint64 page)
{
    if (page < 1 || page == currentPageNumber_)
        return;
    currentPageNumber_ = page;
    publish();
}

void PdfViewerViewModel::setTargetPageIndex(std::optional<qint64> index)
{
    targetPageIndex_ = index;
    ++targetPageRevision_;
    publish();
}

void PdfViewerViewModel::clearFileNotice()
{
    if (!fileNotice_)
        return;
    fileNotice_.reset();
    publish();
}

void PdfViewerViewModel::clearOcrErrorMessage()
{
    if (!ocrErrorMessage_)
        return;
    ocrErrorMessage_.reset();
    publish();
}

void PdfViewerViewModel::setSearchQuery(const QString& query)
{
    if (query == searchQuery_)
        return;
    searchQuery_ = query;
    publish();
}

// Loading ------------------------------------------------------------------------------------------

void PdfViewerViewModel::loadDocument(std::function<void()> done)
{
    if (!fileHash_) {
        if (done)
            done();
        return;
    }
    const QString fileHash = *fileHash_;
    // A copy on disk is shown before any request, found by its name alone.
    const std::optional<QString> probe = cache_.filePath(fileHash);
    const bool hadLocalCopy = probe && QFile::exists(*probe);
    if (hadLocalCopy && !pdfPath_)
        setPdfPath(*probe);
    isLoading_ = true;
    errorMessage_.reset();
    publish();
    spawn([self = Self(this), fileHash, hadLocalCopy, done, cache = cache_,
           uploads = dependencies_.uploadsRepository, setId = setId_] {
        // The file state is checked beside the load; the load ends only after it.
        ChildTask<bool> stateCheck([self] {
            fileStateFlow(self);
            return true;
        });
        try {
            if (!uploads)
                throw Error(QStringLiteral("No uploads repository."));
            const PdfViewUrl info = uploads->fetchPdfURL(setId, fileHash);
            onModel(self, [&](PdfViewerViewModel& m) {
                m.pdfInfo_ = info;
                m.publish();
            });
            QString path;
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
            onModel(self, [&](PdfViewerViewModel& m) { m.setPdfPath(path); });
            outlineFlow(self, fileHash);
            onModel(self, [](PdfViewerViewModel& m) { m.recordView(); });
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            onModel(self, [&](PdfViewerViewModel& m) {
                if (hadLocalCopy) {
                    // The copy stays on screen; a failed refresh is not the learner's concern.
                    FeatureLog::warn(QStringLiteral("pdf-viewer.remote-refresh.failed"),
                                     {{QStringLiteral("fileHash"), fileHash}, {QStringLiteral("error"), errorDescription(error)}});
                } else {
                    m.errorMessage_ = FeatureLog::userMessage(error);
                    m.publish();
                }
            });
        }
        bestEffort("pdf-viewer.file-state", [&] { stateCheck.get(); });
        onModel(self, [](PdfViewerViewModel& m) {
            m.isLoading_ = false;
            m.publish();
        });
        runThen(self, done);
    });
}

void PdfViewerViewModel::setPdfPath(const QString& path)
{
    if (pdfPath_ == path)
        return;
    // In the PDF the reader reports the count once it has opened the file, which it does as it hears
    // of the new path: the count is settled before anyone hears.
    std::optional<qint64> count;
    if (contentMode_ == PdfViewerContentMode::ocr) {
        if (ReadingMedia* media = ReadingMedia::shared())
            count = media->pdfPageCount(path);
    }
    pdfPath_ = path;
    pdfPageCount_ = count;
    if (ocrBundle_)
        ocrNumbering_ = OcrPageNumbering::make(ocrBundle_->document.pages, pdfPageCount_);
    publish();
}

void PdfViewerViewModel::setPdfPageCount(std::optional<qint64> count)
{
    if (count == pdfPageCount_)
        return;
    pdfPageCount_ = count;
    if (ocrBundle_)
        ocrNumbering_ = OcrPageNumbering::make(ocrBundle_->document.pages, pdfPageCount_);
    publish();
}

void PdfViewerViewModel::updatePageCount(const QString& path, qint64 count)
{
    if (pdfPath_ == path)
        setPdfPageCount(count);
}

void PdfViewerViewModel::recordView()
{
    auto repository = dependencies_.studyActivityRepository;
    if (didRecordView_ || !fileHash_ || !repository)
        return;
    didRecordView_ = true;
    const StudyActivityEvent event{
        .id = randomUuidText(*services_.random),
        .at = services_.clock->now().toMSecsSinceEpoch(),
        .type = StudyActivityEventType::view,
        .item = StudyActivityItem::pdfs(setId_, *fileHash_, pdfInfo_ ? pdfInfo_->fileName : std::nullopt),
        .meta = std::nullopt,
    };
    tasks_.add(runTask(this, [repository, event] { repository->recordEvent(event); }, [] {}, [](std::exception_ptr) {}));
}

void PdfViewerViewModel::loadOutline(const QString& fileHash, std::function<void()> done)
{
    spawn([self = Self(this), fileHash, done] {
        outlineFlow(self, fileHash);
        runThen(self, done);
    });
}

void PdfViewerViewModel::outlineFlow(const Self& self, const QString& fileHash)
{
    const auto [uploads, setId] =
        onModel(self, [](PdfViewerViewModel& m) { return std::pair(m.dependencies_.uploadsRepository, m.setId_); });
    if (!uploads)
        return;
    try {
        const QList<PdfChapter> chapters = uploads->fetchOutlines(setId, fileHash);
        onModel(self, [&](PdfViewerViewModel& m) {
            m.outline_ = chapters;
            m.publish();
        });
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        onModel(self, [&](PdfViewerViewModel& m) {
            if (isUploadProcessingRefusal(error)) {
                m.outline_.clear();
                if (!m.fileReadySeen_)
                    m.fileProcessing_ = true;
                m.publish();
                return;
            }
            FeatureLog::warn(QStringLiteral("pdf-viewer.outline.failed"),
                             {{QStringLiteral("fileHash"), fileHash}, {QStringLiteral("error"), errorDescription(error)}});
        });
    }
}

// File state ---------------------------------------------------------------------------------------

void PdfViewerViewModel::refreshFileState(std::function<void(std::optional<SetFileIngestState>)> done)
{
    spawn([self = Self(this), done] {
        const auto state = fileStateFlow(self);
        if (done)
            postToModel(self, [done, state](PdfViewerViewModel&) { done(state); });
    });
}

std::optional<SetFileIngestState> PdfViewerViewModel::fileStateFlow(const Self& self)
{
    struct Setup {
        std::optional<QString> fileHash;
        QString setId;
        std::shared_ptr<SetFilesRepository> files;
        std::shared_ptr<DocumentsRepository> documents;
    };
    const Setup setup = onModel(self, [](PdfViewerViewModel& m) {
        return Setup{m.fileHash_, m.setId_, m.dependencies_.setFilesRepository, m.dependencies_.documentsRepository};
    });
    if (!setup.fileHash || !setup.files)
        return std::nullopt;
    const QString fileHash = *setup.fileHash;
    const auto processing = [&] { return onModel(self, [](PdfViewerViewModel& m) { return m.fileProcessing_; }); };
    const auto read = [&] { return answerOrNothing([&] { return setup.files->fetchSetFilesWithPlanConfig(setup.setId); }); };
    const auto fileIn = [&](const QList<SetFile>& files) -> std::optional<SetFile> {
        for (const SetFile& file : files) {
            if (file.id == fileHash)
                return file;
        }
        return std::nullopt;
    };

    std::optional<QList<SetFile>> files = read();
    bool nudge = false;
    if (files) {
        const auto file = fileIn(*files);
        nudge = file && file->ingestState == SetFileIngestState::processing;
    } else {
        if (!processing())
            return std::nullopt;
        nudge = true;
    }
    if (nudge) {
        // Asking for the documents tells the server to look at a file still being prepared.
        if (setup.documents)
            answerOrNothing([&] { return setup.documents->listDocuments(setup.setId); });
        if (auto second = read())
            files = std::move(second);
        if (!files)
            return processing() ? std::optional(SetFileIngestState::processing) : std::nullopt;
    }
    const auto file = fileIn(*files);
    if (!file || !file->ingestState)
        return std::nullopt;
    switch (*file->ingestState) {
    case SetFileIngestState::ready: {
        const bool becameReady = onModel(self, [](PdfViewerViewModel& m) {
            m.fileReadySeen_ = true;
            if (!m.fileProcessing_)
                return false;
            m.fileProcessing_ = false;
            m.fileNotice_ = viewerText("Your file is ready. Chat and generation are on.");
            m.publish();
            return true;
        });
        if (becameReady)
            outlineFlow(self, fileHash);
        return SetFileIngestState::ready;
    }
    case SetFileIngestState::failed:
        onModel(self, [&](PdfViewerViewModel& m) {
            m.fileFailed_ = true;
            m.fileRefused_ = file->hasNoStudyContent();
            m.publish();
        });
        return SetFileIngestState::failed;
    case SetFileIngestState::processing:
        onModel(self, [&](PdfViewerViewModel& m) {
            // A file that is no study source is not waited for.
            const bool waits = file->isStudySource() && !m.fileReadySeen_;
            if (file->isStudySource() && m.fileReadySeen_)
                return;
            if (m.fileProcessing_ != waits) {
                m.fileProcessing_ = waits;
                m.publish();
            }
        });
        return SetFileIngestState::processing;
    }
    return std::nullopt;
}

void PdfViewerViewModel::watchFileProcessing(std::chrono::milliseconds interval, std::function<void()> done)
{
    watchTask_.cancel();
    watchTask_ = spawnFlow(this, tasks_, [self = Self(this), clock = services_.clock, interval, done] {
        int missing = 0;
        const auto watching = [&] {
            return onModel(self, [](PdfViewerViewModel& m) { return m.fileProcessing_ && !m.fileFailed_ && !m.fileGone_; });
        };
        while (watching()) {
            clock->sleep(interval);
            const auto state = fileStateFlow(self);
            if (state == SetFileIngestState::failed)
                break;
            if (!state) {
                if (++missing > 1) {
                    onModel(self, [](PdfViewerViewModel& m) {
                        m.fileGone_ = true;
                        m.publish();
                    });
                }
            } else {
                missing = 0;
            }
        }
        runThen(self, done);
    });
}

void PdfViewerViewModel::stopWatchingFileProcessing()
{
    watchTask_.cancel();
    watchTask_ = {};
}

std::optional<QString> PdfViewerViewModel::statusNotice() const
{
    if (fileNotice_)
        return fileNotice_;
    if (fileGone_)
        return std::nullopt;
    if (fileRefused_)
        return viewerText("We found no study content in this file, so it is left out of your plan.");
    if (fileFailed_)
        return viewerText("We couldn't finish preparing this file. You can still read it.");
    if (fileProcessing_)
        return viewerText("Chat and generation open when your file is ready. You can read it now.");
    return std::nullopt;
}

// Content mode and My copy -------------------------------------------------------------------------

void PdfViewerViewModel::setContentMode(PdfViewerContentMode mode, std::function<void()> done)
{
    // My copy does not exist before the file is prepared.
    if (mode == PdfViewerContentMode::ocr && fileProcessing_) {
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
        const bool shown = ocrBundle_.has_value();
        spawn([self = Self(this), shown, done] {
            if (!shown)
                ocrBundleFlow(self);
            savedExhibitsFlow(self);
            runThen(self, done);
        });
        return;
    }
    targetPageIndex_ = std::max<qint64>(currentPageNumber_ - 1, 0);
    ++targetPageRevision_;
    contentMode_ = mode;
    searchHits_.clear();
    ocrSearchHits_.clear();
    searchMessage_.reset();
    if (mode == PdfViewerContentMode::pdf) {
        ocrRefreshTask_.cancel();
        ocrRefreshTask_ = {};
    } else if (pdfPath_ && !pdfPageCount_) {
        // My copy's numbering needs the PDF's page count, which only the PDF reader reported so far.
        if (ReadingMedia* media = ReadingMedia::shared())
            setPdfPageCount(media->pdfPageCount(*pdfPath_));
    }
    publish();
    spawn([self = Self(this), mode, done] {
        if (mode == PdfViewerContentMode::ocr) {
            ocrBundleFlow(self);
            savedExhibitsFlow(self);
        }
        const bool pendingQuery =
            onModel(self, [](PdfViewerViewModel& m) { return !text::isBlank(m.searchQuery_); });
        if (pendingQuery)
            searchFlow(self);
        runThen(self, done);
    });
}

void PdfViewerViewModel::loadOcrBundle(std::function<void()> done)
{
    spawn([self = Self(this), done] {
        ocrBundleFlow(self);
        runThen(self, done);
    });
}

void PdfViewerViewModel::ocrBundleFlow(const Self& self)
{
    struct Setup {
        std::optional<QString> fileHash;
        QString setId;
        std::shared_ptr<UploadsRepository> uploads;
        bool shown = false;
    };
    const Setup setup = onModel(self, [](PdfViewerViewModel& m) {
        Setup made{m.fileHash_, m.setId_, m.dependencies_.uploadsRepository, m.ocrBundle_.has_value()};
        if (made.fileHash) {
            m.isOcrLoading_ = !made.shown;
            m.ocrErrorMessage_.reset();
            m.publish();
        }
        return made;
    });
    if (!setup.fileHash)
        return;
    const auto finish = [&] {
        onModel(self, [](PdfViewerViewModel& m) {
            m.isOcrLoading_ = false;
            m.publish();
        });
    };
    if (!setup.uploads) {
        finish();
        return;
    }
    if (!setup.shown) {
        // The cached copy is shown before the server is asked.
        if (const auto cached = setup.uploads->cachedOcrBundle(setup.setId, *setup.fileHash))
            onModel(self, [&](PdfViewerViewModel& m) { m.applyOcrBundle(*cached); });
    }
    try {
        const OcrBundle bundle = setup.uploads->fetchOcrBundle(setup.setId, *setup.fileHash);
        onModel(self, [&](PdfViewerViewModel& m) { m.applyOcrBundle(bundle); });
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        onModel(self, [&](PdfViewerViewModel& m) {
            if (m.ocrBundle_)
                FeatureLog::warn(QStringLiteral("ocr-viewer.signed-url-refresh.failed"),
                                 {{QStringLiteral("fileHash"), *setup.fileHash}, {QStringLiteral("error"), errorDescription(error)}});
            else
                m.ocrErrorMessage_ = FeatureLog::userMessage(error);
        });
    }
    finish();
}

void PdfViewerViewModel::applyOcrBundle(const OcrBundle& bundle)
{
    ocrBundle_ = bundle;
    ocrNumbering_ = OcrPageNumbering::make(bundle.document.pages, pdfPageCount_);
    publish();
    scheduleOcrURLRefresh(bundle);
}

void PdfViewerViewModel::scheduleOcrURLRefresh(const OcrBundle& bundle)
{
    ocrRefreshTask_.cancel();
    ocrRefreshTask_ = {};
    if (contentMode_ != PdfViewerContentMode::ocr || !fileHash_ || bundle.imageUrls.isEmpty() ||
        !dependencies_.uploadsRepository)
        return;
    // Due five minutes before the URLs expire, never more than a day ahead; a minute once overdue.
    const double now = double(services_.clock->now().toMSecsSinceEpoch()) / 1000.0;
    const double due = double(bundle.expiresAt) / 1000.0 - 300.0 - now;
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(due > 0 ? std::min(due, 86'400.0) : 60.0));
    ocrRefreshTask_ = runTask(
        this,
        [clock = services_.clock, uploads = dependencies_.uploadsRepository, setId = setId_, fileHash = *fileHash_, delay] {
            clock->sleep(delay);
            checkCancellation();
            return uploads->fetchOcrBundle(setId, fileHash);
        },
        [this](OcrBundle fresh) { applyOcrBundle(fresh); },
        [this, bundle](std::exception_ptr) { scheduleOcrURLRefresh(bundle); });
}

// Search -------------------------------------------------------------------------------------------

void PdfViewerViewModel::runSearch(std::function<void()> done)
{
    spawn([self = Self(this), done] {
        searchFlow(self);
        runThen(self, done);
    });
}

void PdfViewerViewModel::searchFlow(const Self& self)
{
    struct Setup {
        bool run = false;
        bool myCopy = false;
        quint64 generation = 0;
        QString query;
        QString setId;
        QString fileHash;
        std::optional<OcrBundle> bundle;
        QList<qint64> pageNumbers;
        std::shared_ptr<UploadsRepository> uploads;
    };
    const Setup setup = onModel(self, [](PdfViewerViewModel& m) {
        Setup made;
        made.query = text::trimmed(m.searchQuery_);
        made.myCopy = m.contentMode_ == PdfViewerContentMode::ocr;
        made.run = !made.query.isEmpty() && (made.myCopy ? m.ocrBundle_.has_value() : m.fileHash_.has_value());
        if (!made.run)
            return made;
        made.generation = ++m.searchGeneration_;
        made.setId = m.setId_;
        made.fileHash = m.fileHash_.value_or(QString());
        made.bundle = m.ocrBundle_;
        made.pageNumbers = m.ocrNumbering_.pageNumbers;
        made.uploads = m.dependencies_.uploadsRepository;
        m.isSearching_ = true;
        m.searchMessage_.reset();
        m.searchHits_.clear();
        m.ocrSearchHits_.clear();
        m.publish();
        return made;
    });
    if (!setup.run)
        return;
    // Searches may overlap; only the newest one publishes what it found.
    const auto publishNewest = [&](const std::function<void(PdfViewerViewModel&)>& apply) {
        onModel(self, [&](PdfViewerViewModel& m) {
            if (m.searchGeneration_ != setup.generation)
                return;
            apply(m);
            m.isSearching_ = false;
            m.publish();
        });
    };
    if (setup.myCopy) {
        const QList<OcrSearchHit> hits =
            searchOcrPages(setup.bundle->document.pages, setup.pageNumbers, setup.query, myCopySearchLimit);
        publishNewest([&](PdfViewerViewModel& m) {
            m.ocrSearchHits_ = hits;
            if (hits.isEmpty())
                m.searchMessage_ = viewerText("No matches in My copy.");
        });
        return;
    }
    try {
        if (!setup.uploads)
            throw Error(QStringLiteral("No uploads repository."));
        const UploadSemanticSearchResult result =
            setup.uploads->searchFile(setup.setId, setup.fileHash, setup.query, documentSearchLimit);
        publishNewest([&](PdfViewerViewModel& m) {
            if (result.status.value_or(QString()).toLower() == u"building")
                m.searchMessage_ = searchOpensLater();
            else
                m.searchHits_ = result.hits;
        });
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        publishNewest([&](PdfViewerViewModel& m) {
            m.searchMessage_ = isUploadProcessingRefusal(error) ? searchOpensLater() : FeatureLog::userMessage(error);
        });
    }
}

bool PdfViewerViewModel::isSearchAvailable() const
{
    if (fileProcessing_)
        return false;
    return !fileFailed_ || contentMode_ == PdfViewerContentMode::ocr;
}

// Saved exhibits -----------------------------------------------------------------------------------

void PdfViewerViewModel::loadSavedExhibits(std::function<void()> done)
{
    marks_.load(setId_, QStringLiteral("ocr-exhibits.load.failed"), std::move(done));
}

void PdfViewerViewModel::savedExhibitsFlow(const Self& self)
{
    // Waits for the load to end, so a mode switch finishes with the ids it could get.
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto wait = std::make_shared<Wait>();
    onModel(self, [wait](PdfViewerViewModel& m) {
        m.loadSavedExhibits([wait] {
            std::lock_guard lock(wait->mutex);
            wait->finished = true;
            wait->done.notify_all();
        });
    });
    auto token = currentCancellationToken();
    CancellationToken::Registration registration;
    if (token)
        registration = token->onCancel([wait] {
            std::lock_guard lock(wait->mutex);
            wait->done.notify_all();
        });
    std::unique_lock lock(wait->mutex);
    wait->done.wait(lock, [&] { return wait->finished || (token && token->isCancelled()); });
    lock.unlock();
    checkCancellation();
}

void PdfViewerViewModel::saveExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    marks_.save(exhibit, std::move(done));
}

void PdfViewerViewModel::removeExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    marks_.remove(exhibit, std::move(done));
}

void PdfViewerViewModel::updateExhibitNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                                           std::function<void(bool)> done)
{
    marks_.updateNote(exhibit, note, std::move(done));
}

std::optional<OcrSavedExhibitsContext> PdfViewerViewModel::savedExhibitsContext()
{
    if (!marks_.isReady() || !marks_.hasRepository() || !fileHash_ || !ocrBundle_)
        return std::nullopt;
    const QString fileName = pdfInfo_ && pdfInfo_->fileName ? *pdfInfo_->fileName : QStringLiteral("Document");
    return marks_.context(setId_, *fileHash_, fileName, ocrBundle_->expiresAt);
}

void PdfViewerViewModel::openSavedExhibit(const SavedExhibit& exhibit, std::function<void()> done)
{
    const qint64 page = exhibit.pageNumber;
    const auto target = [this, page, done] {
        setTargetPageIndex(std::max<qint64>(page - 1, 0));
        if (done)
            done();
    };
    if (contentMode_ != PdfViewerContentMode::ocr)
        setContentMode(PdfViewerContentMode::ocr, target);
    else
        target();
}

std::optional<ReaderAskRequest> PdfViewerViewModel::askRequest(Binding<std::optional<QString>> conversationId,
                                                               std::function<void()> onUploadFile,
                                                               std::function<void(qint64 page)> onJumpToPage) const
{
    if (!fileHash_ || !dependencies_.askChat)
        return std::nullopt;
    return ReaderAskRequest{
        .setId = setId_,
        .fileHash = *fileHash_,
        .fileName = pdfInfo_ && pdfInfo_->fileName ? *pdfInfo_->fileName : viewerText("PDF"),
        .conversationId = std::move(conversationId),
        .onUploadFile = std::move(onUploadFile),
        .onJumpToPage = std::move(onJumpToPage),
    };
}

} // namespace sorvel
