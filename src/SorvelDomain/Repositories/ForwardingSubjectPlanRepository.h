/*
 * Declares the forwarding bases for two separate ports, the plan of one subject and the planner
 * home, each with its own inner repository. A decorator whose change must show in both has to
 * derive from each class in turn. The assertion after each class catches a pure operation that was
 * left out. An operation with a default body would still compile when left out, and would run that
 * default on the decorator instead of asking `base`, so such additions have to be forwarded by
 * hand.
 */
#pragma once

#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingSubjectPlanRepository : public SubjectPlanRepository {
public:
    // Takes the pointer by value and moves it into the member, so a caller that gives up its own
    // copy causes no extra reference count change. It must not be null, since the operations
    // dereference it without a test.
    explicit ForwardingSubjectPlanRepository(std::shared_ptr<SubjectPlanRepository> base) : base(std::move(base)) {}

    // Shared ownership keeps the inner repository alive at least as long as this object. Being
    // public, it also lets a holder call the inner repository directly, which bypasses whatever a
    // decorator overrides.
    const std::shared_ptr<SubjectPlanRepository> base;

    QList<DoneTodayItem> fetchDoneToday(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) override;
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override;
    Channel<SubjectPlanSnapshot> watchPlan(const QString& setId) override;
    bool planReadIsCurrent(const QString& setId) override;
    Channel<std::monostate> planBeacons(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                    const std::optional<CompletePlanTaskInput>& input) override;
    // The result type differs from that of completeTask, so neither operation can simply stand in
    // for the other. A decorator that reacts to completions has to cover both.
    std::optional<PlanTaskCompletionResult>
    completeTaskWithReceipt(const QString& setId, const QString& taskId,
                            const std::optional<CompletePlanTaskInput>& input) override;
    // The input is required here, while completeTask accepts an empty one.
    std::optional<SubjectPlanSnapshot> finalizeAttempt(const QString& setId, const QString& taskId,
                                                       const QString& attemptId,
                                                       const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskCompletionResult>
    finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId, const QString& attemptId,
                                   const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override;
    std::optional<PlanTaskStartResult> admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                               const AssessmentActivityAdmissionInput& input) override;
    // The refusal queries are const. An override has to repeat that; without it, `override` fails
    // to compile, and with neither word it would be a new function that calls through the port
    // never reach.
    std::optional<QString> planQuizRefusal() const override;
    // Of the four refusal queries this alone takes a set id, so a decorator can answer differently
    // for each set only here.
    std::optional<QString> planBuildRefusal(const QString& setId) const override;
    std::optional<QString> narrationRefusal() const override;
    std::optional<QString> focusRebuildRefusal() const override;
    std::optional<PlanTaskStartResult> resumeAssessmentActivity(const QString& setId, const QString& taskId,
                                                                const std::optional<QString>& quizId) override;
    std::optional<PlanTaskStartResult> startNextTask(const QString& setId,
                                                     const std::optional<StartNextPlanTaskInput>& input) override;
    // Both overloads are declared because declaring one would hide the other for calls through
    // this type. The same happens in a decorator that overrides just one, unless it adds a
    // using-declaration.
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId,
                                                std::optional<qint64> observedProgressResetGeneration) override;
    // A distinct operation from recompute, with no flags to pass; overriding either leaves the
    // other as it was.
    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> recompute(const QString& setId, bool force, bool preserveTodayTasks) override;
    LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString& setId) override;
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            const LearningPlanConfigUpdate& config) override;
    LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            qint64 targetNewCardsPerDay) override;
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                    const std::optional<QString>& reviewStartDate, const QString& timeZone) override;
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                 const QString& timeZone) override;
    std::optional<SubjectPlanSnapshot> resetProgress(const QString& setId) override;
    // Two overloads, as with skipTask. Changing how a reset behaves means looking at both of them
    // and at resetProgress, which is forwarded separately.
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId) override;
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId) override;
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& setId) override;
    std::optional<CoverageActivityResult>
    reportCoverageActivity(const QString& setId, const CoverageActivityRequest& request) override;
    PlanTaskArtifactResponse fetchQuizArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                              const QString& reason,
                                                              std::optional<bool> force) override;
    // Returns the same type as prepareQuizArtifact but takes its options as one input object. The
    // two are forwarded independently, so a rule about preparing quizzes belongs in both.
    PlanTaskQuizArtifactPreparationResult
    preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                const PreparePlanTaskQuizArtifactInput& input) override;
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskArtifactResponse prepareNarrationArtifact(const QString& setId, const QString& taskId,
                                                      const QString& reason, std::optional<bool> force) override;
    // Looks the artifact up by file and page, so a decorator that tracks narration by task id gets
    // no task id here.
    PlanTaskArtifactResponse getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                         qint64 pageIndex) override;
    QList<SectionScheduleSource> fetchSectionSchedules(const QString& setId) override;
    QList<SectionScheduleSource> saveSectionSchedule(const QString& setId,
                                                     const QList<SectionSchedulePatch>& sections) override;
    // Returns nothing, so the caller gets no count of what was replayed.
    void replayPendingStudyWork() override;
    CoverageUnitsResponse fetchCoverageUnits(const QString& setId) override;
    PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& activity) override;
    StudyFocuses fetchStudyFocuses(const QString& setId) override;
    StudyFocuses saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingSubjectPlanRepository>,
              "ForwardingSubjectPlanRepository forwards every operation of SubjectPlanRepository");

// The same for the cross-subject planner views.
class ForwardingPlannerHomeRepository : public PlannerHomeRepository {
public:
    explicit ForwardingPlannerHomeRepository(std::shared_ptr<PlannerHomeRepository> base) : base(std::move(base)) {}

    // Independent of the `base` in ForwardingSubjectPlanRepository: wrapping one port leaves the
    // other undecorated.
    const std::shared_ptr<PlannerHomeRepository> base;

    PlannerHomeResponse fetchPlannerHome(const QString& date, const QString& timeZone) override;
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone) override;
    // The three-argument form has its own override, so a decorator that wraps the watched channel
    // must do so in both forms.
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone,
                                                  const std::optional<PlannerHomeResponse>& initial) override;
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) override;
    // Shares its name and signature with the subject plan query but is a separate virtual on a
    // separate port.
    std::optional<QString> planQuizRefusal() const override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingPlannerHomeRepository>,
              "ForwardingPlannerHomeRepository forwards every operation of PlannerHomeRepository");

} // namespace sorvel
