#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <mutex>

namespace sorvel {

// A named notice within the process and the object it carries, if any.
struct Notification {
    QString name;
    QVariant object;
};

// Notices between parts of the process that do not know each other: a post reaches every observer
// of its name, on the observer's context thread (at once when that is the posting thread), while
// the context lives. Safe from any thread; the lock is never held while an observer runs.
class NotificationCentre {
public:
    // The process's centre, made on first use.
    static NotificationCentre& defaultCentre();

    void post(const Notification& notification);
    // Calls `handler` for every notice named `name` until `context` is destroyed.
    void observe(const QString& name, QObject* context, std::function<void(const Notification&)> handler);

private:
    struct Observer {
        QString name;
        QPointer<QObject> context;
        std::function<void(const Notification&)> handler;
    };
    std::mutex mutex_;
    QList<Observer> observers_;
};

} // namespace sorvel
