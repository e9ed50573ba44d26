#pragma once

#include "SorvelData/Wire/QuizDTO.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"
#include "SorvelDomain/Plan/PlanTaskLaunch.h"
#include "SorvelDomain/Plan/PlannerActivityReceipts.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// Replies of the planner endpoints that only the plan API reads. Each is decoded, never encoded;
// unknown keys are ignored; absent and null are alike.
namespace sorvel {

// The reply of a plan read, also of skip, recompute, reset and more (which read only some keys).
// Every key is optional; a present value of the wrong type fails the whole reply.
struct PlanSnapshotEnvelope {
    std::optional<SubjectPlanSnapshot> snapshot{};
    std::optional<qint64> progressResetGeneration{};
    std::optional<QString> progressResetAt{};
    std::optional<QString> state{};
    std::optional<QString> planState{};
    // An availability status ("unplanned", "setup_required", "building", "material_required") or
    // another code.
    std::optional<QString> status{};
    std::optional<QString> code{};
    std::optional<bool> retryable{};
    std::optional<double> retryAfterMs{};
    // Used only without retryAfterMs.
    std::optional<double> retryAfterSeconds{};
    // "open_study", "configure_plan", "wait", "add_material".
    std::optional<QString> action{};
    std::optional<qint64> nextPollAfterMs{};
    std::optional<bool> resetProjectionPending{};
    std::optional<qint64> resetProjectionRetryAfterMs{};
    // The availability contract; only "v3" is accepted.
    std::optional<QString> served{};

    // Also from a parsed tree: a plan read decodes its reply straight from the bytes.
    static PlanSnapshotEnvelope fromJson(const json::Value& value);
    bool operator==(const PlanSnapshotEnvelope&) const = default;
};

// A settlement receipt, told apart by "terminalStatus". Any other status fails the decoding with
// the sentence "The server returned an unknown settlement status.", so the reply holding it fails
// to decode as a whole.
struct ActivitySettlementWire {
    std::variant<PlannerActivityCompletionWire, PlannerActivitySkipWire> settlement{};

    static ActivitySettlementWire fromJson(const QJsonValue& value);
    bool operator==(const ActivitySettlementWire&) const = default;
};

// The quiz and attempt an admission launches.
struct AssessmentLaunchWire {
    QuizDTO quiz{};
    QuizAttemptReadResult attempt{};

    static AssessmentLaunchWire fromJson(const QJsonValue& value);
    bool operator==(const AssessmentLaunchWire&) const = default;
};

// The reply of an assessment admission. A launch that does not decode is dropped, not a failure.
struct AssessmentAdmissionWire {
    QString operationId{};
    SubjectPlanTask task{};
    PlanTaskRunSummary run{};
    QString completionSpecHash{};
    // "started" and "superseded" are acted on.
    QString launchState{};
    std::optional<PlanTaskAttemptAttachment> attachment{};
    std::optional<ActivitySettlementWire> completionReceipt{};
    std::optional<AssessmentLaunchWire> launch{};

    static AssessmentAdmissionWire fromJson(const QJsonValue& value);
    bool operator==(const AssessmentAdmissionWire&) const = default;
};

// The reply of an assessment finalize.
struct AssessmentFinalizeWire {
    // Only "complete" is accepted.
    QString status{};
    PlanTaskRunSummary run{};
    PlannerActivityCompletionWire completionReceipt{};

    static AssessmentFinalizeWire fromJson(const QJsonValue& value);
    bool operator==(const AssessmentFinalizeWire&) const = default;
};

// The plan structure as section scheduling reads it. A "structure" that is not an object fails
// the reply; a bad "expectedSources" reads as none and bad sources in it drop out.
struct SectionStructureWire {
    struct Structure {
        std::optional<QList<SectionScheduleSource>> expectedSources{};
        bool operator==(const Structure&) const = default;
    };
    std::optional<Structure> structure{};

    static SectionStructureWire fromJson(const QJsonValue& value);
    bool operator==(const SectionStructureWire&) const = default;
};

// The file schedules after a section-schedule save; the same lenient list as above.
struct SectionScheduleReplyWire {
    std::optional<QList<SectionScheduleSource>> sources{};

    static SectionScheduleReplyWire fromJson(const QJsonValue& value);
    bool operator==(const SectionScheduleReplyWire&) const = default;
};

// Plan settings that read as none instead of failing the reply that carries them.
struct LenientPlannerSettings {
    std::optional<LearningPlanSettingsSnapshot> value{};

    static LenientPlannerSettings fromJson(const QJsonValue& value);
    bool operator==(const LenientPlannerSettings&) const = default;
};

// The reply of a source-schedule save: the sources as free-form values (a "sources" that is not
// an array fails the reply) and the settings, read leniently.
struct SourceScheduleReplyWire {
    std::optional<QList<AnyCodable>> sources{};
    std::optional<LenientPlannerSettings> settings{};

    static SourceScheduleReplyWire fromJson(const json::Value& value);
    bool operator==(const SourceScheduleReplyWire&) const = default;
};

// The body of a 400 refusal of a schedule or focus write: {"issues": [{"code": ...}, ...]}. An
// issue without a code fails the whole list.
struct SourceScheduleIssues {
    QStringList codes{};

    static SourceScheduleIssues fromJson(const QJsonValue& value);
    // The codes of an error body, in order; none when there is no body or it does not read.
    static std::optional<QStringList> codesOf(const std::optional<QByteArray>& body);
    bool operator==(const SourceScheduleIssues&) const = default;
};

// The body of a 404 from the schedule and focus routes. An "error" text (even an empty one) means
// the server reports a real absence; without it the route is not offered.
struct NotFoundWire {
    std::optional<QString> error{};

    static NotFoundWire fromJson(const QJsonValue& value);
    // Whether an error body names an absence.
    static bool reportsAbsence(const std::optional<QByteArray>& body);
    bool operator==(const NotFoundWire&) const = default;
};

} // namespace sorvel
