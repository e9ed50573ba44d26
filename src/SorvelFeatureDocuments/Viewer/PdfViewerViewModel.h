#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

struct ReaderAskRequest;

// What the viewer shows: the PDF itself or My copy, the server's recognised text of it.
enum class PdfViewerContentMode { pdf, ocr };
SORVEL_ENUM_STRINGS(PdfViewerContentMode, {PdfViewerContentMode::pdf, "pdf"}, {PdfViewerContentMode::ocr, "ocr"})

// What the viewer needs besides its bundle; tests give their own.
struct PdfViewerServices {
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
    // None: the application's PDF cache folders.
    std::optional<QString> pdfCacheDirectory{};
    // My copy's page images.
    OcrImageSource images{};
};

struct PdfViewerInput {
    QString setId{};
    // None: nothing can be loaded.
    std::optional<QString> fileHash{};
    // 0-based.
    std::optional<qint64> initialPageIndex{};
    // The server is still preparing the file, as the opener knows it.
    bool fileProcessing = false;
    DocumentsFeatureDependencies dependencies{};
    PdfViewerServices services{};
};

// The model of the PDF viewer of one uploaded file: a copy from the PDF cache shown at once, then
// checked against the server's fingerprint or downloaded; the outline; one view event per viewer;
// the file's preparation followed until it is ready, failed, refused or gone; the switch to My
// copy with its signed image URLs kept fresh; search (the server's in the PDF, local in My copy);
// the saved exhibit ids the bookmarks show. GUI thread; the work runs on the worker pool and
// reaches the model only while it lives. Every change emits changed(). Operations that take `done`
// call it on the GUI thread when they have run to their end.
class PdfViewerViewModel : public QObject {
    Q_OBJECT
public:
    explicit PdfViewerViewModel(PdfViewerInput input, QObject* parent = nullptr);
    ~PdfViewerViewModel() override;

    const DocumentsFeatureDependencies& dependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }
    const std::optional<QString>& fileHash() const { return fileHash_; }
    const std::shared_ptr<Clock>& clock() const { return services_.clock; }

    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& pdfPath() const { return pdfPath_; }
    const std::optional<PdfViewUrl>& pdfInfo() const { return pdfInfo_; }
    std::optional<qint64> pdfPageCount() const { return pdfPageCount_; }
    PdfViewerContentMode contentMode() const { return contentMode_; }
    qint64 currentPageNumber() const { return currentPageNumber_; }
    void setCurrentPageNumber(qint64 page);
    const std::optional<OcrBundle>& ocrBundle() const { return ocrBundle_; }
    const OcrPageNumbering& ocrNumbering() const { return ocrNumbering_; }
    bool isOcrLoading() const { return isOcrLoading_; }
    const std::optional<QString>& ocrErrorMessage() const { return ocrErrorMessage_; }
    void clearOcrErrorMessage();
    const QSet<QString>& savedExhibitIds() const { return marks_.savedIds(); }
    const QSet<QString>& pendingExhibitIds() const { return marks_.pendingIds(); }
    bool savedExhibitsReady() const { return marks_.isReady(); }
    // An exhibit the library removed no longer shows as saved.
    void forgetSavedExhibit(const QString& documentId) { marks_.forget(documentId); }
    const QList<PdfChapter>& outline() const { return outline_; }
    // 0-based; the screen may set it (a jump from a search hit).
    std::optional<qint64> targetPageIndex() const { return targetPageIndex_; }
    void setTargetPageIndex(std::optional<qint64> index);
    // Grows with every setting of the target, so a reader moves again to the same page asked twice.
    quint64 targetPageRevision() const { return targetPageRevision_; }
    bool fileProcessing() const { return fileProcessing_; }
    bool fileFailed() const { return fileFailed_; }
    bool fileRefused() const { return fileRefused_; }
    bool fileGone() const { return fileGone_; }
    // Set once when a file being prepared became ready; the screen clears it after a while.
    const std::optional<QString>& fileNotice() const { return fileNotice_; }
    void clearFileNotice();
    const QString& searchQuery() const { return searchQuery_; }
    void setSearchQuery(const QString& query);
    bool isSearching() const { return isSearching_; }
    const std::optional<QString>& searchMessage() const { return searchMessage_; }
    const QList<SemanticSearchHit>& searchHits() const { return searchHits_; }
    const QList<OcrSearchHit>& ocrSearchHits() const { return ocrSearchHits_; }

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

    static constexpr qint64 myCopySearchLimit = 200;
    static constexpr qint64 documentSearchLimit = 20;

signals:
    void changed();

private:
    using Self = QPointer<PdfViewerViewModel>;
    static std::optional<SetFileIngestState> fileStateFlow(const Self& self);
    static void outlineFlow(const Self& self, const QString& fileHash);
    static void ocrBundleFlow(const Self& self);
    static void savedExhibitsFlow(const Self& self);
    static void searchFlow(const Self& self);
    static void runThen(const Self& self, std::function<void()> done);
    void spawn(std::function<void()> flow);

    void setPdfPath(const QString& path);
    void setPdfPageCount(std::optional<qint64> count);
    void applyOcrBundle(const OcrBundle& bundle);
    void scheduleOcrURLRefresh(const OcrBundle& bundle);
    void recordView();
    void publish() { emit changed(); }

    DocumentsFeatureDependencies dependencies_;
    QString setId_;
    std::optional<QString> fileHash_;
    PdfViewerServices services_;
    PdfCache cache_;

    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> pdfPath_;
    std::optional<PdfViewUrl> pdfInfo_;
    std::optional<qint64> pdfPageCount_;
    PdfViewerContentMode contentMode_ = PdfViewerContentMode::pdf;
    qint64 currentPageNumber_ = 1;
    std::optional<OcrBundle> ocrBundle_;
    OcrPageNumbering ocrNumbering_;
    bool isOcrLoading_ = false;
    std::optional<QString> ocrErrorMessage_;
    QList<PdfChapter> outline_;
    std::optional<qint64> targetPageIndex_;
    quint64 targetPageRevision_ = 0;
    bool fileProcessing_ = false;
    bool fileFailed_ = false;
    bool fileRefused_ = false;
    bool fileGone_ = false;
    bool fileReadySeen_ = false;
    std::optional<QString> fileNotice_;
    QString searchQuery_;
    bool isSearching_ = false;
    std::optional<QString> searchMessage_;
    QList<SemanticSearchHit> searchHits_;
    QList<OcrSearchHit> ocrSearchHits_;
    quint64 searchGeneration_ = 0;
    bool didRecordView_ = false;
    TaskHandle ocrRefreshTask_;
    TaskHandle watchTask_;
    TaskBag tasks_;
    SavedExhibitMarks marks_; // after the bag it runs its work in
};

} // namespace sorvel
