#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"

#include <QWidget>
#include <memory>

namespace sorvel {

class ActivityIndicator;
class PushPermissionService;
class SorvelButton;
class ThemedText;

// Whether this computer lets Sorvel post notifications, at the top of the push section: asks for
// permission while the learner has not decided and registers for remote notifications whenever it
// is granted. The status is read when the control comes on screen, when the application becomes
// active again and after a request; the service's calls block, so they run on the worker pool. In
// demo mode, or without a service, it asks nothing.
class NotificationPermissionControl : public QWidget {
    Q_OBJECT
public:
    NotificationPermissionControl(std::shared_ptr<PushPermissionService> service, bool isDemoMode, QWidget* parent = nullptr);
    ~NotificationPermissionControl() override;

    // "loading" until the first read, then the service's word.
    const QString& status() const { return status_; }
    bool isPending() const { return pending_; }
    static QString statusText(bool isDemoMode, const QString& status);

    // Reads the permission again; the handle cancels the read.
    TaskHandle refresh();
    // Asks the desktop for permission, then reads it again.
    void enableNotifications();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    std::shared_ptr<PushPermissionService> service_;
    bool isDemoMode_;
    QString status_ = QStringLiteral("loading");
    bool pending_ = false;
    ThemedText* text_ = nullptr;
    SorvelButton* enable_ = nullptr;
    ActivityIndicator* progress_ = nullptr;
    TaskHandle appearRead_;
    TaskBag tasks_;
};

} // namespace sorvel
