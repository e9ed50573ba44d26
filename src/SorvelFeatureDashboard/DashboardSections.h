#pragma once

#include "SorvelFeatureDashboard/Cards/StudyStreakCardModel.h"

#include <QString>
#include <initializer_list>
#include <optional>

class QBoxLayout;
class QWidget;

namespace sorvel {

class DashboardViewModel;
class TodayAcrossViewModel;

// What the dashboard screen and the plan panel place alike.
namespace DashboardSections {

// A place in a column that holds at most one section; empty, it takes no room.
QWidget* makeSlot(const QString& name, QWidget* parent);
// Puts `section` (or nothing) in the slot, taking out what was there.
void fill(QWidget* slot, QWidget* section);
// The same for a slot made when its first section comes, in `host` after whichever slots of
// `earlier` are made: until then the column has nothing in its place, so a screen does not make
// (and polish) the slots it has nothing to show in.
void fill(QWidget*& slot, const QString& name, QBoxLayout* host, std::initializer_list<const QWidget*> earlier, QWidget* section);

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
