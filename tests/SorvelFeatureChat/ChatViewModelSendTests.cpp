/*
 * Follows a message from the composer through thread creation, sending, retries and failure until
 * it shows in the transcript, with a fake repository, clock, realtime channel and activity log
 * around the model. Most tests script the repository's send by call index, submit text, and
 * compare the recorded sends with the transcript. In the transcript text "user!" marks a message
 * that failed. Gates hold a call open where a test needs something to happen in the middle of it.
 * Before the fake clock is advanced past a retry delay, the test waits until the retry is sleeping
 * on it. The last part checks how a newly attached file displaces those already in the composer.
 */
#include "ChatFakes.h"

#include "support/CaseNames.h"

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Dates lie on one fixed UTC day and differ by the minute alone, so the order of messages does not
// depend on when or where the test runs.
ChatMessage stored(const QString& id, ChatRole role, const QString& text, int minute = 0)
{
    ChatMessage message;
    message.id = id;
    message.role = role;
    message.text = text;
    message.createdAt = QDateTime(QDate(2026, 1, 5), QTime(11, minute), QTimeZone::utc());
    return message;
}

ChatAttachment image(const QString& hash)
{
    return {ChatAttachment::Image{hash, hash + QStringLiteral(".png")}};
}

ChatAttachment pdf(const QString& hash, const QString& label = QStringLiteral("Book"))
{
    return {ChatAttachment::Pdf{hash, label}};
}

class ChatSendTest : public ChatModelFixture {};

// One way to open a chat with a draft. storedThread decides whether a conversation id is passed
// in, and threadHasMessages whether loading finds a message in it.
struct DraftCase {
    const char* name;
    bool storedThread;
    bool threadHasMessages;
    bool sendsDraft;
    bool viaMakeConversation;
    // What the composer holds after loading, and the text that reached the tutor ("" for none).
    const char* composer;
    const char* sent;
};

class ChatDrafts : public ChatSendTest, public ::testing::WithParamInterface<DraftCase> {};

TEST_P(ChatDrafts, LoadPlacesOrSendsTheDraft)
{
    const DraftCase& c = GetParam();
    ChatViewModelOptions options;
    if (c.storedThread)
        options.conversationId = QStringLiteral("t1");
    options.conversationTitle = QStringLiteral("Cells");
    // The surrounding spaces are there to be trimmed: the cases expect "What is a cell?" both in
    // the composer and in the sent text.
    options.initialComposerText = QStringLiteral("  What is a cell? ");
    options.initialAttachments = QList<ChatAttachment>{pdf("h1")};
    options.sendsInitialDraft = c.sendsDraft;
    QStringList created;
    // Every reported id is collected, so a conversation announced twice would show up as a longer
    // list.
    options.onConversationCreated = [&](const QString& id) { created << id; };
    if (c.viaMakeConversation)
        options.makeConversation = [] { return QStringLiteral("t-made"); };
    if (c.threadHasMessages)
        repository->onList = [] { return QList<ChatMessage>{stored("m1", ChatRole::assistant, "Hello")}; };
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), options);
    // Nothing but load is called, so a draft that reaches the repository was sent by loading
    // itself.
    run([&](auto done) { vm.load(done); });

    EXPECT_EQ(vm.screenState().composerText, QString::fromUtf8(c.composer));
    // The file the chat was opened about goes with the next question, after messages too.
    EXPECT_EQ(vm.screenState().attachments, QList<ChatAttachment>{pdf("h1")});
    EXPECT_FALSE(vm.screenState().isLoading);
    const auto sends = repository->sends();
    // An empty expected text means that nothing may be sent; such a case ends here, because the
    // checks below concern a message that went out.
    if (*c.sent == 0) {
        EXPECT_TRUE(sends.empty());
        return;
    }
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].text, QString::fromUtf8(c.sent));
    EXPECT_EQ(sends[0].attachments, QList<ChatAttachment>{pdf("h1")});
    if (!c.storedThread) {
        // With makeConversation the id is the one it returned; otherwise the fake repository
        // creates the conversation as "t-new". The reported id, the model's own id and the
        // realtime thread joined must all agree with it.
        const QString expected = c.viaMakeConversation ? "t-made" : "t-new";
        EXPECT_EQ(created, QStringList{expected});
        EXPECT_EQ(vm.conversationId(), expected);
        // The repository must be asked to create a conversation only when no makeConversation was
        // given. Creating one in both places would leave two threads for one chat.
        EXPECT_EQ(repository->count("create s1 Cells"), c.viaMakeConversation ? 0 : 1);
        EXPECT_EQ(realtime->joined(), QList<QString>{expected});
    }
    // The chat-open activity is recorded once, beside the send's.
    const auto opens = [&] {
        const auto events = activity->events();
        return std::count_if(events.cbegin(), events.cend(), [](const auto& e) { return e.type == StudyActivityEventType::open; });
    };
    // The activity events can arrive after load has reported done, so the test waits for both of
    // them before it counts the opens.
    ASSERT_TRUE(processEventsUntil([&] { return activity->events().size() == 2; }));
    EXPECT_EQ(opens(), 1);
}

// Messages in the thread keep the draft out of the composer, but they do not stop it from being
// sent when sendsDraft is set. An empty stored thread treats the draft as a new chat does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatDrafts,
    ::testing::Values(DraftCase{"NewChatSendsThroughMakeConversation", false, false, true, true, "", "What is a cell?"},
                      DraftCase{"NewChatSendsThroughTheRepository", false, false, true, false, "", "What is a cell?"},
                      DraftCase{"NewChatKeepsTheTrimmedDraft", false, false, false, false, "What is a cell?", ""},
                      DraftCase{"StoredThreadWithMessagesLeavesTheComposer", true, true, false, false, "", ""},
                      DraftCase{"StoredThreadWithMessagesStillSends", true, true, true, false, "", "What is a cell?"},
                      DraftCase{"EmptyStoredThreadTakesTheDraft", true, false, false, false, "What is a cell?", ""}),
    CaseName());

TEST_F(ChatSendTest, BlankTextChangesNothing)
{
    ChatViewModel& vm = make();
    // The image does not make up for the missing text: white space alone sends nothing, creates no
    // conversation and does not even publish a state change.
    run([&](auto done) { vm.send(" \n\t ", {image("h")}, "abcdefgh-1", true, true, done); });
    EXPECT_EQ(publishes, 0);
    EXPECT_TRUE(repository->sends().empty());
    EXPECT_EQ(repository->count("create s1 -"), 0);
}

TEST_F(ChatSendTest, ASecondSendWaitsOutAndTextTypedMeanwhileStays)
{
    Gate& creating = newGate();
    ChatViewModelOptions options;
    // Creating the thread is the first step of sending in a new chat. Blocking it keeps the first
    // message in flight while the second one is typed and submitted.
    options.makeConversation = [&] {
        creating.wait();
        return QStringLiteral("t-made");
    };
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), options);
    vm.setComposerText("First");
    bool finished = false;
    vm.submit([&] { finished = true; });
    ASSERT_TRUE(creating.waitForCaller());
    EXPECT_TRUE(vm.screenState().isSending);
    // Typed after "First" was submitted, so this text belongs to the user. The end of the first
    // send must not clear it.
    vm.setComposerText("Second");
    bool secondFinished = false;
    vm.submit([&] { secondFinished = true; });
    // The refused submit reports done at once, without waiting for the first send. A caller that
    // waits on the callback is therefore not left hanging.
    EXPECT_TRUE(secondFinished);
    creating.open();
    ASSERT_TRUE(processEventsUntil([&] { return finished; }));
    EXPECT_EQ(vm.screenState().composerText, "Second");
    ASSERT_EQ(repository->sends().size(), 1u);
    EXPECT_EQ(repository->sends()[0].text, "First");
    EXPECT_EQ(transcript(), "user:First|assistant:Reply to: First");
}

TEST_F(ChatSendTest, PhotosLeaveTheComposerWithTheMessageAndFilesStay)
{
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
    run([&](auto done) { vm.load(done); });
    const QList<ChatAttachment> all{image("p1"), pdf("h1"), image("p2")};
    vm.setAttachments(all);
    vm.setComposerText("Look");
    run([&](auto done) { vm.submit(done); });
    // The photos p1 and p2 leave with the message, while the PDF stays for the next question. The
    // send itself still carries all three attachments in their original order.
    EXPECT_EQ(vm.screenState().attachments, QList<ChatAttachment>{pdf("h1")});
    EXPECT_EQ(repository->sends().at(0).attachments, all);
    EXPECT_EQ(vm.screenState().composerText, "");
}

TEST_F(ChatSendTest, TwoTimeoutsThenSuccessIsOneExchangeUnderOneId)
{
    // The index counts sends from 0, so the first two time out and the third gets a reply.
    repository->onSend = [](const FakeChatRepository::Send& send, int index) {
        if (index < 2)
            throw FakeTransportError(TransportErrorCode::timedOut);
        return FakeChatRepository::reply(send);
    };
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
    run([&](auto done) { vm.load(done); });
    vm.setComposerText("Hi");
    bool finished = false;
    vm.submit([&] { finished = true; });
    // The clock is moved only once the retry is asleep on it. Advancing earlier would spend the
    // second before the sleep was requested, and the retry would then wait for time that has
    // already passed.
    waitForSleeps(1);
    clock->advance(1s);
    waitForSleeps(2);
    clock->advance(2s);
    ASSERT_TRUE(processEventsUntil([&] { return finished; }));

    const auto sends = repository->sends();
    ASSERT_EQ(sends.size(), 3u);
    const QDateTime start = sends[0].at;
    // The first retry waits one second and the next two more, so the sends are made 0, 1 and 3
    // seconds after the first.
    EXPECT_EQ(start.secsTo(sends[1].at), 1);
    EXPECT_EQ(start.secsTo(sends[2].at), 3);
    // All attempts carry the same client id, and the transcript accordingly shows a single
    // exchange.
    for (const auto& send : sends)
        EXPECT_EQ(send.clientMessageId, sends[0].clientMessageId);
    // A newly made id has 36 characters in lower case. The test on failed ids below uses this
    // length to tell a new id from a reused one.
    EXPECT_EQ(sends[0].clientMessageId.size(), 36);
    EXPECT_EQ(sends[0].clientMessageId, sends[0].clientMessageId.toLower());
    EXPECT_EQ(transcript(), "user:Hi|assistant:Reply to: Hi");
    EXPECT_FALSE(vm.screenState().errorMessage);
    EXPECT_FALSE(vm.screenState().isSending);
}

TEST_F(ChatSendTest, AServerErrorIsNotRetriedAndRetryReusesTheId)
{
    repository->onSend = [](const FakeChatRepository::Send& send, int index) {
        // Unlike a timeout, this error must end the send at once: one call, no sleep requested
        // from the clock, and a message marked as failed.
        if (index == 0)
            throw SorvelError::unknown(QStringLiteral("500"));
        return FakeChatRepository::reply(send);
    };
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
    run([&](auto done) { vm.load(done); });
    vm.setComposerText("Hi");
    run([&](auto done) { vm.submit(done); });
    EXPECT_EQ(transcript(), "user!:Hi");
    EXPECT_EQ(vm.screenState().errorMessage, "Something went wrong. Please try again.");
    ASSERT_EQ(repository->sends().size(), 1u);
    EXPECT_TRUE(clock->requestedSleeps().isEmpty());

    const QString cid = repository->sends()[0].clientMessageId;
    // A message that failed is listed under "pending-" followed by its client id. The retry takes
    // the client id back out of that, so the repository sees the same id again.
    run([&](auto done) { vm.retryFailedMessage("pending-" + cid, done); });
    ASSERT_EQ(repository->sends().size(), 2u);
    EXPECT_EQ(repository->sends()[1].clientMessageId, cid);
    EXPECT_EQ(transcript(), "user:Hi|assistant:Reply to: Hi");
    EXPECT_FALSE(vm.screenState().errorMessage) << "cleared when the retry started";
}

TEST_F(ChatSendTest, AFailedIdThatCannotGoAgainGetsANewOne)
{
    // Lengths and classes are of whole characters: eight astral letters are eight letters.
    const QString astral = QStringLiteral("\U0001D400");
    // The flag tells whether the part after "pending-" can be sent again. "abc" is too short, the
    // dot is not allowed, and "local-" is the wrong prefix. Each astral letter takes two UTF-16
    // units: eight of them pass as eight letters, while four are refused although they fill eight
    // units. The last id has eight characters, but the emoji is not a letter.
    const std::pair<QString, bool> cases[] = {
        {"pending-abc", false},           {"pending-abcdefgh.1", false},          {"local-abcdefgh12", false},
        {"pending-abcdefgh", true},       {"pending-" + astral.repeated(8), true}, {"pending-" + astral.repeated(40), true},
        {"pending-" + astral.repeated(4), false}, {"pending-abcdefg\U0001F600", false}};
    QList<ChatMessage> failed;
    for (const auto& [id, reused] : cases) {
        ChatMessage message = stored(id, ChatRole::user, id);
        message.failed = true;
        failed << message;
    }
    // Loading the ids as failed messages gives each retry below a message to find.
    repository->onList = [failed] { return failed; };
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
    run([&](auto done) { vm.load(done); });
    for (const auto& [id, reused] : cases) {
        SCOPED_TRACE(id.toStdString());
        run([&](auto done) { vm.retryFailedMessage(id, done); });
        const QString sent = repository->sends().back().clientMessageId;
        // "pending-" has eight characters, so mid(8) is the client id that was stored in the
        // message id.
        EXPECT_EQ(sent == id.mid(8), reused);
        // Sizes are in UTF-16 units on both sides, so the forty astral letters count as 80 here. A
        // replaced id has the 36 characters of a new one.
        EXPECT_EQ(sent.size(), reused ? id.size() - 8 : 36);
    }
}

TEST_F(ChatSendTest, AReplyThatCameOverTheChannelOutlivesTheSendsFailure)
{
    Gate& sending = newGate();
    repository->onSend = [&](const FakeChatRepository::Send&, int) -> ChatSendResult {
        // The send stays blocked until both stored messages have come over the channel, and only
        // then fails.
        sending.wait();
        throw FakeTransportError(TransportErrorCode::other);
    };
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
    run([&](auto done) { vm.load(done); });
    vm.setComposerText("Hi");
    bool finished = false;
    vm.submit([&] { finished = true; });
    ASSERT_TRUE(sending.waitForCaller());
    const auto send = repository->sends().at(0);
    const ChatSendResult stored = FakeChatRepository::reply(send);
    realtime->deliver({TovoRealtimeEvent::MessageReceived{"t1", stored.user}});
    realtime->deliver({TovoRealtimeEvent::MessageReceived{"t1", stored.assistant}});
    // The stored user message takes the place of the one being sent, so "Hi" appears once even
    // though the send has not ended.
    ASSERT_TRUE(processEventsUntil([&] { return transcript() == "user:Hi|assistant:Reply to: Hi"; })) << transcript().toStdString();
    sending.open();
    ASSERT_TRUE(processEventsUntil([&] { return finished; }));
    // The late failure must not mark the message as failed, remove the reply or show an error,
    // since the exchange is already complete.
    EXPECT_EQ(transcript(), "user:Hi|assistant:Reply to: Hi");
    EXPECT_FALSE(vm.screenState().errorMessage);
}

TEST_F(ChatSendTest, OnlyTheFirstSendAsksForATitleEvenAfterAFailure)
{
    repository->onSend = [](const FakeChatRepository::Send& send, int index) {
        if (index == 0)
            throw SorvelError::unknown();
        return FakeChatRepository::reply(send);
    };
    ChatViewModel& vm = make();
    vm.setComposerText("One");
    run([&](auto done) { vm.submit(done); });
    clock->advance(std::chrono::seconds(10));
    vm.setComposerText("Two");
    run([&](auto done) { vm.submit(done); });
    clock->advance(std::chrono::seconds(10));
    vm.setComposerText("Three");
    run([&](auto done) { vm.submit(done); });
    const auto sends = repository->sends();
    ASSERT_EQ(sends.size(), 3u);
    // The title is asked for by the first send and not again, although that send failed. The
    // second message does not take over the request, and the failed "One" stays above the later
    // exchanges.
    EXPECT_EQ(sends[0].requestChatTitle, true);
    EXPECT_EQ(sends[1].requestChatTitle, false);
    EXPECT_EQ(sends[2].requestChatTitle, false);
    EXPECT_EQ(transcript(), "user!:One|user:Two|assistant:Reply to: Two|user:Three|assistant:Reply to: Three");
}

TEST_F(ChatSendTest, TeachingAsksForTheSocraticStyle)
{
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1"), .teaching = true});
    // The announcement is pending as soon as the chat is made, before anything is loaded or sent.
    EXPECT_TRUE(vm.screenState().teachingAnnouncementPending);
    run([&](auto done) { vm.send("Teach me", {}, "abcdefgh-2", false, false, done); });
    EXPECT_EQ(repository->sends().at(0).style, ChatTeachingStyle::socratic);
}

TEST_F(ChatSendTest, AnEditedMessageIsSentAgainInPlace)
{
    repository->onList = [] {
        // The edited question u1 has an answer and a later message after it, so the test can show
        // that an edit leaves both where they are.
        return QList<ChatMessage>{stored("u1", ChatRole::user, "Old", 1), stored("a1", ChatRole::assistant, "Answer", 2),
                                  stored("u2", ChatRole::user, "Later", 3)};
    };
    repository->onEdit = [] {
        ChatSendResult result;
        result.user = stored("u1", ChatRole::user, "New", 1);
        result.assistant = stored("a9", ChatRole::assistant, "New answer", 4);
        return result;
    };
    ChatViewModel& vm = make(ChatScope::subject("s1", "Biology"), {.conversationId = QStringLiteral("t1")});
    run([&](auto done) { vm.load(done); });
    // a1 is the tutor's message and cannot be edited, so this call must finish without reaching
    // the repository. The next one does reach it, with its text trimmed to "New".
    run([&](auto done) { vm.resendEditedMessage("a1", "Not mine", done); });
    run([&](auto done) { vm.resendEditedMessage("u1", "  New ", done); });
    EXPECT_EQ(repository->calls().filter("edit"), QList<QString>{"edit u1 New"});
    // The new text takes the old place at the top, while the new answer, dated after the rest,
    // goes to the end and not below its question.
    EXPECT_EQ(transcript(), "user:New|assistant:Answer|user:Later|assistant:New answer");
}

// The composer's attachments before and after one file is added; the order counts.
struct AttachCase {
    const char* name;
    QList<ChatAttachment> before;
    ChatAttachment added;
    QList<ChatAttachment> after;
};

class ChatAttachFile : public ChatSendTest, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(ChatAttachFile, ReplacesWhatItNarrowsOrAppends)
{
    ChatViewModel& vm = make();
    vm.setAttachments(GetParam().before);
    vm.attachFile(GetParam().added);
    EXPECT_EQ(vm.screenState().attachments, GetParam().after);
}

// The chapter and the note share the hash h1 with the PDF used in the cases, so the kind of
// attachment, not the hash alone, decides what is replaced.
const ChatAttachment chapter{ChatAttachment::PdfChapter{"h1", "c2", std::nullopt, "Chapter 2", 10, 20}};
const ChatAttachment note{ChatAttachment::SetDocument{"h1", "d1", "Notes"}};
const ChatAttachment corpus{ChatAttachment::Corpus{"", "All files"}};

// A PDF with the same hash gives up its place to the new one, so the order holds. A chapter pushes
// out its whole PDF: h2, h1 becomes h2, chapter. The corpus removes the PDF and the note, keeps
// the photo and goes to the end. A note or a photo with an equal hash counts as something else,
// and the new file is appended.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatAttachFile,
    ::testing::Values(AttachCase{"SamePdfReplacedInPlace", {image("p"), pdf("h1"), pdf("h2")}, pdf("h1", "Again"),
                                 {image("p"), pdf("h1", "Again"), pdf("h2")}},
                      AttachCase{"ChapterReplacesItsPdf", {pdf("h2"), pdf("h1")}, chapter, {pdf("h2"), chapter}},
                      AttachCase{"DocumentOfTheSameHashIsAnotherFile", {pdf("h1")}, note, {pdf("h1"), note}},
                      AttachCase{"CorpusReplacesEveryFileButPhotos", {pdf("h1"), image("p"), note}, corpus,
                                 {image("p"), corpus}},
                      AttachCase{"APhotoOfTheSameHashIsNotReplaced", {image("h1")}, pdf("h1"), {image("h1"), pdf("h1")}}),
    CaseName());

} // namespace
