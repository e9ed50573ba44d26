/*
 * Checks how the plan home loads, polls, recovers and follows live plan streams, using a scripted
 * repository and a clock moved by hand. A test sets what the next read returns or throws, triggers
 * a load, resume or stream event, and then looks at the model's snapshot, its presentation state,
 * and the recorded reads and sleeps. Reads may be held back on channels to force an order of
 * arrival. Since work is asynchronous, a test waits until a sleep has been requested before it
 * advances the clock, and settles before it asserts that nothing more happened. Tests about timed
 * reads pause the live projection, whose own sleeps and refetches would disturb the counts.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "PlanHomeFixture.h"

#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include <gtest/gtest.h>
#include <atomic>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Each read waits for its own ticket, so a test decides in which order reads come back.
struct HeldReads {
    Channel<PlanSnapshotReadResult> first;
    Channel<PlanSnapshotReadResult> second;
    // Atomic because the repository's read raises it while the test thread polls it. The read
    // blocks on its channel, so it cannot be running on the thread that later sends the answer.
    std::atomic<int> started{0};
};

TEST(PlanHomeReads, OnlyTheNewestLoadChangesTheScreen)
{
    PlanHomeFixture fixture;
    // Shared with the read function, so the channels live as long as a read may still wait on
    // them.
    auto held = std::make_shared<HeldReads>();
    fixture.repository->read = [held](bool) {
        // The value before the increment is the index: the first read gets 0 and waits on first,
        // the next gets 1 and waits on second.
        const int index = held->started++;
        return *(index == 0 ? held->first : held->second).next();
    };
    PlanHomeViewModel& model = fixture.make();
    model.reads().loadPlan();
    // The second load must not begin earlier, or the two reads could take each other's tickets.
    ASSERT_TRUE(fixture.until([&] { return held->started == 1; }));
    model.reads().loadPlan();
    // Counted within loadPlan() itself, so no wait is needed.
    EXPECT_EQ(model.reads().planReadGeneration(), 2);
    ASSERT_TRUE(fixture.until([&] { return held->started == 2; }));
    EXPECT_EQ(fixture.repository->readForms(), (QList<bool>{true, true})) << "the screen's loads read the projection";

    held->second.send(readOf(planOf({planTask(QStringLiteral("second"))})));
    ASSERT_TRUE(fixture.until([&] { return model.snapshot().has_value(); }));
    // Loading ends with the newest read although the older one is still out.
    EXPECT_FALSE(model.reads().isLoading());
    // Chosen because it would do visible harm if applied: a material-required answer removes the
    // shown plan.
    held->first.send(readOf(std::nullopt, PlanReadAvailability::materialRequired));
    fixture.settle(Settling::Held::work);
    ASSERT_TRUE(model.snapshot());
    EXPECT_EQ(model.snapshot()->tasks[0].id, QStringLiteral("second"));
    EXPECT_EQ(model.reads().planReadPresentation(), PlanReadPresentation::idle());
}

TEST(PlanHomeReads, RevealsTheLoadingRetryAfterEightSecondsOnAnEmptyScreenOnly)
{
    for (const bool cachedPlan : {false, true}) {
        SCOPED_TRACE(cachedPlan ? "a cached plan is on screen" : "the screen is empty");
        PlanHomeFixture fixture;
        Channel<PlanSnapshotReadResult> answer;
        // The captured copy of the channel and the test's own share one queue, so the answer sent
        // below reaches this read.
        fixture.repository->read = [answer](bool) { return *answer.next(); };
        // Saved before the model is made, so that the plan is there to show before the read
        // answers.
        if (cachedPlan)
            saveCachedPlanSnapshot(*fixture.preferences, planOf({planTask(QStringLiteral("t1"))}), fixture.setId, fixture.userId);
        PlanHomeViewModel& model = fixture.make();
        model.reads().loadPlan();
        EXPECT_TRUE(model.reads().isLoading());
        EXPECT_EQ(model.reads().planReadPresentation(), PlanReadPresentation::refreshing());
        if (!cachedPlan) {
            // 7900 ms is just short of the limit and the 100 ms below completes 8 s, so the reveal
            // is pinned from both sides.
            ASSERT_TRUE(fixture.advanceWhenSleeping(7900ms));
            fixture.settle(Settling::Held::work);
            EXPECT_FALSE(model.reads().showLoadingRetry());
            fixture.clock->advance(100ms);
            ASSERT_TRUE(fixture.until([&] { return model.reads().showLoadingRetry(); }));
        } else {
            // Goes past the 8 s limit with a plain advance, since with a plan on screen there may
            // be no sleeper to wait for.
            fixture.clock->advance(9s);
            fixture.settle(Settling::Held::work);
            EXPECT_FALSE(model.reads().showLoadingRetry());
        }
        answer.send(readOf(planOf({planTask(QStringLiteral("t1"))})));
        ASSERT_TRUE(fixture.until([&] { return !model.reads().isLoading(); }));
        EXPECT_FALSE(model.reads().showLoadingRetry());
    }
}

TEST(PlanHomeReads, AppliesReadResultsByAvailabilityAndResetGeneration)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    // Installs one result, loads, and waits for the end. The read count must also rise, so that
    // the wait cannot be met without this load's read having reached the repository. It gives
    // false on a timeout, so callers assert it.
    const auto load = [&](PlanSnapshotReadResult result) {
        fixture.repository->read = [result](bool) { return result; };
        const int reads = fixture.repository->readCount();
        model.reads().loadPlan();
        return fixture.until([&] { return fixture.repository->readCount() > reads && !model.reads().isLoading(); });
    };
    // The second argument of planOf is the reset generation. With 3 on screen, the 2 below is
    // older and the 4 after it newer.
    ASSERT_TRUE(load(readOf(planOf({planTask(QStringLiteral("t1"))}, 3))));
    ASSERT_TRUE(model.reads().liveProjectionRunning());

    // A result from before the shown plan's reset is ignored whole.
    PlanSnapshotReadResult stale = readOf(planOf({planTask(QStringLiteral("old"))}, 2), PlanReadAvailability::setupRequired);
    ASSERT_TRUE(load(stale));
    EXPECT_EQ(model.snapshot()->tasks[0].id, QStringLiteral("t1"));
    EXPECT_FALSE(model.reads().planNotConfigured());

    // Building without a plan keeps the shown one unless its reset is newer.
    ASSERT_TRUE(load(readOf(std::nullopt, PlanReadAvailability::building)));
    EXPECT_TRUE(model.snapshot());
    EXPECT_TRUE(model.reads().planStillConverging());
    EXPECT_EQ(model.reads().planReadPresentation(), PlanReadPresentation::unavailable(PlanReadAvailability::building));
    PlanSnapshotReadResult newerReset = readOf(std::nullopt, PlanReadAvailability::building);
    // 4 is above the shown 3, so the learner's plan was reset after it was read, and it must go
    // even though no new one is ready.
    newerReset.progressResetGeneration = 4;
    ASSERT_TRUE(load(newerReset));
    EXPECT_FALSE(model.snapshot());

    ASSERT_TRUE(load(readOf(planOf({planTask(QStringLiteral("t2"))}, 4))));
    // Proves that the live plan was cached; otherwise the check below that the cache is empty
    // would show nothing.
    ASSERT_TRUE(loadCachedPlanSnapshot(*fixture.preferences, fixture.setId, fixture.userId));
    // Unlike building, this answer clears the shown plan and the cached one, with no newer reset
    // needed.
    ASSERT_TRUE(load(readOf(std::nullopt, PlanReadAvailability::materialRequired)));
    EXPECT_FALSE(model.snapshot());
    EXPECT_FALSE(loadCachedPlanSnapshot(*fixture.preferences, fixture.setId, fixture.userId));
    EXPECT_EQ(model.reads().planReadPresentation(), PlanReadPresentation::unavailable(PlanReadAvailability::materialRequired));
    EXPECT_FALSE(model.reads().liveProjectionRunning()) << "no live plan until the next load";
}

TEST(PlanHomeReads, PollsWhileBuildingWithTheHintClamped)
{
    struct Case {
        std::optional<qint64> hint;
        std::chrono::nanoseconds wait;
    };
    // The hint is in milliseconds. 100 is raised to 500 ms, 120000 is cut to 60 s, 2500 lies
    // between the limits and is used as it is, and without a hint the wait is 30 s.
    for (const Case& c : {Case{100, 500ms}, Case{120'000, 60s}, Case{std::nullopt, 30s}, Case{2'500, 2500ms}}) {
        SCOPED_TRACE(c.hint.value_or(-1));
        PlanHomeFixture fixture;
        fixture.repository->read = [hint = c.hint](bool) { return readOf(std::nullopt, PlanReadAvailability::building, hint); };
        PlanHomeViewModel& model = fixture.make();
        // Keeps the sleeper count at one and the read count to the polls alone.
        model.reads().setLiveProjectionPaused(true);
        model.reads().loadPlan();
        // The loading-retry reveal may have slept and been cancelled by the read's end; the poll sleeps now.
        ASSERT_TRUE(fixture.until([&] {
            return fixture.clock->requestedSleeps().contains(c.wait) && fixture.clock->sleeperCount() == 1 && !model.reads().isLoading();
        }));
        ASSERT_TRUE(fixture.advanceWhenSleeping(c.wait));
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->readCount() == 2; }));
        // The second round shows that the poll arms itself again after each building answer, with
        // the same wait.
        ASSERT_TRUE(fixture.advanceWhenSleeping(c.wait));
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->readCount() == 3; }));
        EXPECT_EQ(fixture.clock->requestedSleeps().last(), c.wait);
    }
}

TEST(PlanHomeReads, RecoversFromAFailedReadEveryThirtySecondsTenTimesAtMost)
{
    PlanHomeFixture fixture;
    // Each read fails, the recovery reads included, so the attempts run to their limit.
    fixture.repository->read = [](bool) -> PlanSnapshotReadResult { throw SubjectPlanReadError::refreshing(std::nullopt, std::nullopt); };
    PlanHomeViewModel& model = fixture.make();
    model.reads().setLiveProjectionPaused(true);
    model.reads().loadPlan();
    ASSERT_TRUE(fixture.until([&] { return model.reads().planReadPresentation() == PlanReadPresentation::persistentError(); }));
    EXPECT_EQ(model.reads().errorMessage(), QStringLiteral("We couldn't load your study plan."));
    EXPECT_TRUE(model.reads().planStillConverging());
    for (int attempt = 1; attempt <= 10; ++attempt) {
        // The nth wait must have been requested before the clock moves, or the advance would be
        // lost on it. Attempt n then leads to read n + 1, so after ten attempts there have been
        // eleven reads.
        ASSERT_TRUE(fixture.until([&] { return fixture.clock->requestedSleeps().count(30s) == attempt; }));
        fixture.clock->advance(30s);
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->readCount() == attempt + 1; }));
    }
    // Gives an eleventh wait time to appear before the count is checked.
    fixture.settle();
    EXPECT_EQ(fixture.clock->requestedSleeps().count(30s), 10) << "no eleventh wait";
    EXPECT_EQ(model.reads().planReadPresentation(), PlanReadPresentation::persistentError());

    // Not configured: no text and no recovery.
    PlanHomeFixture second;
    second.repository->read = [](bool) -> PlanSnapshotReadResult { throw SubjectPlanReadError::notConfigured(); };
    PlanHomeViewModel& other = second.make();
    other.reads().setLiveProjectionPaused(true);
    other.reads().loadPlan();
    ASSERT_TRUE(second.until([&] { return other.reads().planNotConfigured(); }));
    EXPECT_EQ(other.reads().errorMessage(), std::nullopt);
    // The absence of a 30 s wait means something only once the work after the failure has run.
    second.settle();
    EXPECT_EQ(second.clock->requestedSleeps().count(30s), 0);
}

TEST(PlanHomeReads, RecoveryEndsQuietlyWhenTheModelGoes)
{
    PlanHomeFixture fixture;
    // A plain exception, not a plan read error, starts the same recovery.
    fixture.repository->read = [](bool) -> PlanSnapshotReadResult { throw std::runtime_error("offline"); };
    PlanHomeViewModel& model = fixture.make();
    model.reads().setLiveProjectionPaused(true);
    model.reads().loadPlan();
    ASSERT_TRUE(fixture.until([&] { return fixture.clock->requestedSleeps().count(30s) == 1; }));
    // The model goes in the middle of the 30 s wait. Time then passes the end of that wait, and
    // the recovery must neither read again nor leave a sleeper behind.
    fixture.destroyModel();
    fixture.clock->advance(30s);
    fixture.settle();
    EXPECT_EQ(fixture.repository->readCount(), 1);
    EXPECT_EQ(fixture.clock->sleeperCount(), 0);
}

TEST(PlanHomeReads, ForegroundRefreshesAtMostEveryFiveMinutes)
{
    PlanHomeFixture fixture;
    fixture.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t1"))})); };
    PlanHomeViewModel& model = fixture.make();
    // No read has been made yet, so the first call reads at once and starts the five minutes.
    model.reads().refreshOnForeground();
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->readCount() == 1 && !model.reads().isLoading(); }));
    fixture.settle(Settling::Held::work);
    struct Step {
        std::chrono::seconds later;
        int reads;
    };
    // The steps add up. At 200 s the call is too early; 101 s more makes 301 s, past the 300 s
    // limit, so it reads and the count of time starts again; 299 s after that is too early once
    // more.
    for (const Step& step : {Step{200s, 1}, Step{101s, 2}, Step{299s, 2}}) {
        fixture.clock->advance(step.later);
        model.reads().refreshOnForeground();
        fixture.settle(Settling::Held::work);
        ASSERT_TRUE(fixture.until([&] { return !model.reads().isLoading(); }));
        EXPECT_EQ(fixture.repository->readCount(), step.reads);
    }
}

TEST(PlanHomeReads, RecomputeAndResetAreGuardedAndPulseTheirSuccess)
{
    PlanHomeFixture fixture;
    // The third argument of planOf is the plan revision: 2 here against the shown 1, so the
    // revision tells that the answer was applied.
    fixture.repository->plainRecompute = [] { return std::optional(planOf({planTask(QStringLiteral("t1"))}, std::nullopt, 2)); };
    fixture.repository->reset = [] { return std::optional(planOf({planTask(QStringLiteral("t1"))}, 1, 1)); };
    PlanHomeViewModel& model = fixture.make();
    model.applySnapshot(planOf({planTask(QStringLiteral("t1"))}, std::nullopt, 1), false);
    model.reads().recomputePlan();
    // Called straight after the recompute, which is still pending, so this reset is refused and
    // not queued.
    model.reads().resetProgress();
    EXPECT_TRUE(model.reads().recomputePending());
    EXPECT_FALSE(model.reads().resetProgressPending()) << "one plan action at a time";
    ASSERT_TRUE(fixture.until([&] { return !model.reads().recomputePending(); }));
    EXPECT_TRUE(model.reads().recomputeJustSucceeded());
    EXPECT_EQ(model.snapshot()->planRevision, 2);
    // The success mark is a pulse that clears itself after 1200 ms.
    ASSERT_TRUE(fixture.advanceWhenSleeping(1200ms));
    ASSERT_TRUE(fixture.until([&] { return !model.reads().recomputeJustSucceeded(); }));

    // With no action pending, the same call is now accepted.
    model.reads().resetProgress();
    ASSERT_TRUE(fixture.until([&] { return !model.reads().resetProgressPending(); }));
    EXPECT_TRUE(model.reads().resetProgressJustSucceeded());
    EXPECT_EQ(model.snapshot()->progressResetGeneration, 1);

    // The text of a general exception is not shown: "down" gives way to a fixed message.
    fixture.repository->plainRecompute = []() -> std::optional<SubjectPlanSnapshot> { throw std::runtime_error("down"); };
    model.reads().recomputePlan();
    ASSERT_TRUE(fixture.until([&] { return !model.reads().recomputePending(); }));
    EXPECT_EQ(model.settings().planSettingsError(), QStringLiteral("Couldn't recompute plan right now."));
    // A refusal that says why is said in its own words.
    fixture.repository->plainRecompute = []() -> std::optional<SubjectPlanSnapshot> {
        throw SorvelError::validation("The demo doesn't build new plans.");
    };
    model.reads().recomputePlan();
    ASSERT_TRUE(fixture.until([&] { return !model.reads().recomputePending(); }));
    EXPECT_EQ(model.settings().planSettingsError(), QStringLiteral("The demo doesn't build new plans."));
}

TEST(PlanHomeLiveProjection, SkipsTimestampOnlyChangesInTheSteadyState)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    const SubjectPlanSnapshot shown = planOf({planTask(QStringLiteral("t1"))}, std::nullopt, 1);
    model.applySnapshot(shown, false);
    int changes = 0;
    // Counts changes of the snapshot, which is how a skipped stream item can be told from one
    // applied with no visible difference.
    onPartChanged(&model, &model, [&model] { return model.snapshot(); }, [&] { ++changes; });
    model.reads().startLiveProjection();
    // No wait is needed: the stream is opened within the call.
    ASSERT_EQ(fixture.repository->streams().size(), 1);
    const auto stream = fixture.repository->streams()[0];

    // Equal to the shown plan except for its two timestamps.
    SubjectPlanSnapshot timesOnly = shown;
    timesOnly.asOf = QStringLiteral("2026-01-05T12:05:00Z");
    timesOnly.serverGeneratedAt = QStringLiteral("2026-01-05T12:05:00Z");
    stream.send(timesOnly);
    SubjectPlanSnapshot changed = timesOnly;
    changed.tasks[0].title = QStringLiteral("new title");
    // Items of one stream are handled in order, so once this title shows, the times-only plan
    // before it has been dealt with too. The count of one is then conclusive.
    stream.send(changed);
    ASSERT_TRUE(fixture.until([&] { return model.snapshot()->tasks[0].title == QStringLiteral("new title"); }));
    EXPECT_EQ(changes, 1) << "the times-only snapshot was skipped";

    // Outside the steady state the same plan is applied, and so clears the error state.
    fixture.repository->read = [](bool) -> PlanSnapshotReadResult { throw std::runtime_error("offline"); };
    model.reads().loadPlan();
    ASSERT_TRUE(fixture.until([&] { return model.reads().planReadPresentation() == PlanReadPresentation::persistentError(); }));
    // The load opened a projection of its own, so what follows is sent into the second stream.
    ASSERT_EQ(fixture.repository->streams().size(), 2);
    // The content matches the plan already shown, so only the error state can be the reason it is
    // applied.
    fixture.repository->streams()[1].send(changed);
    ASSERT_TRUE(fixture.until([&] { return model.reads().planReadPresentation() == PlanReadPresentation::idle(); }));
}

TEST(PlanHomeLiveProjection, ReopensEndedStreamsWithGrowingDelaysEachFollowedByARefetch)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    model.reads().startLiveProjection();
    // The delay doubles from 2 s to 32 s. The next doubling would give 64 s, so it is held at 60 s
    // and stays there.
    const QList<std::chrono::seconds> delays{2s, 4s, 8s, 16s, 32s, 60s, 60s};
    for (qsizetype i = 0; i < delays.size(); ++i) {
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->streams().size() == i + 1; }));
        fixture.repository->streams()[i].close();
        // The reopening must be asleep before its delay is read and the clock is moved.
        ASSERT_TRUE(fixture.until([&] { return fixture.clock->sleeperCount() == 1; }));
        EXPECT_EQ(fixture.clock->requestedSleeps().last(), delays[i]);
        fixture.clock->advance(delays[i]);
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->readCount() == i + 1; })) << "a refetch follows";
    }
    // False marks the hydrated form; the screen's own loads are recorded as true.
    EXPECT_EQ(fixture.repository->readForms().first(), false) << "the refetch reads the hydrated plan";

    // A stream that lived 90 s is reopened after 2 s, and the next quick end waits 4 s.
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->streams().size() == 8; }));
    // Time passes while the stream is open. This long life resets the delay; without the reset the
    // next wait would again be 60 s.
    fixture.clock->advance(90s);
    fixture.repository->streams()[7].close();
    ASSERT_TRUE(fixture.advanceWhenSleeping(2s));
    EXPECT_EQ(fixture.clock->requestedSleeps().last(), 2s);
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->streams().size() == 9; }));
    // Ends with no time passed since it opened, so the doubling goes on from 2 s to 4 s.
    fixture.repository->streams()[8].close();
    ASSERT_TRUE(fixture.until([&] { return fixture.clock->sleeperCount() == 1; }));
    EXPECT_EQ(fixture.clock->requestedSleeps().last(), 4s);
}

TEST(PlanHomeLiveProjection, ResumeStartsOnlyWhenNothingRunsAndKeepsToItsGeneration)
{
    PlanHomeFixture fixture;
    // With this set, a resume opens its stream within the call, which the direct size checks below
    // rely on. The second fixture leaves it alone, and there the resume reads the plan first.
    fixture.repository->fresh = true;
    PlanHomeViewModel& model = fixture.make();
    model.reads().setLiveProjectionPaused(true);
    model.reads().resumeLiveProjection();
    EXPECT_TRUE(fixture.repository->streams().isEmpty()) << "paused";
    model.reads().setLiveProjectionPaused(false);
    model.reads().resumeLiveProjection();
    EXPECT_EQ(fixture.repository->streams().size(), 1);
    model.reads().resumeLiveProjection();
    EXPECT_EQ(fixture.repository->streams().size(), 1) << "one projection at a time";

    // A resume read overtaken by a load changes nothing and starts no projection of its own.
    PlanHomeFixture second;
    Channel<int> gate;
    auto reads = std::make_shared<std::atomic<int>>(0);
    // The first read, made by the resume, stops at the gate; later reads answer at once. The load
    // can thus overtake it.
    second.repository->read = [gate, reads](bool projectionOnly) {
        if ((*reads)++ == 0) {
            gate.next();
            return readOf(planOf({planTask(QStringLiteral("resume"))}));
        }
        Q_UNUSED(projectionOnly);
        return readOf(planOf({planTask(QStringLiteral("load"))}));
    };
    PlanHomeViewModel& other = second.make();
    other.reads().resumeLiveProjection();
    // The resume's read must be the one at the gate before the load begins, since the function
    // tells reads apart by order alone.
    ASSERT_TRUE(second.until([&] { return *reads == 1; }));
    other.reads().resumeLiveProjection();
    EXPECT_EQ(second.repository->readCount(), 1) << "a resume read is already running";
    other.reads().loadPlan();
    ASSERT_TRUE(second.until([&] { return other.snapshot() && other.snapshot()->tasks[0].id == QStringLiteral("load"); }));
    // Taken before the gate opens, because the load may have opened a stream itself. Only a stream
    // added after this point would come from the overtaken resume.
    const auto streams = second.repository->streams().size();
    gate.send(1);
    // Lets the late answer arrive, so that the checks below would see it if it replaced the plan.
    second.settle(Settling::Held::work);
    EXPECT_EQ(other.snapshot()->tasks[0].id, QStringLiteral("load"));
    EXPECT_EQ(second.repository->streams().size(), streams);
}

} // namespace
