/*
 * Sends notifications to the desktop's service over D-Bus and matches its click signals to the
 * data each one was shown with. show() does not wait: the reply brings the id under which the data
 * goes into shown_. A click, a close signal or closeAll() takes the entry out again, so a
 * notification is reported as activated at most once. mutex_ guards shown_; showNow() stores
 * nothing there.
 */
#include "SorvelMac/Platform/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace sorvel {

namespace {
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
    // Without a bus the object can still be used: show() does nothing, and isAvailable() and
    // showNow() answer false.
    if (!bus_.isConnected())
        return;
    bus_.connect(serviceName, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(serviceName, path, interfaceName, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

bool DesktopNotifications::isAvailable() const
{
    if (!bus_.isConnected() || !bus_.interface())
        return false;
    // Asks whether the name has an owner now, so a service the bus could start on demand but has
    // not started counts as absent.
    const QDBusReply<bool> registered = bus_.interface()->isServiceRegistered(serviceName);
    return registered.isValid() && registered.value();
}

void DesktopNotifications::show(const QString& title, const QString& body, const QVariantMap& userInfo)
{
    if (!bus_.isConnected())
        return;
    // The action key "default" sent here is the one onActionInvoked() tests for; the two must stay
    // the same.
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, path, interfaceName, QStringLiteral("Notify"));
    // Application, nothing to replace, the app's icon, title, body, the click action, no hints, the
    // server's default time-out.
    call << QStringLiteral("Sorvel") << uint(0) << QStringLiteral("sorvel") << title << body
         << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, userInfo](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        // An error reply carries no id, so nothing is stored for it.
        if (reply.isValid()) {
            std::lock_guard lock(mutex_);
            shown_.insert(reply.value(), userInfo);
        }
        finished->deleteLater();
    });
}

bool DesktopNotifications::showNow(const QString& title, const QString& body, std::chrono::milliseconds timeout)
{
    if (!bus_.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, path, interfaceName, QStringLiteral("Notify"));
    call << QStringLiteral("Sorvel") << uint(0) << QStringLiteral("sorvel") << title << body << QStringList()
         << QVariantMap() << int(-1);
    // Waits without running the event loop. A time-out comes back as an error message, so it gives
    // false like a refusal.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, int(timeout.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DesktopNotifications::closeAll()
{
    QList<uint> ids;
    {
        // The ids are copied and the map emptied in one locked step; a click that arrives
        // afterwards finds no data and is ignored.
        std::lock_guard lock(mutex_);
        ids = shown_.keys();
        shown_.clear();
    }
    for (const uint id : ids) {
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, path, interfaceName, QStringLiteral("CloseNotification"));
        call << id;
        bus_.asyncCall(call);
    }
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    if (actionKey != QLatin1String("default"))
        return;
    std::optional<QVariantMap> userInfo;
    {
        std::lock_guard lock(mutex_);
        // take() on an unknown id would give an empty map, which looks like a notification shown
        // without data, so contains() is asked first.
        if (shown_.contains(id))
            userInfo = shown_.take(id);
    }
    // Emitted after the lock is released: a slot that calls closeAll() would otherwise deadlock on
    // the mutex.
    if (userInfo)
        emit activated(*userInfo);
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    std::lock_guard lock(mutex_);
    // Removing an id that is already gone, as after a click, does nothing.
    shown_.remove(id);
}

} // namespace sorvel
