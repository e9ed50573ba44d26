#pragma once

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Push/FCMTokenManager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class AppStateSource;

// The application's delegate: at launch it registers for remote notifications when notifications are
// already allowed (never asking the learner), turns a clicked notification into a link, routes the
// URLs the app is opened with (a waiting sign-in attempt first, then the app's own links), reports
// the notification permission when the app comes to the front or the signed-in user changes, and is
// the one road by which a push token reaches the server. It holds the environment weakly.
class MacAppDelegate : public QObject {
    Q_OBJECT
public:
    // Offered each opened URL first; true when a sign-in attempt consumed it.
    using RedirectHandler = std::function<bool(const QUrl& url)>;

    MacAppDelegate(std::shared_ptr<FCMTokenManager> tokenManager, RedirectHandler signInRedirects, QObject* parent = nullptr);

    AppEnvironment* environment() const { return environment_; }
    void setEnvironment(AppEnvironment* environment) { environment_ = environment; }
    // Starts observing the environment for a change of the signed-in user.
    void attachEnvironment();
    // The scene phase from `source`: becoming active reports the notification permission.
    void observeAppState(AppStateSource* source);

    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    // The data of a clicked notification: its "deepLink", else its subject ("setId", then
    // "subjectId"), else the dashboard.
    void routeNotification(const QVariantMap& userInfo);
    // The link routeNotification follows, or nothing when its text is no URL. The subject id is
    // put into the link as one path piece, so no id can reach further into it.
    static std::optional<QUrl> notificationLink(const QVariantMap& userInfo);
    // URLs the system opened the app with, in their order.
    void openURLs(const QList<QUrl>& urls);
    // Registers a push token for the signed-in user (nobody signed in: nothing happens).
    void registerPushToken(const QString& token);

    const std::optional<QString>& lastObservedUserId() const { return lastObservedUserId_; }

private:
    void environmentChanged();
    void handleLater(const QUrl& url);

    QPointer<AppEnvironment> environment_;
    std::shared_ptr<FCMTokenManager> tokenManager_;
    RedirectHandler signInRedirects_;
    QMetaObject::Connection environmentObservation_;
    std::optional<QString> lastObservedUserId_;
};

} // namespace sorvel
