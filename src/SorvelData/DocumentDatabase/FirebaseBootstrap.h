#pragma once

#include "SorvelData/DocumentDatabase/DocumentDatabase.h"
#include "SorvelData/DocumentDatabase/ServiceOptions.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

namespace sorvel {

class RestDocumentDatabase;

// The hosted services' default app: configured once from the service configuration file, then
// it hands out its options and its document database "(default)". The process has one
// (shared()); tests make their own.
class HostedServices {
public:
    // Where configuration looks, and what it reports.
    struct Environment {
        // Folders searched in order for "<resource name>.plist".
        QStringList resourceFolders;
        // The application's identifier; empty when it has none.
        QString bundleIdentifier;
        QStringList launchArguments;
        // Where the document database is served (the public host unless a test says otherwise).
        QUrl documentDatabaseHost = QUrl(QStringLiteral("https://firestore.googleapis.com"));

        // The application's data folders (QStandardPaths::AppDataLocation: the user's own data
        // folder first, then the system's XDG data folders), the organisation domain as the
        // identifier, and the process's arguments.
        static Environment process();
    };

    HostedServices() = default;
    HostedServices(const HostedServices&) = delete;
    HostedServices& operator=(const HostedServices&) = delete;

    static HostedServices& shared();

    // Once per process: reads the configuration file and configures the default app. Never
    // throws; the outcome is logged, and a later call after a success does nothing.
    void configure(const BuildConfig& config, const Environment& environment = Environment::process());
    // Configures the default app with given options over a database of the caller's (tests, and a
    // session served in process). A later call after a success does nothing; nothing is logged.
    void configure(ServiceOptions options, std::shared_ptr<DocumentDatabase> database);
    bool isConfigured() const { return configured_.load(std::memory_order_acquire); }

    // The default app's options; nothing before a successful configure().
    std::optional<ServiceOptions> options() const;
    // The project id for logs: "unknown" when there is no default app or no id.
    QString projectIdOrUnknown() const;

    // The default app's document database "(default)"; null when not configured.
    std::shared_ptr<DocumentDatabase> firestore() const;
    // The signed-in user's ID tokens for the database; setting another (or none at sign-out)
    // drops the local copy of the previous user's documents.
    void setIdTokenProvider(std::shared_ptr<TokenProvider> tokenProvider);

private:
    std::atomic<bool> configured_{false};
    mutable std::mutex mutex_;
    std::optional<ServiceOptions> options_;
    std::shared_ptr<DocumentDatabase> database_;
    // The database configure() built, which follows the signed-in user's tokens.
    std::shared_ptr<RestDocumentDatabase> restDatabase_;
    std::shared_ptr<TokenProvider> tokenProvider_;
};

// The start-up configuration of the hosted services over the process's HostedServices, and the
// gate every document-store call passes first.
namespace FirebaseBootstrap {

void configure(const BuildConfig& config);
bool isConfigured();
// The service configuration file's resource name.
QString plistResourceName();
std::shared_ptr<DocumentDatabase> firestore(const HostedServices& app = HostedServices::shared());

// SorvelError.notConfigured naming "Firebase".
SorvelError notConfiguredError();
// The gate of a store call that is refused silently: throws notConfiguredError() when the hosted
// services are not configured.
void requireConfigured(const HostedServices& app = HostedServices::shared());
// The gate of a list or load call: when not configured, logs the skip event at error level
// (reason, expectedUid, projectId, path = the path template, and the call's own attributes) and
// throws notConfiguredError().
void requireConfigured(const QString& skipEvent, const QString& uid, const QString& pathTemplate,
                       const Log::Attributes& attributes = {}, const HostedServices& app = HostedServices::shared());
// The same gate for a call that answers nothing instead of throwing: false after the skip event.
bool checkConfiguredOrLogSkip(const QString& skipEvent, const QString& uid, const QString& pathTemplate,
                              const Log::Attributes& attributes = {}, const HostedServices& app = HostedServices::shared());

} // namespace FirebaseBootstrap

} // namespace sorvel
