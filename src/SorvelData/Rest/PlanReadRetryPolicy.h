#pragma once

#include <chrono>
#include <exception>

namespace sorvel {

// The retry rule and back-off curve of plan reads (their loop lives with the plan API).
bool planReadShouldRetry(const std::exception& error, int attempt);
// About 1, 2, 4 and 8 s for attempts 0 to 3 (jitter in [-1, 1] moves it by up to a tenth), 10 s
// after; never below 100 ms or a refreshing plan's own hint, never above 10 s.
std::chrono::nanoseconds planReadRetryDelay(int attempt, const std::exception& error, double jitter);

} // namespace sorvel
