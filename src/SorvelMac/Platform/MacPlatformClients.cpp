/*
 * Puts together the platform clients that the shared app uses on the desktop.
 * makeDesktopPlatformClients() gives the token provider and the password resetter the same
 * authentication client, and wraps the clipboard, the PDF cache, notifications and the realtime
 * client in lambdas. The two authentication helpers treat trouble differently: the token provider
 * answers nothing, while the resetter throws.
 */
#include "SorvelMac/Platform/MacPlatformClients.h"

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "SorvelMac/Platform/MacPushPermissionService.h"
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace sorvel {

AuthenticationTokenProvider::AuthenticationTokenProvider(std::shared_ptr<AuthenticationClient> client, HostedServices* app)
    : client_(std::move(client)), app_(app)
{
}

std::optional<QString> AuthenticationTokenProvider::idToken(bool forceRefresh)
{
    const HostedServices& app = app_ ? *app_ : HostedServices::shared();
    // The order matters: the client is tested for null before it is asked for its user.
    if (!app.isConfigured() || !client_ || !client_->currentUser())
        return std::nullopt;
    // Whatever the client throws becomes no token, so a caller cannot tell a failed refresh from
    // nobody being signed in.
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
    // Tested from left to right: calling an empty isReady_ would throw std::bad_function_call
    // instead of the not-configured error.
    if (!client_ || !isReady_ || !isReady_())
        throw FirebaseBootstrap::notConfiguredError();
    // The mail comes in the app's language; English leaves the client's own setting alone.
    const QString language = RestService::acceptLanguage();
    // Set before the mail is requested, so that it applies to this one. With "de" the client is
    // told "de"; with "en" no call is made.
    if (language != QLatin1String("en"))
        client_->setLanguageCode(language);
    client_->sendPasswordReset(email);
}

bool copyToClipboard(const QString& text, bool secret)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // Emptied first, so that the same text left from an earlier copy does not make the comparison
    // at the end succeed when the new data was not taken.
    clipboard->clear();
    // Not deleted here: setMimeData() hands the object over to the clipboard.
    auto* data = new QMimeData;
    data->setText(text);
    // The hint is a second format beside the plain text, so pasting works as usual.
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
    // Reads the text back, since setMimeData() itself reports no failure.
    return clipboard->text() == text;
}

AppPlatformClients makeDesktopPlatformClients(std::shared_ptr<AuthenticationClient> client, std::function<bool()> isReady,
                                              std::shared_ptr<DesktopNotifications> notifications)
{
    // The client is copied into both helpers, which share it; `isReady` has one user and is moved
    // there.
    return AppPlatformClients{
        .clientMetadata = [] { return ClientAppMetadata::current(); },
        .tokenProvider = std::make_shared<AuthenticationTokenProvider>(client),
        .passwordResetter = std::make_shared<MacFirebasePasswordResetter>(client, std::move(isReady)),
        .clipboard = ClipboardClient{[](const QString& text) { return copyToClipboard(text, false); },
                                     [](const QString& text) { return copyToClipboard(text, true); }},
        // The learner's own PDFs go into the PDF cache, so the reader opens them without a download.
        .localDocumentStore = LocalDocumentStore([](const QUrl& file, const QString& fileHash, const std::optional<QString>& fileName) {
            PdfCache(PdfCache::applicationFolders(), Clock::system())
                .storeCopy(file.isLocalFile() ? file.toLocalFile() : file.path(), fileHash, std::nullopt, fileName);
        }),
        .pushPermissionService = std::make_shared<MacPushPermissionService>(notifications),
        .readingActivity = ReadingActivityClient::noop(),
        .showNotification =
            [notifications](const QString& title, const QString& body, const QVariantMap& userInfo) {
                // The lambda's own shared pointer keeps the notifications object alive as long as
                // these clients.
                if (notifications)
                    notifications->show(title, body, userInfo);
            },
        .realtimeClient = [](const QUrl& baseURL, const QString& sessionId, std::shared_ptr<TokenProvider> tokenProvider)
            -> std::shared_ptr<TovoRealtimeClientProtocol> {
            // Each call makes a separate client for its session.
            return std::make_shared<LiveTovoRealtimeClient>(baseURL, sessionId, std::move(tokenProvider), Clock::system(),
                                                            RandomSource::system());
        },
    };
}

} // namespace sorvel
