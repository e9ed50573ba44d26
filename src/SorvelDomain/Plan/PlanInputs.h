#pragma once

#include <QJsonObject>
#include <QJsonValue>

// Bodies of the plan task writes. Each is kept as the JSON object it is sent as until its fields
// are modelled.
namespace sorvel {

// Completing a plan task.
struct CompletePlanTaskInput {
    QJsonObject json;

    bool operator==(const CompletePlanTaskInput&) const = default;
};

// Starting a plan task.
struct StartPlanTaskInput {
    QJsonObject json;

    bool operator==(const StartPlanTaskInput&) const = default;
};

// Starting the next plan task.
struct StartNextPlanTaskInput {
    QJsonObject json;

    bool operator==(const StartNextPlanTaskInput&) const = default;
};

// Finalizing an assessment attempt of a plan task. It is journalled with a quiz completion, so it
// reads and writes its JSON object as it stands.
struct FinalizePlanTaskAttemptInput {
    QJsonObject json;

    // Any JSON object.
    static FinalizePlanTaskAttemptInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const FinalizePlanTaskAttemptInput&) const = default;
};

size_t qHash(const FinalizePlanTaskAttemptInput& input, size_t seed = 0);

} // namespace sorvel
