#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "SorvelFeatureDocuments/Reader/PdfSelectionExcerpt.h"
#include "SorvelFeaturePlan/Narration/NarrationRecords.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationController.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"
#include "SorvelFeaturePlan/Reading/MapReadSession.h"
#include "SorvelFeaturePlan/Reading/NarrationClock.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionTimer.h"

#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class ReadingNarrationCache;
class SavedExhibitsRepository;

// What the reading session shows: the PDF or its text version ("My copy").
enum class PlannedReadingContentMode { pdf, ocr };

// What a reading session needs besides its dependency bundles; tests give their own.
struct ReadingSessionServices {
    std::shared_ptr<Clock> clock = Clock::system();
    std::shared_ptr<RandomSource> random = RandomSource::system();
    // None: narration cannot be loaded (preparing it fails).
    std::shared_ptr<ReadingNarrationCache> narrationCache{};
    ReadingNarrationController::PlayerFactory makePlayer = &NarrationAudioPlayer::makeDefault;
    std::shared_ptr<NarrationMediaControls> mediaControls{};
    // None: the application's PDF cache folder.
    std::optional<QString> pdfCacheDirectory{};
    // My copy's page images.
    OcrImageSource images{};
    // How long a narration page jump can be undone.
    std::chrono::milliseconds narrationUndoWindow{4000};
};

// The model of one planned reading session: the task's PDF or text version, the measured active
// reading time with its idle, manual and lifecycle pauses (persisted per task and user), page
// visits and the finish line, narration of the pages, saved exhibits, and the task's start and
// completion with the hand-off to the next task. Lives on the GUI thread; blocking work runs on the
// worker pool and its results arrive only while the model lives. Every change emits changed().
class PdfStudySessionViewModel : public QObject {
    Q_OBJECT
public:
    using CompletionDone = std::function<void(std::optional<PlanTaskStartResult>)>;

    static constexpr int narrationPollLimit = 60;

    PdfStudySessionViewModel(QString setId, SubjectPlanTask task, PlanFeatureDependencies planDependencies,
                             DocumentsFeatureDependencies documentsDependencies,
                             std::optional<MapSectionRead> mapSection = std::nullopt,
                             ReadingSessionServices services = {}, QObject* parent = nullptr);
    ~PdfStudySessionViewModel() override;

    const QString& setId() const { return setId_; }
    const DocumentsFeatureDependencies& documentsDependencies() const { return documentsDependencies_; }
    const SubjectPlanTask& task() const { return task_; }
    // The Book map read this session is for; none for a plan task.
    MapReadSession* mapRead() const { return mapRead_.get(); }
    const std::optional<QString>& timerStorageKey() const { return timerStorageKey_; }
    const PlanFeatureDependencies& planDependencies() const { return planDependencies_; }
    const std::shared_ptr<Clock>& clock() const { return services_.clock; }
    const OcrImageSource& images() const { return services_.images; }
    NarrationClock& narrationClock() { return narrationClock_; }
    ReadingNarrationController& narrationController() { return narrationController_; }
    // The measured active time and its pauses.
    PdfStudySessionTimer& timer() const { return *timer_; }

    // Published state.
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void clearErrorMessage();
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
    const ReadingNarrationState& narrationState() const { return narrationState_; }
    const std::optional<PlanTaskNarrationManifest>& narrationManifest() const { return narrationManifest_; }
    const QList<PlanTaskNarrationSegment>& narrationSegments() const { return narrationSegments_; }
    const std::optional<PlanTaskNarrationSegment>& activeNarrationSegment() const { return activeNarrationSegment_; }
    qint64 narrationDurationMs() const { return narrationDurationMs_; }
    qint64 narrationElapsedMs() const { return narrationElapsedMs_; }
    bool isNarrationPlaying() const { return isNarrationPlaying_; }
    bool isTranscriptExpanded() const { return isTranscriptExpanded_; }
    void setTranscriptExpanded(bool expanded);
    const std::optional<NarrationPageUndo>& narrationPageUndo() const { return narrationPageUndo_; }
    qint64 currentPage() const { return currentPage_; }
    void setCurrentPage(qint64 page);
    bool isAtFinishLine() const { return isAtFinishLine_; }
    bool isCompleting() const { return isCompleting_; }
    bool isCompleted() const { return isCompleted_; }
    const std::optional<PdfSelectionExcerpt>& pendingSelection() const { return pendingSelection_; }
    bool planConflictDismissalRequested() const { return planConflictDismissalRequested_; }
    void acknowledgePlanConflictDismissal();

    // Start, completion and successor.
    void startTask();
    qint64 trackedMinutes() const;
    bool needsCompletionTimeConfirmation() const;
    // `done` gets the start result to hand on, or none when nothing was completed.
    void completeReading(ReadingCompletionChoice choice, bool confirmed, CompletionDone done = {});

    // Page visits and the finish line.
    void recordPageVisit(qint64 pageNumber);
    void markPagesSeen(const QList<qint64>& pageNumbers);
    void updateReadingProgress(double fraction);
    void setPendingSelection(const std::optional<PdfSelectionExcerpt>& selection);
    bool isReadyToComplete() const;

    // Narration.
    void toggleNarration();
    void seekNarration(const PlanTaskNarrationSegment& segment);
    void jumpNarrationToPage(qint64 pageIndex);
    void undoNarrationPageJump();
    void cancelNarrationPageUndo();
    void recordNarrationHighlight(bool placed);
    void teardownNarration();
    bool canUseNarration() const;
    std::optional<qint64> narrationTargetPageIndex() const;
    qint64 narrationDisplayPageNumber() const;
    std::optional<QString> activeNarrationText() const;
    QList<PlanTaskNarrationSegment> activePageNarrationSegments() const;
    QString narrationButtonTitle() const;
    QString narrationButtonSymbol() const;
    bool hasPreviousNarrationSegment() const;
    bool hasNextNarrationSegment() const;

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
    QDateTime now() const { return services_.clock->now(); }
    // Page visits.
    void reportPageStart(qint64 pageNumber);
    // Completion.
    void finishCompletion(const std::optional<PlanTaskCompletionResult>& result, const QDateTime& at, bool confirmed,
                          const CompletionDone& done);
    void handOver(PlanTaskStartResult result, bool confirmed, const CompletionDone& done);
    // Narration.
    void wireNarrationCallbacks();
    void handleNarrationTick(qint64 ms, const std::optional<PlanTaskNarrationSegment>& segment);
    void handleNarrationPlaybackState(bool playing);
    void handleNarrationPlaybackFailure(const QString& message);
    void startNarrationPreparation(bool autoplay, bool force);
    void loadPreparedNarration(const QUrl& audio, const PlanTaskNarrationManifest& manifest,
                               const std::optional<QString>& artifactId, bool autoplay);
    void cancelNarrationPreparation();
    void updateReadingActivity(const std::optional<PlanTaskNarrationSegment>& segment, bool immediate);
    void flushNarrationHighlightTally();
    // Text version.
    void refreshOcrBundle();
    void loadSavedExhibits();
    void applyOcrBundle(const OcrBundle& bundle);
    void scheduleOcrRefresh(const OcrBundle& bundle);
    void setPdfPageCount(std::optional<qint64> count);
    // PDF.
    void recordView();
    void failPdfLoad(const std::exception_ptr& error, bool hadCachedCopy, const QString& fileHash);

    QString setId_;
    SubjectPlanTask task_;
    PlanFeatureDependencies planDependencies_;
    DocumentsFeatureDependencies documentsDependencies_;
    ReadingSessionServices services_;
    std::unique_ptr<MapReadSession> mapRead_;
    std::optional<QString> timerStorageKey_;
    NarrationClock narrationClock_;
    PdfCache cache_;
    ReadingNarrationController narrationController_;
    TaskBag tasks_;
    PdfStudySessionTimer* timer_ = nullptr;

    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> pdfPath_;
    std::optional<PdfViewUrl> pdfInfo_;
    std::optional<qint64> pdfPageCount_;
    PlannedReadingContentMode contentMode_ = PlannedReadingContentMode::pdf;
    std::optional<OcrBundle> ocrBundle_;
    OcrPageNumbering ocrNumbering_;
    bool isOcrLoading_ = false;
    std::optional<QString> ocrErrorMessage_;
    ReadingNarrationState narrationState_;
    std::optional<PlanTaskNarrationManifest> narrationManifest_;
    QList<PlanTaskNarrationSegment> narrationSegments_;
    std::optional<PlanTaskNarrationSegment> activeNarrationSegment_;
    qint64 narrationDurationMs_ = 0;
    bool isNarrationPlaying_ = false;
    bool isTranscriptExpanded_ = false;
    std::optional<NarrationPageUndo> narrationPageUndo_;
    qint64 currentPage_ = 1;
    bool isAtFinishLine_ = false;
    bool isCompleting_ = false;
    bool isCompleted_ = false;
    std::optional<PdfSelectionExcerpt> pendingSelection_;
    bool planConflictDismissalRequested_ = false;

    qint64 narrationElapsedMs_ = 0;
    TaskHandle narrationPageUndoTask_;
    double trackedProgress_ = 0;
    TaskHandle narrationPreparationTask_;
    NarrationPreparationGeneration narrationPreparationGeneration_;
    TaskHandle ocrRefreshTask_;
    std::optional<qint64> modeSwitchTargetPageIndex_;
    QSet<qint64> sentStartedPageNumbers_;
    QSet<qint64> seenRangePages_;
    bool didReachRangeEnd_ = false;
    bool didRecordView_ = false;
    std::optional<QString> lastLoggedNarrationSegmentId_;
    std::optional<NarrationHighlightTally> narrationHighlightTally_;
    SavedExhibitMarks marks_; // last: works in the task bag
};

} // namespace sorvel
