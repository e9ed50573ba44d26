#pragma once

#include "SorvelDomain/Plan/PlanTask.h"

#include <QDateTime>
#include <QJsonValue>
#include <optional>

namespace sorvel {

// A tap on a planned quiz on its way to the quizzes tab: the task as it was shown and the moment of
// the tap. It holds no logic; the tab host checks the task and fills in a missing time.
struct PlanQuizLaunchRequest {
    std::optional<SubjectPlanTask> offeredTask{};
    // Equal when it is the same instant.
    std::optional<QDateTime> tappedAt{};

    static PlanQuizLaunchRequest fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanQuizLaunchRequest&) const = default;
};

size_t qHash(const PlanQuizLaunchRequest& request, size_t seed = 0);

} // namespace sorvel
