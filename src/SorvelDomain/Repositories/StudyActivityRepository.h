#pragma once

#include "SorvelDomain/Progress/StudyActivityEvent.h"

namespace sorvel {

// Recording study-activity events. May block; never call it on the GUI thread.
class StudyActivityRepository {
public:
    virtual ~StudyActivityRepository() = default;

    // Keeps the event on the device and, for a signed-in learner, remotely. Never fails: a failed
    // remote write is only logged.
    virtual void recordEvent(const StudyActivityEvent& event) = 0;
};

} // namespace sorvel
