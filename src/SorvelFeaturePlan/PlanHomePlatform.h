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

// Asks the subject workspace to open another tab: destination word, file hash, page (from 1), quiz
// id, plan task id, chat draft, the task's observed reset generation, quiz launch request.
using PlanHomeOpenTab = std::function<void(const QString& destination, const std::optional<QString>& fileHash,
                                           std::optional<qint64> page, const std::optional<QString>& quizId,
                                           const std::optional<QString>& planTaskId,
                                           const std::optional<QString>& chatDraft,
                                           std::optional<qint64> observedProgressResetGeneration,
                                           const std::optional<PlanQuizLaunchRequest>& planLaunch)>;

} // namespace sorvel
