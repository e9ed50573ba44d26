#pragma once

#include "SorvelFeatureDashboard/Cards/TodayAcrossModel.h"

#include <QWidget>
#include <functional>

namespace sorvel {

// The "Today" card: the planned minutes against the cap with the daily-time entry in its menu, then
// one row per task (lane, subject, carried day, title, minutes, and done, skipped or a start
// button), the overflow divider before the first task past the cap and the any-order and truncated
// notes. Starting, asking and the daily time are the host's.
class TodayAcrossCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        TodayAcrossModel model{};
        std::function<void(const TodayAcrossModel::Row& row)> onStart{};
        std::function<void()> onDailyTime{};
        // Without it the rows have no menu.
        std::function<void(const TodayAcrossModel::Row& row)> onAsk{};
    };

    explicit TodayAcrossCard(Inputs inputs, QWidget* parent = nullptr);

private:
    QWidget* makeRow(const TodayAcrossModel::Row& row, QWidget* parent);

    Inputs inputs_;
};

} // namespace sorvel
