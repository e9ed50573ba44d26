#pragma once

#include "SorvelDomain/Diagnostics/ProcessUptime.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QString>
#include <memory>

namespace sorvel {

// Process uptime on Linux: the start time from the process's stat record (clock ticks after boot,
// read once) against the clock's uptime, which counts from boot through suspend as well.
class LinuxProcessUptime final : public ProcessUptime {
public:
    explicit LinuxProcessUptime(std::shared_ptr<Clock> clock,
                                const QString& statFilePath = QStringLiteral("/proc/self/stat"));

    std::optional<std::chrono::milliseconds> sinceStart() const override;

private:
    std::shared_ptr<Clock> clock_;
    std::optional<std::chrono::nanoseconds> startedAfterBoot_;
};

} // namespace sorvel
