#pragma once

#include "SorvelDomain/Account/AccountRecords.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QList>
#include <exception>

namespace sorvel {

class AccountRepository;

// Reads the two-factor status and then the device sessions, telling which of the two failed.
class SecurityController {
public:
    struct Security {
        AccountTwoFactorStatus twoFactorStatus;
        QList<AccountSession> sessions;
    };

    // Which read failed, with that read's error.
    class RefreshError : public Error {
    public:
        enum class Kind { status, sessions };
        RefreshError(Kind kind, std::exception_ptr underlying);
        Kind kind() const { return kind_; }
        const std::exception_ptr& underlying() const { return underlying_; }

    private:
        Kind kind_;
        std::exception_ptr underlying_;
    };

    // Blocks; the sessions are not asked for once the status read failed. A cancellation passes
    // through unwrapped.
    static Security refresh(AccountRepository& repository);
};

} // namespace sorvel
