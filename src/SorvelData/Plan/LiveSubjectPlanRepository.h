/*
 * Declares one object that answers two repository interfaces over the network: the plan of a
 * single subject and the planner home across a day. The user is fixed at construction, so calls
 * name at most a subject, a task or a date. What a caller may want to swap, such as the ledger,
 * the clock and the source of random values, arrives together in an environment struct. One-shot
 * operations return a value, while live streams return a `Channel`. Reads and watches meet in the
 * ledger: when both use the same one, the coverage of a finished read can spare a watch its own.
 */
#pragma once

#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Plan/PlanWatchSessions.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QString>
#include <memory>

namespace sorvel {

// Only pointers and references to these two appear below, so declarations are enough. Code that
// creates one or calls into it must include its header.
class HostedServices;
class RandomSource;

// An aggregate with defaults for everything but the clock. The two kinds of pointer differ in
// ownership: the shared ones keep their objects alive as long as the repository's copy of this
// struct, while `hostedServices` is a plain pointer, so an object passed there must outlive the
// repository.
struct LiveSubjectPlanRepositoryEnvironment {
    // The document database of the watches and of the settings read; null: the process's.
    const HostedServices* hostedServices = nullptr;
    // The session's completion phases, which the plan watches follow; none: they follow nothing.
    std::shared_ptr<PlannerCompletionPhaseRegistry> completionPhases{};
    // The watches' pacing; required (`PlanBeaconReadPacer::Clock::system()` in the program).
    PlanBeaconReadPacer::Clock pacingClock;
    // The default is the ledger of the whole process, so reads reported by one repository can be
    // joined by watches made elsewhere. Giving a separate ledger cuts that link: a watch on
    // another ledger can't see these reads and will start its own.
    std::shared_ptr<PlanReadLedger> ledger = PlanReadLedger::shared();
    // The operation ids of progress resets; null: the system's.
    std::shared_ptr<RandomSource> random{};
};

// The network plan repository of one signed-in user: every plan operation is a request of the
// plan API; full plan reads are reported to the read ledger; the plan settings are read from the
// subject's set document; the live streams are the watches over the planner-state documents. Holds
// no state of its own; safe from any thread.
class LiveSubjectPlanRepository final : public SubjectPlanRepository, public PlannerHomeRepository {
public:
    using SubjectPlanRepository::resetProgressWithBarrier;
    using SubjectPlanRepository::skipTask;
    using PlannerHomeRepository::watchPlannerHome;

    // Takes all three by value, so a caller may move them in or keep its own copies. An
    // environment left at its defaults still lacks a pacing clock, and calling an empty
    // `std::function` throws.
    LiveSubjectPlanRepository(PlanAPI api, QString uid, LiveSubjectPlanRepositoryEnvironment environment);

    // The reference points into this object and is valid only while the repository lives; copy the
    // value to keep it longer. The same goes for `uid()`.
    const PlanAPI& api() const { return api_; }
    const QString& uid() const { return uid_; }

    // ---- SubjectPlanRepository ----

    QList<DoneTodayItem> fetchDoneToday(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) override;
    // Returns the richer reply type that `readCoverage` accepts, so this form carries what the
    // ledger needs to compare a read with the beacons seen.
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override;
    Channel<SubjectPlanSnapshot> watchPlan(const QString& setId) override;
    bool planReadIsCurrent(const QString& setId) override;
    // The element is `std::monostate`, so a beacon carries no plan data. It tells a consumer only
    // that something happened; the plan itself has to be fetched separately.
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
    std::optional<PlanTaskStartResult> startNextTask(const QString& setId,
                                                     const std::optional<StartNextPlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId) override;
    // Redeclaring this name hides the base class's overloads, which the `using` lines above bring
    // back for calls made through this type. An empty generation is a distinct value from
    // generation 0, so don't replace one by the other.
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId,
                                                std::optional<qint64> observedProgressResetGeneration) override;
    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& setId) override;
    // Two neighbouring `bool` arguments: swapping `force` and `preserveTodayTasks` still compiles,
    // so check the order at each call.
    std::optional<SubjectPlanSnapshot> recompute(const QString& setId, bool force, bool preserveTodayTasks) override;
    LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString& setId) override;
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            const LearningPlanConfigUpdate& config) override;
    LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            qint64 targetNewCardsPerDay) override;
    // Returns nothing, unlike the two settings updates above. A caller that needs the settings
    // after the change has to call `fetchLearningPlanSettings`.
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                    const std::optional<QString>& reviewStartDate, const QString& timeZone) override;
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone) override;
    std::optional<SubjectPlanSnapshot> resetProgress(const QString& setId) override;
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId) override;
    // Lets the caller choose the operation id, so the same id can be passed again when one reset
    // is repeated. The overload above has no id to take from its caller.
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId) override;
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& setId) override;
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString& setId,
                                                                 const CoverageActivityRequest& request) override;
    PlanTaskArtifactResponse fetchQuizArtifact(const QString& setId, const QString& taskId) override;
    // `force` has three states: empty, `false` and `true`. Empty means that the caller said
    // nothing, which is not the same argument as an explicit `false`.
    PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                              const QString& reason, std::optional<bool> force) override;
    PlanTaskQuizArtifactPreparationResult preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                                                      const PreparePlanTaskQuizArtifactInput& input) override;
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskArtifactResponse prepareNarrationArtifact(const QString& setId, const QString& taskId, const QString& reason,
                                                      std::optional<bool> force) override;
    // Finds the narration by file hash and page instead of by task id, for callers that have a
    // page but no task.
    PlanTaskArtifactResponse getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                         qint64 pageIndex) override;
    QList<SectionScheduleSource> fetchSectionSchedules(const QString& setId) override;
    QList<SectionScheduleSource> saveSectionSchedule(const QString& setId,
                                                     const QList<SectionSchedulePatch>& sections) override;
    // Does nothing: the class has no member that could hold queued work, so there is nothing here
    // to replay.
    void replayPendingStudyWork() override {}
    CoverageUnitsResponse fetchCoverageUnits(const QString& setId) override;
    PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& activity) override;
    StudyFocuses fetchStudyFocuses(const QString& setId) override;
    StudyFocuses saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write) override;

    // ---- PlannerHomeRepository ----

    PlannerHomeResponse fetchPlannerHome(const QString& date, const QString& timeZone) override;
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone) override;
    // `initial` lets a caller hand over a response it already has; empty says that it has none.
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone,
                                                  const std::optional<PlannerHomeResponse>& initial) override;
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) override;

    // ---- the parts of its own ----

    // The subject's plan settings from its set document: from the server, else this session's local
    // copy. Not configured or no user: notConfigured("Firebase"); no such document: validation
    // "Flashcard set not found".
    static LearningPlanSettingsSnapshot readLearningPlanSettings(const HostedServices& services, const QString& uid,
                                                                 const QString& setId);
    // The coverage a plan read reports to the ledger.
    static PlanReadCoverage readCoverage(const PlanSnapshotReadResult& reply);

private:
    // The private helpers are `const`, as is the resolved `HostedServices` reference, so they can
    // be used from `const` and non-`const` methods alike.
    PlanWatchContext watchContext() const;
    const HostedServices& hostedServices() const;
    QString newOperationId() const;

    // Members are initialised in this order, whatever the order in the constructor's initialiser
    // list, so an initialiser may rely only on members declared above its own.
    PlanAPI api_;
    QString uid_;
    LiveSubjectPlanRepositoryEnvironment environment_;
};

} // namespace sorvel
