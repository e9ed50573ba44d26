// The chat against the real transports: the tutor back end on a loopback HTTP server through the
// live chat repository, and the realtime channel through the Socket.IO peer.
#include "ChatFakes.h"

#include "SorvelData/APIs/TovoAPI.h"
#include "SorvelData/APIs/TovoCapabilitiesStore.h"
#include "SorvelData/Repositories/LiveChatRepository.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelFeatureChat/ViewModel/ChatLiveStream.h"
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"
#include "support/LoopbackTutorServer.h"
#include "support/NodePeer.h"
#include "support/SocketIoPeer.h"

#include <QJsonArray>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// The live repository, whose sends hold their answer until the test lets it through: the server
// has stored the exchange, the learner has not heard back yet.
class HeldAnswers final : public ChatRepository {
public:
    // The gate is borrowed from the fixture, which has to keep it alive for as long as a send may
    // be waiting on it.
    HeldAnswers(std::shared_ptr<ChatRepository> base, Gate& gate) : base_(std::move(base)), gate_(gate) {}

    using ChatRepository::sendMessage;
    QList<ChatThread> listConversations(const QString& s) override { return base_->listConversations(s); }
    QString createConversation(const QString& s, const std::optional<QString>& t) override
    {
        return base_->createConversation(s, t);
    }
    ChatThread renameConversation(const QString& s, const QString& c, const QString& t) override
    {
        return base_->renameConversation(s, c, t);
    }
    void deleteConversation(const QString& s, const QString& c) override { base_->deleteConversation(s, c); }
    QList<ChatMessage> listMessages(const QString& s, const QString& c) override { return base_->listMessages(s, c); }
    ChatMessage logMessage(const QString& s, const QString& c, const std::optional<ChatRole>& r, const QString& t,
                           const std::optional<QList<ChatAttachment>>& a, const std::optional<ChatMessagePayload>& u) override
    {
        return base_->logMessage(s, c, r, t, a, u);
    }
    // This shorter overload passes straight through; only the one that takes a message id and a
    // teaching style waits at the gate.
    ChatSendResult sendMessage(const QString& s, const QString& c, const QString& t,
                               const std::optional<QList<ChatAttachment>>& a, std::optional<bool> r) override
    {
        return base_->sendMessage(s, c, t, a, r);
    }
    ChatSendResult sendMessage(const QString& s, const QString& c, const QString& t, const QString& id,
                               const std::optional<QList<ChatAttachment>>& a, std::optional<bool> r,
                               ChatTeachingStyle style) override
    {
        // The order matters: the request completes first and only its result is held back. Waiting
        // before the call would leave the server without the exchange that the tests read from it.
        // A call that throws never reaches the gate.
        ChatSendResult result = base_->sendMessage(s, c, t, id, a, r, style);
        gate_.wait();
        return result;
    }
    ChatSendResult editMessage(const QString& s, const QString& c, const QString& m, const QString& t,
                               const std::optional<QList<ChatAttachment>>& a) override
    {
        return base_->editMessage(s, c, m, t, a);
    }
    ChatMessageUiUpdate updateMessageUi(const QString& s, const QString& c, const QString& m,
                                        const std::optional<ChatMessagePayload>& u) override
    {
        return base_->updateMessageUi(s, c, m, u);
    }

private:
    std::shared_ptr<ChatRepository> base_;
    Gate& gate_;
};

// Builds a command for the peer. The fields are taken by value, so the caller's object is left
// alone, and a "cmd" key already among them would be overwritten.
QJsonObject cmd(const char* name, QJsonObject fields = {})
{
    fields.insert("cmd", QString::fromUtf8(name));
    return fields;
}

class ChatLiveStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the peer the tests are skipped, unless the run demands peers; then the same
        // reason is a failure, so missing coverage cannot pass unnoticed.
        if (const auto reason = SocketIoPeer::unavailableReason()) {
            if (peersRequired())
                FAIL() << reason->toStdString();
            GTEST_SKIP() << "Socket.IO peer not available: " << reason->toStdString();
        }
        ensureCoreApplication();
        peer = std::make_unique<SocketIoPeer>();
        realtime = std::make_shared<LiveTovoRealtimeClient>(
            peer->baseURL(), "device-1", FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }),
            realtimeClock, std::make_shared<SeededRandom>(5));
        realtime->start();
        // The connection is confirmed before the chat model exists, so each test starts with a
        // live channel.
        ASSERT_TRUE(peer->next("connect"));

        BuildConfig config;
        config.environment = BuildConfig::EnvironmentName::development;
        config.apiBaseURL = http.baseUrl();
        config.uploadsBaseURL = http.baseUrl();
        RestService service(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }),
                            "test-1.0", Clock::system());
        auto capabilities = std::make_shared<TovoCapabilitiesStore>();
        // Settled with default capabilities before the repository is built on the store.
        capabilities->settleCapabilities(ChatScopeCapabilities{});
        auto live = std::make_shared<LiveChatRepository>(TovoAPI{service, capabilities},
                                                         UserDefaultsStore(directory.filePath("prefs.json")), "u1");
        ChatFeatureDependencies dependencies;
        dependencies.chatRepository = std::make_shared<HeldAnswers>(live, answers);
        dependencies.studyActivityRepository = std::make_shared<FakeStudyActivity>();
        dependencies.realtimeClient = realtime;
        // The model runs on its own manual clock, apart from the realtime client's. Flushing
        // pieces therefore never moves the reconnect wait forward, and waiting for a reconnect
        // does not flush pieces.
        model = std::make_unique<ChatViewModel>(dependencies, ChatScope::subject("s1", "Biology"), ChatViewModelOptions{},
                                                ChatViewModelServices{clock, std::make_shared<SeededRandom>(9),
                                                                      std::make_shared<UserDefaultsStore>(
                                                                          directory.filePath("model.json")),
                                                                      true});
    }

    void TearDown() override
    {
        // The gate opens first so that a send still held after a failed test can return before the
        // model goes. GoogleTest also runs this after a SetUp that skipped or failed early, when
        // there may be no realtime client to stop.
        answers.open();
        model.reset();
        if (realtime)
            realtime->stop();
    }

    // Sends "Hi" and waits until the server holds the exchange and the channel follows the thread.
    void sendHeld()
    {
        model->setComposerText("Hi");
        model->submit([this] { finished = true; });
        // The thread is made first; the send starts from its answer on this thread.
        ASSERT_TRUE(processEventsUntil([&] { return answers.hasCaller(); }, 10s));
        // The channel names the thread in the join's first argument. Comparing it with the model's
        // own conversation proves that both follow the same one.
        const auto joined = peer->next("join");
        ASSERT_TRUE(joined);
        threadId = joined->value("args").toArray().first().toString();
        ASSERT_EQ(model->conversationId(), threadId);
        const QList<QJsonObject> stored = tutor.messages(threadId);
        ASSERT_EQ(stored.size(), 2);
        // The server stores the question first and the reply second; later steps use their ids to
        // tell stored messages from the placeholder.
        user = stored[0];
        reply = stored[1];
    }

    void emitToThread(const char* event, const QJsonObject& item)
    {
        peer->command(cmd("emit", {{"room", threadId}, {"event", QString::fromUtf8(event)}, {"args", QJsonArray{item}}}));
    }

    // A piece is tied to its run and to the stored question's id, so sendHeld() must have filled
    // threadId and user first. The tests number pieces from 1 upwards, and reset stays false so
    // that the text is added to what came before.
    void piece(qint64 seq, const QString& text)
    {
        emitToThread("tovo:message:delta", {{"threadId", threadId}, {"runId", "run-1"}, {"userMessageId", user.value("id")},
                                            {"seq", seq}, {"text", text}, {"reset", false}});
    }

    // Lets 16 ms pass whenever a batch of pieces waits on the clock, until the text shows. The
    // pieces come over the socket one by one, so a later one may start a batch of its own.
    void flushUntil(const QString& expected)
    {
        ASSERT_TRUE(processEventsUntil(
            [&] {
                if (transcript() == expected)
                    return true;
                // Time moves only while something sleeps on the clock. Whether "Reply " and "to: "
                // land in one batch or two, the loop ends on the same text.
                if (clock->sleeperCount() > 0)
                    clock->advance(ChatLiveStream::deltaFlushDelay);
                return false;
            },
            10s))
            << transcript().toStdString();
    }

    QString transcript() const
    {
        QStringList lines;
        // One entry per message: the role, a star while pending, a colon and the text, joined by
        // bars. A question with an empty placeholder reads "user:Hi|assistant*:". An unset pending
        // flag counts as not pending.
        for (const ChatMessage& m : model->screenState().messages)
            lines << toRaw(m.role) + QString(m.pending == true ? QStringLiteral("*") : QString()) + u':' + m.text;
        return lines.join(u'|');
    }

    std::unique_ptr<SocketIoPeer> peer;
    // Declared before the tutor server, which is built on it; members are constructed in this
    // order and destroyed in reverse.
    LoopbackServer http;
    LoopbackTutorServer tutor{http};
    QTemporaryDir directory;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualClock> realtimeClock = std::make_shared<ManualClock>();
    std::shared_ptr<LiveTovoRealtimeClient> realtime;
    // Declared before the model, so it is destroyed after it.
    Gate answers;
    std::unique_ptr<ChatViewModel> model;
    bool finished = false;
    QString threadId;
    QJsonObject user;
    QJsonObject reply;
};

TEST_F(ChatLiveStreamTest, PiecesStreamIntoThePlaceholderAndTheStoredReplyReplacesIt)
{
    sendHeld();
    emitToThread("tovo:message", {{"threadId", threadId}, {"message", user}});
    // The question returns over the channel with its stored id and must still show once, followed
    // by the empty placeholder.
    ASSERT_TRUE(processEventsUntil([&] { return transcript() == "user:Hi|assistant*:"; }, 10s)) << transcript().toStdString();
    piece(1, "Reply ");
    piece(2, "to: ");
    flushUntil("user:Hi|assistant*:Reply to: ");
    // Only now does the send get its answer. The partial "Reply to: " gives way to the full stored
    // text.
    answers.open();
    ASSERT_TRUE(processEventsUntil([&] { return finished; }, 10s));
    EXPECT_EQ(transcript(), "user:Hi|assistant:Reply to: Hi");
    // The id shows that the row is the server's message and not the placeholder with its text
    // completed.
    EXPECT_EQ(model->screenState().messages.at(1).id, reply.value("id").toString());
    EXPECT_FALSE(model->screenState().errorMessage);
}

TEST_F(ChatLiveStreamTest, ADroppedSocketFreezesTheTextUntilTheRefetchMergesTheReply)
{
    sendHeld();
    emitToThread("tovo:message", {{"threadId", threadId}, {"message", user}});
    piece(1, "Reply ");
    flushUntil("user:Hi|assistant*:Reply ");

    peer->command(cmd("closeTransports"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->screenState().isRealtimeConnected; }, 10s));
    piece(2, "to: "); // nobody hears it
    // The client comes back after its wait (10 s, spread by half either way).
    bool reconnected = false;
    // The wait lies between 5 and 15 simulated seconds, so 40 steps of one second leave ample
    // room. Each step also gives up to 50 ms of real time to the socket, which the manual clock
    // does not drive; a single large jump would leave it no such turns.
    for (int second = 0; second < 40 && !reconnected; ++second) {
        realtimeClock->advance(1s);
        reconnected = processEventsUntil([&] { return model->screenState().isRealtimeConnected; }, 50ms);
    }
    ASSERT_TRUE(reconnected);
    // The refetch brings the stored reply above the frozen placeholder.
    ASSERT_TRUE(processEventsUntil([&] { return transcript().contains("assistant:Reply to: Hi"); }, 10s))
        << transcript().toStdString();
    // Three rows are right here: the send is still unanswered, so its placeholder stays beside the
    // fetched reply. It keeps "Reply " without "to: ", since that piece was sent while the socket
    // was down.
    EXPECT_EQ(transcript(), "user:Hi|assistant:Reply to: Hi|assistant*:Reply ");

    answers.open();
    ASSERT_TRUE(processEventsUntil([&] { return finished; }, 10s));
    EXPECT_EQ(transcript(), "user:Hi|assistant:Reply to: Hi");
    // Exactly the two stored ids remain: the answer removes the placeholder and does not add the
    // reply a second time.
    EXPECT_EQ(idsOf(model->screenState().messages), (QStringList{user.value("id").toString(), reply.value("id").toString()}));
    EXPECT_FALSE(model->screenState().errorMessage);
}

} // namespace
