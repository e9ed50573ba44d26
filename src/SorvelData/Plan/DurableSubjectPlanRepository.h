#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelData/Plan/PlannerMutationReplay.h"
#include "SorvelDomain/Plan/PlannerMutationJournalRecord.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <memory>

namespace sorvel {

class PlannerCanonicalSnapshotStore;
class PlannerMutationReplayEngine;

struct DurableSubjectPlanRepositoryEnvironment {
    // Stamps journal records and coverage reports.
    // Required.
    std::shared_ptr<Clock> clock;
    // Draws the client request ids of starts.
    std::shared_ptr<RandomSource> random = RandomSource::system();
    // The session's change road: every change of the plan is posted on it once the journal (or, for
    // the writes it does not keep, the server) took it; none: nowhere.
    std::shared_ptr<SorvelDomainEventCenter> events{};
};

// The plan of a signed-in user as the plan screens see it. Every action that changes the plan is
// written to the planner journal first and then sent by the replay engine, in journal order per
// subject; the caller gets its own action's outcome, or, while the server cannot be reached, the
// placeholder of a pending action, which still counts on this device. Reads hand the server's plan
// to the canonical snapshot store (a plan older than the subject's last progress reset is never
// shown), paint the pending completions and skips over it, and fall back to the stored plan when
// the network fails transiently. Everything else goes to `base` unchanged.
//
// A plain value over shared parts; usable from any thread but the GUI thread.
class DurableSubjectPlanRepository final : public SubjectPlanRepository {
public:
    using Environment = DurableSubjectPlanRepositoryEnvironment;

    DurableSubjectPlanRepository(std::shared_ptr<SubjectPlanRepository> base,
                                 std::shared_ptr<PlannerMutationReplayEngine> replayEngine,
                                 std::shared_ptr<PlannerCanonicalSnapshotStore> snapshotStore, Environment environment);

    // The journal record of an action: its id names the action, so the same action maps to one
    // record. `fallbackRequestId` names a start whose input carries no request id.
    PlannerMutationJournalRecord makeJournalRecord(const PlannerMutationJournalRecord::Payload& payload,
                                                   const std::optional<QString>& fallbackRequestId = std::nullopt) const;
    // The id trimmed, else a fresh "ios-planner-<uuid>".
    QString ensureClientRequestId(const std::optional<QString>& clientRequestId) const;
    // Whether a failed read may be answered from the stored plan.
    static bool isTransientReadError(const std::exception& error);

    QList<DoneTodayItem> fetchDoneToday(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) override;
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override;
    Channel<SubjectPlanSnapshot> watchPlan(const QString& setId) override;
    bool planReadIsCurrent(const QString& setId) override;
    Channel<std::monostate> planBeacons(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                    const std::optional<CompletePlanTaskInput>& input) override;
    std::optional<PlanTaskCompletionResult> completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                                    const std::optional<CompletePlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> finalizeAttempt(const QString& setId, const QString& taskId, const QString& attemptId,
                                                       const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskCompletionResult> finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId,
                                                                           const QString& attemptId,
                                                                           const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override;
    std::optional<PlanTaskStartResult> admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                               const AssessmentActivityAdmissionInput& input) override;
    std::optional<PlanTaskStartResult> resumeAssessmentActivity(const QString& setId, const QString& activityId,
                                                                const std::optional<QString>& quizId) override;
    std::optional<PlanTaskStartResult> startNextTask(const QString& setId,
                                                     const std::optional<StartNextPlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId,
                                                std::optional<qint64> observedProgressResetGeneration) override;
    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> recompute(const QString& setId, bool force, bool preserveTodayTasks) override;
    LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString& setId) override;
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            const LearningPlanConfigUpdate& config) override;
    LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            qint64 targetNewCardsPerDay) override;
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                    const std::optional<QString>& reviewStartDate, const QString& timeZone) override;
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone) override;
    std::optional<SubjectPlanSnapshot> resetProgress(const QString& setId) override;
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId) override;
    // The operation id of the journal's reset record is sent, not this one.
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId) override;
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& setId) override;
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString& setId,
                                                                 const CoverageActivityRequest& request) override;
    PlanTaskArtifactResponse fetchQuizArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                              const QString& reason, std::optional<bool> force) override;
    PlanTaskQuizArtifactPreparationResult preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                                                      const PreparePlanTaskQuizArtifactInput& input) override;
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskArtifactResponse prepareNarrationArtifact(const QString& setId, const QString& taskId, const QString& reason,
                                                      std::optional<bool> force) override;
    PlanTaskArtifactResponse getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                         qint64 pageIndex) override;
    QList<SectionScheduleSource> fetchSectionSchedules(const QString& setId) override;
    QList<SectionScheduleSource> saveSectionSchedule(const QString& setId,
                                                     const QList<SectionSchedulePatch>& sections) override;
    void replayPendingStudyWork() override;
    CoverageUnitsResponse fetchCoverageUnits(const QString& setId) override;
    PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& activity) override;
    StudyFocuses fetchStudyFocuses(const QString& setId) override;
    StudyFocuses saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write) override;

private:
    std::optional<PlanTaskCompletionResult> runCompletion(const PlannerMutationJournalRecord::Payload& payload);
    std::optional<PlanTaskStartResult> runStart(const PlannerMutationJournalRecord& record, bool handOff);
    std::optional<PlanTaskCompletionResult> adoptCompletionResult(const std::optional<PlanTaskCompletionResult>& reply,
                                                                  const QString& setId);
    std::optional<PlanTaskStartResult> adoptStartResult(const std::optional<PlanTaskStartResult>& reply, const QString& setId);
    std::optional<PlanTaskStartResult> startResultFromValue(const PlannerMutationReplayValue& value, const QString& setId);
    std::optional<SubjectPlanSnapshot> refreshedCanonicalSnapshot(const QString& setId);
    PlanProgressResetResult runJournalledReset(const QString& setId);
    void announce(SorvelDomainEvent::Areas areas, const QString& setId) const;
    // The store takes the snapshot once more (merged when current, else the stored one checked).
    void handOff(const std::optional<SubjectPlanSnapshot>& snapshot, const QString& setId);

    std::shared_ptr<SubjectPlanRepository> base_;
    std::shared_ptr<PlannerMutationReplayEngine> engine_;
    std::shared_ptr<PlannerCanonicalSnapshotStore> store_;
    Environment environment_;
};

} // namespace sorvel
