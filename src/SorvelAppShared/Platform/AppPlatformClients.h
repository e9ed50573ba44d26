#pragma once

#include "SorvelData/Platform/ClientAppMetadata.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"
#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"

#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace sorvel {

// The operating-system and hosted-service facilities the program makes once and hands to the
// environment and to every session. None of them keeps state of its own.
struct AppPlatformClients {
    using RealtimeClientFactory = std::function<std::shared_ptr<TovoRealtimeClientProtocol>(
        const QUrl& baseURL, const QString& sessionId, std::shared_ptr<TokenProvider> tokenProvider)>;

    // A fresh description of this client at every call; any thread.
    std::function<ClientAppMetadata()> clientMetadata;
    // The signed-in user's ID tokens; any thread, never fails.
    std::shared_ptr<TokenProvider> tokenProvider;
    std::shared_ptr<PasswordResetting> passwordResetter;
    ClipboardClient clipboard = ClipboardClient::noop();
    LocalDocumentStore localDocumentStore = LocalDocumentStore::noop();
    std::shared_ptr<PushPermissionService> pushPermissionService;
    ReadingActivityClient readingActivity = ReadingActivityClient::noop();
    // Shows a notification of the running app; clicking it routes `userInfo` as a pushed one would.
    // Empty where the platform shows none. GUI thread.
    std::function<void(const QString& title, const QString& body, const QVariantMap& userInfo)> showNotification;
    // Makes the tutor's realtime client (not connected); GUI thread.
    RealtimeClientFactory realtimeClient;
};

} // namespace sorvel
