/*
 * Checks on a manual clock when the StudyReminderScheduler posts its daily reminder. The scheduler
 * takes its settings from an in-memory preferences repository and the number of open tasks from a
 * planner mock, and its posts are collected in a list instead of being shown. A test calls
 * startWith(), which returns once the preferences are loaded, then moves the time with pass() and
 * compares the number of posts.
 */
#include "SorvelAppShared/Session/StudyReminderScheduler.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "support/Mocks/PlannerHomeRepositoryMock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;

namespace {

// Keeps the preferences in memory behind a lock, so a fetch and an update may come from different
// threads. It tells nobody about an update.
class StoredPreferences final : public PushNotificationRepository {
public:
    explicit StoredPreferences(NotificationPreferences preferences) : preferences_(std::move(preferences)) {}
    void registerDevice(const QString&) override {}
    void unregisterDevice(const QString&) override {}
    NotificationPreferences fetchPreferences() override
    {
        std::lock_guard lock(mutex_);
        return preferences_;
    }
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override
    {
        std::lock_guard lock(mutex_);
        preferences_ = preferences;
        return preferences_;
    }
    void reportAuthorization(const QString&) override {}

private:
    std::mutex mutex_;
    NotificationPreferences preferences_;
};

struct Posted {
    QString title;
    QString body;
    QVariantMap userInfo;
};

class StudyReminders : public ::testing::Test {
protected:
    StudyReminders() { ensureCoreApplication(); }

    void startWith(NotificationPreferences preferences, qint64 todo)
    {
        push = std::make_shared<StoredPreferences>(std::move(preferences));
        // Answers the same count whatever the arguments. In gMock the latest matching ON_CALL
        // wins, so a second startWith() in one test replaces the earlier count.
        ON_CALL(*planner, fetchPlannerHome(_, _)).WillByDefault([todo](const QString&, const QString&) {
            PlannerHomeResponse home;
            home.totals.todoTaskCount = todo;
            return home;
        });
        scheduler = std::make_unique<StudyReminderScheduler>(StudyReminderScheduler::Services{
            .push = push,
            .planner = planner,
            .post = [this](const QString& title, const QString& body, const QVariantMap& info) { posted.append({title, body, info}); },
            .clock = clock,
            .fallbackZone = QTimeZone::utc(),
        });
        scheduler->start();
        // Time must not move before the preferences have arrived, or the scheduler would pass the
        // hour without knowing it.
        ASSERT_TRUE(processEventsUntil([&] { return scheduler->preferences().has_value(); }));
    }
    // Moves the clock on while the scheduler waits; when that wakes it, lets it act until it waits
    // again.
    void pass(std::chrono::minutes duration)
    {
        // The result is ignored on purpose: a scheduler that is not waiting costs half a second
        // here and does not fail the test.
        processEventsUntil([&] { return clock->sleeperCount() > 0; }, std::chrono::milliseconds(500));
        // Taken before the advance, so a higher count afterwards means the scheduler woke, acted
        // and went back to waiting. An advance too short to wake it runs into the 300 ms limit
        // instead.
        const qsizetype sleeps = clock->requestedSleeps().size();
        clock->advance(duration);
        processEventsUntil([&] { return clock->requestedSleeps().size() > sleeps && clock->sleeperCount() > 0; },
                           std::chrono::milliseconds(300));
        QCoreApplication::processEvents();
    }

    static NotificationPreferences at(qint64 hour, bool enabled = true)
    {
        return {.studyRemindersEnabled = enabled, .deadlineNudgesEnabled = true, .paceAlertsEnabled = true,
                .reminderHourLocal = hour, .timezone = QStringLiteral("UTC")};
    }

    // 06:00 UTC.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 5), QTime(6, 0), QTimeZone::utc()));
    std::shared_ptr<MockPlannerHomeRepository> planner = std::make_shared<MockPlannerHomeRepository>();
    std::shared_ptr<StoredPreferences> push;
    std::unique_ptr<StudyReminderScheduler> scheduler;
    QList<Posted> posted;
};

TEST_F(StudyReminders, OneReminderAtTheHourWhenTasksAreLeft)
{
    // The clock starts at 06:00, so the steps reach 06:59 (nothing), 07:00 (one post), 07:30 and
    // 08:30 (still one).
    startWith(at(7), 3);
    pass(std::chrono::minutes(59));
    EXPECT_TRUE(posted.isEmpty());
    pass(std::chrono::minutes(1));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().title, QStringLiteral("Today's study plan"));
    EXPECT_EQ(posted.first().userInfo.value(QStringLiteral("deepLink")).toString(), QStringLiteral("sorvel://dashboard"));
    pass(std::chrono::minutes(30));
    pass(std::chrono::minutes(60));
    EXPECT_EQ(posted.size(), 1);
    // The next day again.
    pass(std::chrono::minutes(60 * 22 + 30));
    EXPECT_EQ(posted.size(), 2);
}

TEST_F(StudyReminders, NothingWhenRemindersAreOffOrNothingIsDue)
{
    startWith(at(7, false), 3);
    pass(std::chrono::minutes(90));
    EXPECT_TRUE(posted.isEmpty());
    // The first scheduler shares the clock and the list of posts, so it goes before another one
    // starts.
    scheduler.reset();

    startWith(at(7), 0);
    pass(std::chrono::minutes(90));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(StudyReminders, ASavedChangeMovesTheReminder)
{
    startWith(at(7, false), 2);
    const auto observed = scheduler->observing(push);
    // Saved through the wrapper from observing(), which passes the change on to the scheduler; the
    // hour and the switch both change in this one save.
    observed->updatePreferences(at(8));
    ASSERT_TRUE(processEventsUntil([&] { return scheduler->preferences() && scheduler->preferences()->studyRemindersEnabled; }));
    // Goes from 06:00 to 07:30, past the old hour of 7, which must not post any more. The next
    // step reaches 08:30, past the new hour of 8.
    pass(std::chrono::minutes(90));
    EXPECT_TRUE(posted.isEmpty());
    pass(std::chrono::minutes(60));
    EXPECT_EQ(posted.size(), 1);
}

} // namespace
