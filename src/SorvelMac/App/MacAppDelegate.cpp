/*
 * Connects events of the application to the current AppEnvironment, which is held weakly and
 * tested for null before it is used. Links from notifications and from opened URLs meet in
 * handleLater(), which follows them on a later turn of the event loop. The notification permission
 * is reported from two sides, a change of the signed-in user and the app becoming active. The
 * environment has to be set before attachEnvironment() and applicationDidFinishLaunching() are
 * called, since both return without effect when there is none.
 */
#include "SorvelMac/App/MacAppDelegate.h"

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"

#include <QMetaObject>

namespace sorvel {

namespace {
// Thrown when a token is to be registered and no session is there to register it with.
class SessionUnavailableError : public Error {
public:
    SessionUnavailableError() : Error(QStringLiteral("No signed-in session to register the push token with.")) {}
};
} // namespace

MacAppDelegate::MacAppDelegate(std::shared_ptr<FCMTokenManager> tokenManager, RedirectHandler signInRedirects, QObject* parent)
    : QObject(parent), tokenManager_(std::move(tokenManager)), signInRedirects_(std::move(signInRedirects))
{
}

void MacAppDelegate::attachEnvironment()
{
    // Dropping the former connection first keeps a repeated call from leaving two. With the last
    // id cleared, a user who is already signed in counts as new at the next change.
    disconnect(environmentObservation_);
    lastObservedUserId_.reset();
    if (!environment_)
        return;
    // Queued, so the check runs after the change has been applied.
    environmentObservation_ = connect(environment_, &AppEnvironment::changed, this, &MacAppDelegate::environmentChanged,
                                      Qt::QueuedConnection);
}

void MacAppDelegate::observeAppState(AppStateSource* source)
{
    connect(source, &AppStateSource::phaseChanged, this, [this](ScenePhase phase) {
        if (phase == ScenePhase::active)
            applicationDidBecomeActive();
    });
}

void MacAppDelegate::environmentChanged()
{
    const std::optional<QString> uid = environment_ ? environment_->signedInUid() : std::nullopt;
    // The signal also arrives when the user is the same, and that ends here. Signing out does
    // count as a change, from an id to none.
    if (uid == lastObservedUserId_)
        return;
    lastObservedUserId_ = uid;
    if (environment_)
        environment_->reportNotificationAuthorization();
}

void MacAppDelegate::applicationDidFinishLaunching()
{
    const auto permissions = environment_ ? environment_->platformClients().pushPermissionService : nullptr;
    if (!permissions)
        return;
    // When the status cannot be read, the empty handler takes the error and no registration
    // follows.
    runTask(
        this, [permissions] { return permissions->authorizationStatus(); },
        [permissions](const QString& status) {
            if (status == QLatin1String("authorized") || status == QLatin1String("provisional"))
                runDetached([permissions] { permissions->registerForRemoteNotifications(); });
        },
        [](const std::exception_ptr&) {});
}

void MacAppDelegate::applicationDidBecomeActive()
{
    if (environment_)
        environment_->reportNotificationAuthorization();
}

std::optional<QUrl> MacAppDelegate::notificationLink(const QVariantMap& userInfo)
{
    // A value of another type counts as absent: a numeric "setId" is passed over and "subjectId"
    // is tried next.
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QVariant value = userInfo.value(QLatin1String(key));
        return value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    std::optional<QString> subjectId = text("setId");
    if (!subjectId)
        subjectId = text("subjectId");
    QString link;
    if (const auto deepLink = text("deepLink"))
        link = *deepLink;
    else if (subjectId)
        link = QStringLiteral("sorvel://subjects/") + QString::fromLatin1(QUrl::toPercentEncoding(*subjectId));
    else
        link = QStringLiteral("sorvel://dashboard");
    const QUrl url(link, QUrl::StrictMode);
    // Text such as "subjects/4" is a valid relative URL, so the scheme has to be tested
    // separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void MacAppDelegate::routeNotification(const QVariantMap& userInfo)
{
    if (const std::optional<QUrl> url = notificationLink(userInfo))
        handleLater(*url);
}

void MacAppDelegate::openURLs(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        // Asked before the environment is looked at, so a sign-in redirect gets through even
        // without one. A URL that nobody takes does not hold up those after it.
        if (signInRedirects_ && signInRedirects_(url))
            continue;
        if (!environment_ || !environment_->canHandleURL(url))
            continue;
        handleLater(url);
    }
}

void MacAppDelegate::handleLater(const QUrl& url)
{
    // Queued: the link is followed after the event that brought it, and only if the environment
    // still exists then.
    const QPointer<AppEnvironment> environment = environment_;
    // With this as the context object, the call is dropped if the delegate is destroyed first. The
    // link goes to the environment that was current when it arrived, not to one set since.
    QMetaObject::invokeMethod(
        this, [environment, url] {
            if (environment)
                environment->handleIncomingURL(url);
        },
        Qt::QueuedConnection);
}

void MacAppDelegate::registerPushToken(const QString& token)
{
    if (!environment_)
        return;
    const std::optional<QString> uid = environment_->signedInUid();
    if (!uid)
        return;
    // The repository of the session current when the registration runs.
    const auto push = environment_->pushNotificationRepository();
    tokenManager_->registerToken(token, *uid, [push](const QString& value) {
        // Thrown rather than returned, because a plain return would look like a finished
        // registration to the token manager.
        if (!push)
            throw SessionUnavailableError();
        push->registerDevice(value);
    });
}

} // namespace sorvel
