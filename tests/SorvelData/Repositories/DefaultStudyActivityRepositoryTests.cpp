/*
 * Tests a study activity repository that keeps events on the device and, in the live session, also
 * writes them to a document store. The fixture builds it in two forms: one with the remote store
 * and the HTTP service, one with neither. Tests make remote writes fail and succeed again to
 * follow the queue of unsent event ids, then check how reads merge, order and trim the two copies.
 * The last test checks the streak summary, worked out from device events in one form and fetched
 * from the server in the other. Ages are measured against the fixture's clock, so limits in days
 * can be hit exactly.
 */
#include "../APIs/ApiTestSupport.h"
#include "../DocumentStores/StoreTestSupport.h"

#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/Repositories/DefaultStudyActivityRepository.h"

#include <QTemporaryDir>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Milliseconds in a day: 24 * 60 * 60 * 1000. It is 64-bit because the products below need it: 121
// * day is 10,454,400,000, too large for 32 bits.
constexpr qint64 day = 86'400'000;

class StudyActivityRepositoryTest : public DocumentStoreTest {
protected:
    // Type and item kind are the same for every event made here, so events differ by id, time and
    // set id alone. The tests on merging and ordering rest on those three.
    StudyActivityEvent event(const QString& id, qint64 at, const QString& setId = "s1") const
    {
        return {.id = id, .at = at, .type = StudyActivityEventType::attempt, .item = StudyActivityItem::flashcards(setId),
                .meta = std::nullopt};
    }
    qint64 nowMs() const { return clock->now().toMSecsSinceEpoch(); }
    DefaultStudyActivityRepository live()
    {
        // The store writes for the same user id as the repository, and its 120 is the age limit in
        // days that the tests below step over. h.service() sends summary requests to the fake
        // server h.
        return DefaultStudyActivityRepository(defaults, "u1", StudyActivityStore("u1", 120, app), h.service(), clock);
    }
    // With both the remote store and the service left out, the repository has just the device's
    // preferences to write to and read from.
    DefaultStudyActivityRepository demo() { return DefaultStudyActivityRepository(defaults, "u1", std::nullopt, std::nullopt, clock); }
    static QStringList ids(const QList<StudyActivityEvent>& events)
    {
        QStringList out;
        for (const StudyActivityEvent& event : events)
            out.append(event.id);
        return out;
    }
    // Reads the collection straight from the database rather than through the repository, so it
    // shows what was really sent and cannot be filled in from the device copy.
    QStringList remoteIds() const
    {
        QStringList out;
        for (const DocumentSnapshot& document : database->query(Query(remote)).documents)
            out.append(document.id());
        return out;
    }
    void refuseRemote() { refuse("/users/u1", DocumentDatabaseError::Code::unavailable); }

    QTemporaryDir dir;
    UserDefaultsStore defaults{dir.path() + "/prefs.json"};
    ApiServer h;
    CollectionPath remote = StorePaths::user("u1").collection("studyActivityEvents");
};

} // namespace

// The queue is emptied by a later success, not by a timer: e1 fails and stays pending, then
// recording e2 gets through and carries e1 with it.
TEST_F(StudyActivityRepositoryTest, AFailedRemoteWriteIsKeptAndSentAfterTheNextSuccess)
{
    auto activity = live();
    refuseRemote();
    activity.recordEvent(event("e1", nowMs()));
    EXPECT_EQ(log.lines("studyActivity.remote.record.failed").size(), 1);
    EXPECT_EQ(activity.pendingRemoteIds(), QList<QString>{"e1"});
    // Still readable from the device while the remote copy cannot be read.
    EXPECT_EQ(ids(activity.loadRecentEvents(10)), QStringList{"e1"});
    // The failed read is logged once and does not throw; the caller still gets the device's
    // events.
    EXPECT_EQ(log.lines("studyActivity.remote.loadRecent.failed").size(), 1);

    stopRefusing();
    activity.recordEvent(event("e2", nowMs() + 1));
    EXPECT_EQ(remoteIds(), (QStringList{"e1", "e2"}));
    EXPECT_TRUE(activity.pendingRemoteIds().isEmpty());
    // Still one line, the one from e1's first attempt: neither the resend nor e2 logged a failure.
    EXPECT_EQ(log.lines("studyActivity.remote.record.failed").size(), 1);
}

TEST_F(StudyActivityRepositoryTest, TheQueueIsBoundByWhatTheDeviceKeeps)
{
    auto activity = live();
    refuseRemote();
    // Older than 120 days: the device drops it at once, so it is never sent.
    activity.recordEvent(event("old", nowMs() - 121 * day));
    activity.recordEvent(event("new", nowMs()));
    // The queue holds ids, not events, so "old" is listed although the device has already dropped
    // the event it names.
    EXPECT_EQ(activity.pendingRemoteIds(), (QList<QString>{"old", "new"}));

    // A successful read sends what is still kept.
    stopRefusing();
    EXPECT_EQ(ids(activity.loadRecentEvents(10)), QStringList{"new"});
    EXPECT_EQ(remoteIds(), QStringList{"new"});
    // "old" leaves the queue too, although it was not sent. Without that, an id with no event
    // behind it would stay pending for good.
    EXPECT_TRUE(activity.pendingRemoteIds().isEmpty());
}

TEST_F(StudyActivityRepositoryTest, ReadsMergeTheRemoteCopyWithTheDevice)
{
    auto activity = live();
    // Recorded while the remote store accepts writes, so this event starts out in both copies.
    activity.recordEvent(event("both", nowMs() - 10));
    // The same event changed remotely: the remote copy wins.
    StudyActivityStore("u1", 120, app).recordEvent(event("both", nowMs() - 10, "s-remote"));
    // A separate store object writes this event directly, so the repository's device copy does not
    // hold it.
    StudyActivityStore("u1", 120, app).recordEvent(event("remote-only", nowMs() - 5));
    // Refusing writes here leaves the next two events on the device alone until the read below.
    refuseRemote();
    activity.recordEvent(event("device-only", nowMs() - 20));
    activity.recordEvent(event("b", nowMs() - 10));
    stopRefusing();

    // The times are now-5 for remote-only, now-10 for both "both" and "b", and now-20 for
    // device-only. The tie at now-10 is settled by id, where "both" sorts after "b" and so comes
    // first.
    const QList<StudyActivityEvent> merged = activity.loadRecentEvents(10);
    // Newest first; equal times: the larger id first.
    EXPECT_EQ(ids(merged), (QStringList{"remote-only", "both", "b", "device-only"}));
    EXPECT_EQ(merged.at(1).item.setId(), "s-remote");
    // The limit applies to the merged list: its two newest events come one from the remote copy
    // alone and one from both copies.
    EXPECT_EQ(ids(activity.loadRecentEvents(2)), (QStringList{"remote-only", "both"}));
    EXPECT_TRUE(activity.loadRecentEvents(0).isEmpty());
}

TEST_F(StudyActivityRepositoryTest, ReadsAskTheRemoteStoreForAtLeastThreeHundred)
{
    WriteBatch batch;
    const StudyActivityStore store("u1", 120, app);
    // The ids are padded to three digits, so id order and time order agree: r000 is the oldest and
    // r349 the newest. The batch goes straight to the database, so the device holds none of these
    // events.
    for (int i = 0; i < 350; ++i)
        batch.set(remote.document(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'))),
                  store.eventFields(event(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')), nowMs() - 1000 + i)));
    database->commit(batch);
    auto activity = live();
    activity.recordEvent(event("device", nowMs() - 5000));

    EXPECT_EQ(ids(activity.loadRecentEvents(5)), (QStringList{"r349", "r348", "r347", "r346", "r345"}));
    const QList<StudyActivityEvent> all = activity.loadRecentEvents(500);
    // 350 remote events and one device event. A limit above 300 has to reach the remote query as
    // well, or the oldest fifty would be missing here.
    EXPECT_EQ(all.size(), 351);
    EXPECT_EQ(all.last().id, "device");
}

TEST_F(StudyActivityRepositoryTest, TheDeviceDropsOldEventsBeforeKeepingTheLastThreeHundred)
{
    // Recording order is not time order: five old events were recorded after 300 recent ones.
    StudyActivityLocalStore::Store seeded;
    for (int i = 0; i < 300; ++i)
        seeded.events.append(event(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')), nowMs() - 1000 + i));
    for (int i = 0; i < 5; ++i)
        seeded.events.append(event(QStringLiteral("old%1").arg(i), nowMs() - 200 * day));
    // The seed is saved under the key that ends in the user id given to demo(), so the repository
    // finds it as its own earlier data.
    defaults.saveCodable(PreferenceKey{"sorvel:studyActivity:v1:u1"}, std::optional(seeded));

    auto activity = demo();
    activity.recordEvent(event("new", nowMs()));
    const QList<StudyActivityEvent> kept = activity.loadRecentEvents(1000);
    // 306 events go in. Dropping by age first leaves 301, and the limit then removes r000. Cutting
    // to the last 300 first would lose r000 to r005, and dropping the five old ones afterwards
    // would leave 295.
    ASSERT_EQ(kept.size(), 300);
    EXPECT_EQ(kept.first().id, "new");
    EXPECT_EQ(kept.last().id, "r001");
}

// Without the server (the demo session) the summary is the device's own events: the streak the
// session earned, standing through a day not studied yet; the live session asks the server.
TEST_F(StudyActivityRepositoryTest, TheDemoSummarisesItsOwnEventsAndTheLiveSessionAsksTheServer)
{
    // A day counts once however many events it has, so {0, 0} is a streak of 1. For {1, 2, 5, 6,
    // 7, 8} the run ending yesterday is 2 long and the earlier run of 5 to 8 is 4, the best. A
    // streak is at risk when it stands but today has no event.
    const struct {
        const char* what;
        QList<qint64> daysAgo;
        qint64 current;
        qint64 best;
        bool activeToday;
        bool atRisk;
    } cases[] = {
        {"nothing studied", {}, 0, 0, false, false},
        {"studied today", {0, 0}, 1, 1, true, false},
        {"today and the two days before, and once last week", {0, 1, 2, 7}, 3, 3, true, false},
        {"yesterday, not yet today", {1, 2, 5, 6, 7, 8}, 2, 4, false, true},
        {"last studied the day before yesterday", {2}, 0, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, so events recorded for one case cannot lengthen the
        // streak of the next.
        QTemporaryDir own;
        auto device = DefaultStudyActivityRepository(UserDefaultsStore(own.path() + "/prefs.json"), "u1", std::nullopt,
                                                     std::nullopt, clock);
        int n = 0;
        for (const qint64 back : c.daysAgo)
            device.recordEvent(event(QStringLiteral("e%1").arg(++n), nowMs() - back * day));
        const StudyActivityResponse summary = device.fetchStudyActivity("UTC");
        EXPECT_EQ(summary.streak.current, c.current);
        EXPECT_EQ(summary.streak.best, c.best);
        EXPECT_EQ(summary.streak.activeToday, c.activeToday);
        EXPECT_EQ(summary.streak.atRisk, c.atRisk);
        // The summary has the same number of days even when nothing was recorded, and it ends with
        // today.
        ASSERT_EQ(summary.days.size(), DefaultStudyActivityRepository::deviceSummaryDays);
        EXPECT_EQ(summary.days.last().date, summary.today);
        EXPECT_EQ(summary.today, clock->now().toUTC().date().toString(Qt::ISODate));
    }
    auto device = demo();
    device.recordEvent(event("e", nowMs()));
    EXPECT_EQ(ids(device.loadRecentEvents(5)), QStringList{"e"});

    h.reply(200, R"({"today":"2026-01-05","timeZone":"Europe/Berlin","weeklyTarget":4,"days":[],)"
                 R"("streak":{"current":3,"best":5,"activeToday":true,"atRisk":false,"missesLeftInWindow":1}})");
    EXPECT_EQ(live().fetchStudyActivity("Europe/Berlin").streak.current, 3);
    // The time zone goes to the server as a query value, with its slash left as it is.
    EXPECT_EQ(h.last().target, "/api/study-activity?timeZone=Europe/Berlin");
    // A summary that does not decode is a failed fetch.
    h.reply(200, R"({"today":"2026-01-05","streak":{"current":3}})");
    EXPECT_THROW(live().fetchStudyActivity("UTC"), HTTPError);
    // A server error and an undecodable 200 reach the caller as the same exception type.
    h.reply(500, "{}");
    EXPECT_THROW(live().fetchStudyActivity("UTC"), HTTPError);
}
