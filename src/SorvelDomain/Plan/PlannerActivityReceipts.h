#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// What travels when the server settles a planner activity (one occurrence of a plan task): the
// done and skipped receipts, and for planned quizzes the admission and finalize bodies. Every
// record is read strictly: no defaults, no lenient numbers, unknown keys ignored.
namespace sorvel {

// The planner protocol this client speaks, sent with every request as "X-Planner-Protocol". Not
// the receipt format version.
struct PlannerActivityProtocol {
    static constexpr qint64 version = 5;
};

// The body of an assessment admission: the activity's released offer, the client's operation id
// (the journal keys an admission by set, activity and this id) and the quiz to take.
struct AssessmentActivityAdmissionInput {
    QString offer{};
    QString operationId{};
    QString quizId{};
    // Asks for the quiz launch in the reply.
    std::optional<bool> includeLaunch{};

    static AssessmentActivityAdmissionInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AssessmentActivityAdmissionInput&) const = default;
};

size_t qHash(const AssessmentActivityAdmissionInput& input, size_t seed = 0);

enum class PlannerActivityDoneStatus { done };
SORVEL_ENUM_STRINGS(PlannerActivityDoneStatus, {PlannerActivityDoneStatus::done, "done"})

enum class PlannerActivitySkippedStatus { skipped };
SORVEL_ENUM_STRINGS(PlannerActivitySkippedStatus, {PlannerActivitySkippedStatus::skipped, "skipped"})

// The fields both settlement receipts begin with. Whether a receipt is acceptable (format version,
// run, effort) is for the endpoint that asked to decide.
struct PlannerActivitySettlement {
    // Receipt format version.
    qint64 version = 0;
    QString id{};
    // The run the activity was settled in.
    QString runId{};
    QString activityId{};
    // The completion terms the activity was admitted under.
    QString completionSpecHash{};
    // The progress-reset generation at admission.
    qint64 admittedResetEpoch = 0;
    QString operationId{};

    bool operator==(const PlannerActivitySettlement&) const = default;
};

// The receipt of an activity settled as done.
struct PlannerActivityCompletionWire : PlannerActivitySettlement {
    // "done" only; a receipt of the other kind fails to read.
    using TerminalStatus = PlannerActivityDoneStatus;

    TerminalStatus terminalStatus = TerminalStatus::done;
    QString proofId{};
    QString effortEntryId{};
    double effortPoints = 0;
    QString completedAt{};

    static PlannerActivityCompletionWire fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerActivityCompletionWire&) const = default;
};

size_t qHash(const PlannerActivityCompletionWire& receipt, size_t seed = 0);

// The receipt of an activity settled as skipped; a valid one credits no effort.
struct PlannerActivitySkipWire : PlannerActivitySettlement {
    using TerminalStatus = PlannerActivitySkippedStatus;

    TerminalStatus terminalStatus = TerminalStatus::skipped;
    QString settlementId{};
    double effortPoints = 0;
    QString skippedAt{};

    static PlannerActivitySkipWire fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerActivitySkipWire&) const = default;
};

size_t qHash(const PlannerActivitySkipWire& receipt, size_t seed = 0);

// The body of an assessment finalize, with the attempt's evidence in its own JSON form.
// `operationId` is the same for every finalize of one run.
template <class Evidence>
struct PlannerAssessmentFinalizeWireRequest {
    QString operationId{};
    std::optional<Evidence> evidence{};
    QString quizId{};

    static PlannerAssessmentFinalizeWireRequest fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {.operationId = in.required<QString>("operationId"),
                .evidence = in.optional<Evidence>("evidence"),
                .quizId = in.required<QString>("quizId")};
    }
    QJsonValue toJson() const
    {
        return json::Writer()
            .set("operationId", operationId)
            .setIfPresent("evidence", evidence)
            .set("quizId", quizId)
            .value();
    }
    bool operator==(const PlannerAssessmentFinalizeWireRequest&) const = default;
};

template <class Evidence>
size_t qHash(const PlannerAssessmentFinalizeWireRequest<Evidence>& request, size_t seed = 0)
{
    return qHashMulti(seed, request.operationId, hashOptional(request.evidence), request.quizId);
}

} // namespace sorvel
