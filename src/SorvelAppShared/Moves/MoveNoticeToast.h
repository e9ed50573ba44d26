#pragma once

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
// button. It dismisses itself after six seconds on the injected clock (only its own notice).
class MoveNoticeToast : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds lifetime{6};

    MoveNoticeToast(MoveTracker& tracker, MoveNotice notice, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

private:
    QPointer<MoveTracker> tracker_;
    MoveNotice notice_;
    TaskBag tasks_;
};

} // namespace sorvel
