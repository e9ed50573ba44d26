#pragma once

#include <chrono>
#include <optional>

namespace sorvel {

// How long this process has run. Reading it is platform I/O, so the data layer implements it and
// the domain only asks.
class ProcessUptime {
public:
    virtual ~ProcessUptime() = default;
    // Nothing when the platform cannot tell.
    virtual std::optional<std::chrono::milliseconds> sinceStart() const = 0;
};

} // namespace sorvel
