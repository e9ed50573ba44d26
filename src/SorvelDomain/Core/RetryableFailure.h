#pragma once

#include <QtGlobal>
#include <exception>

namespace sorvel {

// A reply status worth trying again later: rate limited or a gateway's failure (429, 502-504).
bool isRetryableStatus(qint64 status);
// A failure that passes: by its reply status when it has one; else a transport time-out, a host
// not found or unreachable, a lost connection or no connection; else the network case of the
// domain error.
bool isRetryableFailure(const std::exception& error);

} // namespace sorvel
