/*
 * Checks UserStateListener from both ends: by writing a user document and reading which lists
 * reached the callback, and by passing fields straight to processingGenerations. The fixture's
 * callbacks store updates under a mutex and count failures, and the tests compare the updates as
 * lists of ids. Two tests swap in other services: one set not configured, one whose database
 * refuses the listen.
 */
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/UserStateListener.h"
#include "StoreTestSupport.h"

#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class UserStateListenerTest : public DocumentStoreTest {
protected:
    DocumentPath user = StorePaths::user(QStringLiteral("u1"));

    // maxAge is in seconds, and null services means the fixture's own app. Both callbacks capture
    // this, so the listener must be gone before the fixture is; the tests keep it in a local,
    // which ends with the test body.
    std::unique_ptr<UserStateListener> listen(qint64 maxAge = 3600, const HostedServices* services = nullptr)
    {
        return UserStateListener::listen(
            maxAge, QStringLiteral("u1"),
            [this](const QList<ProcessingGeneration>& generations) {
                std::lock_guard lock(mutex);
                updates.append(generations);
            },
            [this](const std::exception&) { ++failures; }, clock, services ? *services : app);
    }
    // Gives one inner list per update in arrival order, so an update that held nothing shows as an
    // empty list rather than vanishing.
    QList<QStringList> updateIds() const
    {
        std::lock_guard lock(mutex);
        QList<QStringList> all;
        for (const auto& update : updates) {
            QStringList ids;
            for (const ProcessingGeneration& generation : update)
                ids.append(generation.id);
            all.append(ids);
        }
        return all;
    }
    static DocumentValue job(const QDateTime& startedAt, DocumentFields extra = {})
    {
        DocumentFields fields{{"startedAt", stamp(startedAt)}};
        fields.insert(extra);
        return map(fields);
    }

    mutable std::mutex mutex;
    QList<QList<ProcessingGeneration>> updates;
    std::atomic<int> failures{0};
};

TEST_F(UserStateListenerTest, SnapshotsArriveInOrderUntilCancelled)
{
    const QDateTime now = clock->now();
    auto listener = listen();
    ASSERT_TRUE(listener);
    put(user, {{"processingGenerations", map({{"a", job(now.addSecs(-10))}})}});
    put(user, {{"processingGenerations", map({{"a", job(now.addSecs(-10))}, {"b", job(now.addSecs(-5))}})}});
    put(user, {{"other", integer(1)}});
    // Listening alone yields the first, empty list, before any write. In the third, b leads
    // because it started 5 seconds ago and a 10: the latest start comes first. The last write
    // leaves no processingGenerations in the document, which is reported as an empty list, not
    // passed over.
    EXPECT_EQ(updateIds(), (QList<QStringList>{{}, {"a"}, {"b", "a"}, {}}));

    listener->cancel();
    // A second cancel must be harmless, and so must destroying the cancelled listener below. The
    // count staying at 4 shows that the write of c was not delivered.
    listener->cancel();
    put(user, {{"processingGenerations", map({{"c", job(now)}})}});
    listener.reset();
    EXPECT_EQ(updateIds().size(), 4);
    EXPECT_EQ(failures, 0);
}

TEST_F(UserStateListenerTest, DestroyingTheListenerStopsIt)
{
    auto listener = listen();
    listener.reset();
    put(user, {{"processingGenerations", map({{"a", job(clock->now())}})}});
    EXPECT_EQ(updateIds(), (QList<QStringList>{{}}));
}

TEST_F(UserStateListenerTest, EntriesAreReadFieldByFieldAndFilteredByAge)
{
    const QDateTime now = clock->now();
    const qint64 seconds = now.toSecsSinceEpoch();
    // The ts entry sits exactly on the 3600 second limit and so stays. Its blank flashcardSetId
    // gives way to setId, texts are trimmed and 4.9 is cut to 4. A count that can't be read, such
    // as x or NaN, becomes 0, while a missing one stays nullopt.
    const DocumentFields entries{
        {"ts", job(now.addSecs(-3600), {{"flashcardSetId", str("  ")}, {"setId", str(" s2 ")}, {"overallDone", str("+7")},
                                        {"overallTotal", str("x")}, {"generationMessage", str("   ")}, {"totalChunks", number(4.9)},
                                        {"processedChunks", number(NAN)}, {"fileName", integer(3)}})},
        {"too-old", job(now.addSecs(-3601))},
        {"number", map({{"started_at", integer(seconds - 20)}, {"flashcardSetId", str("s1")}, {"generationMessage", str(" Reading ")}})},
        {"text", map({{"startedAt", str("junk")}, {"started_at", str(QString::number(seconds - 30))}})},
        {"double", map({{"startedAt", number(double(seconds) - 40.5)}})},
        {"future", job(now.addSecs(60))},
        {"no-start", map({{"flashcardSetId", str("s1")}})},
        {"nan-start", map({{"startedAt", number(NAN)}})},
        {"huge-start", map({{"startedAt", number(1e300)}})},
        {"not-a-map", str("x")},
    };
    const auto generations = UserStateListener::processingGenerations(DocumentFields{{"processingGenerations", map(entries)}}, 3600, now);
    QStringList ids;
    for (const ProcessingGeneration& generation : generations)
        ids.append(generation.id);
    // Latest start first: +60, -20, -30, -40.5 and -3600 seconds from now. The other five are
    // dropped: one is a second too old, three have no usable start and one is not a map.
    EXPECT_EQ(ids, (QStringList{"future", "number", "text", "double", "ts"}));

    const ProcessingGeneration& ts = generations.last();
    EXPECT_EQ(ts.flashcardSetId, "s2");
    EXPECT_EQ(ts.overallDone, 7);
    EXPECT_EQ(ts.overallTotal, 0);
    EXPECT_EQ(ts.generationMessage, std::nullopt);
    EXPECT_EQ(ts.totalChunks, 4);
    EXPECT_EQ(ts.processedChunks, 0);
    EXPECT_EQ(ts.fileName, "");
    const ProcessingGeneration& number = generations[1];
    // The variable seconds has no milliseconds, so this and the two start times below match only
    // if the clock stands at a whole second.
    EXPECT_EQ(number.startedAt, now.addSecs(-20));
    EXPECT_EQ(number.generationMessage, "Reading");
    EXPECT_EQ(number.overallDone, std::nullopt);
    EXPECT_EQ(generations[2].startedAt, now.addSecs(-30));
    EXPECT_EQ(generations[3].startedAt, now.addMSecs(-40500));

    // Equal starts: the greater id first. A negative age keeps only what has not started yet.
    const DocumentFields tie{{"processingGenerations", map({{"a", job(now)}, {"b", job(now)}, {"old", job(now.addSecs(-1))}})}};
    QStringList tied;
    // Taken literally, -5 would put the limit five seconds after now and drop all three. It counts
    // as 0 instead: a and b, starting exactly now, stay, and old, one second earlier, goes.
    for (const ProcessingGeneration& generation : UserStateListener::processingGenerations(tie, -5, now))
        tied.append(generation.id);
    EXPECT_EQ(tied, (QStringList{"b", "a"}));
    EXPECT_TRUE(UserStateListener::processingGenerations(std::nullopt, 3600, now).isEmpty());
}

TEST_F(UserStateListenerTest, NotConfiguredGivesNoListenerAfterItsSkip)
{
    EXPECT_EQ(listen(3600, &unconfigured), nullptr);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].event, "firestore.userState.listen.skipped");
    EXPECT_EQ(lines[0].attributes, (QMap<QString, QString>{{"reason", "firebase_not_configured"},
                                                           {"expectedUid", "u1"},
                                                           {"projectId", "unknown"},
                                                           {"path", "/users/<uid>"}}));
    EXPECT_EQ(failures, 0);
}

// A database whose listeners fail at once, as a refused listen does.
class RefusingListenDatabase final : public DocumentDatabase {
public:
    DocumentSnapshot get(const DocumentPath& path, DocumentSource) override { return DocumentSnapshot(path); }
    QuerySnapshot query(const Query&) override { return {}; }
    qint64 count(const Query&) override { return 0; }
    void commit(const WriteBatch&) override {}
    void runTransaction(const std::function<void(Transaction&)>&) override {}
    ListenerRegistration listen(const DocumentPath&, DocumentCallback, ErrorCallback onError) override
    {
        // Reports the error before listen has returned, so the caller gets it while it has no
        // registration yet.
        onError(DocumentDatabaseError(DocumentDatabaseError::Code::permissionDenied, QStringLiteral("denied")));
        return {};
    }
    ListenerRegistration listen(const Query&, QueryCallback, ErrorCallback) override { return {}; }
    void clearCache() override {}
};

TEST_F(UserStateListenerTest, AListenerFailureIsLoggedAndHandedOn)
{
    HostedServices refusing;
    refusing.configure(ServiceOptions{.apiKey = "k", .projectId = "p", .googleAppId = "g", .bundleId = {}, .entries = {}},
                       std::make_shared<RefusingListenDatabase>());
    auto listener = listen(3600, &refusing);
    // Unlike the unconfigured case, a refused listen still gives a listener; the refusal arrives
    // through the failure callback, once.
    EXPECT_TRUE(listener);
    EXPECT_EQ(failures, 1);
    const auto lines = log.lines("firestore.userState.listen.failed");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].attributes.value("path"), "/users/u1");
    // The code is logged as its number: permissionDenied is 7.
    EXPECT_EQ(lines[0].attributes.value("firestoreCode"), "7");
    EXPECT_EQ(lines[0].attributes.value("projectId"), "p");
}

} // namespace
