#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// The server's stamp of the plan state an action produced: the snapshot's identity and revision
// counters, so a holder can tell whether a snapshot already contains the action. Only ever copied
// from a reply or the journal; the client never makes one up.
struct PlannerPlanVersion {
    // The server's own count, carried and compared, never interpreted.
    std::optional<qint64> version{};
    QString subjectId{};
    // The plan day, as in the snapshot's `date`.
    QString date{};
    // A planner timestamp text, as in the snapshot's `asOf`.
    QString asOf{};
    std::optional<qint64> planRevision{};
    std::optional<qint64> projectionRevision{};
    std::optional<qint64> inputsRevision{};
    std::optional<qint64> artifactRevision{};
    std::optional<qint64> progressResetGeneration{};
    // As the server sends it.
    std::optional<QString> progressResetAt{};

    static PlannerPlanVersion fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerPlanVersion&) const = default;
};

size_t qHash(const PlannerPlanVersion& version, size_t seed = 0);

} // namespace sorvel
