#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/TaskBag.h"

#include <QWidget>
#include <chrono>
#include <memory>

namespace sorvel {

class Clock;

// What a figure run's "Make and leave" made, said by the screen the run was shown over once its
// makes have ended: the make toast's words and a dismiss button. It lives as long as the make
// toast, from when it first comes on screen, held while the learner reaches for it, and deletes
// itself as it goes.
class OcclusionMadeNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds lifetime{6};

    OcclusionMadeNotice(const QString& made, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    // Its time ran out while the learner held it: it goes as they let go.
    bool overdue() const { return hold_.overdue(); }
    bool isTiming() const { return timing_; }
    bool isGoing() const { return going_; }

signals:
    // It goes now (dismissed, or its time ran out): hidden at once, deleted later.
    void gone();

private:
    void startTiming();
    void go();

    std::shared_ptr<Clock> clock_;
    ExpiryHold hold_;
    TaskBag tasks_;
    bool timing_ = false;
    bool going_ = false;
};

} // namespace sorvel
