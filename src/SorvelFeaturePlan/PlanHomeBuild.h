#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"
#include "SorvelFeaturePlan/StatusCards/PlanBuildSteps.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class PlanHomePort;
class SetFilesRepository;
struct PlanHomeFlows;
template <class Part>
struct PlanHomeFlowContext;

// What the build screen reads while a subject has no usable plan: the subject's files with the
// ingest progress of those still being read, its build metadata and the files' schedules, and the
// values computed from them on every read (stage, steps, elapsed time, notes). The build start is
// kept per user and subject across launches and dropped when a plan with tasks arrives.
//
// Owned by the plan home's model, whose tasks its flows are (they end with the model); it reaches the
// model and the other parts through the model's port. Lives on the GUI thread; changed() follows
// every change of its published values.
class PlanHomeBuild : public QObject {
    Q_OBJECT
public:
    using IngestMap = PlanBuildSteps::IngestMap;

    using FlowContext = PlanHomeFlowContext<PlanHomeBuild>;

    PlanHomeBuild(PlanHomePort& home, QObject* parent);
    ~PlanHomeBuild() override;

    const std::optional<QList<SetFile>>& buildFiles() const { return buildFiles_; }
    const std::optional<SubjectBuildMetadata>& buildMetadata() const { return buildMetadata_; }
    // Ingest progress by file hash of the files still being read.
    const IngestMap& buildIngest() const { return buildIngest_; }
    const std::optional<QMap<QString, SetFileSchedule>>& buildSchedules() const { return buildSchedules_; }
    // The screen hands over the schedules another model just saved, so the build and out-of-plan
    // views see them before the next read.
    void setBuildSchedules(std::optional<QMap<QString, SetFileSchedule>> schedules);
    const QDateTime& buildClock() const { return buildClock_; }
    std::optional<QDateTime> buildStartedAt() const { return buildStartedAt_; }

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
    // The number of files when every one is left out of the plan, else 0; 0 while a build runs or
    // the files or schedules are unknown.
    qint64 filesOutOfPlanCount() const;
    // filesOutOfPlanCount, unless the subject has flashcards of its own.
    qint64 outOfPlanNoticeCount() const;
    // "plan.buildStart.<user or anonymous>.<set>": seconds since 1970 of the build start.
    QString buildStartKey() const;

    // Reads the subject's files (with the ingest progress of those still being read), its build
    // metadata and, while no plan exists and no build runs, the files' schedules; then moves the
    // build clock. One run at a time: a call during a run does nothing.
    void loadBuildFiles();
    // The build clock at `now`; while a build is active (or was seen active) the build start moves
    // back to the earliest running generation's start and is kept in the preferences.
    void updateBuildClock(const QDateTime& now);
    // The build clock at the model clock's now.
    void advanceBuildClock();
    // Repeats the build-files load every 10 s for at most 2,700 s, until a plan exists or the
    // subject waits for material with its files known. The screen cancels the handle when it goes
    // away or the application leaves the foreground; destruction cancels it too.
    TaskHandle runBuildClock();
    // A plan with tasks arrived: the build start is forgotten.
    void clearBuildStart();

signals:
    void changed();

private:
    void restoreBuildStart();
    SetFileIngestSummary studyCounts() const;
    bool isBuildStatusLive() const;
    bool hasPlanTasks() const;
    static void loadBuildFilesFlow(const FlowContext& context, const PlanHomeFlows& flows);
    static IngestMap loadIngestProgress(const FlowContext& context, const std::shared_ptr<SetFilesRepository>& repository,
                                        const QList<SetFile>& files, const IngestMap& fallback);

    PlanHomePort& home_;
    std::optional<QList<SetFile>> buildFiles_{};
    std::optional<SubjectBuildMetadata> buildMetadata_{};
    IngestMap buildIngest_{};
    std::optional<QMap<QString, SetFileSchedule>> buildSchedules_{};
    bool buildFilesLoading_ = false;
    QDateTime buildClock_{};
    bool sawActiveIngest_ = false;
    std::optional<QDateTime> buildStartedAt_{};
};

} // namespace sorvel
