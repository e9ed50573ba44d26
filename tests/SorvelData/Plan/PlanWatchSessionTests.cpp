/*
 * Each test writes a plan or home to the loopback server, announces planner state in the document
 * database, and then moves the manual clock so that the paced read falls due. The read itself runs
 * on a worker, so elements are awaited in real time and request counts tell whether a beacon led
 * to a read. Changed plans are put on the server before they are announced, so a read set off by
 * the beacon finds the new state. Parked watches sit in a registry looked up by user and subject,
 * which is why the tests use the fixture's own uid.
 */
#include "PlanWatchTestSupport.h"

#include <gtest/gtest.h>

// The live watches: a subject's plan watch (paced re-reads, park and reuse), its beacon stream and
// the planner home watch, against an in-memory document database and the loopback planner server,
// paced on the manual clock.
using namespace sorvel;
using namespace sorvel::testing;

namespace plan_watch_session_tests {

namespace {

const QString s1 = QStringLiteral("s1");

TEST(PlannerStateBeacon, DecodesTheLiveDocumentLeniently)
{
    // The path is fixed because only the fields vary; nullopt stands for a document that does not
    // exist.
    const auto decode = [](std::optional<DocumentFields> fields) {
        DocumentSnapshot snapshot(plannerStateDocumentPath("u", "s"));
        snapshot.fields = std::move(fields);
        return decodePlannerStateBeacon(snapshot);
    };
    // The expected values are projection revision, progress reset generation and plan position.
    // The string "12" decodes to 12, and without the two authoritative fields there is no
    // position.
    EXPECT_EQ(decode(DocumentFields{{"projectionRevision", str("12")}, {"progressResetGeneration", integer(2)}}),
              (PlannerStateBeacon{12, 2, std::nullopt}));
    EXPECT_EQ(decode(DocumentFields{{"projectionRevision", integer(-4)}, {"authoritativePlanResetGeneration", integer(1)}}),
              (PlannerStateBeacon{0, 0, std::nullopt}))
        << "a negative revision reads as 0; half a plan position is none";
    // Both halves are present, so there is a position: reset generation 1, then inputs revision 7,
    // here written with number() instead of integer().
    EXPECT_EQ(decode(DocumentFields{{"authoritativePlanResetGeneration", integer(1)}, {"authoritativePlanInputsRevision", number(7)}}),
              (PlannerStateBeacon{0, 0, PlanTuple{1, 7}}));
    EXPECT_EQ(decode(std::nullopt), PlannerStateBeacon{}) << "a missing document";
}

class PlanWatch : public PlanWatchTest {
protected:
    // State exists before any watch opens, so a listener's first report already carries a beacon,
    // and its position (inputs revision 3) matches the plan the server would return.
    void SetUp() override
    {
        putPlan(s1, 3);
        announce(s1, 1, 3);
    }
};

TEST_F(PlanWatch, TheFirstBeaconReadsTheProjectionAfterFourTenthsAndAChangeReadsAgain)
{
    Channel<SubjectPlanSnapshot> stream = repository->watchPlan(s1);
    // The two steps, 0.39 and 0.01, bracket the delay: nothing is sent before 0.4 s, and the read
    // goes out at 0.4 s.
    time.advance(0.39);
    EXPECT_EQ(planReads(), 0u);
    time.advance(0.01);
    const auto first = nextElement(stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->inputsRevision, 3);
    ASSERT_EQ(planReads(), 1u);
    // The count of one was asserted just before, so the last request is that plan read.
    EXPECT_EQ(h.api.requests().back().params.count("projectionOnly"), 1u);

    // Another device changes the plan: the announced position is ahead, an urgent read follows.
    putPlan(s1, 4);
    // Inputs revision 4 is ahead of the 3 already read, so the plan in hand cannot answer this
    // beacon.
    announce(s1, 2, 4);
    time.advance(0.4);
    const auto second = nextElement(stream);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->inputsRevision, 4);

    // The same state again: nothing to read.
    announce(s1, 2, 4);
    // Far longer than the 0.4 s of an urgent read and the 15 s spacing of a burst, so a read
    // wrongly scheduled would show in the count.
    time.advance(30.0);
    EXPECT_EQ(planReads(), 2u);
    stream.close();
}

TEST_F(PlanWatch, AScreenReadInFlightServesTheFirstBeacon)
{
    // The plan screen reads first; its read is reported to the ledger and the watch takes it in.
    repository->fetchPlanWithBarrier(s1, false);
    Channel<SubjectPlanSnapshot> stream = repository->watchPlan(s1);
    // Well past the 0.4 s at which a first beacon is otherwise read.
    time.advance(5.0);
    EXPECT_EQ(planReads(), 1u) << "the screen's own read covered the first beacon";
    EXPECT_FALSE(stream.tryNext());
    stream.close();
}

TEST_F(PlanWatch, AClosedWatchParksAndIsReusedWithinThirtySeconds)
{
    Channel<SubjectPlanSnapshot> stream = repository->watchPlan(s1);
    time.advance(0.4);
    ASSERT_TRUE(nextElement(stream));
    settle();
    // Looks the registry up afresh on each call, since closing, reopening and expiry all change
    // what is parked there.
    const auto watch = [&] { return SubjectPlanWatchSession::parked(uid, s1); };
    EXPECT_FALSE(watch());
    EXPECT_FALSE(repository->planReadIsCurrent(s1)) << "an active watch vouches for nothing";

    stream.close();
    // This reference keeps the session alive after the registry lets go of it, so its identity and
    // termination can still be checked below.
    const std::shared_ptr<SubjectPlanWatchSession> parked = watch();
    ASSERT_TRUE(parked);
    EXPECT_TRUE(repository->planReadIsCurrent(s1));
    time.advance(10.0);

    // Back within 30 s: the same watch, no read while its coverage is fresh.
    Channel<SubjectPlanSnapshot> again = repository->watchPlan(s1);
    EXPECT_FALSE(watch()) << "taken out of the registry";
    time.advance(5.0);
    EXPECT_EQ(planReads(), 1u);
    EXPECT_FALSE(parked->isTerminated());
    again.close();
    EXPECT_EQ(watch(), parked) << "the same watch parks again";

    // A change while parked takes the freshness away; the next consumer gets a read.
    announce(s1, 2, 3);
    // Only the projection revision moved (1 to 2), with inputs still at 3; that alone ends the
    // freshness.
    EXPECT_FALSE(repository->planReadIsCurrent(s1));
    time.advance(40.0);
    EXPECT_TRUE(parked->isTerminated()) << "30 s after parking the watch stops";
    EXPECT_FALSE(watch());
    EXPECT_FALSE(repository->planReadIsCurrent(s1));
    Channel<SubjectPlanSnapshot> fresh = repository->watchPlan(s1);
    time.advance(0.4);
    ASSERT_TRUE(nextElement(fresh));
    // One read from the first watch and one from this one: the change announced while parked
    // caused none during the 40 s.
    EXPECT_EQ(planReads(), 2u) << "a new watch reads anew";
    fresh.close();
}

TEST_F(PlanWatch, ADroppedStreamParksItsWatchToo)
{
    {
        // The inner scope destroys the channel without a close() call; the lookup after it shows
        // that destruction parks the watch as well.
        Channel<SubjectPlanSnapshot> stream = repository->watchPlan(s1);
        time.advance(0.4);
        ASSERT_TRUE(nextElement(stream));
        settle();
    }
    EXPECT_TRUE(SubjectPlanWatchSession::parked(uid, s1));
}

TEST_F(PlanWatch, TheSecondWatchToParkReplacesAndStopsTheFirst)
{
    Channel<SubjectPlanSnapshot> a = repository->watchPlan(s1);
    // The first watch is still active and so not in the registry, hence this call gets a session
    // of its own.
    Channel<SubjectPlanSnapshot> b = repository->watchPlan(s1);
    a.close();
    // Taken before b closes, because one user and subject have room for a single parked watch and
    // the next one pushes this out.
    const auto first = SubjectPlanWatchSession::parked(uid, s1);
    b.close();
    const auto second = SubjectPlanWatchSession::parked(uid, s1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isTerminated());
    EXPECT_FALSE(second->isTerminated());
}

TEST_F(PlanWatch, ACompletionOfTheSubjectMakesAPendingReadUrgent)
{
    Channel<SubjectPlanSnapshot> stream = repository->watchPlan(s1);
    time.advance(0.4);
    ASSERT_TRUE(nextElement(stream));
    settle();
    time.advance(1.0);
    announce(s1, 2, 3); // only the projection moved: an ordinary read
    time.advance(1.0);
    announce(s1, 3, 3); // a burst: 15 s after the last read start
    EXPECT_GT(time.nextTimerIn(), 10.0);
    phases->broadcast(s1, PlannerCompletionPhase::confirmed);
    // The clock has not moved since the check above: the broadcast alone pulled the timer in from
    // more than 10 s to 0.4 s. The tolerance covers floating-point sums of seconds.
    EXPECT_NEAR(time.nextTimerIn(), 0.4, 1e-6);
    time.advance(0.4);
    EXPECT_TRUE(nextElement(stream));
    stream.close();
}

TEST_F(PlanWatch, NothingIsWatchedWithoutServicesOrUser)
{
    // The first repository has a user but unconfigured services; the second has services but a
    // user of blanks only, which counts as no user. Both return streams that are closed from the
    // start, so a consumer does not wait.
    for (const auto& repositoryWithout :
         {std::make_shared<LiveSubjectPlanRepository>(PlanAPI{h.service()}, uid,
                                                      LiveSubjectPlanRepositoryEnvironment{.hostedServices = &unconfigured,
                                                                                           .pacingClock = PlanBeaconReadPacer::Clock::system()}),
          makeRepository(QStringLiteral("   "))}) {
        Channel<SubjectPlanSnapshot> stream = repositoryWithout->watchPlan(s1);
        EXPECT_TRUE(stream.isClosed());
        EXPECT_FALSE(stream.tryNext());
        EXPECT_TRUE(repositoryWithout->planBeacons(s1).isClosed());
        EXPECT_TRUE(repositoryWithout->watchPlannerHome({}, {}).isClosed());
        EXPECT_FALSE(repositoryWithout->planReadIsCurrent(s1));
    }
}

TEST_F(PlanWatch, AListenerFailureEndsTheStreamAndIsLogged)
{
    Channel<SubjectPlanSnapshot> stream = repository->watchPlan(QStringLiteral("bad/id"));
    EXPECT_FALSE(stream.next(std::chrono::seconds(5)));
    // An empty next() could also mean the five seconds ran out; this tells the end of the stream
    // from a timeout.
    EXPECT_TRUE(stream.isClosed());
    ASSERT_EQ(log.lines("planner.watch.listener.failed").size(), 1);
    EXPECT_EQ(log.lines("planner.watch.listener.failed")[0].attributes.value("setId"), "bad/id");
}

TEST_F(PlanWatch, AFailedReReadIsLoggedAndTheNextChangeReadsAgain)
{
    // A single fault, so only the next plan read is refused and the one after it is served.
    planner.failNext("GET", ".*/plan", {LoopbackPlannerServer::Fault::answer(403)});
    Channel<SubjectPlanSnapshot> stream = repository->watchPlan(s1);
    // Makes the wait below count from here, so it is met by the refused read itself.
    h.api.clearRequests();
    time.advance(0.4);
    ASSERT_TRUE(h.api.waitForRequests(1));
    // The worker logs after the reply has arrived, so the line is polled for. The stream stays
    // open and merely yields nothing.
    ASSERT_TRUE(eventuallyTrue([&] { return !log.lines("planner.watch.refetch.failed").isEmpty(); }));
    EXPECT_FALSE(stream.tryNext());
    putPlan(s1, 4);
    announce(s1, 2, 4);
    time.advance(0.4);
    EXPECT_TRUE(nextElement(stream));
    stream.close();
}

TEST_F(PlanWatch, TheBeaconStreamSkipsTheFirstStateAndKeepsOnlyTheNewestTick)
{
    Channel<std::monostate> beacons = repository->planBeacons(s1);
    EXPECT_EQ(beacons.pending(), 0) << "the listener's first report is not a change";
    announce(s1, 2, 3);
    announce(s1, 3, 3);
    announce(s1, 4, 3);
    // Nobody took a tick in between, and a tick carries no data, so three changes leave one
    // waiting.
    EXPECT_EQ(beacons.pending(), 1);
    beacons.close();
    announce(s1, 5, 3);
    EXPECT_EQ(beacons.pending(), 1) << "the listener went with the stream";
}

// ---- planner home ----

class PlannerHomeWatch : public PlanWatchTest {
protected:
    // Replaces the whole home, with one summary per id; an empty list gives a home without
    // subjects. Serialising the response type keeps the served JSON in the shape of that type.
    void putHome(const QStringList& subjects)
    {
        PlannerHomeResponse home;
        home.date = "2026-01-05";
        home.timeZone = "UTC";
        home.generatedAt = "2026-01-05T12:00:00Z";
        for (const QString& id : subjects) {
            PlannerHomeSubjectSummary subject;
            subject.subjectId = id;
            subject.title = id;
            subject.hasPlan = true;
            home.subjects.append(subject);
        }
        planner.putPlannerHome(home.toJson().toObject());
    }
    std::size_t homeReads() const { return requestsTo("/planner/home"); }
};

TEST_F(PlannerHomeWatch, ListenersFollowTheSubjectsOfEveryHomeAndOneUrgentReadServesThemAll)
{
    announce("a", 1, 1);
    announce("b", 1, 1);
    putHome({"a", "b"});
    Channel<PlannerHomeResponse> stream = repository->watchPlannerHome({}, QStringLiteral(" UTC "));
    // No clock step is needed here: without an initial home the first read goes out at once.
    const auto first = nextElement(stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->subjects.size(), 2);
    ASSERT_TRUE(eventuallyTrue([&] { return time.pendingTimers() == 1; })) << "first beacons of a and b: one urgent read";
    EXPECT_NEAR(time.nextTimerIn(), 0.4, 1e-6);

    // The server drops b and adds c: b's listener goes, c's comes.
    announce("c", 1, 1);
    putHome({"a", "c"});
    time.advance(0.4);
    ASSERT_TRUE(nextElement(stream));
    EXPECT_EQ(homeReads(), 2u);
    EXPECT_EQ(h.api.requests().back().params.find("timeZone")->second, "UTC") << "the pinned zone, trimmed";

    // c's first beacon arrived as its listener was added: one more urgent read.
    ASSERT_TRUE(eventuallyTrue([&] { return time.pendingTimers() == 1; }));
    time.advance(0.4);
    ASSERT_TRUE(nextElement(stream));
    announce("b", 2, 2);
    time.advance(20.0);
    // The three are the opening read, the one for the first beacons of a and b, and the one for c.
    // The change of c below makes the fourth.
    EXPECT_EQ(homeReads(), 3u) << "b is no longer listened to";
    announce("c", 2, 2);
    time.advance(0.4);
    ASSERT_TRUE(nextElement(stream));
    EXPECT_EQ(homeReads(), 4u);
    stream.close();
}

TEST_F(PlannerHomeWatch, WithAnInitialHomeNothingIsReadUntilTheListenersReport)
{
    announce("a", 1, 1);
    putHome({"a"});
    PlannerHomeResponse initial;
    PlannerHomeSubjectSummary subject;
    subject.subjectId = "a";
    // The id is enough for the watch to know which subject to listen to.
    initial.subjects = {subject};
    Channel<PlannerHomeResponse> stream = repository->watchPlannerHome({}, {}, initial);
    EXPECT_EQ(homeReads(), 0u);
    EXPECT_FALSE(stream.tryNext()) << "the initial home is not yielded";
    time.advance(0.4);
    ASSERT_TRUE(nextElement(stream)) << "the first beacon's urgent read";
    EXPECT_EQ(homeReads(), 1u);
    stream.close();
}

TEST_F(PlannerHomeWatch, AChangeOfTheSubjectCollectionIsAnOrdinaryReadAndAFailedFirstReadEndsTheWatch)
{
    putHome({});
    Channel<PlannerHomeResponse> stream = repository->watchPlannerHome({}, {});
    ASSERT_TRUE(nextElement(stream));
    // The home has no subjects, so no beacon listener can be behind the read that follows; it
    // comes from the collection itself.
    put(CollectionPath("userFlashcardSets").document(uid).collection("flashcardSets").document("new"), {{"title", str("New")}});
    EXPECT_NEAR(time.nextTimerIn(), 0.4, 1e-6);
    time.advance(0.4);
    ASSERT_TRUE(nextElement(stream));
    stream.close();

    planner.failNext("GET", ".*/planner/home", {LoopbackPlannerServer::Fault::answer(403)});
    Channel<PlannerHomeResponse> failing = repository->watchPlannerHome({}, {});
    // Unlike a failed re-read of a plan, which leaves its stream open, a failed opening read
    // closes this one.
    EXPECT_FALSE(failing.next(std::chrono::seconds(10)));
    EXPECT_TRUE(failing.isClosed());
    EXPECT_EQ(log.lines("planner.homeWatch.initialFetch.failed").size(), 1);
}

} // namespace

}  // namespace plan_watch_session_tests
