/*
 * Assembles a complete AppEnvironment for tests over fakes, temporary folders and a manual clock,
 * and records what it does. A test first sets the hooks and launch arguments, then calls start(),
 * and afterwards reads fields such as realtimeSessionIds or openedExternally. The environment
 * receives closures that capture the fixture, so a session scope is put together later, from the
 * fixture's state at the moment a user needs one. Scopes made by one fixture share its
 * preferences, uploads manager, hosted services and listener factory. The fixture therefore has to
 * outlive the environment, which TearDown destroys first.
 */
#pragma once

#include "SorvelAppShared/AppSharedFakes.h"
#include "SorvelAppShared/Session/DemoSessionLeftovers.h"
#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sorvel::testing {

// A realtime client that only records whether it was started.
class RecordingRealtimeClient final : public TovoRealtimeClientProtocol {
public:
    // Atomic, so a test can read it while another thread starts or stops the client.
    std::atomic<bool> started{false};
    void start() override { started = true; }
    void stop() override { started = false; }
    void setActiveThread(const std::optional<QString>&) override {}
    std::shared_ptr<TovoRealtimeSubscription> observe(Handler) override
    {
        // The handler is dropped and the subscription's own callback is empty, so observers of
        // this client hear no events.
        return std::make_shared<TovoRealtimeSubscription>([] {});
    }
};

// An environment over a fake authentication session, with scopes over temporary preferences, the
// manual clock, a listener the test drives and a hosted-services instance of its own.
class SessionFixture : public ::testing::Test {
protected:
    TemporaryPreferences preferences;
    QTemporaryDir caches;
    FakeUserStateListeners listeners;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    HostedServices hostedServices;
    std::shared_ptr<FakePushPermissionService> permissions = std::make_shared<FakePushPermissionService>();
    // Runs on the system clock, unlike the uploads and the scopes: advancing `clock` does not move
    // the token manager's time.
    std::shared_ptr<FCMTokenManager> tokenManager = std::make_shared<FCMTokenManager>(preferences.store(), Clock::system());
    // The initializer reads `caches` and `clock`, so both must stay declared above it. One manager
    // serves every scope the fixture makes, which lets uploads carry over from one session to the
    // next.
    std::shared_ptr<BackgroundUploadManager> uploads = BackgroundUploadManager::make(
        {.journal = std::make_shared<DurableUploadJournal>(caches.filePath("DurableUploads"), clock),
         .clock = clock,
         .random = std::make_shared<SeededRandom>(1)});
    std::shared_ptr<FakeAppAuthSession> session = std::make_shared<FakeAppAuthSession>();
    // Grows with every client asked for, including those from makeRealtimeClient;
    // lastRealtimeClient changes for recording clients alone.
    QStringList realtimeSessionIds;
    std::shared_ptr<RecordingRealtimeClient> lastRealtimeClient;
    // Makes the realtime client instead of a recording one, when set.
    std::function<std::shared_ptr<TovoRealtimeClientProtocol>(const QString& sessionId, std::shared_ptr<TokenProvider>)>
        makeRealtimeClient;
    QList<QUrl> openedExternally;
    QStringList launchArguments;
    // Given to every scope instead of assembling one, when set.
    std::function<std::optional<AppDependencies>(const AuthenticatedIdentity&)> dependencies;
    std::unique_ptr<AppEnvironment> environment;

    void SetUp() override { ensureCoreApplication(); }
    void TearDown() override
    {
        // The environment goes first, then the events it left in the queue run while the fixture's
        // members still exist for them.
        environment.reset();
        QCoreApplication::processEvents();
    }

    AppPlatformClients platformClients()
    {
        AppPlatformClients clients;
        clients.clientMetadata = [] {
            ClientAppMetadata metadata;
            metadata.clientVersion = QStringLiteral("macos/1+1");
            return metadata;
        };
        // The flag passed in is ignored: a forced refresh gets the same token as an ordinary
        // request.
        clients.tokenProvider = FunctionTokenProvider::make([](bool) { return QStringLiteral("id-token"); });
        clients.pushPermissionService = permissions;
        clients.realtimeClient = [this](const QUrl&, const QString& sessionId, std::shared_ptr<TokenProvider> tokens)
            -> std::shared_ptr<TovoRealtimeClientProtocol> {
            realtimeSessionIds << sessionId;
            if (makeRealtimeClient)
                return makeRealtimeClient(sessionId, std::move(tokens));
            lastRealtimeClient = std::make_shared<RecordingRealtimeClient>();
            return lastRealtimeClient;
        };
        return clients;
    }

    SessionScope::Environment scopeEnvironment()
    {
        SessionScope::Environment scope;
        // Captures the store itself rather than the fixture, so this closure does not depend on
        // `this`.
        scope.preferences = [store = preferences.store()] { return store; };
        scope.launchArguments = launchArguments;
        scope.clock = clock;
        scope.userStateListenerFactory = listeners.factory();
        // A plain pointer to the fixture's member: a scope must not outlive the fixture.
        scope.hostedServices = &hostedServices;
        scope.cachesRoot = caches.path();
        // A new generator with the same seed on every call, so a second scope starts the same
        // sequence again instead of continuing the first one's.
        scope.random = std::make_shared<SeededRandom>(11);
        scope.uploadSessionsRoot = caches.filePath("UploadSessions");
        scope.onboardingStagingRoot = caches.filePath("OnboardingMaterials");
        return scope;
    }

    AppEnvironment& start()
    {
        AppEnvironment::Services services;
        services.preferences = preferences.store();
        services.tokenManager = tokenManager;
        // Read here once for the environment and again by scopeEnvironment() for each scope, so a
        // test sets the arguments before start() to have both agree.
        services.launchArguments = launchArguments;
        services.webHosts = ProductWebHosts{{QStringLiteral("sorvel.app")}};
        services.pushUnregisterTimeout = std::chrono::milliseconds(200);
        services.clearDemoLeftovers = [this] { DemoSessionLeftovers::clear(scopeEnvironment()); };
        services.makeSessionScope = [this](const AuthenticatedIdentity& user, const BuildConfig& config,
                                           const AppPlatformClients& clients) {
            // The hook is asked anew for each user. An unset hook and a hook returning nullopt
            // come to the same thing: the scope receives no ready-made dependencies.
            return SessionScope::make(user, config, clients, dependencies ? dependencies(user) : std::nullopt, uploads,
                                      scopeEnvironment());
        };
        // Calling start() again builds the new environment before the old one is destroyed, over
        // the same session, preferences and uploads.
        environment = std::make_unique<AppEnvironment>(refusingConfig(), session, platformClients(),
                                                       [this](const QUrl& url) { openedExternally << url; }, std::move(services));
        environment->start();
        return *environment;
    }

    // The built-in hosts would send a signed-in scope's requests out to the real network, where a lookup
    // can hang past a test's wait on a loaded machine; a closed loopback port refuses them at once.
    static BuildConfig refusingConfig()
    {
        BuildConfig config = BuildConfig::load();
        config.apiBaseURL = config.uploadsBaseURL = QUrl(QStringLiteral("http://127.0.0.1:1"));
        return config;
    }

    // The demo repositories with some replaced by the test's.
    AppDependencies demoDependencies(const std::function<void(SorvelDataRepositoryBundle&)>& change = {})
    {
        const SorvelDataRuntimeContext context{BuildConfig::load(), *preferences.store(), {}, nullptr, nullptr};
        AppDependencies result{InfraContext{preferences.store()}, SorvelDataAssembly::makeDemoRepositories("demo", context)};
        // Runs on the finished bundle and edits it in place, so repositories the test does not
        // touch remain the demo ones.
        if (change)
            change(result.repositories);
        return result;
    }
};

} // namespace sorvel::testing
