/*
 * Defines the application's real start-up steps and runs a given set of them in the constructor.
 * The steps are closures, and two of them share one authentication client, so the session and the
 * platform clients work on the same sign-in state. The constructor calls them one after another,
 * hands the build configuration and the session on to later steps, and keeps what must live as
 * long as the application. The destructor undoes only the part whose order matters.
 */
#include "SorvelMac/App/SorvelMacApp.h"

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/Uploads/BackgroundUploadManager.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelFeatureAuth/SignInRedirects.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelMac/Auth/CredentialStore.h"
#include "SorvelMac/Auth/GoogleBrowserSignIn.h"
#include "SorvelMac/Auth/HostedAuthenticationClient.h"
#include "SorvelMac/Auth/KeychainUploadCredentialStore.h"
#include "SorvelMac/Auth/MacAuthSession.h"
#include "SorvelMac/Platform/MacPlatformClients.h"

#include <QDesktopServices>

namespace sorvel {

// The client, the Google presenter and the upload credential store are made during this call; the
// other objects wait in closures until the constructor asks for them. The client gets its options
// through a callback, because configureHostedServices has not run yet at this point.
SorvelMacApp::Steps SorvelMacApp::Steps::process(std::shared_ptr<DesktopNotifications> notifications)
{
    // The session and the platform clients share the hosted authentication client; its session is
    // kept in the desktop's Secret Service.
    std::shared_ptr<AuthenticationClient> client = std::make_shared<HostedAuthenticationClient>(
        [] { return HostedServices::shared().options(); },
        HostedAuthenticationClient::Settings{.credentials = std::make_shared<SecretServiceCredentialStore>(QStringLiteral("Sorvel"))});
    // Upload credentials outlive the run beside the session, under a service of their own.
    BackgroundUploadManager::shared()->setCredentialStore(std::make_shared<KeychainUploadCredentialStore>());
    auto googleSignIn = std::make_shared<GoogleBrowserSignIn>(GoogleBrowserSignIn::Settings{
        .desktopClientId = QStringLiteral(SORVEL_GOOGLE_DESKTOP_CLIENT_ID),
        .desktopClientSecret = QStringLiteral(SORVEL_GOOGLE_DESKTOP_CLIENT_SECRET)});
    // Evaluated at each call, so the answer can turn true after the services are configured. A
    // bool taken here would keep the state from before start-up.
    const auto isReady = [client] { return client && HostedServices::shared().isConfigured(); };
    return Steps{
        .makeAppDelegate =
            [] {
                return std::make_unique<MacAppDelegate>(FCMTokenManager::shared(),
                                                        [](const QUrl& url) { return SignInRedirects::shared().offer(url); });
            },
        .migratePreferences =
            [] {
                // Migration and appearance use the same preferences object, and the migration
                // comes first so that the appearance setting is not given its source before the
                // old values have been moved.
                const auto standard = PreferencesFile::standard();
                SorvelPreferencesMigration::migrateIfNeeded(*standard);
                AppearanceSetting::shared().setSource(std::make_shared<UserDefaultsStore>(standard));
            },
        .loadBuildConfig =
            [] {
                const BuildConfig config = BuildConfig::load();
                // Set before the configuration is returned, so the steps that follow already log
                // at the configured level.
                Log::setVerbose(config.enableVerboseLogging);
                return config;
            },
        .makeUpdaterController =
            [](bool startingUpdater) {
                return std::make_unique<StandardUpdaterController>(std::make_shared<PackageManagedUpdater>(), startingUpdater);
            },
        .configureHostedServices = [](const BuildConfig& config) { FirebaseBootstrap::configure(config); },
        .makeAuthSession = [client, googleSignIn](const BuildConfig& config) -> std::shared_ptr<AppAuthSession> {
            return std::make_shared<MacAuthSession>(config, MacAuthSession::Services{.client = client, .googleSignIn = googleSignIn});
        },
        .makePlatformClients = [client, isReady, notifications] { return makeDesktopPlatformClients(client, isReady, notifications); },
        .makeEnvironment =
            [](const BuildConfig& config, std::shared_ptr<AppAuthSession> session, const AppPlatformClients& clients) {
                return std::make_unique<AppEnvironment>(config, std::move(session), clients,
                                                        [](const QUrl& url) { QDesktopServices::openUrl(url); });
            },
    };
}

// Each step is called without a check, and an empty std::function throws std::bad_function_call,
// so a test has to fill in all of them, even with stubs.
SorvelMacApp::SorvelMacApp(Steps steps)
{
    appDelegate_ = steps.makeAppDelegate();
    steps.migratePreferences();
    const BuildConfig config = steps.loadBuildConfig();
    updaterController_ = steps.makeUpdaterController(config.environment == BuildConfig::EnvironmentName::production);
    steps.configureHostedServices(config);
    std::shared_ptr<AppAuthSession> authSession = steps.makeAuthSession(config);
    const AppPlatformClients platformClients = steps.makePlatformClients();
    environment_ = steps.makeEnvironment(config, std::move(authSession), platformClients);
    environment_->start();
    // attachEnvironment takes no argument, so the pointer has to be set first. Ownership stays
    // with environment_.
    appDelegate_->setEnvironment(environment_.get());
    appDelegate_->attachEnvironment();
}

SorvelMacApp::~SorvelMacApp()
{
    // The delegate's reference is weak: it goes before the environment it observes.
    appDelegate_.reset();
    // Left to the members' reverse order of declaration, the environment would go before the
    // delegate. The updater controller is destroyed last, after this body.
    environment_.reset();
}

} // namespace sorvel
