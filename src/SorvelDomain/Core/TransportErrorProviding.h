#pragma once

namespace sorvel {

// The transport failures that domain code tells apart; every other one is `other`.
enum class TransportErrorCode {
    timedOut,
    // The host name could not be resolved, a failed DNS lookup included.
    cannotFindHost,
    cannotConnectToHost,
    networkConnectionLost,
    notConnectedToInternet,
    // The transfer was cancelled by the transport (not by the caller's own cancellation).
    cancelled,
    other,
};

// Port through which domain and feature code read the transport side of any error without knowing
// the data layer's error type: `dynamic_cast<const TransportErrorProviding*>(&error)`. An error that
// does not provide it is no transport failure.
class TransportErrorProviding {
public:
    virtual ~TransportErrorProviding() = default;
    virtual TransportErrorCode transportErrorCode() const = 0;
};

} // namespace sorvel
