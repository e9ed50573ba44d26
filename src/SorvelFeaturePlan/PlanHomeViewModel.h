#pragma once

#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanQuizLaunchRequest.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Progress/MasteryRecords.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCardModel.h"
#include "SorvelFeaturePlan/PlanBuildSteps.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePlatform.h"
#include "SorvelFeaturePlan/PlanObjectives.h"
#include "SorvelFeaturePlan/PlanReadPresentation.h"
#include "SorvelFeaturePlan/PlanRowNarrationStatus.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <compare>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvel {

// The state and actions behind the plan home of one subject: it holds the plan on screen and keeps
// it current (cached plan at start, reads with retries and recovery, the live plan watch), and
// carries out the learner's actions on it (opening and starting tasks, start-next and the
// successor of a completion, optimistic completion and skip, progress reset, recompute).
//
// Lives on the GUI thread. Every published value is a property with its own change signal. Work
// that waits (repository calls, the injected clock's sleeps, the live stream) runs on the worker
// pool in tasks the model owns; they touch the state only on the GUI thread and only while the
// model lives, and destruction cancels all of them. Operations that reach the server never throw:
// they report through the published values and the toast. Texts from the server (start errors)
// are shown as plain text, never as rich text.
class PlanHomeSettings;

class PlanHomeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QList<sorvel::SetFile>> buildFiles READ buildFiles NOTIFY buildFilesChanged)
    Q_PROPERTY(std::optional<sorvel::SubjectBuildMetadata> buildMetadata READ buildMetadata NOTIFY buildMetadataChanged)
    Q_PROPERTY(IngestMap buildIngest READ buildIngest NOTIFY buildIngestChanged)
    Q_PROPERTY(QDateTime buildClock READ buildClock NOTIFY buildClockChanged)
    Q_PROPERTY(bool planStillConverging READ planStillConverging NOTIFY planStillConvergingChanged)
    Q_PROPERTY(bool planNotConfigured READ planNotConfigured NOTIFY planNotConfiguredChanged)
    Q_PROPERTY(std::optional<sorvel::SubjectPlanSnapshot> snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(sorvel::PlanReadPresentation planReadPresentation READ planReadPresentation NOTIFY planReadPresentationChanged)
    Q_PROPERTY(bool showLoadingRetry READ showLoadingRetry NOTIFY showLoadingRetryChanged)
    Q_PROPERTY(QSet<QString> completingTaskIds READ completingTaskIds NOTIFY completingTaskIdsChanged)
    Q_PROPERTY(bool recomputePending READ recomputePending NOTIFY recomputePendingChanged)
    Q_PROPERTY(bool resetProgressPending READ resetProgressPending NOTIFY resetProgressPendingChanged)
    Q_PROPERTY(bool recomputeJustSucceeded READ recomputeJustSucceeded NOTIFY recomputeJustSucceededChanged)
    Q_PROPERTY(bool resetProgressJustSucceeded READ resetProgressJustSucceeded NOTIFY resetProgressJustSucceededChanged)
    Q_PROPERTY(std::optional<QString> budgetPausedSubjects READ budgetPausedSubjects NOTIFY budgetPausedSubjectsChanged)
    Q_PROPERTY(std::optional<sorvel::SubjectPlanTask> readingTask READ readingTask NOTIFY readingTaskChanged)
    Q_PROPERTY(std::optional<QString> excerptToast READ excerptToast NOTIFY excerptToastChanged)
    Q_PROPERTY(std::optional<QString> warmupCreditText READ warmupCreditText NOTIFY warmupCreditTextChanged)
    Q_PROPERTY(QList<sorvel::Quiz> warmupQuizzes READ warmupQuizzes NOTIFY warmupQuizzesChanged)
    Q_PROPERTY(QSet<QString> warmupOpenedIds READ warmupOpenedIds NOTIFY warmupOpenedIdsChanged)
    Q_PROPERTY(std::optional<sorvel::SubjectLoOverview> loOverview READ loOverview NOTIFY loOverviewChanged)
    Q_PROPERTY(sorvel::PlanObjectivesAvailability spanObjectives READ spanObjectives NOTIFY spanObjectivesChanged)
    Q_PROPERTY(QSet<QString> dismissedPlanNoticeIds READ dismissedPlanNoticeIds NOTIFY dismissedPlanNoticeIdsChanged)
    Q_PROPERTY(std::optional<sorvel::PlanTaskOpeningState> successorLaunchState READ successorLaunchState NOTIFY successorLaunchStateChanged)
    Q_PROPERTY(NarrationStatuses narrationStatusByTaskId READ narrationStatusByTaskId NOTIFY narrationStatusByTaskIdChanged)

public:
    using OpenTab = PlanHomeOpenTab;

    using Platform = PlanHomePlatform;
    using NarrationStatuses = QHash<QString, PlanRowNarrationStatus>;
    using IngestMap = PlanBuildSteps::IngestMap;

    // The position of a snapshot in the server's projection history, compared field by field in
    // this order; a missing revision or time is the smallest value, a missing reset generation 0.
    struct ProjectionKey {
        qint64 progressResetGeneration = 0;
        qint64 inputsRevision = 0;
        QString date{};
        qint64 projectionRevision = 0;
        qint64 artifactRevision = 0;
        qint64 coverageRevision = 0;
        qint64 planRevision = 0;
        qint64 serverGeneratedAtMs = 0;
        qint64 asOfMs = 0;

        static ProjectionKey of(const SubjectPlanSnapshot& snapshot);
        std::strong_ordering operator<=>(const ProjectionKey& other) const;
        bool operator==(const ProjectionKey&) const = default;
    };

    // An optimistic completion in flight: the reset generation it was made under and its time, which
    // every later snapshot it is laid over keeps.
    struct OptimisticCompletion {
        qint64 generation = 0;
        QDateTime completedAt{};
    };

    PlanHomeViewModel(PlanFeatureDependencies dependencies, QString setId, OpenTab onOpenTab = {},
                      Platform platform = {}, QObject* parent = nullptr);
    ~PlanHomeViewModel() override;

    // How long a success flag (recompute, reset, settings saved) stays up.
    static constexpr std::chrono::milliseconds successFlash{1200};

    // ---- published state ----
    const std::optional<QList<SetFile>>& buildFiles() const { return buildFiles_; }
    const std::optional<SubjectBuildMetadata>& buildMetadata() const { return buildMetadata_; }
    // Ingest progress by file hash of the files still being read.
    const IngestMap& buildIngest() const { return buildIngest_; }
    const std::optional<QMap<QString, SetFileSchedule>>& buildSchedules() const { return buildSchedules_; }
    // The screen hands over the schedules another model just saved, so the build and out-of-plan
    // views see them before the next read.
    void setBuildSchedules(std::optional<QMap<QString, SetFileSchedule>> schedules);
    const QDateTime& buildClock() const { return buildClock_; }
    bool planStillConverging() const { return planStillConverging_; }
    bool planNotConfigured() const { return planNotConfigured_; }
    const std::optional<SubjectPlanSnapshot>& snapshot() const { return snapshot_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const PlanReadPresentation& planReadPresentation() const { return planReadPresentation_; }
    bool showLoadingRetry() const { return showLoadingRetry_; }
    const QSet<QString>& completingTaskIds() const { return completingTaskIds_; }
    bool recomputePending() const { return recomputePending_; }
    bool resetProgressPending() const { return resetProgressPending_; }
    bool recomputeJustSucceeded() const { return recomputeJustSucceeded_; }
    bool resetProgressJustSucceeded() const { return resetProgressJustSucceeded_; }
    const std::optional<QString>& budgetPausedSubjects() const { return budgetPausedSubjects_; }
    const std::optional<SubjectPlanTask>& readingTask() const { return readingTask_; }
    // Plain text.
    const std::optional<QString>& excerptToast() const { return excerptToast_; }
    const std::optional<QString>& warmupCreditText() const { return warmupCreditText_; }
    // Warm-up quizzes still offered, newest first.
    const QList<Quiz>& warmupQuizzes() const { return warmupQuizzes_; }
    // Listed warm-up quizzes the learner has begun; only grows.
    const QSet<QString>& warmupOpenedIds() const { return warmupOpenedIds_; }
    // Finished warm-up quizzes, never listed again; only grows.
    const QSet<QString>& warmupDoneIds() const { return warmupDoneIds_; }
    const std::optional<SubjectLoOverview>& loOverview() const { return loOverview_; }
    const PlanObjectivesAvailability& spanObjectives() const { return spanObjectives_; }
    const std::optional<QDateTime>& objectivesRefreshedAt() const { return objectivesRefreshedAt_; }
    const QSet<QString>& dismissedPlanNoticeIds() const { return dismissedPlanNoticeIds_; }
    const std::optional<PlanTaskOpeningState>& successorLaunchState() const { return successorLaunchState_; }
    // Entries stay for the life of the model.
    const NarrationStatuses& narrationStatusByTaskId() const { return narrationStatusByTaskId_; }

    // ---- owned parts ----
    PlanHomeSettings& settings() { return *settings_; }
    const PlanHomeSettings& settings() const { return *settings_; }

    // ---- fixed and inner state ----
    const PlanFeatureDependencies& dependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }
    // The host's way to other tabs of the subject; empty when it gave none.
    const OpenTab& onOpenTab() const { return onOpenTab_; }
    std::optional<QDateTime> buildStartedAt() const { return buildStartedAt_; }
    qint64 planReadGeneration() const { return planReadGeneration_; }
    const std::optional<StartNextPlanTaskInput>& pendingStartNextInput() const { return pendingStartNextInput_; }
    const QHash<QString, OptimisticCompletion>& pendingOptimisticCompletedTaskGenerations() const
    {
        return pendingOptimisticCompletedTaskGenerations_;
    }
    const QHash<QString, qint64>& pendingOptimisticSkippedTaskGenerations() const
    {
        return pendingOptimisticSkippedTaskGenerations_;
    }
    bool liveProjectionRunning() const { return liveProjectionTask_.isValid() && !liveProjectionTask_.isCancelled(); }
    bool liveProjectionPaused() const { return liveProjectionPaused_; }

    // ---- derived values ----
    // The exam date of the shown plan when it has passed: the next assessment date (when present,
    // also when malformed), else the milestones' exam date, as a "yyyy-MM-dd" day before the plan's.
    std::optional<QString> passedExamDate() const;
    bool isDoneForToday() const;
    QList<SubjectPlanTask> todoTasks() const;
    // The first task to do after the one matching `task` (by identity, either way round).
    std::optional<SubjectPlanTask> nextTodoTask(const SubjectPlanTask& task) const;
    // Hides a plan notice for the life of the model.
    void dismissPlanNotice(const QString& noticeId);
    // ---- plan build status (recomputed from the current values on every read) ----
    PlanBuildStage buildStage() const;
    // The build files that are study sources, in order; none before the first file read.
    std::optional<QList<SetFile>> studyBuildFiles() const;
    QList<ProcessingGeneration> processingGenerations() const;
    bool isBuildActive() const;
    // Build clock minus build start, never below 0; 0 without a start.
    double buildElapsedSeconds() const;
    QList<PlanBuildStep> buildSteps() const;
    std::optional<QString> buildRemainingTimeNote() const;
    bool onlyGenerationsPending() const;
    bool canStartPlanBuild() const;
    // The warm-up quizzes the build screen may offer: none of a file left out of the study or
    // failed.
    QList<Quiz> buildWarmupQuizzes() const;
    // The number of files when every one is left out of the plan, else 0; 0 while a build runs or
    // the files or schedules are unknown.
    qint64 filesOutOfPlanCount() const;
    // filesOutOfPlanCount, unless the subject has flashcards of its own.
    qint64 outOfPlanNoticeCount() const;
    // "plan.buildStart.<user or anonymous>.<set>": seconds since 1970 of the build start.
    QString buildStartKey() const;
    // Per user and subject, so one learner's dismissal never hides another's note.
    QString warmupCreditDismissedKey() const;
    // Hides the warm-up credit note for good.
    void dismissWarmupCredit();
    // Shows the quick quiz credit note once a plan exists and a warm-up quiz is finished, counting the
    // distinct objectives the finished ones measured.
    void refreshWarmupCredit();
    // Reads the subject's files (with the ingest progress of those still being read), its build
    // metadata and, while no plan exists and no build runs, the files' schedules; then moves the
    // build clock. One run at a time: a call during a run does nothing.
    void loadBuildFiles();
    // The build clock at `now`; while a build is active (or was seen active) the build start moves
    // back to the earliest running generation's start and is kept in the preferences.
    void updateBuildClock(const QDateTime& now);
    // Repeats the build-files load every 10 s for at most 2,700 s, until a plan exists or the
    // subject waits for material with its files known. The screen cancels the handle when it goes
    // away or the application leaves the foreground; destruction cancels it too.
    TaskHandle runBuildClock();
    // Fills budgetPausedSubjects with the names of the subjects today's study time goes to.
    void loadBudgetPausedSubjects();

    // ---- learning objectives ----
    // Reads the objective overview and the objectives of today's open tasks' page spans; an
    // unforced refresh within 30 s of the last one does nothing.
    void refreshObjectives(bool force);
    // Objectives were published but the overview does not hold them yet.
    bool objectivesAwaitingOverview() const;
    // The learning-objectives card of the subject: the build's objectives facet, the overview, the
    // page spans of today's open tasks and the build files' names.
    LearningObjectivesCardModel learningObjectivesCard() const;
    // The key of the task's first page span with a file; none without one.
    static std::optional<QString> taskSpanKey(const SubjectPlanTask& task);
    static std::optional<PlanTaskObjectivesState> objectivesState(const SubjectPlanTask& task,
                                                                  const PlanObjectivesAvailability& availability);
    static std::optional<QString> objectivesSummaryText(bool projectionPending,
                                                        const std::optional<QList<QuizLoProgress::Objective>>& objectives);
    static QString objectiveCountText(qint64 count);

    // ---- excerpt hand-off ----
    // Closes the reader, copies the prompt and opens the chat with it as a draft; without a
    // workspace to open, says where the prompt went.
    void sendExcerptToChat(const PdfExcerptHandoff& handoff);
    static QString excerptToastText(const PdfExcerptHandoff& handoff, bool copied);

    // ---- snapshots ----
    // Every task carries the snapshot's reset generation (none when it has none).
    static SubjectPlanSnapshot stampResetGeneration(SubjectPlanSnapshot snapshot);
    // The one door through which snapshots reach the screen: drops one older than the shown plan,
    // caches it, lays the completions and skips in flight of its reset generation over it.
    // `isBuilding` only for a snapshot that came with a "building" read.
    void applySnapshot(const std::optional<SubjectPlanSnapshot>& snapshot, bool isBuilding);
    // Takes back an optimistic completion or skip whose write failed.
    void rollbackOptimisticChange(const QString& taskId, bool wasSkip);

    // ---- reads ----
    void loadPlan();
    // `done` runs on this thread once the read has ended (not when the model went first).
    void refetchSnapshot(std::function<void()> done = {});
    void refreshOnForeground();
    void recomputePlan();

    // ---- live projection ----
    void startLiveProjection();
    void resumeLiveProjection();
    // True stops the projection until the flag is cleared and resumeLiveProjection is called.
    void setLiveProjectionPaused(bool paused);

    // ---- opening tasks ----
    // Shows the text for about 4 s; a newer text restarts the period.
    void showToast(const QString& text);
    QString noTaskMessage() const;
    void handleTaskLaunchOutcome(const SubjectPlanTask& task, const std::optional<QDateTime>& tappedAt);
    // A tapped task or a payload naming one. A second launch of the same id while one runs joins it.
    void launchTask(const QString& taskId, const std::optional<SubjectPlanTask>& task,
                    std::optional<qint64> observedProgressResetGeneration, const std::optional<QDateTime>& tappedAt);
    // Whether a launch of this task id still runs (one more tap would join it).
    bool isLaunchingTask(const QString& taskId) const;
    void clearReadingTask();

    // ---- start-next and successor ----
    void startNextTask(const QString& clientSource);
    void continueAfterReading();
    std::optional<SubjectPlanTask> applySuccessorStart(const std::optional<PlanTaskStartResult>& result,
                                                       const StartNextPlanTaskInput& input, bool scheduleRetry);
    void retrySuccessorLaunch();
    void openNextTaskAfterReset(const StartNextPlanTaskInput& input, std::optional<qint64> observedProgressResetGeneration);

    // ---- completion, skip and reset ----
    void completeTask(const SubjectPlanTask& task);
    void skipTask(const SubjectPlanTask& task);
    void resetProgress();

    // ---- narration ----
    // Asks the server to prepare a reading task's narration and polls until it is ready (every 2 s,
    // 60 reads at most); one preparation per task at a time. After a failure the next request asks
    // for a new narration.
    void prepareNarration(const SubjectPlanTask& task);
    // The text of the quick quiz credit note.
    static QString warmupCreditMessage(qint64 objectiveCount);

signals:
    void buildFilesChanged();
    void buildMetadataChanged();
    void buildIngestChanged();
    void buildSchedulesChanged();
    void buildClockChanged();
    void planStillConvergingChanged();
    void planNotConfiguredChanged();
    void snapshotChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void planReadPresentationChanged();
    void showLoadingRetryChanged();
    void completingTaskIdsChanged();
    void recomputePendingChanged();
    void resetProgressPendingChanged();
    void recomputeJustSucceededChanged();
    void resetProgressJustSucceededChanged();
    void budgetPausedSubjectsChanged();
    void readingTaskChanged();
    void excerptToastChanged();
    void warmupCreditTextChanged();
    void warmupQuizzesChanged();
    void warmupOpenedIdsChanged();
    void loOverviewChanged();
    void spanObjectivesChanged();
    void dismissedPlanNoticeIdsChanged();
    void successorLaunchStateChanged();
    void narrationStatusByTaskIdChanged();

private:
    friend class PlanHomeSettings;
    using FlowContext = PlanHomeFlowContext;
    enum class RefreshedTask { advanced, missing, todo };

    // Sets a published value and signals when it changed.
    template <class T>
    void assign(T& member, T value, void (PlanHomeViewModel::*changed)())
    {
        if (member == value)
            return;
        member = std::move(value);
        (this->*changed)();
    }
    FlowContext flowContext();
    // Runs `flow` on the worker pool as a task of the model.
    TaskHandle spawn(std::function<void()> flow);

    void setSnapshot(std::optional<SubjectPlanSnapshot> snapshot);
    void clearShownPlan();
    void setPlanReadPresentation(PlanReadPresentation presentation);
    void advanceBuildClock();
    void restoreBuildStart();
    void clearBuildStart();
    SetFileIngestSummary studyCounts() const;
    static void loadBuildFilesFlow(const FlowContext& context);
    static void warmupPass(const FlowContext& context, const std::shared_ptr<QuizzesRepository>& quizzes,
                           const std::optional<QList<Quiz>>& listed);
    static void refreshWarmupCreditFlow(const FlowContext& context);
    static void refreshObjectivesFlow(const FlowContext& context, bool force);
    // The objectives facet's inflight states by source key; none when any level is missing.
    using ObjectivesFingerprint = std::optional<QMap<QString, std::optional<QString>>>;
    static ObjectivesFingerprint objectivesFingerprint(const std::optional<SubjectBuildMetadata>& metadata);
    void startObjectivesRefresh();
    void startWarmupCreditRefresh();
    static IngestMap loadIngestProgress(const FlowContext& context, const std::shared_ptr<SetFilesRepository>& repository,
                                        const QList<SetFile>& files, const IngestMap& fallback);
    bool isBuildStatusLive() const;
    std::optional<QTimeZone> zoneNamed(const QString& identifier) const;
    std::optional<SubjectPlanSnapshot> steadySnapshot() const;

    // Reads.
    qint64 beginPlanRead(bool wasEmpty);
    void finishPlanRead(qint64 generation);
    void applyReadResult(const PlanSnapshotReadResult& result);
    void scheduleBuildingRecovery(std::optional<qint64> nextPollAfterMilliseconds);
    void handleReadFailure(const std::exception_ptr& error, qint64 generation);
    void startPlanRecovery();
    // A recompute or a progress reset: guarded by the pending flags, shown through them, its new
    // plan applied (or, for a reset without one, the plan cleared), a quiet read, a success pulse.
    struct PlanAction {
        std::function<std::optional<SubjectPlanSnapshot>(SubjectPlanRepository&, const QString&)> call;
        QString failureText;
        bool PlanHomeViewModel::*pending;
        void (PlanHomeViewModel::*pendingChanged)();
        bool PlanHomeViewModel::*succeeded;
        void (PlanHomeViewModel::*succeededChanged)();
        bool clearsWithoutPlan;
    };
    void runPlanAction(PlanAction action);
    void pulse(bool PlanHomeViewModel::*flag, void (PlanHomeViewModel::*changed)());
    qint64 startLoadPlan();
    // `stampForeground` records a successful read as the last foreground refresh.
    static void loadPlanFlow(const FlowContext& context, qint64 generation, bool stampForeground = false);
    static void refetchFlow(const FlowContext& context);
    static void projectionFlow(const FlowContext& context, Channel<SubjectPlanSnapshot> stream);

    // Opening and starting tasks.
    RefreshedTask takeRefreshedPlan(const QString& taskId, const SubjectPlanSnapshot& refreshed,
                                    std::optional<SubjectPlanTask>& candidate);
    void launchCandidate(const FlowContext& context, std::optional<SubjectPlanTask> candidate, const QString& taskId,
                         std::optional<qint64> generation, const std::optional<QDateTime>& tappedAt);
    static std::optional<SubjectPlanTask> startTaskOnServer(const FlowContext& context, const SubjectPlanTask& task);
    std::optional<SubjectPlanTask> acceptTaskStart(const SubjectPlanTask& task, const PlanTaskStartResult& result);
    static QString newRequestId(const FlowContext& context, const QString& prefix);
    static StartNextPlanTaskInput newStartNextInput(const FlowContext& context, const QString& prefix,
                                                    const QString& clientSource);
    static std::optional<SubjectPlanTask> startNextTaskFlow(const FlowContext& context, const QString& clientSource);
    std::optional<SubjectPlanTask> acceptStartNext(const std::optional<PlanTaskStartResult>& result,
                                                   const StartNextPlanTaskInput& input);
    std::optional<SubjectPlanTask> waitForSuccessor(const PlanTaskStartResult& result,
                                                    const StartNextPlanTaskInput& input, bool scheduleRetry);
    void startSuccessorRetryTask(std::function<void(const FlowContext&)> body);
    static void runSuccessorRetries(const FlowContext& context);
    static void startNextAfterQuiz(const FlowContext& context, bool scheduleRetry);
    void successorSendFailed(const std::exception_ptr& error, const StartNextPlanTaskInput& input);

    // Narration.
    void setNarrationStatus(const QString& taskId, PlanRowNarrationStatus status);
    static void runNarrationPreparation(const FlowContext& context, const QString& taskId, bool wasFailed);
    // True once the narration is ready; false when it failed or the reads ran out.
    static bool pollNarration(const FlowContext& context, const QString& taskId, const PlanTaskArtifactResponse& first);

    // Completion and skip.
    void writeOptimistically(const SubjectPlanTask& task, bool isSkip);
    void sendOptimisticWrite(const SubjectPlanTask& task, bool isSkip);
    void finishWrite(const QString& taskId);
    bool acceptCompletion(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result);
    void acceptSkip(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result);

    PlanFeatureDependencies dependencies_;
    QString setId_;
    OpenTab onOpenTab_;
    Platform platform_;
    // Owned parts (children of the model).
    PlanHomeSettings* settings_;

    std::optional<QList<SetFile>> buildFiles_{};
    std::optional<SubjectBuildMetadata> buildMetadata_{};
    IngestMap buildIngest_{};
    std::optional<QMap<QString, SetFileSchedule>> buildSchedules_{};
    bool buildFilesLoading_ = false;
    QDateTime buildClock_{};
    bool planStillConverging_ = false;
    bool planNotConfigured_ = false;
    bool sawActiveIngest_ = false;
    std::optional<QDateTime> buildStartedAt_{};
    std::optional<SubjectPlanSnapshot> snapshot_{};
    bool isLoading_ = false;
    std::optional<QString> errorMessage_{};
    PlanReadPresentation planReadPresentation_{};
    bool showLoadingRetry_ = false;
    QSet<QString> completingTaskIds_{};
    bool recomputePending_ = false;
    bool resetProgressPending_ = false;
    bool recomputeJustSucceeded_ = false;
    bool resetProgressJustSucceeded_ = false;
    std::optional<QString> budgetPausedSubjects_{};
    std::optional<SubjectPlanTask> readingTask_{};
    std::optional<QString> excerptToast_{};
    std::optional<QString> warmupCreditText_{};
    QList<Quiz> warmupQuizzes_{};
    QSet<QString> warmupOpenedIds_{};
    QSet<QString> warmupDoneIds_{};
    std::optional<SubjectLoOverview> loOverview_{};
    PlanObjectivesAvailability spanObjectives_{};
    std::optional<QDateTime> objectivesRefreshedAt_{};
    QSet<QString> dismissedPlanNoticeIds_{};
    std::optional<PlanTaskOpeningState> successorLaunchState_{};
    NarrationStatuses narrationStatusByTaskId_{};
    QHash<QString, TaskHandle> narrationPreparationTasks_{};

    QHash<QString, SubjectPlanSnapshot> preCompletionSnapshotsByTaskId_{};
    QHash<QString, OptimisticCompletion> pendingOptimisticCompletedTaskGenerations_{};
    QHash<QString, qint64> pendingOptimisticSkippedTaskGenerations_{};
    // Ids (trimmed) of the task launches in progress.
    QSet<QString> launchingTaskIds_{};
    TaskHandle excerptToastDismissTask_{};
    TaskHandle successorRetryTask_{};
    std::optional<StartNextPlanTaskInput> pendingStartNextInput_{};
    TaskHandle liveProjectionTask_{};
    bool liveProjectionPaused_ = false;
    bool cachedPlanResumePending_ = false;
    TaskHandle planLoadingRetryTask_{};
    TaskHandle planRecoveryTask_{};
    qint64 planReadGeneration_ = 0;
    std::optional<QDateTime> lastForegroundRefreshAt_{};
    // Every task the model started, cancelled at destruction.
    TaskBag tasks_{};
};

} // namespace sorvel
