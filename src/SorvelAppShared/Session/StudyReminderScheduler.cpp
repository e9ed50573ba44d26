/*
 * Turns stored notification preferences into at most one reminder a day. start() fetches them, and
 * apply() keeps them and restarts a single background loop. That loop sleeps in slices, reads the
 * planner during the reminder hour and hands the task count to remind(). It runs on copied values
 * and reaches the scheduler's own state through guarded calls to the model.
 */
#include "SorvelAppShared/Session/StudyReminderScheduler.h"

#include "SorvelAppShared/Session/PreferenceObservingPushRepository.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

// Waits are cut so a changed wall clock or a suspended machine is noticed within the hour.
constexpr qint64 longestWaitMs = 3'600'000;

qint64 tasksLeft(const PlannerHomeResponse& home)
{
    // The subjects are summed when the total is zero: a total of 0 with subjects at 2 and 3 gives
    // 5, while a total of 4 is taken as it is.
    qint64 left = home.totals.todoTaskCount;
    if (left == 0)
        for (const PlannerHomeSubjectSummary& subject : home.subjects)
            left += subject.today.todoTaskCount;
    return left;
}

} // namespace

StudyReminderScheduler::StudyReminderScheduler(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

StudyReminderScheduler::~StudyReminderScheduler() = default;

void StudyReminderScheduler::start()
{
    if (!services_.push)
        return;
    tasks_.add(runTask(
        this, [push = services_.push] { return push->fetchPreferences(); },
        [this](const NotificationPreferences& preferences) { apply(preferences); }, "reminders.preferences.fetch"));
}

void StudyReminderScheduler::stop()
{
    // handledDay_ is kept, so a start() later the same day brings no second reminder.
    wait_.cancel();
    tasks_.cancelAll();
}

void StudyReminderScheduler::apply(const NotificationPreferences& preferences)
{
    preferences_ = preferences;
    waitForReminder();
}

std::shared_ptr<PushNotificationRepository> StudyReminderScheduler::observing(std::shared_ptr<PushNotificationRepository> repository)
{
    return std::make_shared<PreferenceObservingPushRepository>(
        std::move(repository), [scheduler = QPointer(this)](const NotificationPreferences& saved) {
            // The wrapper can outlive the scheduler, hence the QPointer; `saved` is captured by
            // value because the reference may be gone when the call runs.
            postToModel(scheduler, [saved](StudyReminderScheduler& s) { s.apply(saved); });
        });
}

void StudyReminderScheduler::waitForReminder()
{
    // The old loop goes even when reminders are now off, since it holds copies of the old zone and
    // hour.
    wait_.cancel();
    if (!preferences_ || !preferences_->studyRemindersEnabled || !services_.planner || !services_.clock)
        return;
    QTimeZone zone(preferences_->timezone.toUtf8());
    if (!zone.isValid())
        zone = services_.fallbackZone;
    // QTime needs an hour from 0 to 23; a stored 24 becomes 23.
    const int hour = int(std::clamp<qint64>(preferences_->reminderHourLocal, 0, 23));
    wait_ = spawnFlow(this, tasks_, [guard = QPointer(this), clock = services_.clock, planner = services_.planner, zone, hour] {
        for (;;) {
            const QDateTime now = clock->now().toTimeZone(zone);
            const QDate today = now.date();
            const QDateTime reminder(today, QTime(hour, 0), zone);
            QDateTime next = now < reminder ? reminder : reminder.addDays(1);
            if (now.time().hour() == hour &&
                onModel(guard, [&](StudyReminderScheduler& s) { return s.handledDay_ != today; })) {
                // Stays empty when the read gives nothing, which differs from a count of 0: zero
                // settles the day, an empty value leads to another try after 300 seconds.
                std::optional<qint64> left;
                bestEffort("reminders.planner.read", [&] { left = tasksLeft(planner->fetchPlannerHome(QString(), QString::fromUtf8(zone.id()))); });
                if (left)
                    onModel(guard, [&](StudyReminderScheduler& s) { s.remind(today, *left); });
                else
                    next = now.addSecs(300); // asked again a little later within the hour
            }
            clock->sleep(std::chrono::milliseconds(std::clamp<qint64>(now.msecsTo(next), 1, longestWaitMs)));
        }
    });
}

void StudyReminderScheduler::remind(const QDate& day, qint64 tasksLeftToday)
{
    if (handledDay_ == day)
        return;
    // Marked before the count is looked at, so a day without tasks is settled too and tasks added
    // later in the hour bring no reminder.
    handledDay_ = day;
    if (tasksLeftToday <= 0 || !services_.post)
        return;
    services_.post(QCoreApplication::translate("Reminders", "Today's study plan"),
                   QCoreApplication::translate("Reminders", "%Ln tasks left for today.", nullptr, int(tasksLeftToday)),
                   QVariantMap{{QStringLiteral("deepLink"), QStringLiteral("sorvel://dashboard")}});
}

} // namespace sorvel
