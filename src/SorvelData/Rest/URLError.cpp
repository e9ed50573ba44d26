/*
 * Builds the error's message from its code and optional detail, and maps the code onto the coarser
 * kind the port reports.
 */
#include "SorvelData/Rest/URLError.h"

namespace sorvel {

// For timedOut with detail "idle" the message is "URLError(timedOut): idle". The base is
// initialised first, so it reads detail before the move into detail_ empties it.
URLError::URLError(Code code, QString detail)
    : Error(detail.isEmpty() ? QStringLiteral("URLError(%1)").arg(toRaw(code))
                             : QStringLiteral("URLError(%1): %2").arg(toRaw(code), detail)),
      code_(code), detail_(std::move(detail))
{
}

TransportErrorProviding::Kind URLError::transportErrorKind() const
{
    switch (code_) {
    case Code::notConnectedToInternet: return Kind::notConnectedToInternet;
    case Code::networkConnectionLost: return Kind::networkConnectionLost;
    case Code::timedOut: return Kind::timedOut;
    case Code::cancelled: return Kind::cancelled;
    case Code::cannotFindHost: return Kind::cannotFindHost;
    case Code::cannotConnectToHost: return Kind::cannotConnectToHost;
    // Codes with no kind of their own, such as badURL, end here.
    default: return Kind::other;
    }
}

} // namespace sorvel
