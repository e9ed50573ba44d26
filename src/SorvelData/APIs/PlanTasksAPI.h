#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Plan/PlannerActivityReceipts.h"
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"

#include <QString>
#include <optional>

namespace sorvel {

struct ActivitySettlementWire;

// The planner's task road: start, start-next, completion, skip, the settlement receipt checks, and
// the admission and finalize of planned quizzes. A plain value over a copy of the session's
// RestService (PlanAPI::tasks() makes one); every call blocks and throws the REST road's errors.
// Replies that fail an identity or receipt check are refused with SorvelError validation.
struct PlanTasksAPI {
    RestService rest;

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
};

} // namespace sorvel
