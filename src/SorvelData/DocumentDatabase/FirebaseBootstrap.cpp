/*
 * Sets up one process-wide holder of service options and a document database, and the gates that
 * store calls pass before using them. Configuration searches the resource folders for a plist,
 * builds a REST database from its options, and raises an atomic flag as the last step. Options,
 * database and token provider share one mutex, while the flag can be read without it. A token
 * provider may arrive before or after configuration and reaches the REST database either way. The
 * free functions take the holder as a parameter or use the shared one, and turn a lowered flag
 * into a thrown error or a logged skip.
 */
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"

#include "SorvelData/DocumentDatabase/RestDocumentDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sorvel {

namespace {
const QString firebaseServiceName = QStringLiteral("Firebase");
} // namespace

HostedServices::Environment HostedServices::Environment::process()
{
    Environment environment;
    environment.resourceFolders = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    environment.bundleIdentifier = QCoreApplication::organizationDomain();
    // QCoreApplication::arguments() needs a living application object, so without one the list
    // stays empty.
    if (QCoreApplication::instance())
        environment.launchArguments = QCoreApplication::arguments();
    return environment;
}

HostedServices& HostedServices::shared()
{
    static HostedServices* services = new HostedServices(); // never destroyed: read until the process ends
    return *services;
}

void HostedServices::configure(const BuildConfig& config, const Environment& environment)
{
    // A cheap early exit that spares the file search and the logging. It takes no lock, so the
    // check is repeated under the mutex before anything is stored.
    if (isConfigured())
        return;
    const QString name = BuildConfig::firebasePlistName(environment.launchArguments);
    std::optional<ServiceOptions> options;
    // The first folder holding the file decides, and later folders are not looked at. The order of
    // resourceFolders is therefore the order of precedence.
    for (const QString& folder : environment.resourceFolders) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".plist"));
        if (QFileInfo(path).isFile()) {
            options = ServiceOptions::fromFile(path);
            break;
        }
    }

    if (!options) {
        const Log::Attributes attributes{{QStringLiteral("reason"), QStringLiteral("missing_google_service_info")},
                                         {QStringLiteral("resource"), name},
                                         {QStringLiteral("bundleId"), environment.bundleIdentifier}};
        // A missing file is an error in production or when the launch arguments chose another
        // plist name. With the default name in another environment it is expected, and logged as
        // information.
        if (config.environment == BuildConfig::EnvironmentName::production || name != BuildConfig::defaultFirebasePlistName)
            Log::error(QStringLiteral("firebase.configure.failed"), attributes);
        else
            Log::info(QStringLiteral("firebase.configure.skipped"), attributes);
        return;
    }

    {
        // Two threads can both get past the first check, and the second to take the lock leaves
        // here without replacing a database that may already be in use.
        std::lock_guard lock(mutex_);
        if (isConfigured())
            return;
        options_ = options;
        RestDocumentDatabaseSettings settings;
        settings.host = environment.documentDatabaseHost;
        settings.projectId = options->projectId;
        // tokenProvider_ may have been set before configuration, and passing it here keeps that
        // earlier sign-in.
        restDatabase_ = std::make_shared<RestDocumentDatabase>(std::move(settings), tokenProvider_, HttpTransport::shared(),
                                                               Clock::system());
        database_ = restDatabase_;
        // The flag goes up after the members are filled. Its release store pairs with the acquire
        // load in isConfigured(), so a thread that reads true also sees the stored options and
        // database.
        configured_.store(true, std::memory_order_release);
    }
    Log::info(QStringLiteral("firebase.configure.ok"), {{QStringLiteral("bundleId"), environment.bundleIdentifier},
                                                        {QStringLiteral("projectId"), options->projectId},
                                                        {QStringLiteral("googleAppId"), options->googleAppId}});
}

// restDatabase_ stays null here, so a later setIdTokenProvider() stores the provider but does not
// pass it to the caller's database.
void HostedServices::configure(ServiceOptions options, std::shared_ptr<DocumentDatabase> database)
{
    std::lock_guard lock(mutex_);
    if (isConfigured())
        return;
    options_ = std::move(options);
    database_ = std::move(database);
    configured_.store(true, std::memory_order_release);
}

std::optional<ServiceOptions> HostedServices::options() const
{
    std::lock_guard lock(mutex_);
    return options_;
}

QString HostedServices::projectIdOrUnknown() const
{
    std::lock_guard lock(mutex_);
    return options_ && !options_->projectId.isEmpty() ? options_->projectId : QStringLiteral("unknown");
}

std::shared_ptr<DocumentDatabase> HostedServices::firestore() const
{
    std::lock_guard lock(mutex_);
    return database_;
}

void HostedServices::setIdTokenProvider(std::shared_ptr<TokenProvider> tokenProvider)
{
    std::shared_ptr<RestDocumentDatabase> database;
    {
        std::lock_guard lock(mutex_);
        tokenProvider_ = tokenProvider;
        // Provider and database pointer are exchanged under one lock, so a concurrent configure()
        // either picks up the new provider or has already published the database that is updated
        // below. The shared pointer keeps that database alive once the lock is released, and the
        // update runs without holding mutex_.
        database = restDatabase_;
    }
    if (database)
        database->setTokenProvider(std::move(tokenProvider));
}

namespace FirebaseBootstrap {

void configure(const BuildConfig& config) { HostedServices::shared().configure(config); }

bool isConfigured() { return HostedServices::shared().isConfigured(); }

QString plistResourceName()
{
    return BuildConfig::firebasePlistName(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList());
}

std::shared_ptr<DocumentDatabase> firestore(const HostedServices& app) { return app.firestore(); }

SorvelError notConfiguredError() { return SorvelError::notConfigured(firebaseServiceName); }

void requireConfigured(const HostedServices& app)
{
    if (!app.isConfigured())
        throw notConfiguredError();
}

bool checkConfiguredOrLogSkip(const QString& skipEvent, const QString& uid, const QString& pathTemplate,
                              const Log::Attributes& attributes, const HostedServices& app)
{
    if (app.isConfigured())
        return true;
    Log::Attributes skip{{QStringLiteral("reason"), QStringLiteral("firebase_not_configured")},
                         {QStringLiteral("expectedUid"), uid},
                         {QStringLiteral("projectId"), app.projectIdOrUnknown()},
                         {QStringLiteral("path"), pathTemplate}};
    // The call's own attributes go in last and replace a standard one of the same key.
    skip.insert(attributes);
    Log::error(skipEvent, skip);
    return false;
}

void requireConfigured(const QString& skipEvent, const QString& uid, const QString& pathTemplate,
                       const Log::Attributes& attributes, const HostedServices& app)
{
    if (!checkConfiguredOrLogSkip(skipEvent, uid, pathTemplate, attributes, app))
        throw notConfiguredError();
}

} // namespace FirebaseBootstrap

} // namespace sorvel
