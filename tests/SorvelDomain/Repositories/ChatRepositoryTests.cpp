/*
 * Checks what the chat repository interface does when a backend overrides nothing, and how the
 * idempotent send wrapper retries. The retry tests share a fixture that joins a scripted base, a
 * manual clock and the wrapper under test. A send that has to wait runs on a second thread: the
 * test waits until it sleeps, advances the clock, then reads the result from a future. Sends that
 * must not wait run directly on the test thread. The base logs each attempt, so tests can compare
 * ids, styles and attempt counts afterwards.
 */
#include "DefaultBodyCases.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Repositories/IdempotentChatSendRepository.h"
#include "support/Mocks/ChatRepositoryMock.h"

#include <future>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;

namespace {

// The tag becomes the id of the user message, so comparing a result with reply("third") shows
// which scripted outcome answered.
ChatSendResult reply(const QString& tag)
{
    return {.user = {.id = tag, .role = ChatRole::user, .text = "hi"}};
}

// Carries a transport code for the retry decision; the detail text tells apart failures that share
// a code.
class TransportFailure : public Error, public TransportErrorProviding {
public:
    TransportFailure(TransportErrorCode code, QString detail = {}) : Error(std::move(detail)), code_(code) {}
    TransportErrorCode transportErrorCode() const override { return code_; }

private:
    TransportErrorCode code_;
};

// Offers an HTTP status but no transport code. The tests expect it to be final, even for 500 and
// 503.
class ServerFailure : public Error, public HTTPStatusProviding {
public:
    explicit ServerFailure(qint64 status) : Error(QStringLiteral("server")), status_(status) {}
    std::optional<qint64> httpStatusCode() const override { return status_; }

private:
    qint64 status_;
};

// A chat base that records every send under a client message id and plays a script of outcomes.
class ScriptedChat final : public MockChatRepository {
public:
    using ChatRepository::sendMessage;

    struct Send {
        QString clientMessageId;
        // Stays empty when the send came through the overload without a style, which shows which
        // of the two overloads was reached.
        std::optional<ChatTeachingStyle> style;
    };

    ChatSendResult sendMessage(const QString&, const QString&, const QString&, const QString& clientMessageId,
                               const Attachments&, std::optional<bool>) override
    {
        return play({clientMessageId, std::nullopt});
    }
    ChatSendResult sendMessage(const QString&, const QString&, const QString&, const QString& clientMessageId,
                               const Attachments&, std::optional<bool>, ChatTeachingStyle style) override
    {
        return play({clientMessageId, style});
    }

    // Guards sends, which a background send appends to while the test thread may be reading it.
    // The script is filled in before a send starts.
    std::mutex mutex;
    QList<Send> sends;
    // One outcome per attempt; the last one repeats.
    QList<std::function<ChatSendResult()>> script;

private:
    ChatSendResult play(Send send)
    {
        std::function<ChatSendResult()> outcome;
        {
            std::lock_guard lock(mutex);
            sends.append(send);
            // The send is already logged, so the size is the attempt number counted from one. With
            // two outcomes, attempt 1 takes index 0, and attempt 3 takes min(3, 2) - 1 = 1, the
            // last one again. The script needs at least one entry, or the index would be -1.
            outcome = script.at(std::min(sends.size(), script.size()) - 1);
        }
        // Runs on a copy after the lock is released, so a slow or throwing outcome never holds up
        // a reader of sends.
        return outcome();
    }
};

std::function<ChatSendResult()> fails(TransportErrorCode code, QString detail = {})
{
    // Captures by copy because the function is called long after the arguments are gone.
    return [=] () -> ChatSendResult { throw TransportFailure(code, detail); };
}

std::function<ChatSendResult()> succeeds(const QString& tag)
{
    return [=] { return reply(tag); };
}

struct IdempotentSendFixture : ::testing::Test {
    std::shared_ptr<ScriptedChat> base = std::make_shared<ScriptedChat>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Built from base and clock, so it must stay declared after them. Two delays allow up to three
    // attempts.
    IdempotentChatSendRepository send{base, "client-1", {1s, 2s}, clock};

    // Waits (in real time) until the send sleeps for the n-th time.
    bool waitForSleep(qsizetype n)
    {
        // Gives up after 5000 polls of at least 1 ms, about five seconds or more, so a send that
        // never sleeps fails the test instead of hanging it.
        for (int i = 0; i < 5000; ++i) {
            // The list of requested sleeps keeps growing over a test, so n counts from the start.
            // The sleeper count also makes sure that somebody is asleep right now.
            if (clock->requestedSleeps().size() >= n && clock->sleeperCount() > 0)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // A send running on another thread; a failed assertion must not leave it asleep for ever.
    std::future<ChatSendResult> pending;
    void TearDown() override { clock->advance(std::chrono::hours(1)); }

    std::future<ChatSendResult>& sendInBackground()
    {
        // The destructor of a future from std::async blocks until its thread ends. Because pending
        // is declared after send, clock and base, it is destroyed first, while the thread can
        // still use them.
        pending = std::async(std::launch::async,
                             [this] { return send.sendMessage("set", "thread", "hello", std::nullopt, std::nullopt); });
        return pending;
    }
    QStringList sentIds()
    {
        std::lock_guard lock(base->mutex);
        QStringList ids;
        for (const auto& sent : base->sends)
            ids.append(sent.clientMessageId);
        return ids;
    }
};

} // namespace

TEST(ChatRepositoryDefaults, FailWithTheMissingCapabilityOrAnswerNothingSupported)
{
    MockChatRepository chat;
    const ChatActionDecision decision{"p-1", "confirm", std::nullopt, 3, "op-1"};
    expectDefaultFailures({
        notConfigured("proposeAssessment", [&] { chat.proposeAssessment("set", "t", {}); }, "Assessment proposals"),
        notConfigured("commitAssessment", [&] { chat.commitAssessment("set", "t", {}); }, "Assessment proposals"),
        notConfigured("confirmFileChoice",
                      [&] { chat.confirmFileChoice("set", "t", "m", "c", ChatFileChoicePick::allFiles(), true); },
                      "Search these files?"),
        notConfigured("decideAction", [&] { chat.decideAction("set", "t", "m", decision); }, "Suggested change"),
        notConfigured("uploadImage", [&] { chat.uploadImage("set", "jpeg", "a.jpg", "image/jpeg"); },
                      "Chat image upload"),
        notConfigured("imageURL", [&] { chat.imageURL(ChatThreadScope::allSubjects, "hash"); }, "Chat image asset"),
    });
    // Unlike the calls above, this default returns a value instead of throwing.
    EXPECT_EQ(chat.fetchCapabilities(), ChatScopeCapabilities{});
}

TEST(ChatRepositoryDefaults, SendOverloadsReachTheOneSendDroppingWhatItDoesNotTake)
{
    MockChatRepository chat;
    const Attachments attachments = QList<ChatAttachment>{ChatAttachment{ChatAttachment::Pdf{"h", "doc"}}};
    // The expected call has no room for a client id or a style, and three calls to different
    // overloads must all land here.
    EXPECT_CALL(chat, sendMessage(QString("set"), QString("t"), QString("hi"), attachments, std::optional<bool>(true)))
        .Times(3)
        .WillRepeatedly(Return(reply("sent")));

    EXPECT_EQ(chat.sendMessage("set", "t", "hi", "client-9", attachments, true), reply("sent"));
    EXPECT_EQ(chat.sendMessage("set", "t", "hi", attachments, true, ChatTeachingStyle::socratic), reply("sent"));
    EXPECT_EQ(chat.sendMessage("set", "t", "hi", "client-9", attachments, true, ChatTeachingStyle::direct),
              reply("sent"));
}

TEST_F(IdempotentSendFixture, TransientFailuresAreRetriedAfterOneAndTwoSecondsUnderOneId)
{
    base->script = {fails(TransportErrorCode::notConnectedToInternet), fails(TransportErrorCode::notConnectedToInternet),
                    succeeds("third")};
    const QDateTime start = clock->now();
    auto& result = sendInBackground();

    // Advancing only once the send is asleep makes sure the step counts towards that sleep.
    ASSERT_TRUE(waitForSleep(1));
    EXPECT_EQ(sentIds(), QStringList{"client-1"});
    clock->advance(1s);
    ASSERT_TRUE(waitForSleep(2));
    clock->advance(2s);

    EXPECT_EQ(result.get(), reply("third"));
    EXPECT_EQ(sentIds(), QStringList({"client-1", "client-1", "client-1"}));
    EXPECT_EQ(clock->requestedSleeps(), QList<std::chrono::nanoseconds>({1s, 2s}));
    // Only the two advances move the clock, 1 s + 2 s = 3000 ms, however long the test really
    // takes.
    EXPECT_EQ(start.msecsTo(clock->now()), 3000);
}

TEST_F(IdempotentSendFixture, WhenTheRetriesAreUsedUpTheLastErrorSurfaces)
{
    base->script = {fails(TransportErrorCode::timedOut, "first"), fails(TransportErrorCode::timedOut, "second"),
                    fails(TransportErrorCode::timedOut, "third")};
    auto& result = sendInBackground();
    ASSERT_TRUE(waitForSleep(1));
    clock->advance(1s);
    ASSERT_TRUE(waitForSleep(2));
    clock->advance(2s);

    try {
        // Rethrows here what the send threw on its own thread.
        result.get();
        FAIL() << "the send succeeded";
    } catch (const TransportFailure& error) {
        EXPECT_EQ(error.description(), "third");
    }
    EXPECT_EQ(sentIds().size(), 3);
}

TEST_F(IdempotentSendFixture, FinalFailuresSurfaceAtOnceWithoutWaiting)
{
    const QList<std::pair<const char*, std::function<ChatSendResult()>>> finals = {
        {"HTTP 500", [] () -> ChatSendResult { throw ServerFailure(500); }},
        {"validation", [] () -> ChatSendResult { throw SorvelError::validation("no"); }},
        {"cancellation", [] () -> ChatSendResult { throw CancellationError(); }},
        {"decoding", [] () -> ChatSendResult { throw DecodingError::keyNotFound("user"); }},
        {"other transport failure", fails(TransportErrorCode::other)},
    };
    for (const auto& [name, failure] : finals) {
        SCOPED_TRACE(name);
        base->sends.clear();
        // A wrongful retry would reach the success, so the missing exception would give it away.
        base->script = {failure, succeeds("never")};
        EXPECT_ANY_THROW(send.sendMessage("set", "thread", "hello", std::nullopt, std::nullopt));
        EXPECT_EQ(base->sends.size(), 1);
    }
    // Checked after the loop because one clock serves all cases.
    EXPECT_TRUE(clock->requestedSleeps().isEmpty());
}

TEST(IdempotentChatSend, TellsTransientFailuresFromFinalOnes)
{
    for (TransportErrorCode code : {TransportErrorCode::timedOut, TransportErrorCode::cannotFindHost,
                                    TransportErrorCode::cannotConnectToHost, TransportErrorCode::networkConnectionLost,
                                    TransportErrorCode::notConnectedToInternet})
        EXPECT_TRUE(IdempotentChatSendRepository::isTransientSendFailure(TransportFailure(code))) << int(code);
    EXPECT_TRUE(IdempotentChatSendRepository::isTransientSendFailure(SorvelError::network()));

    // Having a transport code is not enough; the code itself must be a transient one.
    EXPECT_FALSE(IdempotentChatSendRepository::isTransientSendFailure(TransportFailure(TransportErrorCode::other)));
    EXPECT_FALSE(IdempotentChatSendRepository::isTransientSendFailure(ServerFailure(503)));
    EXPECT_FALSE(IdempotentChatSendRepository::isTransientSendFailure(SorvelError::unknown()));
    EXPECT_FALSE(IdempotentChatSendRepository::isTransientSendFailure(CancellationError()));
}

TEST_F(IdempotentSendFixture, NetworkErrorsOfTheDomainAreRetriedLikeTransportFailures)
{
    base->script = {[] () -> ChatSendResult { throw SorvelError::network(); }, succeeds("second")};
    auto& result = sendInBackground();
    ASSERT_TRUE(waitForSleep(1));
    clock->advance(1s);
    EXPECT_EQ(result.get(), reply("second"));
}

TEST_F(IdempotentSendFixture, ZeroDelaysRetryWithoutWaitingAndNoDelaysMeanOneAttempt)
{
    // A zero delay still grants a retry, so two of them give three attempts without asking the
    // clock to sleep.
    send.transientRetryDelays = {0ns, 0ns};
    base->script = {fails(TransportErrorCode::networkConnectionLost), fails(TransportErrorCode::networkConnectionLost),
                    succeeds("third")};
    EXPECT_EQ(send.sendMessage("set", "thread", "hello", std::nullopt, std::nullopt), reply("third"));
    EXPECT_TRUE(clock->requestedSleeps().isEmpty());

    send.transientRetryDelays = {};
    // Three sends are logged by now. Without clearing, the next would be the fourth and pick
    // min(4, 2) - 1 = 1, the success, instead of the failure.
    base->sends.clear();
    base->script = {fails(TransportErrorCode::timedOut), succeeds("never")};
    EXPECT_THROW(send.sendMessage("set", "thread", "hello", std::nullopt, std::nullopt), TransportFailure);
    EXPECT_EQ(base->sends.size(), 1);
}

TEST_F(IdempotentSendFixture, CancellationWhileWaitingEndsTheSendAtOnce)
{
    base->script = {fails(TransportErrorCode::timedOut), succeeds("never")};
    auto token = CancellationToken::make();
    auto& result = pending = std::async(std::launch::async, [&] {
        // The send takes no token as an argument, so the scope is opened on the thread that makes
        // the call.
        CancellationScope scope(token);
        return send.sendMessage("set", "thread", "hello", std::nullopt, std::nullopt);
    });
    ASSERT_TRUE(waitForSleep(1));
    // The clock has not moved, so only the cancellation can end this wait.
    token->cancel();

    EXPECT_THROW(result.get(), CancellationError);
    EXPECT_EQ(sentIds().size(), 1);
}

TEST_F(IdempotentSendFixture, EachSendCarriesTheRightIdAndStyleOnEveryAttempt)
{
    // One zero delay gives exactly two attempts without a sleep, so the cases can run on the test
    // thread.
    send.transientRetryDelays = {0ns};
    base->script = {fails(TransportErrorCode::timedOut), succeeds("ok")};
    struct Case {
        const char* name;
        std::function<ChatSendResult()> call;
        // The id given to the constructor is expected when the caller passes none; otherwise the
        // caller's own.
        QString id;
        std::optional<ChatTeachingStyle> style;
    };
    const QList<Case> cases = {
        {"plain", [&] { return send.sendMessage("s", "t", "x", std::nullopt, std::nullopt); }, "client-1", std::nullopt},
        {"caller's id", [&] { return send.sendMessage("s", "t", "x", "caller-7", std::nullopt, std::nullopt); },
         "caller-7", std::nullopt},
        {"styled", [&] { return send.sendMessage("s", "t", "x", std::nullopt, std::nullopt, ChatTeachingStyle::socratic); },
         "client-1", ChatTeachingStyle::socratic},
        {"caller's id, styled",
         [&] { return send.sendMessage("s", "t", "x", "caller-7", std::nullopt, std::nullopt, ChatTeachingStyle::direct); },
         "caller-7", ChatTeachingStyle::direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the script too: with two old entries left, the next send would succeed on its
        // first attempt.
        base->sends.clear();
        EXPECT_EQ(c.call(), reply("ok"));
        ASSERT_EQ(base->sends.size(), 2);
        for (const auto& sent : base->sends) {
            EXPECT_EQ(sent.clientMessageId, c.id);
            EXPECT_EQ(sent.style, c.style);
        }
    }
}

TEST_F(IdempotentSendFixture, OtherOperationsGoToTheBaseButCapabilitiesStayTheDefault)
{
    EXPECT_CALL(*base, listConversations(QString("set"))).WillOnce(Return(QList<ChatThread>{ChatThread{.id = "t", .setId = "set"}}));
    EXPECT_EQ(send.listConversations("set"), (QList<ChatThread>{ChatThread{.id = "t", .setId = "set"}}));
    EXPECT_THROW(send.imageURL("set", "hash"), SorvelError);

    // Answers differently from the default, so the check below can tell whether the wrapper asked
    // its base.
    class CapableChat final : public MockChatRepository {
    public:
        ChatScopeCapabilities fetchCapabilities() override { return {true, true, true, true}; }
    };
    IdempotentChatSendRepository capable(std::make_shared<CapableChat>(), "id", {}, clock);
    EXPECT_EQ(capable.fetchCapabilities(), ChatScopeCapabilities{});
}
