/*
 * Plays realtime events into a chat and checks how reply pieces, stored messages, card revisions
 * and connection changes are merged into the transcript. The streaming tests hold a send open on a
 * gate, so that a placeholder, shown as "assistant*", can grow from pieces until the stored reply
 * replaces it. Pieces gather until the fake clock passes the flush delay, so a test has to advance
 * the clock before it looks for new text. The tests on a loaded chat have no send running and
 * change the server's list between events. Insertion by date is also checked directly, without a
 * model.
 */
#include "ChatFakes.h"

#include "SorvelFeatureChat/ViewModel/ChatLiveStream.h"
#include "SorvelFeatureChat/ViewModel/ChatPendingReply.h"
#include "support/CaseNames.h"

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace chat_view_model_stream_tests {

namespace {

// Seconds are counted from noon UTC and may be negative: at(-60) is 11:59.
QDateTime at(int second)
{
    return QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc()).addSecs(second);
}

// Without a second the message has no date at all. The pending mark is set only when asked for and
// is otherwise left as a new message has it.
ChatMessage message(const QString& id, ChatRole role, const QString& text, std::optional<int> second,
                    bool pending = false)
{
    ChatMessage m;
    m.id = id;
    m.role = role;
    m.text = text;
    if (second)
        m.createdAt = at(*second);
    if (pending)
        m.pending = true;
    return m;
}

// A send held on the network while the test plays realtime events into the chat.
class ChatStreamTest : public ChatModelFixture {
protected:
    void SetUp() override
    {
        // The capture binds the gate itself, and finalReply() is static, so the handler needs no
        // pointer to the fixture.
        repository->onSend = [&sending = sending](const FakeChatRepository::Send& send, int) {
            sending.wait();
            ChatSendResult result = FakeChatRepository::reply(send);
            // The send returns the same ids, u1 and a1, that the realtime events carry. A message
            // that arrives by both routes must therefore end up in the transcript once.
            result.user.id = "u1";
            result.assistant = finalReply();
            return result;
        };
        make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
        run([&](auto done) { model->load(done); });
        model->setComposerText("Hi");
        model->submit([this] { finished = true; });
        // The send has to have reached the repository before its client id can be read on the next
        // line. SetUp ends with the send still blocked.
        ASSERT_TRUE(sending.waitForCaller());
        cid = repository->sends().at(0).clientMessageId;
    }

    static ChatMessage finalReply()
    {
        ChatMessage reply = message("a1", ChatRole::assistant, "Full reply", 5);
        // The run id matches the one that pieces carry by default, which ties this reply to the
        // streamed text.
        reply.runId = "r1";
        return reply;
    }

    // The handler has posted the event when deliver returns; the model takes it with the events.
    void deliver(TovoRealtimeEvent event)
    {
        realtime->deliver(event);
        QCoreApplication::processEvents();
    }

    // Plays one command of a case: "user" (the stored copy of the sent message), "final" (the
    // stored reply), "flush" (16 ms pass), or a piece "SEQ TEXT [reset] [run=R] [user=U] [thread=T]".
    void play(const QString& command)
    {
        if (command == u"user") {
            ChatMessage user = message("u1", ChatRole::user, "Hi", 0);
            // The client id links this stored copy to the message still being sent, so it replaces
            // that message and does not appear beside it.
            user.clientMessageId = cid;
            deliver({TovoRealtimeEvent::MessageReceived{"t1", user}});
        } else if (command == u"final") {
            deliver({TovoRealtimeEvent::MessageReceived{"t1", finalReply()}});
        } else if (command == u"flush") {
            // A batch waits on the clock; without one there is nothing to flush.
            if (!processEventsUntil([&] { return clock->sleeperCount() > 0; }, 300ms))
                return;
            // Taken before the clock moves, because the advance is what lets the publish happen.
            // The wait is bounded, since a flush may have nothing to show.
            const int before = publishes;
            clock->advance(ChatLiveStream::deltaFlushDelay);
            processEventsUntil([&] { return publishes > before; }, 300ms);
        } else {
            // The sequence number comes first, then the text, then the options. Commands are split
            // at commas and parts at spaces, so the text of a piece can hold neither. A piece
            // belongs to thread t1, run r1 and user message u1 unless an option changes that.
            const QStringList parts = command.split(u' ');
            AssistantDeltaEvent delta{"t1", "r1", QStringLiteral("u1"), parts[0].toLongLong(), parts[1], false};
            for (const QString& option : parts.mid(2)) {
                if (option == u"reset")
                    delta.reset = true;
                else if (option.startsWith(u"run="))
                    delta.runId = option.mid(4);
                else if (option.startsWith(u"user="))
                    delta.userMessageId = option.mid(5);
                else if (option.startsWith(u"thread="))
                    delta.threadId = option.mid(7);
            }
            deliver({TovoRealtimeEvent::MessageDelta{delta}});
        }
    }

    // Lets every delivered event reach the model.
    void settle()
    {
        // Used where a test expects nothing to change and so has no condition to wait for; the
        // short sleeps give other threads time to post.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
    }

    void finish()
    {
        // Opening the gate lets the blocked send return its result, and the wait lasts until
        // submit has reported done.
        sending.open();
        ASSERT_TRUE(processEventsUntil([&] { return finished; }));
    }

    Gate& sending = newGate();
    QString cid;
    bool finished = false;
};

struct StreamCase {
    const char* name;
    const char* commands;
    // The transcript before the send ends.
    const char* shown;
};

class ChatStreaming : public ChatStreamTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(ChatStreaming, FoldsPiecesIntoThePlaceholderAndEndsWithTheStoredReply)
{
    for (const QString& command : QString::fromUtf8(GetParam().commands).split(u','))
        play(command);
    // Shows whatever the last commands left waiting. If no batch is waiting, this does nothing.
    play("flush");
    EXPECT_EQ(transcript(), QString::fromUtf8(GetParam().shown));
    finish();
    // Whatever was shown before, dropped and frozen text included, the stored reply replaces it
    // entirely.
    EXPECT_EQ(transcript(), "user:Hi|assistant:Full reply");
    EXPECT_FALSE(model->screenState().errorMessage);
}

// Pieces must follow each other without a gap: after 1 and 2, piece 4 freezes the text at "AB" and
// 5 is ignored. A piece that comes before the user copy is dropped, so "2 lo" no longer connects
// and the placeholder stays empty. A reset clears the text and drops its own, so "A", a reset and
// then "C" leave "C". Pieces for another thread, user message or run do not use up a number, so 1
// A and 2 C still give "AC". A piece after the stored reply opens no second placeholder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatStreaming,
    ::testing::Values(
        StreamCase{"Streams", "user,1 Hel,2 lo", "user:Hi|assistant*:Hello"},
        StreamCase{"PiecesBeforeTheUserCopyAreDroppedAndTheRunFreezes", "1 Hel,user,2 lo,flush,3 more", "user:Hi|assistant*:"},
        StreamCase{"AGapFreezesTheText", "user,1 A,2 B,4 D,flush,5 E", "user:Hi|assistant*:AB"},
        StreamCase{"AResetStartsOver", "user,1 A,2 x reset,flush,3 C", "user:Hi|assistant*:C"},
        StreamCase{"AResetShowsTheEllipsis", "user,1 A,2 x reset", "user:Hi|assistant*:…"},
        StreamCase{"OtherThreadUserAndRunAreDropped", "user,1 A thread=t2,1 A user=u9,1 A,2 B run=r2,2 C",
                   "user:Hi|assistant*:AC"},
        StreamCase{"DuplicatesAreTakenOnce", "user,1 A,1 A,2 B,flush,2 B", "user:Hi|assistant*:AB"},
        StreamCase{"TheStoredReplyReplacesThePlaceholderOnce", "user,1 A,flush,final,final,3 late",
                   "user:Hi|assistant:Full reply"}),
    CaseName());

TEST_F(ChatStreamTest, PiecesWithinSixteenMillisecondsPublishOnce)
{
    play("user");
    settle();
    // Counted after the user copy has settled, so that its own publish is not taken for one caused
    // by the pieces.
    const int before = publishes;
    for (int seq = 1; seq <= 5; ++seq)
        play(QStringLiteral("%1 x").arg(seq));
    settle();
    EXPECT_EQ(publishes, before) << "nothing shows before the flush";
    play("flush");
    EXPECT_EQ(publishes, before + 1);
    EXPECT_EQ(transcript(), "user:Hi|assistant*:xxxxx");
    // The first piece starts the delay and the other four join it, so the clock is asked for one
    // sleep and not five.
    EXPECT_EQ(clock->requestedSleeps(), QList<std::chrono::nanoseconds>{ChatLiveStream::deltaFlushDelay});
    finish();
}

TEST_F(ChatStreamTest, StoredMessagesGoByDateAndNeverBelowThePlaceholder)
{
    play("user");
    // Dated a minute before the question, so it goes above it even though it arrives later.
    deliver({TovoRealtimeEvent::MessageReceived{"t1", message("early", ChatRole::system, "Early", -60)}});
    deliver({TovoRealtimeEvent::MessageReceived{"t1", message("later", ChatRole::system, "Later", 1)}});
    // This one belongs to thread t2 and must not show up in the chat on t1.
    deliver({TovoRealtimeEvent::MessageReceived{"t2", message("x", ChatRole::assistant, "Elsewhere", 1)}});
    settle();
    // "Later" is placed by its date below the question, yet above the placeholder, which stays
    // last until the stored reply takes its place.
    EXPECT_EQ(transcript(), "system:Early|user:Hi|system:Later|assistant*:");
    finish();
    EXPECT_EQ(transcript(), "system:Early|user:Hi|system:Later|assistant:Full reply");
}

struct InsertionCase {
    const char* name;
    ChatMessage incoming;
    qsizetype index;
};

class ChatInsertion : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(ChatInsertion, FindsThePlaceByDateAbovePlaceholders)
{
    // Stored messages come first and placeholders after them, each group in date order. p1 is
    // dated before all the stored messages and still stands below them.
    const QList<ChatMessage> list{message("a", ChatRole::user, "", 10), message("b", ChatRole::assistant, "", 20),
                                  message("c", ChatRole::user, "", 20), message("p1", ChatRole::assistant, "", 5, true),
                                  message("p2", ChatRole::assistant, "", 30, true)};
    EXPECT_EQ(ChatPendingReply::insertionIndex(GetParam().incoming, list), GetParam().index);
}

// A stored message can go no further than index 3, the first placeholder, even when dated 99. Date
// 20 also gives 3, because equal dates keep their arrival order. A placeholder is compared with
// placeholders alone: 10 falls between p1 at 5 and p2 at 30, giving 4, and 40 gives 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatInsertion,
    ::testing::Values(InsertionCase{"Earliest", message("m", ChatRole::user, "", 1), 0},
                      InsertionCase{"AfterEqualDates", message("m", ChatRole::user, "", 20), 3},
                      InsertionCase{"NewerStaysAbovePlaceholders", message("m", ChatRole::assistant, "", 99), 3},
                      InsertionCase{"NoDateIsTheDistantPast", message("m", ChatRole::user, "", std::nullopt), 0},
                      InsertionCase{"PlaceholderAmongPlaceholdersByDate",
                                    message("m", ChatRole::assistant, "", 10, true), 4},
                      InsertionCase{"LatePlaceholderAtTheEnd", message("m", ChatRole::assistant, "", 40, true), 5}),
    CaseName());

// Every revision has the same date, so rev alone can decide which one is newer. The text tells the
// transcript which copy was kept.
ChatMessage proposal(const QString& id, qint64 rev, const QString& text)
{
    ChatMessage m = message(id, ChatRole::assistant, text, 1);
    m.ui = ChatMessagePayload{{{"kind", AnyCodable::string("action_proposal")}, {"rev", AnyCodable::integer(rev)}}};
    return m;
}

class ChatLoadedTest : public ChatModelFixture {
protected:
    void SetUp() override
    {
        repository->onList = [this] {
            // The list is read by the model's load and replaced by the test, possibly at the same
            // moment, hence the lock on both sides.
            std::lock_guard lock(mutex);
            return onServer;
        };
        // The server's list and its handler are ready before load, which makes the first of the
        // list calls counted later.
        setServer({message("m1", ChatRole::user, "Hello", 0)});
        make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
        run([&](auto done) { model->load(done); });
    }
    void setServer(QList<ChatMessage> messages)
    {
        std::lock_guard lock(mutex);
        onServer = std::move(messages);
    }
    void deliver(TovoRealtimeEvent event)
    {
        realtime->deliver(event);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
    }

    std::mutex mutex;
    QList<ChatMessage> onServer;
};

TEST_F(ChatLoadedTest, AStaleRevisionKeepsTheNewerCard)
{
    deliver({TovoRealtimeEvent::MessageReceived{"t1", proposal("p", 3, "rev 3")}});
    // A copy with a lower rev that arrives late is dropped as a whole, text included, while rev 4
    // afterwards replaces the message in place.
    deliver({TovoRealtimeEvent::MessageReceived{"t1", proposal("p", 2, "rev 2")}});
    EXPECT_EQ(transcript(), "user:Hello|assistant:rev 3");
    deliver({TovoRealtimeEvent::MessageReceived{"t1", proposal("p", 4, "rev 4")}});
    EXPECT_EQ(transcript(), "user:Hello|assistant:rev 4");
}

TEST_F(ChatLoadedTest, ALossThenARecoveryRefetchesOnce)
{
    EXPECT_EQ(realtime->joined(), QList<QString>{"t1"});
    deliver({TovoRealtimeEvent::ConnectionChanged{false}});
    EXPECT_FALSE(model->screenState().isRealtimeConnected);
    // Changed while the connection is down, and no event announces m2. It can reach the transcript
    // only if the recovery fetches the list again.
    setServer({message("m1", ChatRole::user, "Hello", 0), message("m2", ChatRole::assistant, "Missed", 1)});
    deliver({TovoRealtimeEvent::ConnectionChanged{true}});
    ASSERT_TRUE(processEventsUntil([&] { return transcript() == "user:Hello|assistant:Missed"; })) << transcript().toStdString();
    EXPECT_TRUE(model->screenState().isRealtimeConnected);
    // The connection is already up, so this is no recovery and must not fetch. Neither must the
    // thread update that follows, which keeps the count at two.
    deliver({TovoRealtimeEvent::ConnectionChanged{true}});
    deliver({TovoRealtimeEvent::ThreadUpdated{}});
    EXPECT_EQ(repository->count("list s1 t1"), 2) << "the load and one refetch";
    EXPECT_EQ(transcript(), "user:Hello|assistant:Missed");
}

TEST_F(ChatLoadedTest, NoEventReachesAClosedChat)
{
    // The model is destroyed before the event is delivered and the event loop runs. There is
    // nothing left to compare, so the test passes when both steps complete without touching the
    // destroyed model.
    model.reset();
    realtime->deliver({TovoRealtimeEvent::ConnectionChanged{false}});
    QCoreApplication::processEvents();
}

} // namespace

}  // namespace chat_view_model_stream_tests
