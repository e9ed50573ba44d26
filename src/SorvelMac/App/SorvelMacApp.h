#pragma once

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelMac/App/MacAppDelegate.h"
#include "SorvelMac/Updates/SoftwareUpdater.h"

#include <functional>
#include <memory>

namespace sorvel {

class DesktopNotifications;

// The application: its start-up wires the whole system together in a fixed order, on the GUI thread:
// the delegate; the preference migration (before anything reads a preference); the build
// configuration; the updater (started by itself in production only); the hosted services; the
// authentication session; the platform clients; the environment and its start; and last the
// delegate's weak reference to the environment. Exactly one exists per process.
class SorvelMacApp {
public:
    // The start-up steps, each replaceable by a test.
    struct Steps {
        std::function<std::unique_ptr<MacAppDelegate>()> makeAppDelegate;
        std::function<void()> migratePreferences;
        std::function<BuildConfig()> loadBuildConfig;
        std::function<std::unique_ptr<StandardUpdaterController>(bool startingUpdater)> makeUpdaterController;
        std::function<void(const BuildConfig&)> configureHostedServices;
        std::function<std::shared_ptr<AppAuthSession>(const BuildConfig&)> makeAuthSession;
        std::function<AppPlatformClients()> makePlatformClients;
        std::function<std::unique_ptr<AppEnvironment>(const BuildConfig&, std::shared_ptr<AppAuthSession>, const AppPlatformClients&)>
            makeEnvironment;

        // The real ones. There is no hosted authentication client in this build yet, so the session
        // offers the demo identity and reports every sign-in as not configured.
        static Steps process(std::shared_ptr<DesktopNotifications> notifications);
    };

    explicit SorvelMacApp(Steps steps);
    ~SorvelMacApp();

    MacAppDelegate& appDelegate() const { return *appDelegate_; }
    AppEnvironment& environment() const { return *environment_; }
    StandardUpdaterController& updaterController() const { return *updaterController_; }

private:
    std::unique_ptr<MacAppDelegate> appDelegate_;
    std::unique_ptr<AppEnvironment> environment_;
    std::unique_ptr<StandardUpdaterController> updaterController_;
};

} // namespace sorvel
