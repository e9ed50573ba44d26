/*
 * Shows whether the device lets notifications through and offers a button to ask for permission.
 * The service's calls run in worker tasks that touch no widget; each hands its status word to a
 * callback, which stores it and calls render(). A read starts when the control comes on screen and
 * is cancelled when it leaves, while a request goes on even if the control is hidden. Every task
 * also goes into one bag, which the destructor cancels.
 */
#include "SorvelFeatureSettings/Views/NotificationPermissionControl.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("Settings", text); }

// Reads the permission and, when it is granted, registers for remote notifications.
QString readPermission(PushPermissionService& service)
{
    const QString status = service.authorizationStatus();
    // A provisional permission counts as granted, so it registers too. Other words, such as
    // denied, are just returned.
    if (status == QLatin1String("authorized") || status == QLatin1String("provisional"))
        service.registerForRemoteNotifications();
    return status;
}

} // namespace

NotificationPermissionControl::NotificationPermissionControl(std::shared_ptr<PushPermissionService> service, bool isDemoMode,
                                                             QWidget* parent)
    : QWidget(parent), service_(std::move(service)), isDemoMode_(isDemoMode)
{
    setObjectName(QStringLiteral("settings.notificationPermission"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ThemedText(localized("Device notifications"),
                                     [] { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold); },
                                     C::textPrimary()));
    text_ = new ThemedText(QString(), [] { return T::caption().font(); }, C::textSecondary());
    text_->setObjectName(QStringLiteral("settings.notificationPermission.status"));
    column->addWidget(text_);
    enable_ = new SorvelButton(localized("Enable Notifications"), SorvelSecondaryButtonStyle{});
    enable_->setObjectName(QStringLiteral("enable-notifications"));
    connect(enable_, &QAbstractButton::clicked, this, &NotificationPermissionControl::enableNotifications);
    column->addWidget(enable_, 0, Qt::AlignLeft);
    progress_ = new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary());
    progress_->setObjectName(QStringLiteral("settings.notificationPermission.progress"));
    column->addWidget(progress_, 0, Qt::AlignLeft);
    render();
}

// The callbacks write to this object, so tasks still running are cancelled before its members go.
NotificationPermissionControl::~NotificationPermissionControl() { tasks_.cancelAll(); }

QString NotificationPermissionControl::statusText(bool isDemoMode, const QString& status)
{
    if (isDemoMode)
        return localized("Notifications are simulated in demo mode.");
    if (status == QLatin1String("authorized"))
        return localized("Notifications are enabled on this device.");
    if (status == QLatin1String("provisional"))
        return localized("Notifications are delivered quietly on this device.");
    // The desktop has no notification settings to open: "denied" means no notification service runs.
    if (status == QLatin1String("denied"))
        return localized("Notifications are off: no desktop notification service answers.");
    if (status == QLatin1String("notDetermined"))
        return localized("Allow Sorvel to send notifications to this device.");
    // Reached by loading, the status before the first read, and by a word not listed above.
    return localized("Checking notification permission…");
}

void NotificationPermissionControl::render()
{
    text_->setText(statusText(isDemoMode_, status_));
    // The button shows for an undecided permission alone: until the first read the status is
    // loading, so it stays hidden.
    enable_->setVisible(!isDemoMode_ && service_ && status_ == QLatin1String("notDetermined"));
    enable_->setEnabled(!pending_);
    progress_->setVisible(pending_);
}

TaskHandle NotificationPermissionControl::refresh()
{
    if (isDemoMode_ || !service_)
        return {};
    // The task holds its own shared pointer, so the service stays alive for a read that outlasts
    // the control.
    TaskHandle read = runTask(
        this, [service = service_] { return readPermission(*service); },
        [this](const QString& status) {
            status_ = status;
            render();
        },
        "settings.notifications.permission");
    tasks_.add(read);
    return read;
}

void NotificationPermissionControl::enableNotifications()
{
    // Set before the task starts, so the button goes off at once and a second click cannot start
    // another request.
    pending_ = true;
    render();
    tasks_.add(runTask(
        this,
        [service = service_] {
            // The answer is not used: the status read after it tells what the learner chose.
            if (service)
                bestEffort("notifications.permission.request", [&] { service->requestAuthorization(); });
            return service ? readPermission(*service) : QString();
        },
        [this](const QString& status) {
            // Without a service the word is empty, and the last known status stays.
            if (!status.isEmpty())
                status_ = status;
            pending_ = false;
            render();
        },
        [this](const std::exception_ptr&) {
            // A failure leaves the status as it was and turns the button on again for another try.
            pending_ = false;
            render();
        }));
}

void NotificationPermissionControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows sent by the window system, as when a minimised window comes back, start no read here.
    if (!event->spontaneous())
        appearRead_ = refresh();
}

void NotificationPermissionControl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The read tied to the control's time on screen stops with it.
    if (!event->spontaneous())
        appearRead_.cancel();
}

} // namespace sorvel
