#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Plan/PlannerActivityReceipts.h"
#include "SorvelDomain/Plan/PlannerPlanVersion.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

// The planner journal's entries: one plan action of the learner, kept on disk until the server has
// taken it (and, for a completion, until a plan snapshot shows it). Possibly read back by a newer
// release, so the JSON form is fixed: keys are the field names, absent optionals are left out, a
// missing key and null read alike, and a present value of the wrong type fails the whole record.
namespace sorvel {

// What the server confirmed for a delivered action. Every field is optional; one with nothing in it
// is still an acknowledgement, unlike none at all.
struct PlannerMutationAcknowledgement {
    std::optional<QString> completedTaskId{};
    std::optional<PlannerPlanVersion> plan{};
    std::optional<QString> completedRunId{};
    // The start result of an admitted assessment, read back when the admission is asked for again.
    std::optional<PlanTaskStartResult> assessmentAdmission{};

    static PlannerMutationAcknowledgement fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const PlannerMutationAcknowledgement&) const = default;

    // The attempt attachment of the admission, when there is one.
    const PlanTaskAttemptAttachment* admissionAttachment() const;
};

size_t qHash(const PlannerMutationAcknowledgement& acknowledgement, size_t seed = 0);

enum class PlannerMutationDeliveryState { pending, acknowledged };
SORVEL_ENUM_STRINGS(PlannerMutationDeliveryState, {PlannerMutationDeliveryState::pending, "pending"},
                    {PlannerMutationDeliveryState::acknowledged, "acknowledged"})

struct PlannerMutationJournalRecord {
    using DeliveryState = PlannerMutationDeliveryState;

    // The journalled action: which plan mutation to send, with everything needed to send it again.
    // Every case holds the set id first, then the ids it concerns, then the request body (a reset
    // holds its client operation id instead). Texts are taken as they are, empty ones included.
    struct Payload {
        struct ResetProgress {
            QString setId;
            QString clientOperationId;
            bool operator==(const ResetProgress&) const = default;
        };
        struct AdmitAssessment {
            QString setId;
            QString activityId;
            AssessmentActivityAdmissionInput input;
            bool operator==(const AdmitAssessment&) const = default;
        };
        // Also a skip: the input's status is then "skipped".
        struct Complete {
            QString setId;
            QString taskId;
            std::optional<CompletePlanTaskInput> input{};
            bool operator==(const Complete&) const = default;
        };
        struct Finalize {
            QString setId;
            QString taskId;
            QString attemptId;
            FinalizePlanTaskAttemptInput input;
            bool operator==(const Finalize&) const = default;
        };
        struct StartTask {
            QString setId;
            QString taskId;
            StartPlanTaskInput input;
            bool operator==(const StartTask&) const = default;
        };
        struct StartNext {
            QString setId;
            StartNextPlanTaskInput input;
            bool operator==(const StartNext&) const = default;
        };
        struct CompletionHandoff {
            QString setId;
            PlannerCompletionHandoffInput input;
            bool operator==(const CompletionHandoff&) const = default;
        };
        struct CompleteAndStartNext {
            QString setId;
            QString taskId;
            CompleteAndStartNextPlanTaskInput input;
            bool operator==(const CompleteAndStartNext&) const = default;
        };
        struct FinalizeAndStartNext {
            QString setId;
            QString taskId;
            QString attemptId;
            FinalizePlanTaskAttemptAndStartNextInput input;
            bool operator==(const FinalizeAndStartNext&) const = default;
        };

        // In the order of the cases' ordinals (0 to 8), which hashing feeds in.
        std::variant<ResetProgress, AdmitAssessment, Complete, Finalize, StartTask, StartNext, CompletionHandoff,
                     CompleteAndStartNext, FinalizeAndStartNext>
            value;

        static Payload resetProgress(QString setId, QString clientOperationId);
        static Payload admitAssessment(QString setId, QString activityId, AssessmentActivityAdmissionInput input);
        static Payload complete(QString setId, QString taskId, std::optional<CompletePlanTaskInput> input);
        static Payload finalize(QString setId, QString taskId, QString attemptId, FinalizePlanTaskAttemptInput input);
        static Payload startTask(QString setId, QString taskId, StartPlanTaskInput input);
        static Payload startNext(QString setId, StartNextPlanTaskInput input);
        static Payload completionHandoff(QString setId, PlannerCompletionHandoffInput input);
        static Payload completeAndStartNext(QString setId, QString taskId, CompleteAndStartNextPlanTaskInput input);
        static Payload finalizeAndStartNext(QString setId, QString taskId, QString attemptId,
                                            FinalizePlanTaskAttemptAndStartNextInput input);

        template <class Case>
        const Case* as() const
        {
            return std::get_if<Case>(&value);
        }

        const QString& setId() const;

        // The name of the action, from which its record id is made: the case's word and its parts
        // joined by "|". A part holding "|" or "\" has each of them escaped with "\", so different
        // actions never share a key; parts without them are taken verbatim, so older journals
        // (written before the escaping) keep matching. `clientRequestId` names a start or start-next
        // whose input carries none (a start-next never reads its input's).
        QString operationKey(const std::optional<QString>& clientRequestId = std::nullopt) const;

        // The task a completion or finalisation completes; none for a skip and for the other cases.
        std::optional<QString> completionTaskId() const;
        // The task a skip (a completion with the status "skipped", exactly) skips.
        std::optional<QString> skipTaskId() const;
        // The progress-reset generation the client had seen when it recorded the action.
        std::optional<qint64> observedProgressResetGeneration() const;

        // A completion or finalisation without a completion time gets `createdAtMs` as one; a
        // completion without a body gets one with the status "done". Idempotent.
        Payload backfillingCompletedAt(qint64 createdAtMs) const;

        static Payload fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        void toJson(json::CompactWriter& out) const;
        bool operator==(const Payload&) const = default;
    };

    QString id{};
    // Order of appending; the journal assigns it.
    quint64 sequence = 0;
    qint64 createdAtMs = 0;
    qint64 attemptCount = 0;
    std::optional<qint64> lastAttemptAtMs{};
    // The latest attempt's error, cut to 500 characters.
    std::optional<QString> lastError{};
    DeliveryState deliveryState = DeliveryState::pending;
    std::optional<PlannerMutationAcknowledgement> acknowledgement{};
    // The task this action goes on to start, fixed once chosen.
    std::optional<SubjectPlanTask> selectedSuccessor{};
    Payload payload{};

    static PlannerMutationJournalRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    // Straight to the journal file's bytes: the same bytes as the compact form of toJson().
    void toJson(json::CompactWriter& out) const;
    bool operator==(const PlannerMutationJournalRecord&) const = default;

    // "planner-mutation:" and the URL-safe Base64 of the key's UTF-8, without padding.
    static QString idForOperationKey(const QString& operationKey);

    // The admission's attempt attachment, when the acknowledgement carries one.
    const PlanTaskAttemptAttachment* admissionAttachment() const;
    // The reset generation the record belongs to: the payload's observed one, else the admission
    // attachment's, else the selected successor's.
    std::optional<qint64> knownProgressResetGeneration() const;
};

size_t qHash(const PlannerMutationJournalRecord::Payload& payload, size_t seed = 0);
size_t qHash(const PlannerMutationJournalRecord& record, size_t seed = 0);

} // namespace sorvel
