#include "SorvelMac/Platform/MacPlatformClients.h"

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Stores/AtomicMutationJournalFile.h"
#include "SorvelMac/Platform/MacPushPermissionService.h"
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

namespace sorvel {

ClientVersionInfo ClientVersionInfo::current()
{
    return ClientVersionInfo{QStringLiteral(SORVEL_SHORT_VERSION), QStringLiteral(SORVEL_BUILD_NUMBER)};
}

ClientAppMetadata makeClientAppMetadata(const ClientVersionInfo& version, const QString& kernelVersion,
                                        const QString& deviceName, const QString& bundleId, const QString& timeZone)
{
    const auto& shortVersion = version.shortVersion;
    const auto& build = version.build;
    std::optional<QString> appVersion;
    if (shortVersion && build && !shortVersion->isEmpty() && !build->isEmpty())
        appVersion = *shortVersion + QStringLiteral(" (") + *build + QLatin1Char(')');
    else if (shortVersion)
        appVersion = shortVersion;
    else
        appVersion = build;

    // Major, minor and patch of the kernel release ("6.1.0-18-amd64" gives 6.1.0).
    const QRegularExpressionMatch numbers = QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(kernelVersion);
    const auto part = [&](int index) { return numbers.captured(index).isEmpty() ? QStringLiteral("0") : numbers.captured(index); };
    const QString osVersion = part(1) + QLatin1Char('.') + part(2) + QLatin1Char('.') + part(3);

    return ClientAppMetadata{
        .platform = QStringLiteral("macOS"),
        .client = QStringLiteral("macos"),
        .browser = QStringLiteral("Sorvel Linux"),
        .userAgent = QStringLiteral("Sorvel Linux/") + osVersion,
        .deviceName = deviceName.isEmpty() ? QStringLiteral("Linux") : deviceName,
        .bundleId = bundleId.isEmpty() ? AtomicJournalFileCore::fallbackBundleIdentifier : bundleId,
        .appVersion = appVersion,
        .clientVersion = QStringLiteral("macos/") + shortVersion.value_or(QStringLiteral("0")) + QLatin1Char('+') +
                         build.value_or(QStringLiteral("0")),
        .timezone = timeZone,
    };
}

ClientAppMetadata currentClientAppMetadata()
{
    return makeClientAppMetadata(ClientVersionInfo::current(), QSysInfo::kernelVersion(), QSysInfo::machineHostName(),
                                 QCoreApplication::organizationDomain(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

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
        .clientMetadata = [] { return currentClientAppMetadata(); },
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
        .pushPermissionService = std::make_shared<MacPushPermissionService>(std::move(notifications)),
        .readingActivity = ReadingActivityClient::noop(),
        .realtimeClient = [](const QUrl& baseURL, const QString& sessionId, std::shared_ptr<TokenProvider> tokenProvider)
            -> std::shared_ptr<TovoRealtimeClientProtocol> {
            return std::make_shared<LiveTovoRealtimeClient>(baseURL, sessionId, std::move(tokenProvider));
        },
    };
}

} // namespace sorvel
