#pragma once

#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"
#include "SorvelFeatureDocuments/Reader/PdfSelectionExcerpt.h"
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

class PdfStudySessionDocument;
class PdfStudySessionNarration;
class PreferencesStore;
class ReadingNarrationCache;
class SubjectPlanRepository;

// What a reading session needs besides its dependency bundles; tests give their own.
struct ReadingSessionServices {
    RequiredClock clock;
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

    PdfStudySessionViewModel(QString setId, SubjectPlanTask task, PlanFeatureDependencies planDependencies,
                             DocumentsFeatureDependencies documentsDependencies,
                             std::optional<MapSectionRead> mapSection, ReadingSessionServices services,
                             QObject* parent = nullptr);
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
    // The measured active time and its pauses.
    PdfStudySessionTimer& timer() const { return *timer_; }
    // The narration of the pages and its playback (PdfStudySessionNarration.h).
    PdfStudySessionNarration& narration() const { return *narration_; }
    // The PDF, its text version and the saved exhibits (PdfStudySessionDocument.h).
    PdfStudySessionDocument& document() const { return *document_; }

    // Published state.
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void clearErrorMessage();
    qint64 currentPage() const { return currentPage_; }
    void setCurrentPage(qint64 page);
    bool isAtFinishLine() const { return isAtFinishLine_; }
    bool isCompleting() const { return isCompleting_; }
    bool isCompleted() const { return isCompleted_; }
    // The minutes the completion sent as the time the reading took, which today's plan is
    // credited with: the learner's own, the tracked time or the planned time, as chosen; before a
    // completion, the task's planned minutes.
    qint64 creditedMinutes() const;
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
    // The pages of the reading the learner has not had on screen yet, once the end of its range
    // was reached (the finish line waits for them); empty before that and at the finish line.
    QList<qint64> unseenPagesAtTheEnd() const;
    void setPendingSelection(const std::optional<PdfSelectionExcerpt>& selection);
    bool isReadyToComplete() const;

    // Where the narration and the page on screen meet: the page index the narration is reading or
    // starts from (none once loaded and between segments), and the page number to show with it.
    std::optional<qint64> narrationTargetPageIndex() const;
    qint64 narrationDisplayPageNumber() const;

signals:
    void changed();

private:
    QDateTime now() const { return services_.clock->now(); }
    // Page visits.
    void reportPageStart(qint64 pageNumber);
    // Completion. What a sent completion settles happens on the worker whether or not the session
    // still shows: the successor's start on a receipt, the stored timer entry's removal and the
    // confirmation flag. Only what the screen shows waits for the model.
    struct CompletionSend {
        std::shared_ptr<SubjectPlanRepository> repository;
        std::shared_ptr<PreferencesStore> preferences;
        QString setId;
        QString taskId;
        CompletePlanTaskInput input;
        std::optional<QString> timerStorageKey;
        std::optional<qint64> observedProgressResetGeneration;
        bool confirmed = false;
    };
    // The start result handed on, none after a plan reset.
    using SettledCompletion = std::optional<PlanTaskStartResult>;
    static SettledCompletion sendCompletion(const CompletionSend& send);
    void showCompletion(const SettledCompletion& settled, const CompletionDone& done);

    QString setId_;
    SubjectPlanTask task_;
    PlanFeatureDependencies planDependencies_;
    DocumentsFeatureDependencies documentsDependencies_;
    ReadingSessionServices services_;
    std::unique_ptr<MapReadSession> mapRead_;
    std::optional<QString> timerStorageKey_;
    NarrationClock narrationClock_;
    TaskBag tasks_;
    PdfStudySessionTimer* timer_ = nullptr;
    PdfStudySessionNarration* narration_ = nullptr;
    PdfStudySessionDocument* document_ = nullptr;

    std::optional<QString> errorMessage_;
    qint64 currentPage_ = 1;
    bool isAtFinishLine_ = false;
    bool isCompleting_ = false;
    bool isCompleted_ = false;
    std::optional<qint64> creditedMinutes_;
    std::optional<PdfSelectionExcerpt> pendingSelection_;
    bool planConflictDismissalRequested_ = false;

    double trackedProgress_ = 0;
    std::optional<qint64> modeSwitchTargetPageIndex_;
    QSet<qint64> sentStartedPageNumbers_;
    QSet<qint64> seenRangePages_;
    bool didReachRangeEnd_ = false;

    // The page numbers every one of which must have been on screen (none without a page range).
    QList<qint64> requiredRangePages() const;
};

} // namespace sorvel
