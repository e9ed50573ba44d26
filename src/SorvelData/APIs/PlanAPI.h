#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/PlanWire.h"
#include "SorvelDomain/Plan/CoverageActivity.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskQuizArtifactPreparation.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Plan/PlannerToday.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel {

// The client of the planner endpoints. A plain value over a copy of the session's RestService;
// the only state it touches is the process-wide cache of plan reads (PlanReadCache). Every call
// blocks (call it on a worker thread) and throws the REST road's errors unless its comment names
// a mapping. Replies that fail an identity or receipt check are refused with SorvelError
// validation and never retried.
struct PlanAPI {
    // ---- request bodies and replies of this API ----

    struct UpdateLearningPlanSettingsInput {
        qint64 version = 1;
        QString setId{};
        // A negative revision is sent as 0 by whoever fills it.
        qint64 expectedPlannerInputRevision = 0;
        std::optional<LearningPlanConfigUpdate> learningPlanConfig{};
        std::optional<qint64> targetNewCardsPerDay{};

        QJsonValue toJson() const;
        bool operator==(const UpdateLearningPlanSettingsInput&) const = default;
    };

    struct UpdateLearningPlanScheduleInput {
        QString setId{};
        QString examDate{};
        std::optional<QString> reviewStartDate{};
        QString timeZone{};

        QJsonValue toJson() const;
        bool operator==(const UpdateLearningPlanScheduleInput&) const = default;
    };

    struct AnchorExamBasisInput {
        QString setId{};
        QString examDate{};
        std::optional<QString> reviewStartDate{};
        QString curriculumInput{};
        QString timeZone{};

        QJsonValue toJson() const;
        bool operator==(const AnchorExamBasisInput&) const = default;
    };

    // A reply whose content is not read: any JSON value will do, but not an empty body.
    struct UpdateLearningPlanScheduleResponse {
        static UpdateLearningPlanScheduleResponse fromJson(const QJsonValue&) { return {}; }
    };
    using AnchorLearningPlanBasisResponse = UpdateLearningPlanScheduleResponse;

    struct RecomputePlanInput {
        bool force = false;
        bool preserveTodayTasks = false;

        static RecomputePlanInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const RecomputePlanInput&) const = default;
    };

    // Both absent: the body is {}.
    struct PreparePlanTaskNarrationArtifactInput {
        std::optional<QString> reason{};
        std::optional<bool> force{};

        static PreparePlanTaskNarrationArtifactInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const PreparePlanTaskNarrationArtifactInput&) const = default;
    };

    // The done-today reply; one item that does not read fails the whole reply.
    struct DoneTodayWire {
        QList<DoneTodayItem> items{};
        static DoneTodayWire fromJson(const QJsonValue& value);
    };

    // What a source-schedule save hands back: the sources as the server wrote them (the caller
    // reads them) and the plan settings when they read.
    struct SourceScheduleSaveResult {
        std::optional<QList<AnyCodable>> sources{};
        std::optional<LearningPlanSettingsSnapshot> settings{};
        bool operator==(const SourceScheduleSaveResult&) const = default;
    };

    // ---- the value ----

    RestService rest;
    // When set, every retry of a plan read waits exactly this long instead of the back-off.
    std::optional<std::chrono::nanoseconds> planReadRetryDelayOverrideNanoseconds{};
    // The device's time-zone identifier, asked afresh for every request that sends one.
    std::function<QString()> currentTimeZoneId = systemTimeZoneId;

    static QString systemTimeZoneId();

    // ---- plan read ----

    // GET ".../plan?timeZone=...&hydrate=true" (or "&projectionOnly=true"), conditional on the
    // cached entity tag of the same session and form. A 404 gives the empty result; a reply that
    // explains a missing plan must follow the availability contract exactly; a refreshing plan is
    // read again on the back-off curve (at most 10 requests); "not configured" and a refresh that
    // outlasts the retries are SubjectPlanReadError.
    PlanSnapshotReadResult fetchPlan(const QString& flashcardSetId, bool projectionOnly) const;

    // The availability a reply without a plan declares, or none when its status is not one of the
    // four; throws DecodingError "Invalid plan availability response" for a reply that breaks the
    // contract.
    static std::optional<PlanReadAvailability> decodePlanAvailability(const PlanSnapshotEnvelope& envelope);
    // A refresh code under "state", "status" or "code" (first found), retryable unless it says not.
    static bool isRefreshing(const PlanSnapshotEnvelope& envelope);
    // Milliseconds, else seconds x 1000; a negative, non-finite or unrepresentable value is none.
    // Rounded half away from zero.
    static std::optional<qint64> retryAfter(std::optional<double> milliseconds, std::optional<double> seconds);
    static const QSet<QString>& planRefreshingCodes();

    // ---- cross-subject and done-today reads ----

    // An absent value is sent as the empty text. Every error passes on, 404 included.
    PlannerHomeResponse fetchPlannerHome(const std::optional<QString>& date,
                                         const std::optional<QString>& timeZone) const;
    // None when the server answers 404.
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) const;
    // Today's finished tasks of the subject in the device's time zone.
    QList<DoneTodayItem> fetchDoneToday(const QString& flashcardSetId) const;

    // ---- learning plan configuration ----

    // A 409 whose body reads as settings becomes LearningPlanSettingsConflict.
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const UpdateLearningPlanSettingsInput& input) const;
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                    const std::optional<QString>& reviewStartDate, const QString& timeZone) const;
    // A refusal of 400 or more with a "message" becomes ServerRejectionError.
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone) const;

    // ---- task start, completion and skip ----

    std::optional<PlanTaskCompletionResult> completeTask(const QString& flashcardSetId, const QString& taskId,
                                                         const CompletePlanTaskInput& input) const;
    // A missing client start time is filled from the start time, else the clock; a blank client
    // source becomes "iosPlanAPI".
    std::optional<PlanTaskStartResult> startTask(const QString& flashcardSetId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) const;
    // A supplied input goes unchanged; none sends the default one stamped now.
    std::optional<PlanTaskStartResult> startNext(const QString& flashcardSetId,
                                                 const std::optional<StartNextPlanTaskInput>& input) const;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& flashcardSetId, const QString& taskId,
                                                std::optional<qint64> observedProgressResetGeneration) const;

    // Receipt format version 1 only.
    static PlannerCompletionReceipt validateActivityReceipt(const PlannerActivityCompletionWire& wire,
                                                            const QString& taskId);
    // A done receipt as above; a skip receipt of version 1 that credits exactly 0 effort.
    static PlannerCompletionReceipt validateSkipReceipt(const ActivitySettlementWire& settlement,
                                                        const QString& taskId);

    // ---- assessment admission and finalize ----

    // The reply must confirm the operation, quiz, run and completion terms asked for; a superseded
    // activity comes back settled with its checked receipt.
    PlanTaskStartResult admitActivityAssessment(const QString& flashcardSetId, const QString& activityId,
                                                const AssessmentActivityAdmissionInput& input) const;
    // The input must name its admitted run and this attempt (checked before sending); the reply
    // must complete that run.
    PlanTaskCompletionResult finalizeRunAssessment(const QString& flashcardSetId, const QString& taskId,
                                                   const QString& attemptId,
                                                   const FinalizePlanTaskAttemptInput& input) const;

    // ---- coverage and plan activity ----

    CoverageUnitsResponse fetchCoverageUnits(const QString& flashcardSetId) const;
    // 409 "admission_epoch_stale" and 404 "section_not_found" become their errors;
    // "planner_protocol_retired" becomes ServerRejectionError.
    PlanActivityResult reportPlanActivity(const QString& flashcardSetId, const PlanActivityRequest& request) const;

    // ---- study focuses ----

    StudyFocuses fetchPlanStructure(const QString& flashcardSetId) const;
    // Refusals become StudyFocusesSaveError: issues (400), a changed list (409), no route (404).
    StudyFocuses saveStudyFocuses(const QString& flashcardSetId, const StudyFocusesWrite& write) const;

    // ---- section and source schedules ----

    QList<SectionScheduleSource> fetchSectionStructure(const QString& flashcardSetId) const;
    // 1 to 200 patches, checked before anything is sent. Refusals become SectionDatesUnavailable
    // or ServerRejectionError with the learner's sentence.
    QList<SectionScheduleSource> saveSectionSchedule(const QString& flashcardSetId,
                                                     const QList<SectionSchedulePatch>& patches) const;
    // Refusals become SetFileDatesUnavailable or ServerRejectionError with the learner's sentence.
    SourceScheduleSaveResult saveSourceSchedule(const QString& flashcardSetId, const SetFileSchedulePatch& patch) const;
    // The learner's sentence for the first issue code of a refused schedule write, if the code is
    // known; the section codes are known only to section writes.
    static std::optional<QString> scheduleRefusalText(const QString& code, bool sectionWrite);

    // ---- task artifacts and narration ----

    PlanTaskArtifactResponse fetchTaskQuizArtifact(const QString& flashcardSetId, const QString& taskId) const;
    PlanTaskQuizArtifactPreparationResult prepareTaskQuizArtifact(const QString& flashcardSetId,
                                                                  const QString& taskId,
                                                                  const PreparePlanTaskQuizArtifactInput& input) const;
    PlanTaskArtifactResponse fetchTaskNarrationArtifact(const QString& flashcardSetId, const QString& taskId) const;
    PlanTaskArtifactResponse prepareTaskNarrationArtifact(const QString& flashcardSetId, const QString& taskId,
                                                          const PreparePlanTaskNarrationArtifactInput& input) const;
    PlanTaskArtifactResponse fetchNarrationByPage(const QString& flashcardSetId, const QString& fileHash,
                                                  qint64 pageIndex) const;

    // ---- recompute, reset, more and coverage activity ----

    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& flashcardSetId, bool force,
                                                     bool preserveTodayTasks) const;
    // The generation and time fall back to the snapshot's own.
    PlanProgressResetResult resetProgress(const QString& flashcardSetId, const QString& clientOperationId) const;
    // Sent without any body.
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& flashcardSetId) const;
    // A JSON null reply gives none.
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString& flashcardSetId,
                                                                 const CoverageActivityRequest& request) const;

private:
    PlanSnapshotReadResult readPlanOnce(const QString& flashcardSetId, bool projectionOnly) const;
    static RestService::Params subjectParams(const QString& flashcardSetId);
    static RestService::Params taskParams(const QString& flashcardSetId, const QString& taskId);
};

} // namespace sorvel
