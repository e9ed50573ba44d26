#pragma once

#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}


// The server's day-level focus summary. The client computes none of it: counts are carried as
// served and the two flags are independent. Read strictly: all six keys, plain JSON types.
struct PlannerHomeFocusGate {
    // The server's planner day, not parsed.
    QString date{};
    bool eligible = false;
    qint64 eligibleSubjectCount = 0;
    qint64 completedTaskCountToday = 0;
    qint64 remainingEffortPoints = 0;
    bool fullEffortSatisfied = false;

    static PlannerHomeFocusGate fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerHomeFocusGate&) const = default;
};

size_t qHash(const PlannerHomeFocusGate& gate, size_t seed = 0);

// Counts across the subjects of a planner home reply, as the server counted them. Every count is
// read leniently (numeric text and fractions accepted, missing or null is 0); a value that is no
// number fails the reply.
struct PlannerHomeTotals {
    qint64 subjectCount = 0;
    qint64 plannedSubjectCount = 0;
    qint64 todoTaskCount = 0;
    qint64 completedTaskCount = 0;
    qint64 targetEffortPoints = 0;
    qint64 completedEffortPoints = 0;
    qint64 remainingEffortPoints = 0;
    qint64 recommendedMinutes = 0;
    qint64 onPaceSubjectCount = 0;
    qint64 atRiskSubjectCount = 0;
    qint64 blockedSubjectCount = 0;

    static PlannerHomeTotals fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerHomeTotals&) const = default;
};

size_t qHash(const PlannerHomeTotals& totals, size_t seed = 0);

// One planner home reply: a day across all subjects. Read strictly; one bad subject fails the
// reply. The dashboard caches it as JSON, so what is written reads back equal.
struct PlannerHomeResponse {
    std::optional<PlannerHomeFocusGate> focusGate{};
    QString date{};
    QString timeZone{};
    // When the server built the reply; never parsed.
    QString generatedAt{};
    std::optional<QString> nextSubjectId{};
    PlannerHomeTotals totals{};
    QList<PlannerHomeSubjectSummary> subjects{};
    std::optional<qint64> planRevision{};
    std::optional<qint64> coverageRevision{};
    std::optional<qint64> artifactRevision{};
    std::optional<qint64> projectionRevision{};

    static PlannerHomeResponse fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerHomeResponse&) const = default;
};

size_t qHash(const PlannerHomeResponse& response, size_t seed = 0);

} // namespace sorvel
