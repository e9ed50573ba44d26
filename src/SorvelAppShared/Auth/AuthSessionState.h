#pragma once

#include "SorvelDomain/Core/AuthenticatedIdentity.h"

#include <optional>

namespace sorvel {

// The authentication state the whole application reacts to. `loading` only ever leaves; from then
// on the state moves between signed out and signed in (with any identity). The uid "demo" is the
// offline demo identity.
class AuthSessionState {
public:
    enum class Case { loading, signedOut, signedIn };

    static AuthSessionState loading() { return AuthSessionState(Case::loading, std::nullopt); }
    static AuthSessionState signedOut() { return AuthSessionState(Case::signedOut, std::nullopt); }
    static AuthSessionState signedIn(AuthenticatedIdentity identity)
    {
        return AuthSessionState(Case::signedIn, std::move(identity));
    }

    Case stateCase() const { return case_; }
    bool isSignedIn() const { return case_ == Case::signedIn; }
    // The signed-in identity; nothing otherwise.
    const std::optional<AuthenticatedIdentity>& identity() const { return identity_; }

    // Two signed-in states with the same uid and another e-mail differ.
    bool operator==(const AuthSessionState&) const = default;

private:
    AuthSessionState(Case stateCase, std::optional<AuthenticatedIdentity> identity)
        : case_(stateCase), identity_(std::move(identity))
    {
    }

    Case case_;
    std::optional<AuthenticatedIdentity> identity_;
};

} // namespace sorvel
