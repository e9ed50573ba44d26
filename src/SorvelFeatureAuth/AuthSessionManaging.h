#pragma once

#include <QString>
#include <QStringList>

namespace sorvel {

// The sign-in operations of the authentication session, as the sign-in screen calls them. None
// returns the new identity: success means the service accepted the request, and the signed-in state
// follows through the session's state callback. Errors are SorvelError values or the service's own
// errors, unchanged. enterDemoMode runs on the GUI thread; the others block and run off it.
class AuthSessionManaging {
public:
    virtual ~AuthSessionManaging() = default;

    // Switches the session to the offline demo identity (uid "demo").
    virtual void enterDemoMode() = 0;
    // The sign-in method identifiers the service knows for the address (empty when none).
    virtual QStringList fetchSignInMethods(const QString& email) = 0;
    virtual void signIn(const QString& email, const QString& password) = 0;
    // Creates an e-mail and password account.
    virtual void signUp(const QString& email, const QString& password) = 0;
    // The whole Google account sign-in, browser leg included.
    virtual void signInWithGoogle() = 0;
    // With the identity token Apple returned and the raw nonce whose hash it was requested with.
    virtual void signInWithApple(const QString& idToken, const QString& rawNonce) = 0;
};

// The hosted authentication service's identifiers of the sign-in methods.
namespace SignInMethod {
inline constexpr auto password = "password";
inline constexpr auto google = "google.com";
inline constexpr auto apple = "apple.com";
} // namespace SignInMethod

} // namespace sorvel
