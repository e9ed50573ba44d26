/*
 * Checks how planner beacons are turned into reads, from the single decision up to a whole plan
 * watch. The watermark compares what beacons announce with what reads have covered, the pacer
 * turns its decisions into timers and runs one read at a time, and the ledger lets a watch share
 * reads made by others. PlanWatchPacing joins the three for one subject. Time moves only through
 * advance, which runs due timers on the test's own thread, so delays can be checked exactly. A
 * read counts as running from the pacer's callback until the test calls readDidFinish.
 */
#include "ManualPacingClock.h"
#include "SorvelData/Plan/PlanReadPacing.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <QList>

// When beacons of the live planner state lead to reads: all on the manual clock.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Decision = PlanBeaconDecision;

PlannerStateBeacon beacon(qint64 notification, qint64 resetGeneration = 0, std::optional<PlanTuple> plan = std::nullopt)
{
    return PlannerStateBeacon{notification, resetGeneration, plan};
}

// ---- watermark ----

struct WatermarkCase {
    const char* name;
    QList<PlannerStateBeacon> before;
    // Empty means that no read is noted at all, which differs from a read that covered generation
    // 0 without a plan.
    std::optional<PlanReadCoverage> read;
    PlannerStateBeacon next;
    Decision expected;
};

class WatermarkTest : public ::testing::TestWithParam<WatermarkCase> {};

TEST_P(WatermarkTest, ClassifiesTheBeacon)
{
    const WatermarkCase& c = GetParam();
    PlanBeaconWatermark watermark;
    // Earlier beacons go in first, then the read, so that the last beacon is judged against both.
    // Only its decision is checked.
    for (const PlannerStateBeacon& earlier : c.before)
        watermark.noteNotification(earlier);
    if (c.read)
        watermark.noteRead(c.read->resetGeneration, c.read->plan);
    EXPECT_EQ(watermark.noteNotification(c.next), c.expected);
}

// A first beacon is initial whatever it carries. After that an uncovered plan or generation
// outranks the notification number: with {1, 4} read, a beacon announcing {1, 5} is behind
// although its notification fell from 3 to 2. A plan can raise the generation by itself, as {2, 1}
// does in a beacon of generation 0. Repeating a beacon does not make it covered; without a read of
// {0, 7} it stays behind. Newer is left for a higher notification with nothing else ahead.
INSTANTIATE_TEST_SUITE_P(
    Beacons, WatermarkTest,
    ::testing::Values(
        WatermarkCase{"FirstBeacon", {}, std::nullopt, beacon(3, 1, PlanTuple{1, 4}), Decision::initial},
        WatermarkCase{"FirstBeaconWithoutPlan", {}, std::nullopt, beacon(0), Decision::initial},
        WatermarkCase{"SameBeaconAgain", {beacon(3, 1, PlanTuple{1, 4})}, PlanReadCoverage{1, PlanTuple{1, 4}},
                      beacon(3, 1, PlanTuple{1, 4}), Decision::covered},
        WatermarkCase{"OnlyTheNotificationRose", {beacon(3, 1, PlanTuple{1, 4})}, PlanReadCoverage{1, PlanTuple{1, 4}},
                      beacon(4, 1, PlanTuple{1, 4}), Decision::newer},
        WatermarkCase{"RisingNotificationsWithoutPlan", {beacon(0)}, std::nullopt, beacon(1), Decision::newer},
        WatermarkCase{"HigherPlanWhateverTheNotification", {beacon(3, 1, PlanTuple{1, 4})},
                      PlanReadCoverage{1, PlanTuple{1, 4}}, beacon(2, 1, PlanTuple{1, 5}), Decision::behind},
        WatermarkCase{"HigherResetGeneration", {beacon(3, 1, PlanTuple{1, 4})}, PlanReadCoverage{1, PlanTuple{1, 4}},
                      beacon(3, 2), Decision::behind},
        WatermarkCase{"PlanOfANewGenerationRaisesTheGeneration", {beacon(3)}, PlanReadCoverage{0, std::nullopt},
                      beacon(3, 0, PlanTuple{2, 1}), Decision::behind},
        WatermarkCase{"AnnouncedPlanNotYetRead", {beacon(3, 0, PlanTuple{0, 7})}, std::nullopt, beacon(3, 0, PlanTuple{0, 7}),
                      Decision::behind},
        WatermarkCase{"ReadAheadOfTheBeacon", {beacon(3, 0, PlanTuple{0, 7})}, PlanReadCoverage{0, PlanTuple{0, 9}},
                      beacon(3, 0, PlanTuple{0, 8}), Decision::covered}),
    CaseName());

TEST(PlanBeaconWatermark, AReadIsBehindOnlyWhileSomethingAnnouncedIsAhead)
{
    PlanBeaconWatermark watermark;
    watermark.noteNotification(beacon(1, 2, PlanTuple{2, 5}));
    // Generations are compared before revisions: {1, 9} is behind the announced {2, 5} despite its
    // higher revision, and so is {2, 4}. Once {2, 5} has been read, a late result of {2, 1} does
    // not undo the coverage.
    EXPECT_EQ(watermark.noteRead(1, PlanTuple{1, 9}), Decision::behind);
    EXPECT_EQ(watermark.noteRead(2, PlanTuple{2, 4}), Decision::behind);
    EXPECT_EQ(watermark.noteRead(2, PlanTuple{2, 5}), Decision::covered);
    EXPECT_EQ(watermark.noteRead(2, PlanTuple{2, 1}), Decision::covered) << "an older read lowers nothing";
}

// ---- pacer ----

struct PacerTest : ::testing::Test {
    ManualPacingClock time;
    QList<double> reads;
    // Has to stay below the clock, because members are initialised in declaration order and this
    // initialiser uses it. The callback only notes the start time, so the read stays open until a
    // test ends it.
    std::shared_ptr<PlanBeaconReadPacer> pacer =
        PlanBeaconReadPacer::make(time.clock(), [this] { reads.append(time.now()); });

    // A read that started and ended at once.
    void readNow(Decision decision = Decision::initial)
    {
        pacer->noteBeacon(decision);
        // Matches the urgent delay, so the read has started by the time it is reported as
        // finished.
        time.advance(0.4);
        pacer->readDidFinish();
    }
};

TEST_F(PacerTest, AnUrgentBeaconIsReadAfterFourTenthsAndABurstPushesItBack)
{
    pacer->noteBeacon(Decision::initial);
    time.advance(0.39);
    EXPECT_TRUE(reads.isEmpty());
    // The two steps may miss 0.4 by a rounding error; the manual clock still runs a timer up to
    // 1e-9 s past its target.
    time.advance(0.01);
    ASSERT_EQ(reads.size(), 1);
    pacer->readDidFinish();

    // The beacons come 0.3 s apart, each before the previous 0.4 s timer fires. The read therefore
    // starts 0.4 s after the third, which is 1.0 s after the first.
    pacer->noteBeacon(Decision::behind);
    time.advance(0.3);
    pacer->noteBeacon(Decision::behind);
    time.advance(0.3);
    pacer->noteBeacon(Decision::behind);
    time.advance(0.39);
    EXPECT_EQ(reads.size(), 1) << "each urgent beacon of the burst re-arms the timer";
    time.advance(0.01);
    EXPECT_EQ(reads.size(), 2);
}

TEST_F(PacerTest, OrdinaryBeaconsInABurstAreAnchoredFifteenSecondsAfterTheLastReadStart)
{
    readNow(); // read starts at 0.4
    time.advance(6.0);
    pacer->noteBeacon(Decision::newer); // 6 s after the previous beacon: 0.4 s later
    time.advance(0.4);
    ASSERT_EQ(reads.size(), 2);
    const double lastStart = reads.last();
    pacer->readDidFinish();

    time.advance(1.0);
    pacer->noteBeacon(Decision::newer);
    time.advance(3.0); // 3 s after the previous beacon, 4 s after the last read start
    pacer->noteBeacon(Decision::newer);
    // The last read started at 6.8 and it is now 10.8, so 6.8 + 15 - 10.8 leaves 11 s. Unlike an
    // urgent beacon, another ordinary one does not push the read back, so steady beacons cannot
    // postpone it for good.
    EXPECT_NEAR(time.nextTimerIn(), 11.0, 1e-6);
    time.advance(11.0);
    ASSERT_EQ(reads.size(), 3);
    EXPECT_NEAR(reads.last() - lastStart, 15.0, 1e-6);
    pacer->readDidFinish();

    time.advance(6.0);
    pacer->noteBeacon(Decision::newer); // 6 s after the previous beacon: no burst
    // The 15 s spacing holds only inside a burst: after a quiet gap the short delay applies, even
    // though the last read started just 6 s ago.
    EXPECT_NEAR(time.nextTimerIn(), 0.4, 1e-6);
}

TEST_F(PacerTest, ACompletionShortensTheSpacingAndAConfirmationMakesThePendingReadUrgent)
{
    readNow();
    // Nothing is pending here, so the only effect is on later beacons: the next one is not held
    // back by the read that started at 0.4.
    pacer->followCompletion(PlannerCompletionPhase::sending);
    EXPECT_EQ(time.pendingTimers(), 0) << "a sending phase with no timer arms nothing";
    time.advance(1.0);
    pacer->noteBeacon(Decision::newer);
    EXPECT_NEAR(time.nextTimerIn(), 0.4, 1e-6) << "the last read start was forgotten";
    time.advance(0.4);
    ASSERT_EQ(reads.size(), 2);
    pacer->readDidFinish();
    time.advance(0.5);
    pacer->noteBeacon(Decision::newer);
    // The read started at 1.8 and it is now 2.3, so a spacing of 2 s puts the next one at 3.8,
    // which is 1.5 s away.
    EXPECT_NEAR(time.nextTimerIn(), 1.5, 1e-6) << "2 s after that read's start, inside the window";

    // Outside the window the burst spacing is 15 s again; a confirmation turns it urgent.
    time.advance(1.5);
    pacer->readDidFinish();
    time.advance(10.0);
    // This beacon follows a long gap, so its read starts 0.4 s later, within the next step. The
    // beacon after it then falls into a burst and has to wait for the long spacing, which gives
    // the confirmation something to shorten.
    pacer->noteBeacon(Decision::newer);
    time.advance(1.0);
    pacer->noteBeacon(Decision::newer);
    EXPECT_GT(time.nextTimerIn(), 2.0);
    pacer->followCompletion(PlannerCompletionPhase::confirmed);
    EXPECT_NEAR(time.nextTimerIn(), 0.4, 1e-6);
}

TEST_F(PacerTest, TimersFiringDuringAReadQueueExactlyOneMoreRead)
{
    pacer->noteBeacon(Decision::initial);
    time.advance(0.4);
    ASSERT_EQ(reads.size(), 1);
    // Both timers below fire while the first read is open, at 0.8 and 1.2. They leave a single
    // mark that a read is due, not one each, so the second readDidFinish finds nothing left to
    // start.
    pacer->noteBeacon(Decision::behind);
    time.advance(0.4);
    pacer->noteBeacon(Decision::behind);
    time.advance(0.4);
    EXPECT_EQ(reads.size(), 1) << "no second read while one runs";
    pacer->readDidFinish();
    // The queued read starts inside readDidFinish itself, with no further delay and no step of the
    // clock.
    EXPECT_EQ(reads.size(), 2) << "the queued read starts when the running one ends";
    pacer->readDidFinish();
    EXPECT_EQ(reads.size(), 2);
}

TEST_F(PacerTest, PauseLetsTheRunningReadEndWithoutSuccessorsAndStopIsFinal)
{
    pacer->noteBeacon(Decision::initial);
    time.advance(0.4);
    pacer->noteBeacon(Decision::behind);
    time.advance(0.4); // a read is now due behind the running one
    // The result tells whether a read was still owed, and pausing discards it. That is why the
    // second call returns false and why a new beacon is needed after resume.
    EXPECT_TRUE(pacer->pause());
    pacer->readDidFinish();
    EXPECT_EQ(reads.size(), 1) << "the due read was dropped";
    EXPECT_FALSE(pacer->pause()) << "nothing pending any more";
    pacer->resume();
    time.advance(5.0);
    EXPECT_EQ(reads.size(), 1) << "resuming arms nothing";
    pacer->noteBeacon(Decision::behind);
    time.advance(0.4);
    EXPECT_EQ(reads.size(), 2);

    pacer->noteBeacon(Decision::behind);
    time.advance(0.4); // due behind the running read
    // Stopping comes before the running read ends, so its end must not start the one that is due.
    // Later beacons and confirmations are ignored too; 60 s is well beyond the longest spacing
    // used here.
    pacer->stop();
    pacer->readDidFinish();
    pacer->noteBeacon(Decision::initial);
    pacer->followCompletion(PlannerCompletionPhase::confirmed);
    time.advance(60.0);
    EXPECT_EQ(reads.size(), 2);
}

TEST_F(PacerTest, AnUrgentReadOfOneSubjectServesAnotherUntilItsOwnSourceRearmsIt)
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // An urgent timer remembers which source armed it. B's beacon at 0.3 leaves A's deadline at
    // 0.4, while A's own beacon at 0.35 moves it to 0.75. One read then serves both.
    pacer->noteBeacon(Decision::initial, a);
    time.advance(0.3);
    pacer->noteBeacon(Decision::initial, b);
    EXPECT_NEAR(time.nextTimerIn(), 0.1, 1e-6) << "B's beacon changes nothing";
    time.advance(0.05);
    pacer->noteBeacon(Decision::behind, a);
    EXPECT_NEAR(time.nextTimerIn(), 0.4, 1e-6) << "A's own beacon re-arms from its arrival";
    time.advance(0.4);
    EXPECT_EQ(reads.size(), 1);
}

TEST(PlanBeaconReadPacer, ATimerOfAPacerThatIsGoneDoesNothing)
{
    ManualPacingClock time;
    int reads = 0;
    auto pacer = PlanBeaconReadPacer::make(time.clock(), [&] { ++reads; });
    pacer->noteBeacon(Decision::initial);
    // The clock outlives the pacer and time then passes the 0.4 s deadline, so whatever is left of
    // the timer must not reach the destroyed pacer.
    pacer.reset();
    time.advance(1.0);
    EXPECT_EQ(reads, 0);
}

// ---- ledger ----

TEST(PlanReadLedger, WaitersHearTheFirstReadToFinishAndLateJoinersOnlyWithinTwoSeconds)
{
    ManualPacingClock time;
    PlanReadLedger ledger(time.clock().now);
    // An empty entry stands for a read that failed, as opposed to one that covered something.
    QList<std::optional<PlanReadCoverage>> heard;
    const auto observer = [&](const std::optional<PlanReadCoverage>& coverage) { heard.append(coverage); };

    EXPECT_FALSE(ledger.joinRead("s", observer)) << "no entry";
    // Reads in flight are counted per subject, so two begins need two finishes before the subject
    // is idle.
    ledger.beginRead("s");
    ledger.beginRead("s");
    EXPECT_TRUE(ledger.joinRead("s", observer));
    EXPECT_TRUE(heard.isEmpty());
    // Finishing a read hands its coverage to those waiting and lets them go. The observer has to
    // join again to hear the second read, so it is not called twice for one join.
    ledger.finishRead("s", PlanReadCoverage{3, PlanTuple{3, 8}});
    ASSERT_EQ(heard.size(), 1) << "resumed by the first read that finishes, another still in flight";
    EXPECT_EQ(heard[0], (PlanReadCoverage{3, PlanTuple{3, 8}}));
    EXPECT_TRUE(ledger.joinRead("s", observer)) << "the other read is still in flight";
    ledger.finishRead("s", std::nullopt);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_FALSE(heard[1]);
    EXPECT_TRUE(ledger.lastReadFailed("s"));

    // The unmatched finish still counts as the latest read: it clears the earlier failure and is
    // what the join 1.5 s later is given.
    ledger.finishRead("s", PlanReadCoverage{}); // without a matching begin: in flight stays 0
    time.advance(1.5);
    EXPECT_TRUE(ledger.joinRead("s", observer));
    EXPECT_EQ(heard.size(), 3) << "called at once with the just-finished read";
    time.advance(1.0);
    EXPECT_FALSE(ledger.joinRead("s", observer)) << "2.5 s after the read";
    EXPECT_FALSE(ledger.lastReadFailed("s"));
}

// ---- the pacing of a plan watch ----

struct PacingTest : ::testing::Test {
    ManualPacingClock time;
    std::shared_ptr<PlanReadLedger> ledger = std::make_shared<PlanReadLedger>(time.clock().now);
    // Uses the subject name under which the tests below report screen reads to the ledger; under
    // another name it would not find them.
    std::shared_ptr<PlanWatchPacing> pacing = std::make_shared<PlanWatchPacing>("s", ledger, time.clock().now);
    QList<double> reads;

    void SetUp() override
    {
        // The pacing holds the pacer, and the pacer holds this callback. A strong pointer in it
        // would close a cycle and keep both alive after the test.
        std::weak_ptr<PlanWatchPacing> weak = pacing;
        pacing->setPacer(PlanBeaconReadPacer::make(time.clock(), [this, weak] {
            if (const auto owner = weak.lock())
                owner->beginPacedRead([this] { reads.append(time.now()); });
        }));
    }
    // The watch's own read of everything seen so far, finished successfully.
    void ownRead()
    {
        // A beacon must have been noted just before, as this waits out its urgent delay. The
        // ASSERT below returns only from this helper, not from the calling test.
        time.advance(0.4);
        ASSERT_FALSE(reads.isEmpty());
        pacing->readDidFinish(true);
    }
};

TEST_F(PacingTest, TheFirstBeaconReadsUrgentlyWhenNoScreenReadCanServeIt)
{
    pacing->noteBeacon(beacon(1, 0, PlanTuple{0, 3}));
    time.advance(0.4);
    EXPECT_EQ(reads.size(), 1);
}

struct SharedReadCase {
    const char* name;
    std::optional<PlanReadCoverage> screenRead;
    int reads;
};

// PacingTest is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PacingSharedReadTest : public PacingTest, public ::testing::WithParamInterface<SharedReadCase> {};

TEST_P(PacingSharedReadTest, TheFirstBeaconDuringAScreenReadWaitsForIt)
{
    // The read has to be open before the beacon arrives, so that the beacon waits for its result
    // instead of arming the urgent timer.
    ledger->beginRead("s");
    pacing->noteBeacon(beacon(1, 0, PlanTuple{0, 3}));
    time.advance(5.0);
    EXPECT_TRUE(reads.isEmpty()) << "the screen's read decides";
    ledger->finishRead("s", GetParam().screenRead);
    // The 0.4 s delay runs from the end of the screen's read, not from the beacon that came 5 s
    // earlier.
    time.advance(0.39);
    EXPECT_TRUE(reads.isEmpty());
    time.advance(0.01);
    EXPECT_EQ(reads.size(), GetParam().reads);
}

// The beacon announces {0, 3}. A screen read of {0, 3} satisfies it, one of {0, 2} leaves revision
// 3 unread, and a failed one proves nothing, so the last two need a read of the watch's own.
INSTANTIATE_TEST_SUITE_P(Reads, PacingSharedReadTest,
                         ::testing::Values(SharedReadCase{"Covering", PlanReadCoverage{0, PlanTuple{0, 3}}, 0},
                                           SharedReadCase{"Behind", PlanReadCoverage{0, PlanTuple{0, 2}}, 1},
                                           SharedReadCase{"Failed", std::nullopt, 1}),
                         CaseName());

TEST_F(PacingTest, AScreenReadThatJustFinishedServesTheFirstBeaconForTwoSeconds)
{
    ledger->beginRead("s");
    ledger->finishRead("s", PlanReadCoverage{0, PlanTuple{0, 3}});
    time.advance(1.5);
    pacing->noteBeacon(beacon(1, 0, PlanTuple{0, 3}));
    time.advance(1.0);
    EXPECT_TRUE(reads.isEmpty());

    // Joining a screen read is tried for a watch's first beacon, and the fixture's watch has had
    // its own. A second watch on the same subject and ledger gives a fresh first beacon, now past
    // the 2 s limit.
    auto late = std::make_shared<PlanWatchPacing>("s", ledger, time.clock().now);
    int lateReads = 0;
    late->setPacer(PlanBeaconReadPacer::make(time.clock(), [&] { ++lateReads; }));
    late->noteBeacon(beacon(1, 0, PlanTuple{0, 3})); // 2.5 s after the screen's read
    time.advance(0.4);
    EXPECT_EQ(lateReads, 1);
}

TEST_F(PacingTest, FreshCoverageIsVouchedForOnlyWhileParkedAndForThirtySeconds)
{
    pacing->noteBeacon(beacon(1, 0, PlanTuple{0, 3}));
    ownRead();
    EXPECT_FALSE(pacing->hasFreshCoverage()) << "an active watch vouches for nothing";
    pacing->park();
    time.advance(29.0);
    EXPECT_TRUE(pacing->hasFreshCoverage());
    time.advance(2.0);
    EXPECT_FALSE(pacing->hasFreshCoverage());
}

TEST_F(PacingTest, ABeaconWhileParkedOrAFailedSharedReadTakesTheFreshnessAway)
{
    pacing->noteBeacon(beacon(1, 0, PlanTuple{0, 3}));
    ownRead();
    pacing->park();
    ledger->beginRead("s");
    ledger->finishRead("s", std::nullopt);
    EXPECT_FALSE(pacing->hasFreshCoverage()) << "the subject's last shared read failed";
    // A later shared read that succeeds restores the freshness without the watch reading anything
    // itself.
    ledger->beginRead("s");
    ledger->finishRead("s", PlanReadCoverage{0, PlanTuple{0, 3}});
    EXPECT_TRUE(pacing->hasFreshCoverage());
    // Only the notification rises while the plan stays {0, 3}, yet that is enough to end the
    // freshness.
    pacing->noteBeacon(beacon(2, 0, PlanTuple{0, 3}));
    EXPECT_FALSE(pacing->hasFreshCoverage());
    time.advance(10.0);
    EXPECT_EQ(reads.size(), 1) << "a parked watch reads nothing";
}

struct UnparkCase {
    const char* name;
    // Whether the watch finished a read of its own before it was parked.
    bool covered;
    double parkedFor;
    int reads;
};

class PacingUnparkTest : public PacingTest, public ::testing::WithParamInterface<UnparkCase> {};

TEST_P(PacingUnparkTest, ResumingReadsOnlyWithoutRecentCoverage)
{
    pacing->noteBeacon(beacon(1, 0, PlanTuple{0, 3}));
    if (GetParam().covered)
        ownRead();
    else
        time.advance(0.2); // parked before the urgent read, which is cancelled
    pacing->park();
    time.advance(GetParam().parkedFor);
    // Taken after the parked time, so that the read made by ownRead is left out and only those
    // following unpark count.
    const int before = int(reads.size());
    pacing->unpark();
    time.advance(0.4);
    EXPECT_EQ(int(reads.size()) - before, GetParam().reads);
}

// In NeverCovered the beacon's timer is due at 0.4 but the watch is parked at 0.2, so the
// announced plan is still unread ten seconds later and unpark has to make up for it with one read.
INSTANTIATE_TEST_SUITE_P(Unpark, PacingUnparkTest,
                         ::testing::Values(UnparkCase{"CoveredTwentyNineSecondsAgo", true, 29.0, 0},
                                           UnparkCase{"CoveredThirtyOneSecondsAgo", true, 31.0, 0},
                                           UnparkCase{"NeverCovered", false, 10.0, 1}),
                         CaseName());

} // namespace
