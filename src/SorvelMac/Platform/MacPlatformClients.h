#pragma once

#include "SorvelAppShared/Platform/AppPlatformClients.h"
#include "SorvelMac/Auth/AuthenticationClient.h"
#include "SorvelMac/Platform/DesktopNotifications.h"

#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class HostedServices;

// The signed-in user's ID token from the authentication client: nothing when the hosted services are
// not configured, nobody is signed in with the service (the demo identity is not a service user), or
// the client fails.
class AuthenticationTokenProvider final : public TokenProvider {
public:
    AuthenticationTokenProvider(std::shared_ptr<AuthenticationClient> client, HostedServices* app = nullptr);
    std::optional<QString> idToken(bool forceRefresh) override;

private:
    std::shared_ptr<AuthenticationClient> client_;
    HostedServices* app_;
};

// The password-reset mail through the authentication client, in the app's language.
class MacFirebasePasswordResetter final : public PasswordResetting {
public:
    MacFirebasePasswordResetter(std::shared_ptr<AuthenticationClient> client, std::function<bool()> isReady);
    // SorvelError::notConfigured("Firebase") when the service is not ready; the client's error otherwise.
    void sendPasswordReset(const QString& email) override;

private:
    std::shared_ptr<AuthenticationClient> client_;
    std::function<bool()> isReady_;
};

// Replaces the clipboard's text; a secret carries the hint "x-kde-passwordManagerHint" = "secret",
// which clipboard histories (Klipper, GNOME's and others) honour by not keeping it. False when the
// clipboard did not take the text.
bool copyToClipboard(const QString& text, bool secret);

// The desktop's platform clients.
AppPlatformClients makeDesktopPlatformClients(std::shared_ptr<AuthenticationClient> client, std::function<bool()> isReady,
                                              std::shared_ptr<DesktopNotifications> notifications);

} // namespace sorvel
