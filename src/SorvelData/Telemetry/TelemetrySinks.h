#pragma once

#include "SorvelData/Telemetry/ClientTelemetry.h"

#include <memory>

namespace sorvel {

// The three process-wide diagnostic receivers (failure reports, narration summaries, the launch
// report) bound to one signed-in user's telemetry. The session scope keeps the returned value for
// the session's lifetime: destroying it (or calling clear()) removes that user's receivers, so no
// receiver, and no telemetry with its REST service and token provider, outlives the session (the
// slow-request beacon on the user's services only holds the telemetry weakly). Installing for a
// new user replaces the receivers; an old installation's clear then leaves the new ones alone.
class TelemetrySinks {
public:
    [[nodiscard]] static TelemetrySinks install(std::shared_ptr<const ClientTelemetry> telemetry);
    // Removes every installed receiver, whoever installed it (sign-out with no session scope).
    static void clearAll();

    TelemetrySinks(TelemetrySinks&& other) noexcept;
    TelemetrySinks& operator=(TelemetrySinks&& other) noexcept;
    TelemetrySinks(const TelemetrySinks&) = delete;
    TelemetrySinks& operator=(const TelemetrySinks&) = delete;
    ~TelemetrySinks();

    // Removes this installation's receivers that are still installed.
    void clear();

private:
    TelemetrySinks() = default;
    bool active_ = false;
    std::shared_ptr<const ClientTelemetry> telemetry_;
    quint64 failureTicket_ = 0;
    quint64 narrationTicket_ = 0;
    quint64 launchTicket_ = 0;
};

} // namespace sorvel
