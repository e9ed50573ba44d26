/*
 * Tests the realtime client against a Socket.IO peer that is driven by commands and reports what
 * it receives. The peer and the client run in real time, while the client's waits go by a manual
 * clock, so a test advances that clock to bring on a reconnect and uses short real waits to show
 * that nothing came. Events reach a recorder from the client's own thread, which is why the
 * helpers lock and wait on conditions. A marker delta sent after other traffic tells a test when
 * the client has worked through what came before it.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/NodePeer.h"
#include "support/SocketIoPeer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// What one subscriber heard, in order.
class Recorder {
public:
    // The handler captures this recorder, so the recorder has to stay alive as long as the client
    // may still call it.
    TovoRealtimeClientProtocol::Handler handler()
    {
        return [this](const TovoRealtimeEvent& event) {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
            changed_.notify_all();
        };
    }
    std::vector<TovoRealtimeEvent> events() const
    {
        // Returns a copy, so the caller can go through it while more events come in.
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Waits until `count` events of type T arrived.
    template <class T>
    bool waitFor(std::size_t count = 1, std::chrono::milliseconds timeout = 10s)
    {
        // The count is of everything heard since the recorder was made, not of new arrivals: after
        // one connect, the following disconnect is waited for with 2. Events already there satisfy
        // the wait at once.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return countLocked<T>() >= count; });
    }
    // Copies of the events of one type, in the order they arrived.
    template <class T>
    std::vector<T> all() const
    {
        std::lock_guard lock(mutex_);
        std::vector<T> found;
        for (const TovoRealtimeEvent& event : events_)
            if (const T* value = std::get_if<T>(&event.value))
                found.push_back(*value);
        return found;
    }
    // The connection changes, as "true"/"false" in order.
    QStringList connections() const
    {
        QStringList found;
        for (const auto& change : all<TovoRealtimeEvent::ConnectionChanged>())
            found << (change.connected ? QStringLiteral("true") : QStringLiteral("false"));
        return found;
    }

private:
    // The caller must hold the mutex; waitFor calls this from its wait predicate, where the lock
    // is held.
    template <class T>
    std::size_t countLocked() const
    {
        return std::size_t(std::count_if(events_.begin(), events_.end(), [](const auto& e) { return std::holds_alternative<T>(e.value); }));
    }
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TovoRealtimeEvent> events_;
};

// Hands out "token-1", "token-2", ... and records each call's forceRefresh.
class CountingTokens {
public:
    std::shared_ptr<TokenProvider> provider()
    {
        return FunctionTokenProvider::make([this](bool force) -> std::optional<QString> {
            std::unique_lock lock(mutex_);
            // Recorded before the wait below, so a test can see from forced() that a fetch is
            // under way while it is still held.
            forced_.push_back(force);
            // The number is the length of the record after this call was added, so the first call
            // gets "token-1". It is fixed before the wait and does not change if another call
            // comes in meanwhile.
            const QString token = QStringLiteral("token-%1").arg(forced_.size());
            // Waiting lets go of the mutex, which leaves forced(), hold() and release() usable
            // while a fetch is held.
            released_.wait(lock, [&] { return !held_; });
            return token;
        });
    }
    std::vector<bool> forced() const
    {
        std::lock_guard lock(mutex_);
        return forced_;
    }
    // Fetches that begin from now on block until release(); without that call the client's fetch
    // would not end.
    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        released_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<bool> forced_;
    bool held_ = false;
};

// Makes a command for the peer; a "cmd" key already among the fields is replaced by the name.
QJsonObject cmd(const char* name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("cmd"), QString::fromUtf8(name));
    return fields;
}

// A complete delta that the client accepts; tests vary its number to tell one from another.
QJsonObject delta(qint64 seq, const QString& threadId = QStringLiteral("A"))
{
    return QJsonObject{{QStringLiteral("threadId"), threadId}, {QStringLiteral("runId"), QStringLiteral("run-1")},
                       {QStringLiteral("seq"), seq}, {QStringLiteral("text"), QStringLiteral("piece")},
                       {QStringLiteral("reset"), false}};
}

// The item becomes the event's single argument. With ack set, the peer sends the event as one that
// asks for an acknowledgement.
QJsonObject emitCommand(const QString& event, const QJsonValue& item, bool ack = false)
{
    return cmd("emit", {{QStringLiteral("event"), event}, {QStringLiteral("args"), QJsonArray{item}}, {QStringLiteral("ack"), ack}});
}

// The record carries its own thread id, apart from the one in the envelope around it, so the two
// can be made to disagree.
QJsonObject messageRecord(const QString& threadId)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("m-1")},     {QStringLiteral("threadId"), threadId},
                       {QStringLiteral("direction"), QStringLiteral("out")}, {QStringLiteral("role"), QStringLiteral("assistant")},
                       {QStringLiteral("text"), QStringLiteral("Hello")}};
}

QJsonObject threadRecord()
{
    QJsonObject thread;
    // These keys have to be present for the record to decode, but their values play no part in the
    // tests, so one filler serves them all.
    for (const char* key : {"userId", "agentId", "kind", "status", "runtime", "runtimeSessionId"})
        thread.insert(QString::fromUtf8(key), QStringLiteral("x"));
    thread.insert(QStringLiteral("id"), QStringLiteral("A"));
    thread.insert(QStringLiteral("title"), QStringLiteral("Cells"));
    thread.insert(QStringLiteral("createdAt"), QStringLiteral("2026-01-05T12:00:00Z"));
    thread.insert(QStringLiteral("updatedAt"), QStringLiteral("2026-01-05T12:00:00Z"));
    return thread;
}

class LiveTovoRealtimeClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a peer the tests are skipped, except where peers are required: there it is a
        // failure, so a broken setup cannot pass as a skip. Either way the rest of SetUp and the
        // test body do not run.
        if (const auto reason = SocketIoPeer::unavailableReason()) {
            if (peersRequired())
                FAIL() << reason->toStdString();
            GTEST_SKIP() << "Socket.IO peer not available: " << reason->toStdString();
        }
        // The client's thread runs an event loop, which needs the application.
        ensureCoreApplication();
        peer = std::make_unique<SocketIoPeer>();
        // The fixed seed makes the client's random choices repeatable from run to run, and the
        // manual clock puts its timed waits in the test's hands.
        client = std::make_unique<LiveTovoRealtimeClient>(peer->baseURL(), QStringLiteral("device-1"), tokens.provider(), clock,
                                                          std::make_shared<SeededRandom>(7));
    }

    // Starts, waits for the connection, and takes the handshake report.
    QJsonObject connect()
    {
        // May follow an earlier start(), which must not bring a second handshake.
        client->start();
        const auto handshake = peer->next(QStringLiteral("handshake"));
        EXPECT_TRUE(handshake);
        EXPECT_TRUE(peer->next(QStringLiteral("connect")));
        // Counts on from the connections this helper made itself. A disconnect is a connection
        // change too, so after one the tests give the count themselves.
        EXPECT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(connectionsSeen + 1));
        ++connectionsSeen;
        // With no handshake the expectation above has failed already, and the caller gets an empty
        // object to go on with.
        return handshake.value_or(QJsonObject());
    }

    // Advances the manual clock a second at a time until the peer sees a handshake; the time taken.
    std::optional<std::chrono::milliseconds> advanceUntilHandshake(std::chrono::milliseconds limit = 40s)
    {
        // This is manual time only. A handshake that needs no advance gives 0 s, and the limit
        // itself is still tried: with 40 s the peer is asked at 0, 1, ... 40, which is 41 times.
        std::chrono::milliseconds advanced{0};
        while (advanced <= limit) {
            // The short real wait lets the client's thread act on the last advance and the peer
            // report it. The handshake found is consumed, so a following next() waits for another
            // one.
            if (auto handshake = peer->next(QStringLiteral("handshake"), 30ms))
                return advanced;
            clock->advance(1s);
            advanced += 1s;
        }
        return std::nullopt;
    }

    // A delta after the cases, so everything sent before it has been handled once it arrives.
    void sync(qint64 seq)
    {
        peer->command(emitCommand(QStringLiteral("tovo:message:delta"), delta(seq)));
        ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::MessageDelta>(std::size_t(++deltasSeen)));
    }

    // Members are destroyed in reverse order: the subscription first, then the client, then the
    // peer, and only after them the recorder, clock, tokens and log capture that the client works
    // with.
    LogCapture logs;
    CountingTokens tokens;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Outlives the client: dropping a subscription reaches the client's thread later, which may
    // still hand the recorder an event until the client is gone.
    Recorder recorder;
    std::unique_ptr<SocketIoPeer> peer;
    std::unique_ptr<LiveTovoRealtimeClient> client;
    std::shared_ptr<TovoRealtimeSubscription> subscription;
    std::size_t connectionsSeen = 0;
    int deltasSeen = 0;
};

TEST_F(LiveTovoRealtimeClientTest, TwoStartsSendOneHandshakeWithBearerAndSessionId)
{
    // Subscribed before the start, so that the first connection change is not missed.
    subscription = client->observe(recorder.handler());
    client->start();
    const QJsonObject handshake = connect();
    EXPECT_EQ(handshake.value(QLatin1String("authorization")).toString(), QStringLiteral("Bearer token-1"));
    EXPECT_EQ(handshake.value(QLatin1String("auth")).toObject(), (QJsonObject{{QStringLiteral("sessionId"), QStringLiteral("device-1")}}));
    // Once this delta is in, a second handshake from the doubled start would have had a full round
    // trip in which to show.
    sync(1);
    // One fetch in all, and not a forced one: a renewal is asked for only after a refusal.
    EXPECT_EQ(tokens.forced(), std::vector<bool>{false});
    EXPECT_TRUE(peer->take(QStringLiteral("handshake")).isEmpty());
    EXPECT_EQ(recorder.connections(), QStringList{QStringLiteral("true")});
}

TEST_F(LiveTovoRealtimeClientTest, StopDuringTheTokenFetchBuildsNoSocket)
{
    subscription = client->observe(recorder.handler());
    tokens.hold();
    client->start();
    // The fetch is recorded before it blocks, so leaving this loop means that stop() falls in the
    // middle of it.
    while (tokens.forced().empty())
        std::this_thread::sleep_for(5ms);
    client->stop();
    tokens.release();
    // The token has been handed out by now; half a second of real time without a handshake shows
    // that the stopped start did not go on to use it.
    EXPECT_FALSE(peer->next(QStringLiteral("handshake"), 500ms));
    // The stop dropped the subscriber too; a new one hears the next start.
    subscription = client->observe(recorder.handler());
    connect();
    // One fetch for the start that was stopped and one for the new start; the first token is not
    // used again.
    EXPECT_EQ(tokens.forced().size(), 2u);
}

TEST_F(LiveTovoRealtimeClientTest, FollowsOneRoomAtATime)
{
    subscription = client->observe(recorder.handler());
    // Set before there is a connection, so the join can be sent only once the link is up.
    client->setActiveThread(QStringLiteral("A"));
    connect();
    client->setActiveThread(QStringLiteral("B"));
    client->setActiveThread(QStringLiteral("B"));
    client->setActiveThread(std::nullopt);
    client->setActiveThread(QStringLiteral("C"));
    // Shows that the link still works after the moves. It does not prove that the peer's reports
    // have been read, hence the loop below.
    sync(1);
    // The peer reports what it received as it arrives, apart from its answers to commands.
    QList<QJsonObject> reports;
    // Polls for up to 200 x 10 ms, about two seconds, and stops as soon as five reports are in.
    for (int i = 0; i < 200 && reports.size() < 5; ++i) {
        reports += peer->take(QStringList{QStringLiteral("join"), QStringLiteral("leave")});
        std::this_thread::sleep_for(10ms);
    }
    // Each report becomes one line such as join ["A"], with the arguments as compact JSON, so that
    // order and argument form are checked together.
    QStringList moves;
    for (const QJsonObject& report : reports)
        moves << report.value(QLatin1String("event")).toString() + QLatin1Char(' ') +
                     QString::fromUtf8(QJsonDocument(report.value(QLatin1String("args")).toArray()).toJson(QJsonDocument::Compact));
    // Asking for the joined room again sends nothing; the id goes as a bare string.
    EXPECT_EQ(moves, (QStringList{R"(join ["A"])", R"(leave ["A"])", R"(join ["B"])", R"(leave ["B"])", R"(join ["C"])"}));
}

TEST_F(LiveTovoRealtimeClientTest, DeliversAThousandDeltasInOrderAndEventsAskingAnAck)
{
    subscription = client->observe(recorder.handler());
    connect();
    // One command makes the peer send the whole run, numbered from 1, so the delta at index i must
    // carry i + 1.
    peer->command(cmd("deltas", {{QStringLiteral("threadId"), QStringLiteral("A")}, {QStringLiteral("runId"), QStringLiteral("run-1")},
                                 {QStringLiteral("count"), 1000}}));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::MessageDelta>(1000));
    const auto deltas = recorder.all<TovoRealtimeEvent::MessageDelta>();
    for (qint64 i = 0; i < 1000; ++i)
        ASSERT_EQ(deltas[std::size_t(i)].delta.seq, i + 1);
    EXPECT_EQ(deltas.front().delta.runId, QStringLiteral("run-1"));

    // An event that asks for an acknowledgement must reach the subscriber like one that does not.
    peer->command(emitCommand(QStringLiteral("tovo:thread"), QJsonObject{{QStringLiteral("thread"), threadRecord()}}, true));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ThreadUpdated>());
    EXPECT_EQ(recorder.all<TovoRealtimeEvent::ThreadUpdated>().front().thread.id, QStringLiteral("A"));
}

// One row of the decoding table: an event with one argument, and the two traces it may leave.
struct EventCase {
    const char* name;
    const char* event;
    const char* item;
    // What reaches the subscriber ("message A", "thread A", "delta") or nothing.
    const char* published;
    // The log event, or nothing.
    const char* logged;
};

// Takes the peer, client and recorder from the fixture and the row from the parameter, so each
// case gets a fresh connection.
class RealtimeEventDecoding : public LiveTovoRealtimeClientTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(RealtimeEventDecoding, PublishesWhatDecodesAndLogsWhatItShould)
{
    const EventCase& c = GetParam();
    subscription = client->observe(recorder.handler());
    connect();
    deltasSeen = 0;
    QString item = QString::fromUtf8(c.item);
    // The placeholders keep the table short. The message filled in belongs to thread "A", so an
    // envelope that says "B" is a mismatch.
    item.replace(QStringLiteral("$MESSAGE"), QString::fromUtf8(QJsonDocument(messageRecord(QStringLiteral("A"))).toJson(QJsonDocument::Compact)));
    item.replace(QStringLiteral("$THREAD"), QString::fromUtf8(QJsonDocument(threadRecord()).toJson(QJsonDocument::Compact)));
    // The item is parsed inside an array because it may be a bare string, and an array gives every
    // kind of JSON value a valid place in a document.
    const QJsonValue value = QJsonDocument::fromJson("[" + item.toUtf8() + "]").array().first();
    peer->command(emitCommand(QString::fromUtf8(c.event), value));
    // The number 99 marks the closing delta, which is left out of the published list below.
    sync(99);

    QStringList published;
    for (const TovoRealtimeEvent& event : recorder.events()) {
        if (const auto* message = std::get_if<TovoRealtimeEvent::MessageReceived>(&event.value))
            published << QStringLiteral("message ") + message->threadId + QLatin1Char(' ') + message->message.text;
        else if (const auto* thread = std::get_if<TovoRealtimeEvent::ThreadUpdated>(&event.value))
            published << QStringLiteral("thread ") + thread->thread.id;
        else if (const auto* piece = std::get_if<TovoRealtimeEvent::MessageDelta>(&event.value); piece && piece->delta.seq != 99)
            published << QStringLiteral("delta");
    }
    EXPECT_EQ(published.join(QLatin1Char(',')), QString::fromUtf8(c.published));
    // Only the client's own events count; whatever else was logged during the case is left out.
    QStringList logged;
    for (const LogCapture::Line& line : logs.lines())
        if (line.event.startsWith(QLatin1String("tovo.realtime")))
            logged << line.event;
    EXPECT_EQ(logged.join(QLatin1Char(',')), QString::fromUtf8(c.logged));
}

// There are three outcomes. What decodes is published and not logged. A message or thread whose
// record is there in name but cannot be used, or a message for another thread, is logged and
// dropped. An item of the wrong shape, a delta lacking a field or an unknown event is dropped
// without a log line.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealtimeEventDecoding,
    ::testing::Values(
        EventCase{"Message", "tovo:message", R"({"threadId":"A","message":$MESSAGE})", "message A Hello", ""},
        EventCase{"MessageOfAnotherThread", "tovo:message", R"({"threadId":"B","message":$MESSAGE})", "",
                  "tovo.realtime.message.threadMismatch"},
        EventCase{"MessageWithoutRecord", "tovo:message", R"({"threadId":"A"})", "", "tovo.realtime.message.decodeFailed"},
        EventCase{"MessageThreadIdNotText", "tovo:message", R"({"threadId":1,"message":$MESSAGE})", "",
                  "tovo.realtime.message.decodeFailed"},
        EventCase{"MessageNotAnObject", "tovo:message", R"("hello")", "", ""},
        EventCase{"Thread", "tovo:thread", R"({"thread":$THREAD})", "thread A", ""},
        EventCase{"ThreadWithoutThreadObject", "tovo:thread", R"({"id":"A"})", "", ""},
        EventCase{"ThreadUnreadable", "tovo:thread", R"({"thread":{"id":"A"}})", "", "tovo.realtime.thread.decodeFailed"},
        EventCase{"Delta", "tovo:message:delta", R"({"threadId":"A","runId":"r","seq":1,"text":"x","reset":false})", "delta", ""},
        EventCase{"DeltaWithoutReset", "tovo:message:delta", R"({"threadId":"A","runId":"r","seq":1,"text":"x"})", "", ""},
        EventCase{"UnknownEvent", "tovo:other", R"({"a":1})", "", ""}),
    sorvel::testing::CaseName());

// One row for the frame tests: the text, whether it goes out as a binary frame, and how often the
// text is repeated to build it.
struct FrameCase {
    const char* name;
    const char* frame;
    bool binary;
    // Repeated this many times to make the frame.
    int repeat;
};

class RealtimeMalformedFrames : public LiveTovoRealtimeClientTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(RealtimeMalformedFrames, AreLoggedAndDroppedAndTheLinkStays)
{
    const FrameCase& c = GetParam();
    subscription = client->observe(recorder.handler());
    connect();
    QString frame;
    for (int i = 0; i < c.repeat; ++i)
        frame += QString::fromUtf8(c.frame);
    // Sent as given, so that frames can reach the client which the peer would not produce by
    // emitting an event.
    peer->command(cmd("raw", {{QStringLiteral("frame"), frame}, {QStringLiteral("binary"), c.binary}}));
    sync(1);
    // Exactly one line: the bad frame is reported, and the good delta after it adds none.
    EXPECT_EQ(logs.lines(QStringLiteral("tovo.realtime.error")).size(), 1);
    // A single "true" means that the connection was neither dropped nor made anew.
    EXPECT_EQ(recorder.connections(), QStringList{QStringLiteral("true")});
    EXPECT_TRUE(peer->take(QStringLiteral("handshake")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RealtimeMalformedFrames,
                         ::testing::Values(FrameCase{"UnknownFrameType", "9", false, 1},
                                           FrameCase{"UnknownPacketType", R"(49["tovo:thread",{}])", false, 1},
                                           FrameCase{"BadJson", R"(42["tovo:message",{)", false, 1},
                                           FrameCase{"OtherNamespace", R"(42/admin,["tovo:message:delta",{}])", false, 1},
                                           FrameCase{"Ack", R"(431["ok"])", false, 1},
                                           FrameCase{"BinaryEvent", R"(451-["x",{"_placeholder":true,"num":0}])", false, 1},
                                           FrameCase{"BinaryFrame", "42[\"x\"]", true, 1},
                                           // One byte over the peer's maxPayload of 1,000,000.
                                           FrameCase{"TooLong", "x", false, 1000001}),
                         sorvel::testing::CaseName());

TEST_F(LiveTovoRealtimeClientTest, ARefusedTokenIsRenewedOnceUntilAConnectionSucceeds)
{
    subscription = client->observe(recorder.handler());
    // The peer turns down the next two handshakes, the one with the first token and the one with
    // its renewal.
    peer->command(cmd("refuse", {{QStringLiteral("count"), 2}}));
    client->start();
    ASSERT_TRUE(peer->next(QStringLiteral("handshake")));
    // Comes without any advance of the clock: the first refusal is answered with a fresh token at
    // once.
    const auto renewed = peer->next(QStringLiteral("handshake"));
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->value(QLatin1String("authorization")).toString(), QStringLiteral("Bearer token-2"));
    // The second refusal is only logged; the next attempt comes after the wait, with the same token.
    EXPECT_FALSE(peer->next(QStringLiteral("handshake"), 300ms));
    EXPECT_EQ(tokens.forced(), (std::vector<bool>{false, true}));
    // Now the clock has to move, since the second refusal leaves the client in its ordinary wait.
    ASSERT_TRUE(advanceUntilHandshake());
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>());
    // Unchanged, so the attempt that succeeded used the renewed token and did not fetch a third.
    EXPECT_EQ(tokens.forced(), (std::vector<bool>{false, true}));

    // After a success, a new refusal renews again.
    peer->command(cmd("refuse", {{QStringLiteral("count"), 1}}));
    // The refusal is armed before the link is cut, so the reconnect is sure to meet it.
    peer->command(cmd("closeTransports"));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(2));
    ASSERT_TRUE(advanceUntilHandshake());
    // The handshake found by advancing was the refused one and has been consumed; this is the
    // retry with the renewed token.
    ASSERT_TRUE(peer->next(QStringLiteral("handshake")));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(3));
    // The second forced fetch shows that the success in between allowed one more renewal.
    EXPECT_EQ(tokens.forced(), (std::vector<bool>{false, true, true}));

    const auto refusals = logs.lines(QStringLiteral("tovo.realtime.error"));
    // Two refusals before the first connection and one after it; other errors may be logged
    // besides.
    ASSERT_GE(refusals.size(), 3);
    EXPECT_TRUE(refusals.front().attributes.value(QStringLiteral("detail")).contains(QLatin1String("tovo-auth-token-invalid")));
    // All captured lines are searched, not just the refusals, for text of the form the test's
    // tokens have.
    for (const LogCapture::Line& line : logs.lines())
        for (const QString& value : line.attributes)
            EXPECT_FALSE(value.contains(QRegularExpression(QStringLiteral("token-[0-9]")))) << line.event.toStdString();
}

TEST_F(LiveTovoRealtimeClientTest, AServerDisconnectIsNotRetriedUntilStartAsksAgain)
{
    subscription = client->observe(recorder.handler());
    connect();
    peer->command(cmd("disconnect"));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(2));
    // Well beyond the 15 s that a reconnect waits at most in the test below, so a planned retry
    // would have come due.
    clock->advance(60s);
    EXPECT_FALSE(peer->next(QStringLiteral("handshake"), 300ms));
    // An explicit start takes up the link again, with no advance of the clock needed.
    client->start();
    ASSERT_TRUE(peer->next(QStringLiteral("handshake")));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(3));
    EXPECT_EQ(recorder.connections(), (QStringList{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("true")}));
}

TEST_F(LiveTovoRealtimeClientTest, AClosedTransportReconnectsAfterTheWaitAndRejoins)
{
    subscription = client->observe(recorder.handler());
    client->setActiveThread(QStringLiteral("A"));
    connect();
    // Taking the first join here makes the next one reported the join after the reconnect.
    ASSERT_TRUE(peer->next(QStringLiteral("join")));
    // The clock keeps a list of the sleeps asked for; remembering its length lets the test look
    // only at those that follow the cut.
    const qsizetype sleepsBefore = clock->requestedSleeps().size();
    peer->command(cmd("closeTransports"));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(2));
    const auto waited = advanceUntilHandshake();
    ASSERT_TRUE(waited);
    // The clock moves in whole seconds, so a wait of 7.3 s is seen at 8 s at the earliest, and the
    // bounds of 5 s and 15 s still hold after rounding up.
    EXPECT_GE(*waited, 5s);
    EXPECT_LE(*waited, 15s);
    const QList<std::chrono::nanoseconds> sleeps = clock->requestedSleeps().mid(sleepsBefore);
    // Checks the wait that was asked for as well, since the time measured above is only known to
    // the second.
    EXPECT_TRUE(std::any_of(sleeps.begin(), sleeps.end(), [](auto wait) { return wait >= 5s && wait <= 15s && wait != 500ms; }));
    const auto rejoined = peer->next(QStringLiteral("join"));
    ASSERT_TRUE(rejoined);
    // The test does not set the thread again, so the client must have remembered it over the
    // break.
    EXPECT_EQ(rejoined->value(QLatin1String("args")).toArray(), QJsonArray{QStringLiteral("A")});
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(3));
    EXPECT_EQ(recorder.connections(), (QStringList{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("true")}));
}

TEST_F(LiveTovoRealtimeClientTest, ASilentServerIsFoundDead)
{
    subscription = client->observe(recorder.handler());
    connect();
    peer->command(cmd("silence"));
    // Up to 40 steps of 100 ms, that is 4 s of manual time. The real pause after each step lets
    // the client's thread act on it, and the loop ends once the disconnect is recorded.
    for (int i = 0; i < 40 && recorder.connections().size() < 2; ++i) {
        clock->advance(100ms);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(recorder.connections(), (QStringList{QStringLiteral("true"), QStringLiteral("false")}));
    // A link given up for silence is made again like a closed one, after a wait.
    ASSERT_TRUE(advanceUntilHandshake());
    EXPECT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>(3));
}

TEST_F(LiveTovoRealtimeClientTest, SubscriptionsEndWithStopOrRelease)
{
    Recorder kept;
    Recorder released;
    Recorder old;
    // This handle is held to the end of the test, so it is stop() and not a release that ends the
    // subscription.
    auto oldSubscription = client->observe(old.handler());
    client->start();
    ASSERT_TRUE(peer->next(QStringLiteral("handshake")));
    ASSERT_TRUE(old.waitFor<TovoRealtimeEvent::ConnectionChanged>());
    client->stop();
    auto keptSubscription = client->observe(kept.handler());
    auto releasedSubscription = client->observe(released.handler());
    subscription = client->observe(recorder.handler());
    client->start();
    ASSERT_TRUE(peer->next(QStringLiteral("handshake")));
    ASSERT_TRUE(recorder.waitFor<TovoRealtimeEvent::ConnectionChanged>());
    // Giving up the handle is enough to unsubscribe, while the client goes on running for the
    // others.
    releasedSubscription.reset();
    sync(1);
    // Waited for separately, because sync() only knows that the fixture's recorder has had the
    // delta.
    EXPECT_TRUE(kept.waitFor<TovoRealtimeEvent::MessageDelta>());
    EXPECT_EQ(released.all<TovoRealtimeEvent::MessageDelta>().size(), 0u);
    EXPECT_EQ(old.all<TovoRealtimeEvent::MessageDelta>().size(), 0u);
    // The one "true" is from the first start; neither the stop nor the second connection was
    // reported to this subscriber.
    EXPECT_EQ(old.connections(), QStringList{QStringLiteral("true")});
    // The recorders here go before the fixture's client, which may still be handing them events.
    client.reset();
}

} // namespace
