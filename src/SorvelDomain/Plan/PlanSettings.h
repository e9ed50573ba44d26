#pragma once

#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include <QJsonObject>
#include <optional>

namespace sorvel {

// The plan settings as the server stores them, with the revision that guards their writes.
struct LearningPlanSettingsSnapshot {
    qint64 plannerInputRevision = 0;
    std::optional<LearningPlanConfig> learningPlanConfig;
    std::optional<qint64> targetNewCardsPerDay;

    bool operator==(const LearningPlanSettingsSnapshot&) const = default;
};

// A partial change of the plan settings. Kept as the JSON object it is sent as until it is modelled.
struct LearningPlanConfigUpdate {
    QJsonObject json;

    bool operator==(const LearningPlanConfigUpdate&) const = default;
};

} // namespace sorvel
