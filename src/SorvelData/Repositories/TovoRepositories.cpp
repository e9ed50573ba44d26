/*
 * Serves the tutor profile and bootstrap, by forwarding to the tutor API or from one profile held
 * in memory. In the demo, updates change that profile under a mutex and later reads and bootstraps
 * show the change.
 */
#include "SorvelData/Repositories/TovoRepositories.h"

namespace sorvel {

TovoBootstrapResponse LiveTovoRepository::fetchBootstrap() { return api.fetchBootstrap(); }
TovoProfile LiveTovoRepository::fetchProfile() { return api.fetchProfile(); }
TovoProfile LiveTovoRepository::updateProfile(const TovoProfileUpdate& update) { return api.updateProfile(update); }
QString LiveTovoRepository::updateFileChoice(const QString& fileChoice) { return api.updateFileChoice(fileChoice); }

// Builds a new value on each call. It is also the initial value of profile_, so each demo
// repository starts from these settings.
TovoProfile DemoTovoRepository::demoProfile()
{
    TovoProfile profile;
    profile.userId = QStringLiteral("demo");
    profile.createdAt = QStringLiteral("2026-01-01");
    profile.updatedAt = QStringLiteral("2026-04-01");
    profile.defaultAgentId = QStringLiteral("mentor");
    profile.bot.emoji = QStringLiteral("\U0001F9BE");
    profile.bot.tone = QStringLiteral("friendly");
    profile.bot.teachingStyle = QStringLiteral("direct");
    profile.bot.capabilities = {QStringLiteral("study-plans"), QStringLiteral("quizzes"), QStringLiteral("flashcards")};
    profile.bot.standingInstructions = QStringLiteral("Be encouraging and explain patiently.");
    profile.bot.proactiveEagerness = QStringLiteral("balanced");
    profile.reminders.webEnabled = true;
    profile.reminders.pushEnabled = true;
    profile.reminders.reminderHourLocal = 9;
    return profile;
}

TovoBootstrapResponse DemoTovoRepository::fetchBootstrap()
{
    TovoBootstrapResponse bootstrap;
    // Goes through fetchProfile, which takes the lock itself. Holding the lock here as well would
    // deadlock, as the mutex is not recursive. The profile is therefore the learner's current one,
    // while the projections below are fixed text.
    bootstrap.profile = fetchProfile();
    bootstrap.projections = {
        {QStringLiteral("PROFILE.md"), QStringLiteral("Your Profile"), QStringLiteral("Learning profile summary"),
         QStringLiteral("Demo learner.")},
        {QStringLiteral("SCHEDULES.md"), QStringLiteral("Schedules"), QStringLiteral("Active reminder schedules"),
         QStringLiteral("No schedules configured.")},
    };
    bootstrap.gates = {true, true};
    return bootstrap;
}

TovoProfile DemoTovoRepository::fetchProfile()
{
    const std::lock_guard lock(mutex_);
    return profile_;
}

TovoProfile DemoTovoRepository::updateProfile(const TovoProfileUpdate& update)
{
    const std::lock_guard lock(mutex_);
    // A part that is given replaces the stored one as a whole, so its fields are not merged one by
    // one; a part left out stays as it is.
    if (update.bot)
        profile_.bot = *update.bot;
    if (update.reminders)
        profile_.reminders = *update.reminders;
    return profile_;
}

QString DemoTovoRepository::updateFileChoice(const QString& fileChoice)
{
    const std::lock_guard lock(mutex_);
    profile_.chatFileChoice = fileChoice;
    return fileChoice;
}

} // namespace sorvel
