#pragma once

#include "SorvelData/Rest/RestService.h"

namespace sorvel {

// The three process-wide diagnostic receivers (failure reports, narration summaries, the launch
// report) bound to one signed-in user's REST service. The session scope keeps the returned value
// for the session's lifetime: destroying it (or calling clear()) removes that user's receivers, so
// no receiver, and no REST service with its token provider, outlives the session. Installing for
// a new user replaces the receivers; an old installation's clear then leaves the new ones alone.
class TelemetrySinks {
public:
    [[nodiscard]] static TelemetrySinks install(const RestService& service);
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
    quint64 failureTicket_ = 0;
    quint64 narrationTicket_ = 0;
    quint64 launchTicket_ = 0;
};

} // namespace sorvel
