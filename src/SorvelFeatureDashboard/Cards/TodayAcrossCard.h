#pragma once

#include "SorvelFeatureDashboard/Cards/TodayAcrossModel.h"

#include <QWidget>
#include <functional>

namespace sorvel {

class SorvelKeyedBox;
class SorvelRowGroup;
class ThemedText;

// The "Today" card: the planned minutes against the cap with the daily-time entry in its menu, then
// one row per task (lane, subject, carried day, title, minutes, and done, skipped or a start
// button), the overflow divider before the first task past the cap and the any-order and truncated
// notes. Starting, asking and the daily time are the host's. Built once: a new model is set on the
// rows in place, a keyed list by task, so the keyboard stays on the row it is on, and the keyboard
// on a row that goes goes on by the list's rule. The divider is made when it shows; the notes and
// a row's carried day, check, skipped label and start button are each made the first time they
// show, and kept.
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

    void setModel(const TodayAcrossModel& model);

private:
    // Shows or hides the divider or a note, made when it first shows (null until then).
    void note(ThemedText*& part, bool shown, const std::function<ThemedText*()>& make);

    Inputs inputs_;
    ThemedText* meta_;
    SorvelRowGroup* group_;
    ThemedText* anyOrder_ = nullptr;
    ThemedText* truncated_ = nullptr;
    // The tasks and the divider before the first task past the cap.
    SorvelKeyedBox* rows_;
};

} // namespace sorvel
