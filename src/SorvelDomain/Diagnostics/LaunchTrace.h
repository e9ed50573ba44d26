#pragma once

#include "SorvelDomain/Diagnostics/DiagnosticSink.h"
#include "SorvelDomain/Diagnostics/ProcessUptime.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QMap>
#include <QString>
#include <memory>

namespace sorvel {

// Times of the first moments of a launch, measured once per process from process start and
// reported once, when the dashboard first shows a planner home from the server.
class LaunchTrace {
public:
    enum class Milestone { auth, firstResponse, homeCached, home };

    struct Report {
        QMap<QString, qint64> ms; // "init" and the raw text of each milestone reached
        bool prewarmed = false;
        bool operator==(const Report&) const = default;
    };

    // Starts the trace; later calls change nothing.
    static void begin();
    // Records the milestone the first time it is reached after begin(); marking `home` produces
    // the report, handed to the sink outside the lock.
    static void mark(Milestone milestone);
    // No report is produced in this process any more.
    static void suppressReport();
    // Whole milliseconds since the process started, -1 when unknown.
    static qint64 millisecondsSinceProcessStart();
    // The source of every recorded time; the program installs the platform's before begin().
    // Without one every time is -1.
    static void setProcessUptime(std::shared_ptr<const ProcessUptime> uptime);

    static DiagnosticSink<Report>& sink();
};

SORVEL_ENUM_STRINGS(LaunchTrace::Milestone, {LaunchTrace::Milestone::auth, "auth"},
                    {LaunchTrace::Milestone::firstResponse, "firstResponse"},
                    {LaunchTrace::Milestone::homeCached, "homeCached"}, {LaunchTrace::Milestone::home, "home"})

} // namespace sorvel
