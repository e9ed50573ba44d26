#pragma once

#include "SorvelAppShared/Auth/AuthSessionState.h"
#include "SorvelFeatureAuth/AuthSessionManaging.h"

#include <functional>

namespace sorvel {

// The authentication session as the app environment holds it: the sign-in operations, the observable
// state, the state callback, start and sign-out. The callback runs on the GUI thread once for every
// state the session assigns, also when it equals the previous one.
class AppAuthSession : public AuthSessionManaging {
public:
    using StateCallback = std::function<void(const AuthSessionState& state)>;

    // GUI thread.
    virtual AuthSessionState state() const = 0;
    virtual StateCallback onStateChanged() const = 0;
    virtual void setOnStateChanged(StateCallback callback) = 0;
    // Begins observing the authentication service (GUI thread).
    virtual void start() = 0;
    // Blocks; never throws (failures are logged by the implementation); call it off the GUI thread.
    // The signed-out state follows through the callback.
    virtual void signOut() = 0;
};

} // namespace sorvel
