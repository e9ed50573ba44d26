/*
 * Drives the REST database over real HTTP against a loopback server and checks the requests sent
 * as well as the results. The server and the database share a manual clock, so polling delays pass
 * when a test advances the clock. Tests usually seed documents directly on the server, make calls
 * through the database, then read the server's request log or the error returned by the failure
 * helper. The cases cover id encoding, token refresh, error mapping, the local cache, connection
 * use for commits, and listeners.
 */
#include "DocumentDatabaseBackends.h"
#include "../Rest/RestTestSupport.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using Code = DocumentDatabaseError::Code;

namespace {

const CollectionPath users(QStringLiteral("users"));

class RestDocumentDatabaseTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared after the clock because it is built from it, and members are initialised in the
    // order of their declaration.
    FirestoreLoopbackServer server{clock};

    // The default provider hands out the same token whether or not a refresh is asked for. Tests
    // about tokens pass their own.
    std::shared_ptr<RestDocumentDatabase> make(std::shared_ptr<TokenProvider> tokens =
                                                   FunctionTokenProvider::make([](bool) { return std::optional<QString>("id-token"); }))
    {
        return std::make_shared<RestDocumentDatabase>(RestBackend::settings(server.host()), std::move(tokens),
                                                      HttpTransport::shared(), clock);
    }

    // Returns the error so that a test can look at its code, description and cause. If nothing is
    // thrown, it records a test failure and returns an error with code unknown, so the caller's
    // checks still have something to read. Exceptions of other types pass through.
    static DocumentDatabaseError failure(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const DocumentDatabaseError& error) {
            return error;
        }
        ADD_FAILURE() << "no DocumentDatabaseError";
        return DocumentDatabaseError(Code::unknown, {});
    }

    // Writes straight into the server's store without HTTP, so seeding adds nothing to the request
    // log or count.
    void seed(const DocumentPath& path, const DocumentFields& fields)
    {
        WriteBatch batch;
        // A set takes write fields, which may also hold transforms, so the plain values are copied
        // over one at a time.
        WriteFields write;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            write.insert(it.key(), it.value());
        batch.set(path, write);
        server.commitDirectly(batch);
    }
};

TEST_F(RestDocumentDatabaseTest, IdsTravelPercentEncodedInPathsAndNamesUnchanged)
{
    auto db = make();
    // Holds characters that have a meaning in a URL, plus a space and a non-ASCII letter, so a
    // missed escape would change the target.
    const DocumentPath parent = users.document(QStringLiteral("u:1 ?#%é(x)"));
    const DocumentPath card = parent.collection(QStringLiteral("events")).document(QStringLiteral("e 1"));
    seed(card, {{"n", DocumentValue::integer(1)}});

    EXPECT_EQ(db->query(Query(parent.collection(QStringLiteral("events")))).documents.size(), 1);
    EXPECT_TRUE(db->get(card).exists());
    const std::vector<LoopbackRequest> requests = server.http().requests();
    ASSERT_EQ(requests.size(), 2u);
    // The colon in the id must become %3A, since a bare colon introduces the method name
    // ":runQuery". The é is sent as its two UTF-8 bytes, %C3%A9, and the parentheses stay as they
    // are.
    EXPECT_EQ(requests[0].target, "/v1/projects/demo-project/databases/(default)/documents/users/u%3A1%20%3F%23%25%C3%A9(x):runQuery");
    EXPECT_EQ(requests[1].target, "/v1/projects/demo-project/databases/(default)/documents:batchGet");
    // A single read names its document in the JSON body, where the id appears unescaped.
    EXPECT_NE(requests[1].body.find(R"(/documents/users/u:1 ?#%é(x)/events/e 1")"), std::string::npos);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer id-token");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
}

TEST_F(RestDocumentDatabaseTest, OutsideIdsNeverReachARequest)
{
    auto db = make();
    for (const QString& bad : {QStringLiteral("a/b"), QString(), QStringLiteral(".."), QStringLiteral(".")}) {
        SCOPED_TRACE(bad.toStdString());
        // The path is built inside the lambda, so a refusal while building it is caught just like
        // one from the call itself.
        EXPECT_EQ(failure([&] { db->get(users.document(bad)); }).code(), Code::invalidArgument);
        EXPECT_EQ(failure([&] { db->query(Query(users.document(QStringLiteral("u1")).collection(bad))); }).code(), Code::invalidArgument);
        EXPECT_EQ(failure([&] { db->count(Query(users).whereDocumentId(Query::Operator::in, {QStringLiteral("u1"), bad})); }).code(),
                  Code::invalidArgument);
    }
    // The ids were refused before anything was sent, so the server saw no request at all.
    EXPECT_EQ(server.http().requestCount(), 0u);
}

TEST_F(RestDocumentDatabaseTest, TokensAreRefreshedOnceAfterARefusal)
{
    server.acceptOnlyToken(QStringLiteral("fresh"));
    // Hands out "stale" first and "fresh" second, and records the flag passed with each call.
    auto tokens = std::make_shared<ScriptedTokenProvider>(QList<std::optional<QString>>{QStringLiteral("stale"), QStringLiteral("fresh")});
    auto db = make(tokens);
    EXPECT_FALSE(db->get(users.document(QStringLiteral("u1"))).exists());
    // The flag is false for the first token and true after the server's refusal, which asks the
    // provider for a new one.
    EXPECT_EQ(tokens->calls(), (QList<bool>{false, true}));
    EXPECT_EQ(server.http().requestCount(), 2u);

    // Still refused after the refresh: unauthenticated, with the HTTP refusal underneath.
    server.acceptOnlyToken(QStringLiteral("other"));
    const DocumentDatabaseError refused = failure([&] { db->get(users.document(QStringLiteral("u1"))); });
    EXPECT_EQ(refused.code(), Code::unauthenticated);
    // The cause is kept as an exception pointer, so it has to be rethrown before its type can be
    // tested.
    EXPECT_THROW(std::rethrow_exception(refused.underlying()), HTTPError);

    // No token at all: nothing is sent.
    auto none = make(FunctionTokenProvider::make([](bool) { return std::nullopt; }));
    // Counted before the call, because the earlier reads have already added to the total.
    const std::size_t sent = server.http().requestCount();
    EXPECT_EQ(failure([&] { none->get(users.document(QStringLiteral("u1"))); }).code(), Code::unauthenticated);
    EXPECT_EQ(server.http().requestCount(), sent);
}

TEST_F(RestDocumentDatabaseTest, FailuresMapToCanonicalCodesAndKeepTheirCause)
{
    auto db = make();
    server.refuse(QStringLiteral("/users/denied"), 403, QStringLiteral("PERMISSION_DENIED"), QStringLiteral("Missing or insufficient permissions."));
    server.refuse(QStringLiteral("/users/busy"), 503, QStringLiteral("UNAVAILABLE"), QStringLiteral("The service is currently unavailable."));
    server.refuse(QStringLiteral("/users/odd"), 429, QString(), QStringLiteral("Slow down."));

    const DocumentDatabaseError denied = failure([&] { db->get(users.document(QStringLiteral("denied"))); });
    // 7 is the canonical number for PERMISSION_DENIED, and the 14 expected further down is the one
    // for UNAVAILABLE.
    EXPECT_EQ(denied.numericCode(), 7);
    EXPECT_EQ(denied.description(), QStringLiteral("Missing or insufficient permissions."));
    try {
        std::rethrow_exception(denied.underlying());
    } catch (const HTTPError& http) {
        EXPECT_EQ(http.statusCode, 403);
    }
    EXPECT_EQ(failure([&] { db->get(users.document(QStringLiteral("busy")), DocumentSource::server); }).numericCode(), 14);
    // Without a status name, the HTTP status decides.
    EXPECT_EQ(failure([&] { db->get(users.document(QStringLiteral("odd"))); }).code(), Code::resourceExhausted);

    // With the server gone there is no HTTP reply to map, so the code is again 14 but the cause is
    // a NetworkError instead of an HTTPError.
    server.http().stop();
    const DocumentDatabaseError unreachable = failure([&] { db->count(Query(users)); });
    EXPECT_EQ(unreachable.numericCode(), 14);
    EXPECT_THROW(std::rethrow_exception(unreachable.underlying()), NetworkError);
}

TEST_F(RestDocumentDatabaseTest, ASignedInUserChangeDropsTheLocalCopy)
{
    auto db = make();
    const DocumentPath doc = users.document(QStringLiteral("u1"));
    seed(doc, {{"v", DocumentValue::integer(1)}});
    // Fills the local copy, which the cache read on the next line depends on.
    db->get(doc);
    EXPECT_TRUE(db->get(doc, DocumentSource::cache).exists());
    db->setTokenProvider(FunctionTokenProvider::make([](bool) { return std::optional<QString>("another-user"); }));
    // The document still exists on the server, but a cache read does not go there. It reports
    // unavailable, not a missing document, because nothing is known locally.
    EXPECT_EQ(failure([&] { db->get(doc, DocumentSource::cache); }).code(), Code::unavailable);
}

TEST_F(RestDocumentDatabaseTest, ACommitReachesTheServerAtMostOnceAndReadsKeepTheirConnection)
{
    auto db = make();
    const DocumentPath doc = users.document(QStringLiteral("u1"));
    seed(doc, {{"v", DocumentValue::integer(1)}});
    // An increment shows up repeated delivery: sent once it turns 1 into 2, sent twice it would
    // give 3. A plain set would hide the difference.
    WriteBatch increment;
    increment.update(doc, {{QStringLiteral("v"), FieldValue::increment(qint64(1))}});

    // Reads share a kept connection; a commit goes on a new one, and the reads after it share again.
    db->get(doc, DocumentSource::server);
    db->count(Query(users));
    db->commit(increment);
    db->get(doc, DocumentSource::server);
    db->get(doc, DocumentSource::server);
    const auto sent = server.http().requests();
    ASSERT_EQ(sent.size(), 5u);
    // The client's port identifies its connection. Requests 0 and 1 are reads, 2 is the commit,
    // and 3 and 4 are the reads after it.
    EXPECT_EQ(sent[1].remotePort, sent[0].remotePort);
    EXPECT_NE(sent[2].remotePort, sent[1].remotePort) << "a commit went on a kept connection";
    EXPECT_EQ(sent[4].remotePort, sent[3].remotePort);
    ASSERT_NE(server.document(doc).field("v"), nullptr);
    EXPECT_EQ(*server.document(doc).field("v"), DocumentValue::integer(2));

    // A server that resets a kept connection after reading the commit: libcurl would send it again
    // on a new connection, and the number would grow twice.
    std::atomic<int> commits{0};
    // Takes over the commit route and resets the connection after counting, so the client cannot
    // tell whether the commit was applied.
    server.http().handleRegex("POST", ".*:commit", [&](const LoopbackRequest&, LoopbackResponse& response) {
        ++commits;
        response.resetConnection = true;
    });
    EXPECT_EQ(failure([&] { db->commit(increment); }).code(), Code::unavailable);
    // The caller gets the error and decides what to do; the commit itself was not sent a second
    // time.
    EXPECT_EQ(commits.load(), 1);
}

TEST_F(RestDocumentDatabaseTest, PollingBacksOffWhileNothingChangesAndOnFailures)
{
    auto db = make();
    const DocumentPath doc = users.document(QStringLiteral("u1"));
    Recorder<DocumentSnapshot> recorder;
    ListenerRegistration listener = db->listen(doc, [&](const DocumentSnapshot& s) { recorder(s); },
                                               [&](const DocumentDatabaseError& e) { recorder.fail(e); });
    using std::chrono::seconds;
    // The argument is the total number of sleeps requested once this poll is done. It first waits
    // until the listener has asked for its previous sleep, since the clock should advance only
    // when there is a sleep to end. One minute is longer than any delay expected here, the longest
    // being 40 seconds.
    const auto pollAndWait = [&](qsizetype sleeps) {
        ASSERT_TRUE(eventually([&] { return clock->requestedSleeps().size() >= sleeps - 1; }));
        clock->advance(std::chrono::minutes(1));
        ASSERT_TRUE(eventually([&] { return clock->requestedSleeps().size() >= sleeps; }));
    };
    pollAndWait(2); // unchanged
    pollAndWait(3); // unchanged
    pollAndWait(4); // unchanged, at the ceiling
    seed(doc, {{"v", DocumentValue::integer(1)}});
    pollAndWait(5); // changed
    server.refuse(QStringLiteral("/users/u1"), 503, QStringLiteral("UNAVAILABLE"), QStringLiteral("busy"));
    pollAndWait(6);
    pollAndWait(7);
    pollAndWait(8);
    // The first poll is followed by 5 seconds. Three unchanged polls give 10, 20 and 20, as 20 is
    // the ceiling while nothing changes. The change resets the delay to 5, and three failures then
    // double it to 10, 20 and 40, past that ceiling.
    EXPECT_EQ(clock->requestedSleeps(), (QList<std::chrono::nanoseconds>{seconds(5), seconds(10), seconds(20), seconds(20), seconds(5),
                                                                         seconds(10), seconds(20), seconds(40)}));
    // One snapshot for the missing document at the start and one for the change. Unchanged polls
    // and the 503 replies delivered nothing.
    EXPECT_EQ(recorder.snapshots().size(), 2);
    EXPECT_TRUE(recorder.errors().isEmpty());

    // A failure that polling cannot cure is delivered once and ends the listener.
    server.refuse(QStringLiteral("/users/u1"), 403, QStringLiteral("PERMISSION_DENIED"), QStringLiteral("no"));
    const std::size_t requests = server.http().requestCount();
    clock->advance(std::chrono::minutes(1));
    ASSERT_TRUE(eventually([&] { return !recorder.errors().isEmpty(); }));
    clock->advance(std::chrono::minutes(5));
    // Real time, not the manual clock: it gives a poll that should not happen the chance to reach
    // the server before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.errors(), (QList<int>{7}));
    // Exactly one more request, the refused poll itself, although the clock moved on by another
    // five minutes.
    EXPECT_EQ(server.http().requestCount(), requests + 1);
    listener.remove();
}

TEST_F(RestDocumentDatabaseTest, AListenerMayRemoveItselfFromItsCallback)
{
    auto db = make();
    std::atomic<int> calls = 0;
    ListenerRegistration listener;
    std::mutex mutex;
    // Held until the registration has been assigned. The callback may run on another thread before
    // listen returns, and would otherwise call remove on a listener that is still empty.
    std::unique_lock lock(mutex);
    listener = db->listen(users.document(QStringLiteral("u1")),
                          [&](const DocumentSnapshot&) {
                              std::lock_guard inner(mutex);
                              ++calls;
                              // Runs inside the listener's own callback, so removal must not wait
                              // for that callback to finish.
                              listener.remove();
                          },
                          {});
    lock.unlock();
    ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
    // Longer than the first polling delay, so a listener that was still active would poll again
    // and raise the request count.
    clock->advance(std::chrono::minutes(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(server.http().requestCount(), 1u);
    // The callback has left its removal before the registration goes with this scope.
    lock.lock();
}

} // namespace
