#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The launch data of a planner-home task that opens as a planner assessment activity. Texts compare
// by canonical equivalence and hash alike.
struct PlannerHomeTaskLaunch {
    QString activityId{};
    QString offer{};
    QString quizId{};
    std::optional<QString> artifactSpecHash{};

    bool operator==(const PlannerHomeTaskLaunch& other) const;
};

size_t qHash(const PlannerHomeTaskLaunch& launch, size_t seed = 0);

} // namespace sorvel
