#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Moves/MoveRecords.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>

namespace sorvel {

class Clock;
class MoveTracker;

// The move notice as a toast: its sentence, "Undo" while it carries the move, and a dismiss
// button. It dismisses itself six seconds after it first comes on screen, on the injected clock (only its own notice), or
// once the keyboard leaves it when it is in the toast then.
class MoveNoticeToast : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds lifetime{6};

    MoveNoticeToast(MoveTracker& tracker, MoveNotice notice, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    // Its time ran out while the keyboard was in it: it goes as the keyboard leaves.
    bool overdue() const { return hold_.overdue(); }

private:
    QPointer<MoveTracker> tracker_;
    MoveNotice notice_;
    ExpiryHold hold_;
    TaskBag tasks_;
    bool timed_ = false;
};

} // namespace sorvel
