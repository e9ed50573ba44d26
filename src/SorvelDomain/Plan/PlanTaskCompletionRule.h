#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// Two records a plan task may carry from the server and writes back unchanged: by which measure the
// server counts the task as done, and the server's offer of an assessment activity for it.
namespace sorvel {

namespace json {
class Value;
}

// The rule kinds and the meaning of the thresholds are the server's; the client only carries them.
struct PlanTaskCompletionRule {
    QString type{};
    std::optional<qint64> targetCount{};
    std::optional<double> minAccuracy{};
    std::optional<qint64> minWordCount{};

    static PlanTaskCompletionRule fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskCompletionRule&) const = default;
};

size_t qHash(const PlanTaskCompletionRule& rule, size_t seed = 0);

// Only the state "released" (exactly) admits the task's quiz; the offer text is opaque.
struct PlannerActivityOffer {
    QString state{};
    std::optional<QString> activityId{};
    std::optional<QString> offer{};

    static PlannerActivityOffer fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerActivityOffer&) const = default;
};

size_t qHash(const PlannerActivityOffer& offer, size_t seed = 0);

} // namespace sorvel
