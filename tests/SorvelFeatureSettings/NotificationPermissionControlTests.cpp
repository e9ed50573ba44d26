/*
 * Checks a settings control that shows the device's notification permission, against a fake
 * permission service with a scripted answer. Each test builds the control on a service (or on
 * none), shows it, pumps events until the permission has arrived, then compares the sentence, the
 * enable button and the fake's call counts. The fake keeps its permission and counters behind one
 * mutex, because its calls may come from another thread while the test waits. A held request stays
 * open until release(), which lets a test look at the control while the request is running.
 */
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"
#include "SorvelFeatureSettings/Views/NotificationPermissionControl.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QTest>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// A desktop whose answer to a request becomes the permission; a request waits while held.
class FakePermissionService final : public PushPermissionService {
public:
    explicit FakePermissionService(QString status) : status_(std::move(status)) {}

    bool requestAuthorization() override
    {
        // A unique_lock is needed because the wait gives the mutex up while the request is held,
        // so release() and status reads can get in. Taking the new status before returning means
        // that a read following the request sees the answer.
        std::unique_lock lock(mutex_);
        ++requests;
        released_.wait(lock, [&] { return !holdRequests; });
        status_ = answer;
        return answer == QLatin1String("authorized");
    }
    QString authorizationStatus() override
    {
        std::lock_guard lock(mutex_);
        ++reads;
        return status_;
    }
    void registerForRemoteNotifications() override
    {
        std::lock_guard lock(mutex_);
        ++registrations;
    }
    void clearDeliveredNotifications() override {}

    void set(const QString& status)
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        holdRequests = false;
        released_.notify_all();
    }
    // Takes a pointer to one of the public counters, for example &FakePermissionService::reads, so
    // that one method can read any of them under the lock.
    int count(int FakePermissionService::*counter)
    {
        std::lock_guard lock(mutex_);
        return this->*counter;
    }

    int requests = 0;
    int reads = 0;
    int registrations = 0;
    bool holdRequests = false;
    QString answer = QStringLiteral("authorized");

private:
    std::mutex mutex_;
    std::condition_variable released_;
    QString status_;
};

QString sentence(NotificationPermissionControl& control)
{
    // findChild looks the label up by its object name and yields null when there is none, so
    // renaming it in the control breaks these tests.
    return control.findChild<ThemedText*>("settings.notificationPermission.status")->text();
}

QWidget* enableButton(NotificationPermissionControl& control) { return control.findChild<QWidget*>("enable-notifications"); }

} // namespace

TEST(NotificationPermissionControl, TheDemoSimulatesNotificationsAndAsksNothing)
{
    ensureCoreApplication();
    auto service = std::make_shared<FakePermissionService>("notDetermined");
    NotificationPermissionControl control(service, true);
    control.show();
    control.refresh();
    settleOrFail();
    EXPECT_EQ(sentence(control), "Notifications are simulated in demo mode.");
    EXPECT_FALSE(enableButton(control)->isVisible());
    // Neither show() nor the explicit refresh() may reach the service in demo mode.
    EXPECT_EQ(service->count(&FakePermissionService::reads), 0);
}

TEST(NotificationPermissionControl, AnUndecidedLearnerIsAskedAndTheGrantRegisters)
{
    ensureCoreApplication();
    auto service = std::make_shared<FakePermissionService>("notDetermined");
    NotificationPermissionControl control(service, false);
    EXPECT_EQ(sentence(control), "Checking notification permission…");
    control.show();
    ASSERT_TRUE(processEventsUntil([&] { return control.status() == "notDetermined"; }));
    EXPECT_EQ(sentence(control), "Allow Sorvel to send notifications to this device.");
    QWidget* enable = enableButton(control);
    ASSERT_TRUE(enable->isVisible());

    // Holding the request keeps it pending long enough to see the disabled button and the progress
    // indicator.
    service->holdRequests = true;
    QTest::mouseClick(enable, Qt::LeftButton, {}, enable->rect().center());
    EXPECT_TRUE(control.isPending());
    EXPECT_FALSE(enable->isEnabled()) << "one request at a time";
    EXPECT_TRUE(control.findChild<QWidget*>("settings.notificationPermission.progress")->isVisible());
    service->release();
    ASSERT_TRUE(processEventsUntil([&] { return !control.isPending(); }));
    EXPECT_EQ(sentence(control), "Notifications are enabled on this device.");
    EXPECT_FALSE(enable->isVisible());
    // Compared without a further wait, so the registration must be done by the time the pending
    // state ends.
    EXPECT_EQ(service->count(&FakePermissionService::registrations), 1);

    // Each return to the application reads again, and registers again while allowed.
    control.refresh();
    ASSERT_TRUE(processEventsUntil([&] { return service->count(&FakePermissionService::registrations) == 2; }));
}

TEST(NotificationPermissionControl, TheWordsOfEveryPermission)
{
    ensureCoreApplication();
    struct Case {
        QString status;
        QString text;
        bool button;
    };
    for (const Case& c : {Case{"denied", "Notifications are off: no desktop notification service answers.", false},
                          Case{"provisional", "Notifications are delivered quietly on this device.", false},
                          Case{"authorized", "Notifications are enabled on this device.", false}}) {
        auto service = std::make_shared<FakePermissionService>(c.status);
        NotificationPermissionControl control(service, false);
        control.show();
        ASSERT_TRUE(processEventsUntil([&] { return control.status() == c.status; }));
        EXPECT_EQ(sentence(control), c.text);
        EXPECT_EQ(enableButton(control)->isVisible(), c.button) << c.status.toStdString();
        // A denied permission must not register; provisional and authorized each register once,
        // from the first read alone.
        EXPECT_EQ(service->count(&FakePermissionService::registrations), c.status == "denied" ? 0 : 1);
    }
    NotificationPermissionControl withoutService(nullptr, false);
    withoutService.show();
    settleOrFail();
    // Without a service no answer can arrive, so the first sentence stays and no button is
    // offered.
    EXPECT_EQ(sentence(withoutService), "Checking notification permission…");
    EXPECT_FALSE(enableButton(withoutService)->isVisible());
}
