#pragma once

#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// What a task start reply says about the launch: how far it got, the run it opened and, for a
// failed start, the server's text.
namespace sorvel {

// Only `requires_artifact` and `started` (or no state at all) hand over a task to open.
enum class PlanTaskLaunchStateCase {
    none,
    not_requested,
    queued,
    preparing,
    requires_artifact,
    started,
    start_failed,
    unknown
};
SORVEL_ENUM_STRINGS(PlanTaskLaunchStateCase, {PlanTaskLaunchStateCase::none, "none"},
                    {PlanTaskLaunchStateCase::not_requested, "not_requested"},
                    {PlanTaskLaunchStateCase::queued, "queued"}, {PlanTaskLaunchStateCase::preparing, "preparing"},
                    {PlanTaskLaunchStateCase::requires_artifact, "requires_artifact"},
                    {PlanTaskLaunchStateCase::started, "started"},
                    {PlanTaskLaunchStateCase::start_failed, "start_failed"})
SORVEL_ENUM_FALLBACK(PlanTaskLaunchStateCase, PlanTaskLaunchStateCase::unknown)
using PlanTaskLaunchState = RawEnum<PlanTaskLaunchStateCase>;

// The run the server opened for a task.
struct PlanTaskRunSummary {
    std::optional<QString> id{};

    static PlanTaskRunSummary fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskRunSummary&) const = default;
};

size_t qHash(const PlanTaskRunSummary& run, size_t seed = 0);

// The server's text about why a task start failed.
struct PlanTaskStartError {
    std::optional<QString> message{};

    static PlanTaskStartError fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskStartError&) const = default;
};

size_t qHash(const PlanTaskStartError& error, size_t seed = 0);

} // namespace sorvel
