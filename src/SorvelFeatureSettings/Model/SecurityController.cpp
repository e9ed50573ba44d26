/*
 * Reads the two-factor status and then the session list from the account repository, and tags a
 * failure with the read it came from.
 */
#include "SorvelFeatureSettings/Model/SecurityController.h"

#include "SorvelDomain/Repositories/AccountRepository.h"

namespace sorvel {

SecurityController::RefreshError::RefreshError(Kind kind, std::exception_ptr underlying)
    : Error((kind == Kind::status ? QStringLiteral("Two-factor status read failed: ") : QStringLiteral("Session list read failed: "))
            + errorDescription(underlying)),
      kind_(kind), underlying_(std::move(underlying))
{
}

SecurityController::Security SecurityController::refresh(AccountRepository& repository)
{
    const auto read = [](RefreshError::Kind kind, auto call) {
        try {
            return call();
        } catch (const CancellationError&) {
            // Cancellation passes through unwrapped, so callers can still tell it from a
            // RefreshError.
            throw;
        } catch (...) {
            throw RefreshError(kind, std::current_exception());
        }
    };
    Security security;
    // The reads run in turn: if the status fails, the sessions are not requested and no partial
    // result is returned.
    security.twoFactorStatus = read(RefreshError::Kind::status, [&] { return repository.fetchTwoFactorStatus(); });
    security.sessions = read(RefreshError::Kind::sessions, [&] { return repository.listSessions(); });
    return security;
}

} // namespace sorvel
