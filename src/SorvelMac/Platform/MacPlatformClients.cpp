#include "SorvelMac/Platform/MacPlatformClients.h"

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelMac/Platform/MacPushPermissionService.h"
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"

#include <QClipboard>
#include <QGuiApplication>

namespace sorvel {

AuthenticationTokenProvider::AuthenticationTokenProvider(std::shared_ptr<AuthenticationClient> client, HostedServices* app)
    : client_(std::move(client)), app_(app)
{
}

std::optional<QString> AuthenticationTokenProvider::idToken(bool forceRefresh)
{
    const HostedServices& app = app_ ? *app_ : HostedServices::shared();
    if (!app.isConfigured() || !client_ || !client_->currentUser())
        return std::nullopt;
    try {
        return client_->idToken(forceRefresh);
    } catch (...) {
        return std::nullopt;
    }
}

MacFirebasePasswordResetter::MacFirebasePasswordResetter(std::shared_ptr<AuthenticationClient> client,
                                                         std::function<bool()> isReady)
    : client_(std::move(client)), isReady_(std::move(isReady))
{
}

void MacFirebasePasswordResetter::sendPasswordReset(const QString& email)
{
    if (!client_ || !isReady_ || !isReady_())
        throw FirebaseBootstrap::notConfiguredError();
    // The mail comes in the app's language; English leaves the client's own setting alone.
    const QString language = RestService::acceptLanguage();
    if (language != QLatin1String("en"))
        client_->setLanguageCode(language);
    client_->sendPasswordReset(email);
}

AppPlatformClients makeDesktopPlatformClients(std::shared_ptr<AuthenticationClient> client, std::function<bool()> isReady,
                                              std::shared_ptr<DesktopNotifications> notifications)
{
    return AppPlatformClients{
        .clientMetadata = [] { return ClientAppMetadata::current(); },
        .tokenProvider = std::make_shared<AuthenticationTokenProvider>(client),
        .passwordResetter = std::make_shared<MacFirebasePasswordResetter>(client, std::move(isReady)),
        .clipboard = ClipboardClient{[](const QString& text) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                return false;
            clipboard->clear();
            clipboard->setText(text);
            return clipboard->text() == text;
        }},
        // The PDF cache keeps the learner's own copies once the PDF viewer is built; until then nothing
        // is kept and the viewer downloads.
        .localDocumentStore = LocalDocumentStore::noop(),
        .pushPermissionService = std::make_shared<MacPushPermissionService>(notifications),
        .readingActivity = ReadingActivityClient::noop(),
        .showNotification =
            [notifications](const QString& title, const QString& body, const QVariantMap& userInfo) {
                if (notifications)
                    notifications->show(title, body, userInfo);
            },
        .realtimeClient = [](const QUrl& baseURL, const QString& sessionId, std::shared_ptr<TokenProvider> tokenProvider)
            -> std::shared_ptr<TovoRealtimeClientProtocol> {
            return std::make_shared<LiveTovoRealtimeClient>(baseURL, sessionId, std::move(tokenProvider), Clock::system(),
                                                            RandomSource::system());
        },
    };
}

} // namespace sorvel
