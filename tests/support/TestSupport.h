#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace sorvel::testing {

// Creates the process's QCoreApplication on first use (tests that need queued delivery or timers).
void ensureCoreApplication();

// Processes events of the current thread until `condition` holds or `timeout` passes.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace sorvel::testing
