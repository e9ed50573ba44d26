#pragma once

#include <QString>
#include <chrono>

// Whether the application has come to rest after what the learner did: no read or write in flight
// and no outcome on its way to a screen, no motion running, and nothing left in the GUI thread's
// queue (a layout, a queued landing of the keyboard, a screen's update). Waiting for this, rather
// than for a while, lets a check of where the keyboard went hold on a slow machine and a fast one.
namespace sorvel::Settling {

// What the caller holds still itself, and so is not waited for: a call it keeps from answering, or
// motion on a clock it does not run.
enum class Held { nothing, work, motion };

// What still moves, in words ("2 tasks in flight", "motion running"); empty when quiet. Queued
// events are not seen here: `settle` drains them.
QString stillMoving(Held held = Held::nothing);

// Processes the GUI thread's events until the application is at rest: quiet (`stillMoving` empty)
// across a whole pass of its queue, twice in a row. `cap` only guards against a hang; false when it
// ran out first. Call on the GUI thread.
bool settle(std::chrono::milliseconds cap = std::chrono::seconds(30), Held held = Held::nothing);

} // namespace sorvel::Settling
