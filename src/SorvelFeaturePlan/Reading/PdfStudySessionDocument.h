#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class RandomSource;

// What the reading session shows: the PDF or its text version ("My copy").
enum class PlannedReadingContentMode { pdf, ocr };

// The document of one reading session: the task's PDF (from the cache, else fetched and stored),
// its page count, the text version with its renewal before the page images expire, and the saved
// exhibits marked in it. A part of the session's model, on the GUI thread; its answers arrive only
// while it lives. Every change emits changed().
class PdfStudySessionDocument : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        QString setId;
        SubjectPlanTask task;
        DocumentsFeatureDependencies dependencies;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
        // None: the application's PDF cache folder.
        std::optional<QString> pdfCacheDirectory;
        // Sets the session's error message; the changed() that follows shows it.
        std::function<void(std::optional<QString>)> setErrorMessage;
        // Runs as the mode changes, before changed(): the session keeps its page and drops the
        // selection.
        std::function<void()> onModeSwitch;
    };

    PdfStudySessionDocument(Inputs inputs, QObject* parent);
    ~PdfStudySessionDocument() override;

    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& pdfPath() const { return pdfPath_; }
    const std::optional<PdfViewUrl>& pdfInfo() const { return pdfInfo_; }
    std::optional<qint64> pdfPageCount() const { return pdfPageCount_; }
    PlannedReadingContentMode contentMode() const { return contentMode_; }
    const std::optional<OcrBundle>& ocrBundle() const { return ocrBundle_; }
    const OcrPageNumbering& ocrNumbering() const { return ocrNumbering_; }
    bool isOcrLoading() const { return isOcrLoading_; }
    const std::optional<QString>& ocrErrorMessage() const { return ocrErrorMessage_; }
    void clearOcrErrorMessage();
    const QSet<QString>& savedExhibitIds() const { return marks_.savedIds(); }
    const QSet<QString>& pendingExhibitIds() const { return marks_.pendingIds(); }
    bool savedExhibitsReady() const { return marks_.isReady(); }

    // Text version and saved exhibits.
    void toggleContentMode();
    void switchContentMode(PlannedReadingContentMode target);
    void loadTextVersion();
    std::optional<OcrSavedExhibitsContext> ocrSavedExhibitsContext();
    // Each answers through `done` whether the change was stored.
    void saveExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done = {});
    void removeExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done = {});
    void updateExhibitNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                           std::function<void(bool)> done = {});

    // The PDF.
    void loadPdf();
    void setPdfPath(const QString& path);
    void reportPdfPageCount(const std::optional<QString>& documentPath, qint64 pageCount);

signals:
    void changed();

private:
    void refreshOcrBundle();
    void loadSavedExhibits();
    void applyOcrBundle(const OcrBundle& bundle);
    void scheduleOcrRefresh(const OcrBundle& bundle);
    void setPdfPageCount(std::optional<qint64> count);
    void recordView();
    void failPdfLoad(const std::exception_ptr& error, bool hadCachedCopy, const QString& fileHash);

    Inputs inputs_;
    PdfCache cache_;
    bool isLoading_ = false;
    std::optional<QString> pdfPath_;
    std::optional<PdfViewUrl> pdfInfo_;
    std::optional<qint64> pdfPageCount_;
    PlannedReadingContentMode contentMode_ = PlannedReadingContentMode::pdf;
    std::optional<OcrBundle> ocrBundle_;
    OcrPageNumbering ocrNumbering_;
    bool isOcrLoading_ = false;
    std::optional<QString> ocrErrorMessage_;
    TaskHandle ocrRefreshTask_;
    bool didRecordView_ = false;
    TaskBag tasks_;
    SavedExhibitMarks marks_; // last: works in the task bag
};

} // namespace sorvel
