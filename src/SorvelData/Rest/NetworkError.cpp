#include "SorvelData/Rest/NetworkError.h"

namespace sorvel {

NetworkError::NetworkError(Code code, QString detail)
    : Error(detail.isEmpty() ? QStringLiteral("NetworkError(%1)").arg(toRaw(code))
                             : QStringLiteral("NetworkError(%1): %2").arg(toRaw(code), detail)),
      code_(code), detail_(std::move(detail))
{
}

TransportErrorCode NetworkError::transportErrorCode() const
{
    switch (code_) {
    case Code::notConnectedToInternet: return TransportErrorCode::notConnectedToInternet;
    case Code::networkConnectionLost: return TransportErrorCode::networkConnectionLost;
    case Code::timedOut: return TransportErrorCode::timedOut;
    case Code::cancelled: return TransportErrorCode::cancelled;
    case Code::cannotFindHost: return TransportErrorCode::cannotFindHost;
    case Code::cannotConnectToHost: return TransportErrorCode::cannotConnectToHost;
    default: return TransportErrorCode::other;
    }
}

} // namespace sorvel
