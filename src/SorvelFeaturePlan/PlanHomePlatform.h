#pragma once

#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelDomain/Plan/PlanQuizLaunchRequest.h"

#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// What the plan home takes from the platform: time, ids and the device's time zone. Tests pass a
// manual clock, a seeded source and a fixed zone.
struct PlanHomePlatform {
    RequiredClock clock;
    std::shared_ptr<RandomSource> random = RandomSource::system();
    std::function<QTimeZone()> deviceTimeZone = [] { return QTimeZone::systemTimeZone(); };
};

// Where the plan home asks the subject workspace to go: the destination word and what to open there.
struct PlanHomeTabRequest {
    QString destination;
    std::optional<QString> fileHash{};
    // From 1.
    std::optional<qint64> page{};
    std::optional<QString> quizId{};
    std::optional<QString> planTaskId{};
    std::optional<QString> chatDraft{};
    // The task's observed reset generation.
    std::optional<qint64> observedProgressResetGeneration{};
    std::optional<PlanQuizLaunchRequest> planLaunch{};
};

// Asks the subject workspace to open another tab.
using PlanHomeOpenTab = std::function<void(const PlanHomeTabRequest& request)>;

} // namespace sorvel
