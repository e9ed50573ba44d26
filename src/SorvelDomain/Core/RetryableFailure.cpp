/*
 * Decides whether a failure is worth retrying by asking three sources in turn: the reply status,
 * the transport error, then the domain error's case. The first source that has an answer settles
 * it.
 */
#include "SorvelDomain/Core/RetryableFailure.h"

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"

namespace sorvel {

bool isRetryableStatus(qint64 status) { return status == 429 || status == 502 || status == 503 || status == 504; }

bool isRetryableFailure(const std::exception& error)
{
    // A status ends the decision either way: a 500 returns false here, whatever else the error
    // provides. An HTTP error without a status falls through to the transport check.
    if (const auto* http = dynamic_cast<const HTTPStatusProviding*>(&error))
        if (const auto status = http->httpStatusCode())
            return isRetryableStatus(*status);
    if (const auto* transport = dynamic_cast<const TransportErrorProviding*>(&error)) {
        // Both groups return, so a listed transport code never reaches the domain case below.
        switch (transport->transportErrorCode()) {
        case TransportErrorCode::timedOut:
        case TransportErrorCode::networkConnectionLost:
        case TransportErrorCode::notConnectedToInternet:
        case TransportErrorCode::cannotConnectToHost:
        case TransportErrorCode::cannotFindHost:
            return true;
        case TransportErrorCode::cancelled:
        case TransportErrorCode::other:
            return false;
        }
    }
    const auto* domain = dynamic_cast<const SorvelError*>(&error);
    return domain && domain->errorCase() == SorvelError::Case::network;
}

} // namespace sorvel
