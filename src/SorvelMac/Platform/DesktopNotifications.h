#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <mutex>

namespace sorvel {

// The desktop's notifications through the freedesktop notification service on the session bus.
// Notifications show at once, also while the app is in front; clicking one reports the data it was
// shown with. Safe to use from any thread; activated() arrives on the object's thread.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // The notification service runs on the bus (blocks for one bus call).
    bool isAvailable() const;
    // Shows a notification; the data comes back through activated() when the learner clicks it.
    void show(const QString& title, const QString& body, const QVariantMap& userInfo);
    // Shows a notification that asks for nothing back and waits until the service took it, at most
    // `timeout`: true when it did. For a process about to end, whose queued call would go with it.
    bool showNow(const QString& title, const QString& body, std::chrono::milliseconds timeout);
    // Withdraws every notification of this app still shown.
    void closeAll();

signals:
    void activated(const QVariantMap& userInfo);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    std::mutex mutex_;
    QMap<uint, QVariantMap> shown_;
};

} // namespace sorvel
