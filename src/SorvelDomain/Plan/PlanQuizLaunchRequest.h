#pragma once

#include "SorvelDomain/Plan/PlanTask.h"

#include <QDateTime>
#include <QJsonValue>
#include <optional>

namespace sorvel {

// The quiz of a plan task the learner tapped: the task as it was offered and the moment of the tap.
// It travels with the navigation that opens the quizzes place; it holds no logic of its own.
struct PlanQuizLaunchRequest {
    std::optional<SubjectPlanTask> offeredTask{};
    std::optional<QDateTime> tappedAt{};

    // Both keys optional (null reads as absent); a present value must decode.
    static PlanQuizLaunchRequest fromJson(const QJsonValue& value);
    // Absent fields are left out, never written as null.
    QJsonValue toJson() const;
    bool operator==(const PlanQuizLaunchRequest&) const = default;
};

size_t qHash(const PlanQuizLaunchRequest& request, size_t seed = 0);

} // namespace sorvel
