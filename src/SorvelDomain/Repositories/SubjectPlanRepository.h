#pragma once

#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Plan/CoverageActivity.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelDomain/Plan/PlannerActivityReceipts.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Plan/PlannerToday.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskQuizArtifactPreparation.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// The study plan of one subject: reading and watching it, starting, completing, skipping and
// finalizing tasks, settings, progress resets, task artifacts, coverage, section schedules and
// study focuses. Every operation takes the subject's set id first (except replayPendingStudyWork),
// may block and throws the implementation's error; never call one on the GUI thread. watchPlan,
// planReadIsCurrent and planBeacons return at once and never fail.
//
// The durable decorator and the replay engine refer to the operations by their order, which is
// kept here. skipTask and resetProgressWithBarrier are overloads: an implementation that overrides
// only some of them brings the others in with `using SubjectPlanRepository::skipTask;` (and so on).
class SubjectPlanRepository {
public:
    virtual ~SubjectPlanRepository() = default;

    // Default: validation, "Completed tasks are unavailable."
    virtual QList<DoneTodayItem> fetchDoneToday(const QString& setId);
    // Nothing when the subject has no plan yet. `projectionOnly` asks for the projection without the
    // hydrated tasks.
    virtual std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) = 0;
    // Default: fetchPlanSnapshot, with the reset stamp copied from the snapshot and no availability
    // or poll delay.
    virtual PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly);
    // Re-read snapshots of the subject's live plan state.
    virtual Channel<SubjectPlanSnapshot> watchPlan(const QString& setId) = 0;
    // Default: false.
    virtual bool planReadIsCurrent(const QString& setId);
    // One element per change of the subject's live plan state. Default: a channel that is closed
    // already.
    virtual Channel<std::monostate> planBeacons(const QString& setId);
    virtual std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                            const std::optional<CompletePlanTaskInput>& input) = 0;
    // Default: completeTask; the result carries only the snapshot (never a receipt).
    virtual std::optional<PlanTaskCompletionResult>
    completeTaskWithReceipt(const QString& setId, const QString& taskId,
                            const std::optional<CompletePlanTaskInput>& input);
    virtual std::optional<SubjectPlanSnapshot> finalizeAttempt(const QString& setId, const QString& taskId,
                                                               const QString& attemptId,
                                                               const FinalizePlanTaskAttemptInput& input) = 0;
    // Default: finalizeAttempt; the result carries only the snapshot.
    virtual std::optional<PlanTaskCompletionResult>
    finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId, const QString& attemptId,
                                   const FinalizePlanTaskAttemptInput& input);
    // Default: not configured ("Plan task start").
    virtual std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                         const std::optional<StartPlanTaskInput>& input);
    // Default: not configured ("Activity assessment admission").
    virtual std::optional<PlanTaskStartResult>
    admitAssessmentActivity(const QString& setId, const QString& activityId,
                            const AssessmentActivityAdmissionInput& input);
    // The sentence a plan's quiz task is refused with before it starts, when this plan makes no
    // quizzes for its tasks, so the learner is told where they asked; none (the default) when it
    // makes them.
    virtual std::optional<QString> planQuizRefusal() const;
    // Why no plan is built for the subject, whatever its settings hold, when none is: said where
    // its plan would show. Answers at once, on any thread. Default: nothing (plans are built).
    virtual std::optional<QString> planBuildRefusal(const QString& setId) const;
    // Why no reading is narrated, when none can be: said where narration would be offered, before
    // the learner asks. Answers at once, on any thread. Default: nothing (readings are narrated).
    virtual std::optional<QString> narrationRefusal() const;
    // Why saved focuses leave today's plan as it is, when they do: said where a save would announce
    // the rebuild. Answers at once, on any thread. Default: nothing (today is rebuilt).
    virtual std::optional<QString> focusRebuildRefusal() const;
    // An admission already acknowledged in the durable journal. Default: nothing.
    virtual std::optional<PlanTaskStartResult> resumeAssessmentActivity(const QString& setId, const QString& taskId,
                                                                        const std::optional<QString>& quizId);
    virtual std::optional<PlanTaskStartResult> startNextTask(const QString& setId,
                                                             const std::optional<StartNextPlanTaskInput>& input) = 0;
    virtual std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId) = 0;
    // Default: skipTask without the observed generation.
    virtual std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId,
                                                        std::optional<qint64> observedProgressResetGeneration);
    virtual std::optional<SubjectPlanSnapshot> recomputePlan(const QString& setId) = 0;
    // Default: recomputePlan; both flags are dropped.
    virtual std::optional<SubjectPlanSnapshot> recompute(const QString& setId, bool force, bool preserveTodayTasks);
    // Default: revision 0, no configuration and no daily new-card target.
    virtual LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString& setId);
    // Default: not configured ("learning-plan-config").
    virtual LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString& setId,
                                                                    qint64 expectedPlannerInputRevision,
                                                                    const LearningPlanConfigUpdate& config);
    // Default: not configured ("learning-plan-config").
    virtual LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString& setId,
                                                                    qint64 expectedPlannerInputRevision,
                                                                    qint64 targetNewCardsPerDay);
    // Default: not configured ("learning-plan-config").
    virtual void updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                            const std::optional<QString>& reviewStartDate, const QString& timeZone);
    // Default: not configured ("learning-plan-config").
    virtual void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                         const QString& timeZone);
    virtual std::optional<SubjectPlanSnapshot> resetProgress(const QString& setId) = 0;
    // Default: resetProgress, with the reset stamp copied from the snapshot.
    virtual PlanProgressResetResult resetProgressWithBarrier(const QString& setId);
    // Default: resetProgressWithBarrier without the operation id.
    virtual PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId);
    virtual std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& setId) = 0;
    virtual std::optional<CoverageActivityResult> reportCoverageActivity(const QString& setId,
                                                                         const CoverageActivityRequest& request) = 0;
    virtual PlanTaskArtifactResponse fetchQuizArtifact(const QString& setId, const QString& taskId) = 0;
    virtual PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                                      const QString& reason,
                                                                      std::optional<bool> force) = 0;
    // Default: prepareQuizArtifact with the input's reason ("launch" when it has none) and force.
    virtual PlanTaskQuizArtifactPreparationResult
    preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                const PreparePlanTaskQuizArtifactInput& input);
    virtual PlanTaskArtifactResponse fetchNarrationArtifact(const QString& setId, const QString& taskId) = 0;
    virtual PlanTaskArtifactResponse prepareNarrationArtifact(const QString& setId, const QString& taskId,
                                                              const QString& reason, std::optional<bool> force) = 0;
    // Default: the empty response (no artifact).
    virtual PlanTaskArtifactResponse getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                                 qint64 pageIndex);
    // Default: not configured ("section-schedule").
    virtual QList<SectionScheduleSource> fetchSectionSchedules(const QString& setId);
    // Default: not configured ("section-schedule").
    virtual QList<SectionScheduleSource> saveSectionSchedule(const QString& setId,
                                                             const QList<SectionSchedulePatch>& sections);
    // Flushes journalled plan work. Never fails. Default: nothing to do.
    virtual void replayPendingStudyWork();
    // Default: not configured ("coverage-units").
    virtual CoverageUnitsResponse fetchCoverageUnits(const QString& setId);
    // Default: not configured ("plan-activity").
    virtual PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& activity);
    // Default: not configured ("study-focuses").
    virtual StudyFocuses fetchStudyFocuses(const QString& setId);
    // Default: not configured ("study-focuses").
    virtual StudyFocuses saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write);

    // The hydrated plan: fetchPlanSnapshot with projectionOnly false.
    std::optional<SubjectPlanSnapshot> fetchPlan(const QString& setId);
};

// The cross-subject planner views. The implementations of SubjectPlanRepository implement it too,
// but a caller holding one must not assume the other.
class PlannerHomeRepository {
public:
    virtual ~PlannerHomeRepository() = default;

    virtual PlannerHomeResponse fetchPlannerHome(const QString& date, const QString& timeZone) = 0;
    // Returns at once; the channel is fed later.
    virtual Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone) = 0;
    // As above, after a home the caller read already: that one is not read again. Default: the
    // initial home is ignored.
    virtual Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone,
                                                          const std::optional<PlannerHomeResponse>& initial);
    // Default: nothing.
    virtual std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone);
    // As SubjectPlanRepository's: why the plans' quiz tasks do not start, for the views across
    // subjects that start them; none (the default) when they do.
    virtual std::optional<QString> planQuizRefusal() const;
};

} // namespace sorvel
