#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerPart.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerSearch.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerTypes.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class PdfViewerDocument;
class PdfViewerFileState;
class PdfViewerMyCopy;
struct ReaderAskRequest;

// The model of the PDF viewer of one uploaded file: a copy from the PDF cache shown at once, then
// checked against the server's fingerprint or downloaded; the outline; one view event per viewer;
// the file's preparation followed until it is ready, failed, refused or gone; the switch to My
// copy with its signed image URLs kept fresh; search (the server's in the PDF, local in My copy);
// the saved exhibit ids the bookmarks show. GUI thread; the work runs on the worker pool and
// reaches the model only while it lives. Every change emits changed(). Operations that take `done`
// call it on the GUI thread when they have run to their end.
//
// A thin owner of the file it is made for, the content mode and the page (the current one and the
// target), and of its parts, each a child with its own state and changed(), which the model passes
// on: the PDF, its page count and outline and the view event (`document()`), the file's preparation
// (`fileState()`), My copy with its bookmarks (`myCopy()`) and the search (`search()`). The parts
// reach the model and each other only through the port (PdfViewerPort), which the model implements;
// the screens call the model.
class PdfViewerViewModel : public QObject, private PdfViewerPort {
    Q_OBJECT
public:
    explicit PdfViewerViewModel(PdfViewerInput input, QObject* parent = nullptr);
    ~PdfViewerViewModel() override;

    // ---- owned parts ----
    PdfViewerDocument& document() const { return *document_; }
    PdfViewerFileState& fileState() const { return *fileState_; }
    PdfViewerMyCopy& myCopy() const { return *myCopy_; }
    PdfViewerSearch& search() const { return *search_; }

    const DocumentsFeatureDependencies& dependencies() const override { return dependencies_; }
    const QString& setId() const override { return setId_; }
    const std::optional<QString>& fileHash() const override { return fileHash_; }
    const std::shared_ptr<Clock>& clock() const { return services_.clock; }

    bool isLoading() const;
    const std::optional<QString>& errorMessage() const;
    const std::optional<QString>& pdfPath() const;
    const std::optional<PdfViewUrl>& pdfInfo() const override;
    std::optional<qint64> pdfPageCount() const override;
    PdfViewerContentMode contentMode() const override { return contentMode_; }
    qint64 currentPageNumber() const { return currentPageNumber_; }
    void setCurrentPageNumber(qint64 page);
    const std::optional<OcrBundle>& ocrBundle() const override;
    const OcrPageNumbering& ocrNumbering() const override;
    bool isOcrLoading() const;
    const std::optional<QString>& ocrErrorMessage() const;
    void clearOcrErrorMessage();
    const QSet<QString>& savedExhibitIds() const;
    const QSet<QString>& pendingExhibitIds() const;
    bool savedExhibitsReady() const;
    // An exhibit the library removed no longer shows as saved.
    void forgetSavedExhibit(const QString& documentId);
    const QList<PdfChapter>& outline() const;
    // 0-based; the screen may set it (a jump from a search hit).
    std::optional<qint64> targetPageIndex() const { return targetPageIndex_; }
    void setTargetPageIndex(std::optional<qint64> index);
    // Grows with every setting of the target, so a reader moves again to the same page asked twice.
    quint64 targetPageRevision() const { return targetPageRevision_; }
    bool fileProcessing() const;
    bool fileFailed() const;
    bool fileRefused() const;
    bool fileGone() const;
    // Set once when a file being prepared became ready; the screen clears it after a while.
    const std::optional<QString>& fileNotice() const;
    void clearFileNotice();
    const QString& searchQuery() const;
    void setSearchQuery(const QString& query);
    bool isSearching() const;
    const std::optional<QString>& searchMessage() const;
    const QList<SemanticSearchHit>& searchHits() const;
    const QList<OcrSearchHit>& ocrSearchHits() const;

    // The copy on disk at once, then the server's: the signed URL, the copy validated or downloaded,
    // the outline and the view event; the file state is checked meanwhile.
    void loadDocument(std::function<void()> done = {});
    // Polls the file state every `interval` (on the clock) while the file is being prepared; two
    // missing answers in a row mark it gone. A new watch replaces the running one.
    void watchFileProcessing(std::chrono::milliseconds interval, std::function<void()> done = {});
    void stopWatchingFileProcessing();
    void refreshFileState(std::function<void(std::optional<SetFileIngestState>)> done = {});
    void loadOutline(const QString& fileHash, std::function<void()> done = {});
    // The page count of the document the PDF reader opened; a count of an older document is ignored.
    void updatePageCount(const QString& path, qint64 count);
    // The sentence for the file's state, first match wins: the ready notice, nothing once gone,
    // refused, failed, still preparing.
    std::optional<QString> statusNotice() const;

    // PDF or My copy, at the same page; My copy is not offered while the file is being prepared.
    void setContentMode(PdfViewerContentMode mode, std::function<void()> done = {});
    void loadOcrBundle(std::function<void()> done = {});
    void loadSavedExhibits(std::function<void()> done = {});
    // Searches My copy here, or the file on the server; only the newest search publishes.
    void runSearch(std::function<void()> done = {});
    bool isSearchAvailable() const;

    void saveExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done = {});
    void removeExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done = {});
    void updateExhibitNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                           std::function<void(bool)> done = {});
    // Bookmarks once the ids are loaded, with a file and My copy to bookmark in.
    std::optional<OcrSavedExhibitsContext> savedExhibitsContext();
    // My copy at the exhibit's page.
    void openSavedExhibit(const SavedExhibit& exhibit, std::function<void()> done = {});
    // The chat about the file, when the bundle can make one.
    std::optional<ReaderAskRequest> askRequest(Binding<std::optional<QString>> conversationId,
                                               std::function<void()> onUploadFile,
                                               std::function<void(qint64 page)> onJumpToPage) const;

    static constexpr qint64 myCopySearchLimit = PdfViewerSearch::myCopySearchLimit;
    static constexpr qint64 documentSearchLimit = PdfViewerSearch::documentSearchLimit;

signals:
    void changed();

private:
    using Self = QPointer<PdfViewerViewModel>;
    static void runThen(const Self& self, std::function<void()> done);
    void spawn(std::function<void()> flow);
    void publish() { emit changed(); }

    const PdfViewerServices& services() const override { return services_; }
    std::function<void(const QString& fileHash)> outlineFlow() override;
    std::function<std::optional<SetFileIngestState>()> fileStateFlow() override;
    void pageCountChanged() override;
    void markPreparing() override;

    DocumentsFeatureDependencies dependencies_;
    QString setId_;
    std::optional<QString> fileHash_;
    PdfViewerServices services_;
    PdfViewerContentMode contentMode_ = PdfViewerContentMode::pdf;
    qint64 currentPageNumber_ = 1;
    std::optional<qint64> targetPageIndex_;
    quint64 targetPageRevision_ = 0;
    TaskBag tasks_;
    // Made after the members they reach and deleted before them.
    PdfViewerDocument* document_ = nullptr;
    PdfViewerFileState* fileState_ = nullptr;
    PdfViewerMyCopy* myCopy_ = nullptr;
    PdfViewerSearch* search_ = nullptr;
};

} // namespace sorvel
