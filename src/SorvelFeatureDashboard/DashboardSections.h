#pragma once

#include "SorvelFeatureDashboard/Cards/StudyStreakCardModel.h"

#include <QString>
#include <optional>

namespace sorvel {

class DashboardViewModel;
class TodayAcrossViewModel;

// What the dashboard screen and the plan panel place alike.
namespace DashboardSections {

// The streak tile's model (none without subjects) and whether it waits for the activity.
struct StreakTile {
    std::optional<StudyStreakCardModel> model{};
    bool redacted = false;
    bool operator==(const StreakTile&) const = default;
};
StreakTile streakTile(const DashboardViewModel& model);

// "Daily time saved." as the toast and spoken; then the dashboard refreshes and today reloads.
void dailyTimeSaved(DashboardViewModel* model, TodayAcrossViewModel* today);

} // namespace DashboardSections

} // namespace sorvel
