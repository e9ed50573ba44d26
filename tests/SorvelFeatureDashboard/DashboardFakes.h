/*
 * Stands in for the dashboard's repositories with in-memory objects: a test sets the outcome, the
 * code under test makes its calls, and the test reads back what was asked. Calls may come from
 * threads other than the test's, so the call logs sit behind mutexes and a blocked call waits on a
 * condition variable or gate. DashboardFakes holds the fakes by shared pointer and hands the same
 * objects to the bundle, so a test can change a reply while the model is already using it.
 */
#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/WidgetTimelines.h"
#include "support/Gate.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Fakes of the dashboard's repositories that a test scripts and reads back, and the bundle made of
// them over a manual clock, temporary preferences and the Europe/Berlin zone.
namespace sorvel::testing {

// A planner home of `date` generated at `generatedAt` with these subjects (totals left at 0: the
// merge recomputes them).
inline PlannerHomeResponse homeOf(const QString& date, QList<PlannerHomeSubjectSummary> subjects,
                                  const QString& generatedAt = QStringLiteral("2026-01-05T11:00:00Z"))
{
    PlannerHomeResponse home;
    home.date = date;
    home.timeZone = QStringLiteral("Europe/Berlin");
    home.generatedAt = generatedAt;
    home.subjects = std::move(subjects);
    return home;
}

inline PlannerHomeSubjectSummary subjectOf(const QString& id, qint64 todo = 1, std::optional<qint64> planRevision = 1)
{
    PlannerHomeSubjectSummary subject;
    subject.subjectId = id;
    // The title is the id in capitals ("s0" becomes "S0"), so a test can tell which of the two a
    // widget shows.
    subject.title = id.toUpper();
    subject.hasPlan = true;
    subject.today.todoTaskCount = todo;
    subject.planRevision = planRevision;
    return subject;
}

inline PlannerHomeTaskSummary taskOf(const QString& id, PlanTaskKindCase kind = PlanTaskKindCase::read_section,
                                     PlanTaskStatusCase status = PlanTaskStatusCase::todo)
{
    // Unless told otherwise, a section to read that is still to do, 20 minutes long and titled
    // after its id: "t1" gives "Task t1".
    PlannerHomeTaskSummary task;
    task.id = id;
    task.title = QStringLiteral("Task ") + id;
    task.kind = PlanTaskKind::of(kind);
    task.status = PlanTaskStatus::of(status);
    task.recommendedMinutes = 20;
    return task;
}

// Calls that each wait until the test lets them through with their outcome, in any order.
template <class Outcome>
class Gates {
public:
    Outcome wait()
    {
        std::unique_lock lock(mutex_);
        // The call takes its number under the lock, so two calls starting together can't share
        // one.
        const int mine = started_++;
        // Waits for its own number only. After let(1, x) the second call returns while the first
        // still blocks. An outcome set before the call began is found at once, so a test may call
        // let() ahead of time.
        changed_.wait(lock, [&] { return outcomes_.contains(mine); });
        return outcomes_.value(mine);
    }
    // `call` counts from 0 in the order the calls began.
    void let(int call, Outcome outcome)
    {
        {
            // The inner scope frees the mutex before the notification, so woken callers don't run
            // straight into a lock that is still held.
            std::lock_guard lock(mutex_);
            outcomes_.insert(call, std::move(outcome));
        }
        // All waiters are woken because each looks for a different number; waking just one could
        // pick a call whose outcome isn't there yet.
        changed_.notify_all();
    }
    // Lets a test make sure that a call has begun before it decides the outcome.
    int started()
    {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QHash<int, Outcome> outcomes_;
    int started_ = 0;
};

// The planner home fetches answer the reply set last (chosen when the fetch begins), or throw; each
// watch opens a channel the test keeps, or finishes at once when `watchEndsAtOnce`.
class FakePlannerHome final : public PlannerHomeRepository {
public:
    using PlannerHomeRepository::watchPlannerHome;

    void answer(PlannerHomeResponse home)
    {
        std::lock_guard lock(mutex_);
        reply_ = std::move(home);
    }
    void fail()
    {
        // Lasts for the rest of the fake's life: nothing sets the flag back, and it wins over a
        // reply set later. Fetches already past their choice of reply aren't affected.
        std::lock_guard lock(mutex_);
        failing_ = true;
    }
    // Fetches wait until released (the refresh under way stays loading).
    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            // Unlocked before the notification, so the fetches it wakes can take the mutex right
            // away.
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }

    PlannerHomeResponse fetchPlannerHome(const QString& date, const QString& timeZone) override
    {
        std::unique_lock lock(mutex_);
        // Counted and logged before the wait, so a test can see through fetches() that a held
        // fetch is under way.
        ++fetches_;
        fetchArguments_.append(date + QLatin1Char('|') + timeZone);
        // Copied before the wait, so a held fetch keeps what was set when it began: hold, begin
        // with reply A, answer(B), release, and it still returns A. The next fetch gets B. With no
        // reply set it throws just as after fail().
        const std::optional<PlannerHomeResponse> reply = failing_ ? std::nullopt : reply_;
        // The wait gives up the mutex, which is what lets answer(), release() and the getters run
        // in the meantime.
        changed_.wait(lock, [&] { return !held_; });
        if (!reply)
            throw SorvelError::network(QStringLiteral("offline"));
        return *reply;
    }

    Channel<PlannerHomeResponse> watchPlannerHome(const QString&, const QString&) override
    {
        // Goes through the seeded overload, so this watch is counted too and recorded as having no
        // seed.
        return watchPlannerHome(QString(), QString(), std::nullopt);
    }

    Channel<PlannerHomeResponse> watchPlannerHome(const QString&, const QString&,
                                                  const std::optional<PlannerHomeResponse>& seed) override
    {
        std::lock_guard lock(mutex_);
        Channel<PlannerHomeResponse> channel;
        // Keeps only whether a seed was passed, not its content. The entries line up with the
        // watches by index.
        seeds_.append(seed.has_value());
        if (watchEndsAtOnce)
            channel.close();
        watches_.append(channel);
        return channel;
    }

    // Ignores the date asked for and gives none until answerToday() is called. hold() and fail()
    // act on the home fetch alone, so today can be answered while the home is stalled or failing.
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>&) override
    {
        std::lock_guard lock(mutex_);
        ++todayFetches_;
        return today_;
    }
    int todayFetches() const
    {
        std::lock_guard lock(mutex_);
        return todayFetches_;
    }
    void answerToday(PlannerTodayResponse today)
    {
        std::lock_guard lock(mutex_);
        today_ = std::move(today);
    }

    int fetches() const
    {
        std::lock_guard lock(mutex_);
        return fetches_;
    }
    QStringList fetchArguments() const
    {
        std::lock_guard lock(mutex_);
        return fetchArguments_;
    }
    qsizetype watchCount() const
    {
        std::lock_guard lock(mutex_);
        return watches_.size();
    }
    QList<bool> seeds() const
    {
        std::lock_guard lock(mutex_);
        return seeds_;
    }
    Channel<PlannerHomeResponse> lastWatch() const
    {
        // Needs at least one watch, since last() on an empty list is invalid; wait for
        // watchCount() to rise first.
        std::lock_guard lock(mutex_);
        return watches_.last();
    }

    // Atomic because a test sets it directly, without the mutex, while a watch may be reading it.
    std::atomic<bool> watchEndsAtOnce{false};

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<PlannerHomeResponse> reply_;
    std::optional<PlannerTodayResponse> today_;
    bool failing_ = false;
    bool held_ = false;
    int fetches_ = 0;
    int todayFetches_ = 0;
    QStringList fetchArguments_;
    QList<bool> seeds_;
    QList<Channel<PlannerHomeResponse>> watches_;
};

// Answers an empty summary from the start, so tests that don't care about activity need no setup.
// Setting the summary to none makes the fetch throw. Recorded events are dropped and don't show up
// in loadRecentEvents().
class FakeStudyActivity final : public StudyActivityRepository {
public:
    void recordEvent(const StudyActivityEvent&) override {}
    QList<StudyActivityEvent> loadRecentEvents(qint64 limit) override
    {
        std::lock_guard lock(mutex_);
        // The limit is logged but not applied: all of `events` comes back, even if there are more
        // than were asked for.
        limits.append(limit);
        return events;
    }
    StudyActivityResponse fetchStudyActivity(const QString& zone) override
    {
        std::lock_guard lock(mutex_);
        // Logged before the check, so failed fetches count among the asked zones as well.
        zones.append(zone);
        if (!summary)
            throw SorvelError::network(QStringLiteral("offline"));
        return *summary;
    }
    void setSummary(std::optional<StudyActivityResponse> value)
    {
        std::lock_guard lock(mutex_);
        summary = std::move(value);
    }
    QStringList askedZones()
    {
        std::lock_guard lock(mutex_);
        return zones;
    }
    QList<qint64> askedLimits()
    {
        std::lock_guard lock(mutex_);
        return limits;
    }

    std::mutex mutex_;
    std::optional<StudyActivityResponse> summary = StudyActivityResponse{};
    QList<StudyActivityEvent> events;
    QStringList zones;
    QList<qint64> limits;
};

// Budget, marks and saves as scripted; every call is counted.
class FakeOnboarding final : public OnboardingRepository {
public:
    // These two answer with default values and leave no trace in `calls`, so they can't disturb a
    // test that compares the whole log.
    OnboardingResponse fetchOnboarding() override { return {}; }
    OnboardingResponse submitOnboarding(const OnboardingAnswers&, const std::optional<OnboardingTutor>&) override
    {
        return {};
    }
    std::optional<qint64> fetchStudyBudget() override
    {
        std::lock_guard lock(mutex);
        // Logged before the failure check, as in the save, so a failed read is still seen.
        calls << QStringLiteral("budget");
        if (failsBudgetRead)
            throw SorvelError::network(QStringLiteral("offline"));
        return budget;
    }
    qint64 saveStudyBudget(qint64 minutes) override
    {
        // The gate is passed before the mutex is taken. Waiting with the mutex held would block
        // callCount() and the other calls too. A held save therefore isn't in the log until it is
        // let through.
        if (heldSave)
            heldSave->pass();
        std::lock_guard lock(mutex);
        calls << QStringLiteral("save %1").arg(minutes);
        if (failsSave)
            throw SorvelError::network(QStringLiteral("offline"));
        // Reached only by a save that succeeded: later budget reads return the new value, while a
        // failed save leaves the old one in place.
        budget = minutes;
        return minutes;
    }
    QMap<QString, double> guideMarks() override
    {
        std::lock_guard lock(mutex);
        calls << QStringLiteral("marks");
        return marks;
    }
    void addGuideMarks(const QList<QString>& keys) override
    {
        std::lock_guard lock(mutex);
        // A whole batch makes one log entry, its keys joined by commas ("mark a,b"), while the
        // marks get an entry for each key. Marking a key again just replaces its value with the
        // same 1.
        calls << QStringLiteral("mark ") + keys.join(u',');
        for (const QString& key : keys)
            marks.insert(key, 1);
    }
    QStringList takeCalls()
    {
        std::lock_guard lock(mutex);
        // Hands over the log and leaves it empty, so the next call returns only what came in
        // since.
        return std::exchange(calls, {});
    }
    // Looks without emptying, which makes it fit for polling until enough calls have arrived.
    qsizetype callCount()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }

    // Public so that a test can lock it itself and stall calls at a chosen moment. Such a test
    // must let go before it calls takeCalls() or callCount(), as the mutex isn't recursive.
    std::mutex mutex;
    // None stands for a user without a saved budget, which is how the fake starts.
    std::optional<qint64> budget;
    QMap<QString, double> marks;
    bool failsSave = false;
    // Holds each budget save until the test opens it; none: saved at once.
    std::shared_ptr<Gate> heldSave;
    bool failsBudgetRead = false;
    QStringList calls;
};

// Notes which kinds were asked to reload and does nothing else. any() leaves the notes alone for
// polling; taken() empties them.
class RecordingTimelines final : public WidgetTimelines {
public:
    void reloadTimelines(const QString& kind) override
    {
        std::lock_guard lock(mutex);
        reloads << kind;
    }
    QStringList taken()
    {
        std::lock_guard lock(mutex);
        return std::exchange(reloads, {});
    }
    bool any()
    {
        std::lock_guard lock(mutex);
        return !reloads.isEmpty();
    }
    std::mutex mutex;
    QStringList reloads;
};

// The subjects listing answers `listed`, or fails while it is none.
class FakeFlashcardSets final : public FlashcardSetsRepository {
public:
    QList<FlashcardSet> fetchFlashcardSets() override
    {
        // Counted before the check, so a listing that fails is included.
        ++listings;
        if (!listed)
            throw SorvelError::network(QStringLiteral("offline"));
        return *listed;
    }
    std::atomic<int> listings{0};
    CreatedFlashcardSet createFlashcardSet(const QString&) override { return {}; }
    void deleteFlashcardSet(const QString& setId) override
    {
        std::lock_guard lock(mutex);
        // Logged before it may throw, so a test can check that a refused delete was attempted. The
        // rename below does the same.
        calls << QStringLiteral("delete ") + setId;
        if (fails)
            throw SorvelError::network(QStringLiteral("offline"));
    }
    void renameFlashcardSet(const QString& setId, const QString& name) override
    {
        std::lock_guard lock(mutex);
        calls << QStringLiteral("rename ") + setId + QLatin1Char(' ') + name;
        if (fails)
            throw SorvelError::network(QStringLiteral("offline"));
    }
    QStringList takenCalls()
    {
        std::lock_guard lock(mutex);
        // Returns a copy and keeps the log, so the calls pile up over the whole test, in contrast
        // to FakeOnboarding's takeCalls().
        return calls;
    }

    std::mutex mutex;
    std::optional<QList<FlashcardSet>> listed;
    QStringList calls;
    bool fails = false;
};

// The fakes above under one bundle: user "u1", the manual clock at 2026-01-05 12:00 UTC, the zone
// Europe/Berlin.
struct DashboardFakes {
    // Has to stay above the two stores: members are built in the order of declaration, and the
    // stores ask this folder for their file paths.
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakePlannerHome> planner = std::make_shared<FakePlannerHome>();
    std::shared_ptr<FakeStudyActivity> activity = std::make_shared<FakeStudyActivity>();
    std::shared_ptr<FakeOnboarding> onboarding = std::make_shared<FakeOnboarding>();
    std::shared_ptr<FakeFlashcardSets> sets = std::make_shared<FakeFlashcardSets>();
    std::shared_ptr<MockFlashcardsRepository> flashcards = std::make_shared<MockFlashcardsRepository>();
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(folder.filePath(QStringLiteral("preferences.json")));
    std::shared_ptr<UserDefaultsStore> suite = std::make_shared<UserDefaultsStore>(folder.filePath(QStringLiteral("group.json")));
    std::shared_ptr<RecordingTimelines> timelines = std::make_shared<RecordingTimelines>();
    // Set it to none or another id before calling bundle(), which copies the value it finds.
    std::optional<QString> userId = QStringLiteral("u1");
    // Also decides what today() returns: 12:00 UTC is 13:00 in Berlin, hence "2026-01-05", whereas
    // a clock moved to 23:30 UTC would be 00:30 there and give "2026-01-06".
    QTimeZone zone{"Europe/Berlin"};
    std::shared_ptr<SorvelDomainEventCenter> road = SorvelDomainEventCenter::make();

    // Each call builds a new bundle around the same fakes. Changes inside a fake reach bundles
    // already handed out; a new userId or zone doesn't, because those are copied here.
    DashboardFeatureDependencies bundle() const
    {
        // Designated initializers must follow the order in which the struct declares its fields,
        // so a new entry has to go in at its place. The zone function captures its own copy and so
        // doesn't depend on this object staying alive.
        return DashboardFeatureDependencies{
            .flashcardSetsRepository = sets,
            .flashcardsRepository = flashcards,
            .plannerHomeRepository = planner,
            .studyActivityRepository = activity,
            .processingGenerationsProvider = {},
            .userId = userId,
            .onboardingRepository = onboarding,
            .preferences = preferences,
            .widgetSuite = suite,
            .widgetTimelines = timelines,
            .clock = clock,
            .deviceTimeZone = [zone = zone] { return zone; },
            .events = road,
        };
    }

    // The study day of the clock's moment in Berlin.
    QString today() const { return clock->now().toTimeZone(zone).date().toString(Qt::ISODate); }
};

} // namespace sorvel::testing
