#pragma once

#include "SorvelDomain/Plan/PlanTaskArtifact.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace sorvel {

// The reply of preparing a task's quiz artifact. Kept in its JSON form until it is modelled.
struct PlanTaskQuizArtifactPreparationResult {
    QJsonObject json;

    bool operator==(const PlanTaskQuizArtifactPreparationResult&) const = default;
};

// The body of a quiz-artifact preparation.
struct PreparePlanTaskQuizArtifactInput {
    std::optional<QString> reason;
    std::optional<bool> force;
    std::optional<bool> waitForGeneration;
    std::optional<qint64> observedProgressResetGeneration;
    std::optional<QString> clientRequestId;

    bool operator==(const PreparePlanTaskQuizArtifactInput&) const = default;
};

} // namespace sorvel
