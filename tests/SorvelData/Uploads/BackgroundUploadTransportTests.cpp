/*
 * Runs a part-upload transport against an HTTP server inside the test process, checking both what
 * reaches the server and what comes back as events. A test writes a part file, submits a request
 * for it, then blocks until the recording sink holds the expected number of outcomes. The sink is
 * filled on the transport's thread and read on the test's, so a mutex guards its lists. Outcomes
 * pile up for the length of a test, which is why the table-driven tests wait for a running count.
 * Listings are turned into blocking calls with a promise.
 */
#include "SorvelData/Uploads/BackgroundUploadTransport.h"

#include "SorvelData/Rest/RestService.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

const QUuid uploadId("{6b1d3c2a-9e47-4f05-b8d2-71c4a0e95f13}");

// Readers get copies of the lists, so a test can go on examining a result while further events
// arrive.
class RecordingSink final : public DurableUploadEventSink {
public:
    // Progress does not signal changed_, since nothing waits for it. A test reads it after the
    // part's outcome has come.
    void partDidSendBytes(const QUuid&, qint64 part, qint64 total) override
    {
        std::lock_guard lock(mutex_);
        progress_.append({part, total});
        noteThread();
    }
    // The outcome is stored before the notify and under the same lock, so a woken waiter sees the
    // new size.
    void partDidFinish(const DurableUploadPartOutcome& outcome) override
    {
        std::lock_guard lock(mutex_);
        outcomes_.append(outcome);
        noteThread();
        changed_.notify_all();
    }
    void backgroundEventsDidFinish() override { ADD_FAILURE() << "no background session here"; }

    // Returns every outcome since the sink was made, not just the new ones. After 10 seconds
    // without enough of them it returns the shorter list instead of failing, so the size tells the
    // caller whether the wait succeeded. A count of 0 returns at once.
    QList<DurableUploadPartOutcome> waitForOutcomes(qsizetype count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return outcomes_.size() >= count; });
        return outcomes_;
    }
    QList<std::pair<qint64, qint64>> progress() const
    {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    // Also false when no event has come at all, so a true result proves that events arrived and
    // that they shared a thread.
    bool oneEventThread() const
    {
        std::lock_guard lock(mutex_);
        return threads_.size() == 1;
    }

private:
    // The caller must already hold mutex_. Locking here as well would deadlock, as std::mutex is
    // not recursive.
    void noteThread()
    {
        if (!threads_.contains(std::this_thread::get_id()))
            threads_.append(std::this_thread::get_id());
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QList<DurableUploadPartOutcome> outcomes_;
    QList<std::pair<qint64, qint64>> progress_;
    QList<std::thread::id> threads_;
};

// Member order matters: destruction runs backwards, so the transport goes first, while the sink,
// the part files and the server still exist.
struct TransportTest : ::testing::Test {
    LoopbackServer server;
    QTemporaryDir dir;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    BackgroundUploadTransport transport{BackgroundUploadTransport::sessionIdentifier(std::nullopt), true};

    void SetUp() override { transport.setSink(sink); }

    // The counter gives each call its own file, 1.part, then 2.part, so parts submitted together
    // don't share one. The QFile closes on return, which flushes the bytes before the transport
    // can open the path.
    QString partFile(const QByteArray& bytes)
    {
        const QString path = dir.path() + "/" + QString::number(++files_) + ".part";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The upload id and attempt 2 are fixed, and the tests look for them again in outcomes and
    // handles. Signed length, credential and bearer token stay at their defaults unless a test
    // sets them.
    DurableUploadPartRequest request(qint64 part, const std::string& path, const QByteArray& body = "part-bytes")
    {
        return {uploadId, part, 2, QUrl(QString::fromStdString(server.url(path))), partFile(body)};
    }

private:
    int files_ = 0;
};

} // namespace

namespace {
// The threads of this process. Threads other tests left may still end while it is counted, never start.
qsizetype processThreads() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }
} // namespace

// Most runs upload nothing: a transport starts its threads only when it has something to do, its
// event thread with the first event (a listing's answer), its workers with the first part.
TEST(BackgroundUploadTransportThreads, StartWithTheFirstEventOrPart)
{
    // The thread sanitizer's runtime starts one of its own with the process's first other thread:
    // a thread started and ended first leaves it in the count before.
    std::thread([] {}).join();
    // This is an upper bound, because leftover threads may end later and lower the count; hence
    // EXPECT_LE below. If 5 are counted here, the idle transport may show at most 5, and the one
    // that has answered a listing at most 6.
    const qsizetype before = processThreads();
    {
        BackgroundUploadTransport idle(BackgroundUploadTransport::sessionIdentifier(std::nullopt), true);
        EXPECT_LE(processThreads(), before);
        idle.cancelTasks(uploadId); // nothing to cancel, nothing to tell
        EXPECT_LE(processThreads(), before);
    }
    BackgroundUploadTransport transport(BackgroundUploadTransport::sessionIdentifier(std::nullopt), true);
    // The blocking get() below keeps this promise alive until the callback, which holds it by
    // reference, has delivered its answer.
    std::promise<QList<DurableUploadTaskHandle>> listed;
    transport.liveTasks([&](QList<DurableUploadTaskHandle> handles) { listed.set_value(handles); });
    EXPECT_TRUE(listed.get_future().get().isEmpty());
    EXPECT_LE(processThreads(), before + 1);
}

TEST(BackgroundUploadTransportValues, DescriptionsAndExpiredAuthorisation)
{
    EXPECT_EQ(BackgroundUploadTransport::sessionIdentifier(std::nullopt), "app.sorvel.desktop.uploads.v1");
    EXPECT_EQ(BackgroundUploadTransport::sessionIdentifier("org.example"), "org.example.uploads.v1");
    // Upper case and without braces, the form descriptions are written in. The constant above is
    // lower case with braces, but QUuid compares by value.
    const QString id = "6B1D3C2A-9E47-4F05-B8D2-71C4A0E95F13";
    EXPECT_EQ(BackgroundUploadTransport::taskDescription({uploadId, 3, 2}), id + "|3|2");
    struct Case {
        QString text;
        std::optional<BackgroundUploadTransport::TaskIdentity> identity;
    };
    // A description needs exactly three fields, so both two and four are refused. The id may be in
    // either case, but not in braces, although QUuid itself would read those. An empty number or
    // one with a leading space is refused too, while "12|0" gives part 12, attempt 0.
    const Case cases[] = {
        {id + "|0|1", BackgroundUploadTransport::TaskIdentity{uploadId, 0, 1}},
        {id.toLower() + "|12|0", BackgroundUploadTransport::TaskIdentity{uploadId, 12, 0}},
        {"not-a-uuid|0|1", std::nullopt},
        {id + "|0", std::nullopt},
        {id + "|0|1|2", std::nullopt},
        {id + "||1", std::nullopt},
        {id + "|x|1", std::nullopt},
        {id + "| 1|1", std::nullopt},
        {"{" + id + "}|0|1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackgroundUploadTransport::parseTaskDescription(c.text), c.identity) << c.text.toStdString();

    struct Expiry {
        std::optional<int> status;
        std::optional<QString> body;
        bool expired;
    };
    // A 403 is enough without a body. A 400 needs the code ExpiredToken in exactly that case, and
    // the same text under 401 or with no status does not count.
    const Expiry expiries[] = {
        {403, std::nullopt, true},
        {400, "<Error><Code>ExpiredToken</Code></Error>", true},
        {400, "<Code>expiredtoken</Code>", false},
        {400, std::nullopt, false},
        {401, "<Code>ExpiredToken</Code>", false},
        {std::nullopt, "<Code>ExpiredToken</Code>", false},
    };
    for (const Expiry& e : expiries) {
        EXPECT_EQ(partAuthorizationExpired(e.status, e.body), e.expired);
        // The same table goes through the outcome's own method, with the reply body as its
        // message, so the two answers cannot drift apart.
        DurableUploadPartOutcome outcome;
        outcome.statusCode = e.status;
        outcome.message = e.body;
        EXPECT_EQ(outcome.authorizationExpired(), e.expired);
    }
}

// What arrives at the server for each kind of part URL.
TEST_F(TransportTest, PartHeadersDependOnTheKindOfUrl)
{
    server.respond("PUT", "/part", 200, "");
    struct Case {
        const char* name;
        std::optional<qint64> signedLength;
        std::optional<QString> credential;
        std::optional<QString> bearer;
        std::string authorization; // empty: none
        bool acceptLanguage;
    };
    // The rows fix the precedence: a signed length suppresses both the credential and the token, a
    // credential beats a token, and with none of them no Authorization is sent. Accept-Language
    // goes along exactly when Authorization does.
    const Case cases[] = {
        {"signed", 5'242'880, "cred", "tok", "", false},
        {"credential wins", std::nullopt, "cred", "tok", "Upload cred", true},
        {"bearer", std::nullopt, std::nullopt, "tok", "Bearer tok", true},
        {"bare", std::nullopt, std::nullopt, std::nullopt, "", false},
    };
    qsizetype done = 0;
    for (const Case& c : cases) {
        // Without this, lastRequest() could return the previous case's request if the current one
        // never arrived.
        server.clearRequests();
        DurableUploadPartRequest part = request(7, "/part", "0123456789");
        part.signedLength = c.signedLength;
        part.credential = c.credential;
        part.bearerToken = c.bearer;
        transport.submitPart({part});
        const auto outcomes = sink->waitForOutcomes(++done);
        ASSERT_EQ(outcomes.size(), done) << c.name;
        EXPECT_EQ(outcomes.last(), (DurableUploadPartOutcome{uploadId, 7, 2, 200})) << c.name;
        const auto received = server.lastRequest();
        ASSERT_TRUE(received);
        EXPECT_EQ(received->method, "PUT");
        EXPECT_EQ(received->body, "0123456789");
        EXPECT_EQ(received->header("Content-Type"), "application/octet-stream") << c.name;
        // The range comes from the signed length, not from the file: the body has 10 bytes, yet
        // both ends of the range are 5242880.
        EXPECT_EQ(received->header("x-goog-content-length-range"), c.signedLength ? "5242880,5242880" : "") << c.name;
        EXPECT_EQ(received->header("Authorization"), c.authorization) << c.name;
        EXPECT_EQ(received->hasHeader("Accept-Language"), c.acceptLanguage) << c.name;
        if (c.acceptLanguage) {
            EXPECT_EQ(received->header("Accept-Language"), RestService::acceptLanguage().toStdString());
        }
    }
    EXPECT_FALSE(sink->progress().isEmpty());
    // The last progress event carries part 7 and the full 10 bytes of the final case's body.
    EXPECT_EQ(sink->progress().last(), (std::pair<qint64, qint64>(7, 10)));
    EXPECT_TRUE(sink->oneEventThread());
}

TEST_F(TransportTest, OutcomesKeepTheReplysBeginningAndItsRetryAfter)
{
    const std::string longReply(2000, 'a');
    // 511 bytes plus the two of the last character make 513. Cutting at 512 leaves half a
    // character, which is not valid UTF-8, so the expected message is none at all instead of a
    // damaged one.
    std::string split(511, 'b');
    split += "\xc3\xa9"; // "é" across byte 512
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<double> retryAfter;
        std::optional<QString> message;
    };
    // An empty body also gives no message, and a Retry-After that is a date gives no delay, since
    // just the numeric form is read.
    const Case cases[] = {
        {"long reply", 500, longReply, {}, std::nullopt, QString(512, 'a')},
        {"split character", 500, split, {}, std::nullopt, std::nullopt},
        {"retry in seconds", 503, "busy", {{"Retry-After", "120"}}, 120.0, "busy"},
        {"retry in a fraction", 429, "", {{"Retry-After", "1.5"}}, 1.5, std::nullopt},
        {"retry at a date", 503, "", {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, std::nullopt, std::nullopt},
        {"expired", 400, "<Error><Code>ExpiredToken</Code></Error>", {}, std::nullopt, "<Error><Code>ExpiredToken</Code></Error>"},
    };
    qsizetype done = 0;
    for (const Case& c : cases) {
        server.respond("PUT", "/reply", c.status, c.body, "text/plain", c.headers);
        transport.submitPart({request(1, "/reply")});
        const auto outcomes = sink->waitForOutcomes(++done);
        ASSERT_EQ(outcomes.size(), done) << c.name;
        const DurableUploadPartOutcome& outcome = outcomes.last();
        EXPECT_EQ(outcome.statusCode, c.status) << c.name;
        // Status and error code exclude each other here: a reply, even a 500, is not a connection
        // error, and the unreachable server below yields a code without a status.
        EXPECT_EQ(outcome.urlErrorCode, std::nullopt) << c.name;
        EXPECT_EQ(outcome.retryAfterSeconds, c.retryAfter) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
    }
    // The count is already reached, so this returns at once, with the "expired" case last.
    EXPECT_TRUE(sink->waitForOutcomes(done).last().authorizationExpired());

    // No server at all: no status, the connection error's code and its description.
    DurableUploadPartRequest nowhere = request(4, "/reply");
    LoopbackServer closed(false);
    nowhere.url = QUrl("http://127.0.0.1:9/part");
    transport.submitPart({nowhere});
    const DurableUploadPartOutcome failed = sink->waitForOutcomes(done + 1).last();
    EXPECT_EQ(failed.part, 4);
    EXPECT_EQ(failed.statusCode, std::nullopt);
    EXPECT_EQ(failed.urlErrorCode, -1004);
    EXPECT_TRUE(failed.message && !failed.message->isEmpty());
}

// Five slow parts: three run at once and no more, all are listed while unfinished, and cancelling the
// upload ends each with -999, whether it was running or still waiting for a connection.
TEST_F(TransportTest, ThreeAtATimeListedAndCancelled)
{
    // Shared with the handlers, which wake only when the server stops, after this test's locals are gone.
    struct Arrivals {
        std::mutex mutex;
        std::condition_variable arrived;
        int running = 0;
        // A high-water mark: it keeps its value when running falls, so a brief fourth arrival
        // would still show at the end.
        int most = 0;
    };
    const auto arrivals = std::make_shared<Arrivals>();
    // Each part is held until the test ends, so the ones that got in stay in.
    server.handle("PUT", "/slow", [this, arrivals](const LoopbackRequest&, LoopbackResponse& res) {
        {
            // The lock is released before the long sleep. Held through it, it would keep the next
            // handler from counting itself, and running would never pass 1.
            std::lock_guard lock(arrivals->mutex);
            arrivals->most = std::max(arrivals->most, ++arrivals->running);
        }
        arrivals->arrived.notify_all();
        server.sleepFor(30s);
        std::lock_guard lock(arrivals->mutex);
        --arrivals->running;
        res.status = 200;
    });
    QList<DurableUploadPartRequest> parts;
    for (qint64 part = 0; part < 5; ++part)
        parts.append(request(part, "/slow", QByteArray(100'000, 'x')));
    transport.submitPart(parts);
    {
        // However long libcurl holds one back on loopback, three get in; a fourth is given time to.
        std::unique_lock lock(arrivals->mutex);
        EXPECT_TRUE(arrivals->arrived.wait_for(lock, 20s, [&] { return arrivals->running == 3; }));
        // The result is ignored because the wait is meant to time out. A fourth arrival would end
        // it early and leave most at 4 for the check below.
        arrivals->arrived.wait_for(lock, 300ms, [&] { return arrivals->running > 3; });
        EXPECT_EQ(arrivals->most, 3);
    }

    std::promise<QList<DurableUploadTaskHandle>> listed;
    transport.liveTasks([&](QList<DurableUploadTaskHandle> handles) { listed.set_value(handles); });
    const QList<DurableUploadTaskHandle> handles = listed.get_future().get();
    // Three running parts and two waiting ones.
    ASSERT_EQ(handles.size(), 5);
    for (const auto& handle : handles) {
        EXPECT_EQ(handle.uploadId, uploadId);
        EXPECT_EQ(handle.attempt, 2);
    }

    const QUuid other = QUuid::createUuid();
    transport.cancelTasks(other); // another upload's tasks are left alone
    transport.cancelTasks(uploadId);
    // The handlers sleep for 30 seconds and this waits at most 10, so the outcomes have to come
    // from the cancelling, not from the server's replies.
    const auto outcomes = sink->waitForOutcomes(5);
    ASSERT_EQ(outcomes.size(), 5);
    // Five outcomes could still include one part twice. The set would then hold fewer than five
    // numbers and the comparison would fail.
    QSet<qint64> cancelled;
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.urlErrorCode, -999);
        EXPECT_EQ(outcome.statusCode, std::nullopt);
        cancelled.insert(outcome.part);
    }
    EXPECT_EQ(cancelled, (QSet<qint64>{0, 1, 2, 3, 4}));
    {
        // Cancelled handlers are still asleep and counted as running, so a waiting part let in by
        // a freed slot would raise most to 4 on reaching the server.
        std::lock_guard lock(arrivals->mutex);
        EXPECT_EQ(arrivals->most, 3);
    }

    std::promise<QList<DurableUploadTaskHandle>> after;
    transport.liveTasks([&](QList<DurableUploadTaskHandle> rest) { after.set_value(rest); });
    EXPECT_TRUE(after.get_future().get().isEmpty());
}

// Without a sink outcomes are dropped; a transport going away stops its running tasks.
TEST_F(TransportTest, NoSinkNoOutcomeAndTeardownStopsTasks)
{
    server.handle("PUT", "/slow", [&](const LoopbackRequest&, LoopbackResponse&) { server.sleepFor(20s); });
    {
        BackgroundUploadTransport local(BackgroundUploadTransport::sessionIdentifier(std::nullopt), true);
        local.setSink(sink);
        local.submitPart({request(0, "/slow")});
        // Makes sure the part is in flight when the scope ends, so the destructor meets a running
        // task and not one still waiting to start.
        ASSERT_TRUE(server.waitForRequests(1));
    }
    transport.setSink(std::weak_ptr<DurableUploadEventSink>());
    server.respond("PUT", "/fast", 200, "");
    transport.submitPart({request(1, "/fast")});
    // The count includes the request of the transport destroyed above, hence 2.
    ASSERT_TRUE(server.waitForRequests(2));
    // Once the task is gone, its outcome has been handed on (to nobody).
    for (int i = 0; i < 500; ++i) {
        // A promise can be fulfilled once, so each round needs a new one. With 10 ms between
        // rounds, the 500 tries allow about 5 seconds.
        std::promise<bool> empty;
        transport.liveTasks([&](QList<DurableUploadTaskHandle> live) { empty.set_value(live.isEmpty()); });
        if (empty.get_future().get())
            break;
        std::this_thread::sleep_for(10ms);
    }
    // One more round trip counts on events being delivered in order: an outcome queued ahead of
    // this answer has been handed on by the time get() returns.
    std::promise<void> drained;
    transport.liveTasks([&](QList<DurableUploadTaskHandle>) { drained.set_value(); });
    drained.get_future().get();
    // Asking for 0 takes a snapshot without waiting, which is why the draining comes first. It
    // covers both parts: the one stopped by teardown and the one that finished with no sink set.
    EXPECT_TRUE(sink->waitForOutcomes(0).isEmpty());
    EXPECT_EQ(transport.sink(), nullptr);
}
