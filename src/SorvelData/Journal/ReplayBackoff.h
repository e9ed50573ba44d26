#pragma once

#include <algorithm>
#include <chrono>

namespace sorvel {

// How long a journalled record that keeps failing waits before it is sent again, and when it shows
// as stuck. The planner and the quiz answer replays pace their records alike.
struct ReplayBackoff {
    std::chrono::milliseconds first = std::chrono::seconds(2);
    std::chrono::milliseconds longest = std::chrono::minutes(5);
    // Failures in a row after which the record is reported as stuck.
    int stuckAfter = 5;

    // The pause after `failures` failures in a row: `first`, doubled per further failure, at most
    // `longest`.
    std::chrono::milliseconds pauseAfter(int failures) const
    {
        auto delay = first;
        for (int i = 1; i < failures && delay < longest; ++i)
            delay *= 2;
        return std::min(delay, longest);
    }
};

} // namespace sorvel
