#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace sorvel {

// The plan of one subject at a moment. Only the progress-reset stamp is modelled so far; the tasks,
// coverage and summaries join as their readers arrive.
struct SubjectPlanSnapshot {
    std::optional<qint64> progressResetGeneration;
    // The server's timestamp text of that reset.
    std::optional<QString> progressResetAt;

    bool operator==(const SubjectPlanSnapshot&) const = default;
};

// One task of a subject's plan. Kept in its JSON form until plan tasks are modelled.
struct SubjectPlanTask {
    QJsonObject json;

    bool operator==(const SubjectPlanTask&) const = default;
};

} // namespace sorvel
