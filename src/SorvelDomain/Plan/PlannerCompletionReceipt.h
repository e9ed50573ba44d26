#pragma once

#include "SorvelDomain/Plan/PlannerCompletionSuccessorIntent.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// What the server settled when a plan task ended: the durable receipt of the completion (or skip),
// and the receipt that the completion was handed over to a successor task. The client makes up none
// of these identities; it keeps them and names them in later requests.
namespace sorvel {

struct PlannerCompletionReceipt {
    qint64 version = 0;
    // The completion receipt id that hand-offs and launch continuations refer to.
    QString id{};
    std::optional<QString> completedTaskId{};
    std::optional<QString> attemptId{};
    std::optional<QString> completionSpecHash{};
    // Absent for a skip.
    std::optional<QString> proofId{};
    std::optional<QString> completedRunId{};
    // The generation under which the task was admitted and completed.
    std::optional<qint64> progressResetGeneration{};

    static PlannerCompletionReceipt fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerCompletionReceipt&) const = default;
};

size_t qHash(const PlannerCompletionReceipt& receipt, size_t seed = 0);

struct PlannerCompletionHandoffReceipt {
    qint64 version = 0;
    std::optional<QString> id{};
    QString completionReceiptId{};
    PlannerCompletionSuccessorIntent intent = PlannerCompletionSuccessorIntent::next;
    // The task the hand-off opened.
    std::optional<QString> targetTaskId{};

    static PlannerCompletionHandoffReceipt fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerCompletionHandoffReceipt&) const = default;
};

size_t qHash(const PlannerCompletionHandoffReceipt& receipt, size_t seed = 0);

} // namespace sorvel
