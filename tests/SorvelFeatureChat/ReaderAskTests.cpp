/*
 * Runs the reader's question sheet as a real widget against scripted repositories, and checks what
 * reaches the chat repository and what the sheet leaves behind. The fixture holds the reader's
 * side: each shown sheet reads and writes the same bound conversation, so a test can open a second
 * sheet and see what the first one left. A written question creates its conversation and is sent
 * in one go, while photos open a chat that waits for the learner to send. Repository work is
 * awaited by pumping events, and a check that nothing happened is mostly made after the work has
 * settled. The remaining tests cover drafts, keyboard focus, past chats, citations and the upload
 * entry.
 */
#include "ChatFakes.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerPlusMenu.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/ReaderAsk/ReaderAskChatView.h"
#include "support/Settle.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QMenu>

using namespace sorvel;
using namespace sorvel::testing;

namespace reader_ask_tests {

namespace {

// The length 8 is passed outright, and 16 filler bytes follow, so each image has 24 bytes. The
// filler alone tells images apart: png('a') twice gives equal content, png('a') and png('b')
// differ.
QByteArray png(char tail) { return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(16, tail); }
// The item hands out its bytes through a closure that holds its own copy, so it can be read after
// the caller's array is gone.
ChatPhotoItem item(QByteArray bytes) { return {[bytes] { return bytes; }}; }

// The title stays optional so that tests can tell an absent title from an empty one.
ChatThread titled(const QString& id, std::optional<QString> title)
{
    ChatThread thread;
    thread.id = id;
    thread.title = std::move(title);
    return thread;
}

// Replaces only the listing of conversations. Every other call is forwarded to the repository
// given to the inherited constructor, which is the fixture's fake.
class ListingChat final : public ForwardingChatRepository {
public:
    using ForwardingChatRepository::ForwardingChatRepository;
    QList<ChatThread> listConversations(const QString&) override
    {
        // The lock covers both the check and the copy of the list, because a listing may run on a
        // pool thread while a test switches it to failing.
        std::lock_guard lock(mutex);
        if (fails)
            throw FakeTransportError(TransportErrorCode::notConnectedToInternet);
        // Returned as a copy, so the caller keeps a stable list after the lock is released.
        return threads;
    }
    std::mutex mutex;
    QList<ChatThread> threads;
    bool fails = false;
};

// Plays the reader that owns the sheets. Everything a sheet's closures write to is a member here,
// and sheets shown in one test share all of it.
class ReaderAskFixture : public ::testing::Test {
protected:
    ReaderAskFixture()
    {
        // The application object has to exist before show() makes the first widget.
        ensureCoreApplication();
        base->onUpload = [](const QByteArray& data, const QString&) {
            // The upload's hash comes from the content, so the same bytes uploaded twice get the
            // same hash.
            return ChatImageUpload{QString::number(qHash(data)), "p", "https://x/y"};
        };
    }
    // Destroys the sheets while bound and the counters still exist, since a sheet may write to
    // them as it goes.
    ~ReaderAskFixture() override { views.clear(); }

    // Fills in the set, the file and the conversation binding over whatever the request holds. The
    // caller's draft, onJumpToPage and onUploadFile pass through untouched. Earlier sheets stay
    // alive until a test clears views.
    ReaderAskChatView& show(ReaderAskRequest request = {})
    {
        request.setId = QStringLiteral("s1");
        request.fileHash = QStringLiteral("h1");
        request.fileName = QStringLiteral("Cells.pdf");
        // Reads and writes the fixture's bound, so a sheet shown after a conversation was bound
        // opens on that conversation.
        request.conversationId = {[this] { return bound; }, [this](const std::optional<QString>& id) { bound = id; }};
        ChatFeatureDependencies dependencies;
        dependencies.chatRepository = repository;
        dependencies.studyActivityRepository = activity;
        dependencies.realtimeClient = realtime;
        // Set for every sheet, so a missing upload entry can't be put down to a missing handler in
        // the dependencies.
        dependencies.uploadFile = [] {};
        // Counts the citations that get as far as the app's own source. The sheet is expected to
        // answer citations of the open file before this is called.
        dependencies.citationSource = [this](const ChatCitation&, const QString&) -> QWidget* {
            ++citationViews;
            return nullptr;
        };
        auto view = std::make_unique<ReaderAskChatView>(ReaderAskChatView::Inputs{
            .dependencies = dependencies,
            .request = request,
            .services = {.clock = clock, .random = random, .preferences = preferences},
            .photoChooser = [this](QWidget*, int max, std::function<void(QList<ChatPhotoItem>)> done) {
                // Keeps the limit the sheet asked for, which also shows that the chooser was
                // opened at all.
                maxPick = max;
                // Answers inside the call, as if the learner had picked at once. A test therefore
                // sets picked before it triggers the menu entry.
                done(picked);
            },
        });
        view->resize(480, 640);
        view->show();
        views.push_back(std::move(view));
        // The reference is to the heap object, so it stays valid when the vector grows and ends
        // only when views is cleared.
        return *views.back();
    }
    QList<ChatMessage> noMessages() const { return {}; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(5);
    QTemporaryDir directory;
    // Has to come after directory, whose path the initializer uses. The preferences file is
    // therefore private to one test.
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<FakeChatRepository> base = std::make_shared<FakeChatRepository>(clock);
    // Wraps base, so creations, sends and uploads are scripted and counted on base, and only
    // listings are scripted here.
    std::shared_ptr<ListingChat> repository = std::make_shared<ListingChat>(base);
    std::shared_ptr<FakeStudyActivity> activity = std::make_shared<FakeStudyActivity>();
    std::shared_ptr<FakeRealtimeClient> realtime = std::make_shared<FakeRealtimeClient>();
    // The reader's conversation for the file; empty until a sheet binds one.
    std::optional<QString> bound;
    QList<ChatPhotoItem> picked;
    int maxPick = 0;
    int citationViews = 0;
    // Declared last, so that even without the destructor's clear the sheets would go before the
    // members they use.
    std::vector<std::unique_ptr<ReaderAskChatView>> views;
};

// Matches the hash and name that show() gives the request, so it is the attachment a sheet on that
// file is expected to add.
const ChatAttachment cellsPdf{ChatAttachment::Pdf{"h1", "Cells.pdf"}};

// Follows one question through creation, binding and sending. The draft is trimmed before it goes,
// from "  What is this about?  " to "What is this about?", and the open file goes with it.
TEST_F(ReaderAskFixture, ATextFirstMessageCreatesOnceBindsItAndIsSentOnce)
{
    ReaderAskChatView& view = show();
    // Only whitespace, so nothing is left after trimming and no start may begin.
    view.setDraft(QStringLiteral(" \n "));
    view.sendDraft();
    EXPECT_FALSE(view.isStarting()) << "a blank message does nothing";

    view.setDraft(QStringLiteral("  What is this about?  "));
    view.sendDraft();
    // sendDraft() returns before the repository has been called, so the send is awaited. The
    // conversation has to be bound by the time it arrives.
    ASSERT_TRUE(processEventsUntil([&] { return base->sends().size() == 1; }));
    EXPECT_EQ(bound, QStringLiteral("t-new"));
    EXPECT_EQ(base->count(QStringLiteral("create s1 -")), 1);
    const auto send = base->sends()[0];
    EXPECT_EQ(send.text, QStringLiteral("What is this about?"));
    EXPECT_EQ(send.threadId, QStringLiteral("t-new"));
    EXPECT_EQ(send.attachments, QList<ChatAttachment>{cellsPdf});
    EXPECT_EQ(view.draft(), QString());

    // Reopened from Past chats it sends nothing more, nor does a sheet opened on it later.
    view.openThread(titled(QStringLiteral("t-new"), std::nullopt));
    // With the first turn gone, the reopened chat has nothing left to send.
    EXPECT_EQ(view.firstTurn(), std::nullopt);
    ReaderAskChatView& later = show();
    ASSERT_NE(later.chat(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !later.chat()->viewModel()->screenState().isLoading; }));
    // Lets pending work finish first, so that a second send would be counted by the next check.
    settleOrFail();
    EXPECT_EQ(base->sends().size(), 1u);
    EXPECT_EQ(later.chat()->viewModel()->screenState().attachments, QList<ChatAttachment>{cellsPdf})
        << "an empty conversation's composer gets the file";
}

// A question typed and not sent outlives its sheet (Close, Escape): the next sheet on the file
// starts with it, before a conversation and in one; a question sent leaves none.
TEST_F(ReaderAskFixture, AQuestionNotSentOutlivesItsSheet)
{
    // Stands for the reader's stored draft. It lives outside the sheets, so it is still there when
    // one is destroyed.
    QString kept;
    ReaderAskRequest request;
    request.draft = {[&] { return kept; }, [&](const QString& text) { kept = text; }};

    show(request).setDraft(QStringLiteral("Summarise page 1"));
    // Destroys the sheet as closing it would. The reference show() returned must not be used after
    // this.
    views.clear();
    ReaderAskChatView& again = show(request);
    EXPECT_EQ(again.draft(), QStringLiteral("Summarise page 1")) << "before a conversation";

    again.sendDraft();
    ASSERT_TRUE(processEventsUntil([&] { return base->sends().size() == 1; }));
    EXPECT_EQ(kept, QString()) << "a question sent leaves no draft";
    ASSERT_NE(again.chat(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !again.chat()->viewModel()->screenState().isLoading; }));
    settleOrFail();
    again.chat()->viewModel()->setComposerText(QStringLiteral("And page 2?"));
    // Checked with no wait: the composer's text has to reach the store as it changes, because the
    // sheet may be closed at any moment.
    EXPECT_EQ(kept, QStringLiteral("And page 2?"));
    views.clear();
    ReaderAskChatView& inTheConversation = show(request);
    ASSERT_NE(inTheConversation.chat(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !inTheConversation.chat()->viewModel()->screenState().isLoading; }));
    settleOrFail();
    EXPECT_EQ(inTheConversation.chat()->viewModel()->screenState().composerText, QStringLiteral("And page 2?"))
        << "in the reader's conversation";
}

// A follow-up typed in a conversation that has its questions and answers already outlives its
// sheet too: the next sheet on the file opens that conversation with it in the composer, where
// the learner left it.
TEST_F(ReaderAskFixture, AFollowUpNotSentInAConversationWithMessagesOutlivesItsSheet)
{
    // The history the fake returns for the conversation: one question and its answer.
    base->onList = [] {
        return QList<ChatMessage>{
            {.id = QStringLiteral("u1"), .role = ChatRole::user, .text = QStringLiteral("What is this about?")},
            {.id = QStringLiteral("a1"), .role = ChatRole::assistant, .text = QStringLiteral("Cells.")}};
    };
    // Bound before the first sheet is shown, so the sheet opens straight on a chat and never shows
    // its own composer.
    bound = QStringLiteral("t1");
    QString kept;
    ReaderAskRequest request;
    request.draft = {[&] { return kept; }, [&](const QString& text) { kept = text; }};
    ReaderAskChatView& first = show(request);
    ASSERT_NE(first.chat(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !first.chat()->viewModel()->screenState().isLoading; }));
    settleOrFail();
    // Makes sure the history has loaded, so the follow-up really is typed into a conversation with
    // messages.
    ASSERT_EQ(first.chat()->viewModel()->screenState().messages.size(), 2);
    first.chat()->viewModel()->setComposerText(QStringLiteral("And page 2?"));
    views.clear();
    // Read after the sheet is gone, to show that neither the typing nor the closing lost or
    // blanked the text.
    EXPECT_EQ(kept, QStringLiteral("And page 2?"));

    ReaderAskChatView& again = show(request);
    ASSERT_NE(again.chat(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !again.chat()->viewModel()->screenState().isLoading; }));
    settleOrFail();
    EXPECT_EQ(again.chat()->viewModel()->screenState().composerText, QStringLiteral("And page 2?"));
    EXPECT_EQ(kept, QStringLiteral("And page 2?"));
    EXPECT_TRUE(base->sends().empty()) << "a kept follow-up is not sent";
}

// Unlike a written question, a pick only prepares the first turn. The PDF and three different
// images make four attachments, with the PDF first, and no conversation is created until submit().
TEST_F(ReaderAskFixture, PhotosOpenAChatThatCreatesItsConversationAtItsFirstSend)
{
    picked = {item(png('a')), item(png('b')), item(png('c'))};
    ReaderAskChatView& view = show();
    view.setDraft(QStringLiteral(" Which organelle? "));
    // Calls the entry's handler directly, without popping up the menu.
    view.composer()->plusMenu()->inputs().onAddImage();
    ASSERT_TRUE(processEventsUntil([&] { return view.chat() != nullptr; }));
    EXPECT_EQ(maxPick, 6);
    ASSERT_TRUE(view.firstTurn());
    // No id yet: the chat shows a turn whose conversation doesn't exist.
    EXPECT_EQ(view.firstTurn()->id, std::nullopt);
    EXPECT_EQ(view.firstTurn()->text, QStringLiteral("Which organelle?"));
    ASSERT_EQ(view.firstTurn()->attachments.size(), 4);
    EXPECT_EQ(view.firstTurn()->attachments[0], cellsPdf);
    EXPECT_EQ(base->count(QStringLiteral("create s1 -")), 0);
    ChatViewModel* model = view.chat()->viewModel();
    ASSERT_TRUE(processEventsUntil([&] { return model->screenState().composerText == QStringLiteral("Which organelle?"); }));
    EXPECT_EQ(model->screenState().attachments.size(), 4);
    EXPECT_TRUE(base->sends().empty()) << "nothing goes before the learner sends";

    bool sent = false;
    model->submit([&] { sent = true; });
    ASSERT_TRUE(processEventsUntil([&] { return sent; }));
    EXPECT_EQ(view.madeThread(), QStringLiteral("t-new"));
    // The conversation now exists, but only the sheet knows it. The reader gets it when the sheet
    // is hidden, whereas a written question binds it before its send.
    EXPECT_EQ(bound, std::nullopt);
    view.hide();
    EXPECT_EQ(bound, QStringLiteral("t-new")) << "the chat's own conversation reaches the reader as the sheet goes";
}

// The first turn carries the file and the pick's images: one per distinct content, at most six.
TEST_F(ReaderAskFixture, APicksImagesAreMergedByContentAndCappedAtSix)
{
    // Two alike images count as one; seven different ones are cut to six.
    const struct {
        const char* name;
        QList<ChatPhotoItem> pick;
        qsizetype images;
    } picks[] = {
        {"two alike", {item(png('a')), item(png('a'))}, 1},
        {"seven different", {item(png('1')), item(png('2')), item(png('3')), item(png('4')), item(png('5')),
                             item(png('6')), item(png('7'))}, 6},
    };
    // Every round shows a new sheet. Nothing is sent, so bound stays empty and each sheet starts
    // with its own composer, which the next lines need.
    for (const auto& p : picks) {
        picked = p.pick;
        ReaderAskChatView& view = show();
        view.composer()->plusMenu()->inputs().onAddImage();
        ASSERT_TRUE(processEventsUntil([&] { return view.firstTurn().has_value(); })) << p.name;
        const QList<ChatAttachment>& attachments = view.firstTurn()->attachments;
        ASSERT_FALSE(attachments.isEmpty()) << p.name;
        EXPECT_EQ(attachments.first(), cellsPdf) << p.name;
        // One is taken off for the PDF: seven attachments for the second pick leave six images.
        EXPECT_EQ(attachments.size() - 1, p.images) << p.name;
    }
}

// One bad image refuses the whole pick: the good one before it must not be uploaded either.
TEST_F(ReaderAskFixture, APickWithAnUnreadableImageStartsNothing)
{
    // The length is given because the content has a zero byte; without it the array would stop
    // after three bytes.
    picked = {item(png('a')), item(QByteArray("II*\0rest", 8))};
    ReaderAskChatView& view = show();
    view.composer()->plusMenu()->inputs().onAddImage();
    ASSERT_TRUE(processEventsUntil([&] { return view.errorMessage().has_value(); }));
    EXPECT_EQ(*view.errorMessage(), QStringLiteral("Use a PNG, JPEG, WebP, or GIF image."));
    // Without this, an upload or a chat that came late would slip past the checks below.
    settleOrFail();
    EXPECT_FALSE(view.isStarting());
    EXPECT_EQ(view.chat(), nullptr);
    EXPECT_TRUE(base->uploads().empty());
}

// A chat that reads no photos says so as Add a photo is chosen: no chooser opens, no chat is started.
TEST_F(ReaderAskFixture, PhotosRefusedAreRefusedBeforeAnyIsChosen)
{
    // Set on base, which the sheet reaches through the forwarding wrapper.
    base->refusesPhotos = QStringLiteral("The demo's tutor doesn't read photos. Ask in words instead.");
    picked = {item(png('a'))};
    // A value no chooser call would leave behind, so finding it unchanged proves that the chooser
    // wasn't opened.
    maxPick = -1;
    ReaderAskChatView& view = show();
    view.composer()->plusMenu()->inputs().onAddImage();
    ASSERT_TRUE(processEventsUntil([&] { return view.errorMessage().has_value(); }));
    EXPECT_EQ(*view.errorMessage(), *base->refusesPhotos);
    EXPECT_EQ(maxPick, -1) << "the chooser opened for a photo the chat refuses";
    settleOrFail();
    EXPECT_FALSE(view.isStarting());
    EXPECT_EQ(view.chat(), nullptr);
    EXPECT_TRUE(base->uploads().empty());
}

TEST_F(ReaderAskFixture, AFailedStartKeepsTheTextForAnotherTry)
{
    // Atomic because the creation may run off the test's thread. The first call throws and the
    // second returns "t-2".
    std::atomic<int> attempts = 0;
    base->onCreate = [&attempts]() -> QString {
        if (++attempts == 1)
            throw FakeTransportError(TransportErrorCode::timedOut);
        return QStringLiteral("t-2");
    };
    ReaderAskChatView& view = show();
    view.setDraft(QStringLiteral("Why?"));
    view.sendDraft();
    ASSERT_TRUE(processEventsUntil([&] { return view.errorMessage().has_value(); }));
    EXPECT_EQ(view.draft(), QStringLiteral("Why?"));
    // Nothing is bound after the failure, so the second try has to create a conversation again.
    EXPECT_EQ(bound, std::nullopt);
    view.sendDraft();
    ASSERT_TRUE(processEventsUntil([&] { return bound == QStringLiteral("t-2"); }));
}

// The sheet's content is the conversation it shows: the keyboard in content that goes (the first
// question sent, another conversation opened) goes on, ringed, to the field of the conversation in
// its place; the same conversation again keeps it where it is, and the keyboard outside the content
// (on the past chats' button, a chat picked from its menu) stays there.
TEST_F(ReaderAskFixture, TheKeyboardGoesOnToTheConversationInThePlaceOfTheOneThatGoes)
{
    // One listed conversation is enough for the past chats' button to appear, which the last step
    // needs.
    repository->threads = {titled(QStringLiteral("t-listed"), QStringLiteral("Listed"))};
    ReaderAskChatView& view = show();
    view.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    settleOrFail();
    // Asks for both the focus and the visible ring. A null control gives false, so a chat or field
    // that has gone fails the check and doesn't crash it.
    const auto ringedOn = [](const QWidget* control) {
        return control && QApplication::focusWidget() == control && KeyboardConventions::hasRing(control);
    };
    // Looked up anew on each call, because opening another conversation replaces the chat and its
    // field.
    const auto chatField = [&] { return view.chat() ? view.chat()->composerBar()->composer()->field() : nullptr; };
    ASSERT_NE(view.composer(), nullptr);
    KeyboardConventions::giveKeyboardWithRing(view.composer()->field());
    {
        SCOPED_TRACE("the first question sent by Return");
        QTest::keyClicks(view.composer()->field(), QStringLiteral("What is this about?"));
        QTest::keyClick(view.composer()->field(), Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return bound == QStringLiteral("t-new") && view.chat(); }));
        settleOrFail();
        EXPECT_TRUE(ringedOn(chatField())) << "on the conversation's field";
    }
    {
        SCOPED_TRACE("the same conversation again");
        // Becomes null if the field is destroyed, so the check below also fails if the chat was
        // rebuilt for the same conversation.
        const QPointer<QWidget> field = chatField();
        view.openThread(titled(QStringLiteral("t-new"), std::nullopt));
        settleOrFail();
        EXPECT_TRUE(ringedOn(field.data()));
    }
    {
        SCOPED_TRACE("another conversation opened");
        const QPointer<QWidget> field = chatField();
        view.openThread(titled(QStringLiteral("t-old"), QStringLiteral("Older")));
        settleOrFail();
        EXPECT_TRUE(field.isNull()) << "a chat of its own";
        EXPECT_TRUE(ringedOn(chatField())) << "on the field of the conversation in its place";
    }
    {
        SCOPED_TRACE("a past chat picked from the menu");
        ASSERT_TRUE(processEventsUntil([&] { return !view.pastChatsButton()->isHidden(); }));
        KeyboardConventions::giveKeyboardWithRing(view.pastChatsButton());
        // Made without a parent, so the test owns the menu. It is never shown; its first action is
        // triggered directly.
        std::unique_ptr<QMenu> menu(view.makePastChatsMenu(nullptr));
        ASSERT_FALSE(menu->actions().isEmpty());
        menu->actions().first()->trigger();
        settleOrFail();
        EXPECT_EQ(bound, QStringLiteral("t-listed"));
        EXPECT_TRUE(ringedOn(view.pastChatsButton())) << "the keyboard outside the conversation stays on the menu's button";
    }
}

// Covers the title rule first, then the menu's rows and finally a listing that fails. Absent,
// empty and blank titles all read "Conversation", and " Cells \n" is trimmed to "Cells".
TEST_F(ReaderAskFixture, PastChatsAreTitledAndShownOnlyWhenListed)
{
    const struct {
        std::optional<QString> title;
        QString shown;
    } titles[] = {{std::nullopt, "Conversation"}, {QString(), "Conversation"}, {" \n ", "Conversation"}, {" Cells \n", "Cells"}};
    for (const auto& t : titles)
        EXPECT_EQ(ReaderAskChatView::threadTitle(titled("x", t.title)), t.shown);

    // Two untitled chats are told apart by when each was last written in, as the lists tell them.
    ChatThread morning = titled("c", std::nullopt);
    // Built in the system time zone, so the expected text is 9:05 whatever zone the machine is in.
    morning.updatedAt = QDateTime(QDate(2027, 2, 1), QTime(9, 5), QTimeZone::systemTimeZone());
    ChatThread evening = titled("d", std::nullopt);
    evening.updatedAt = QDateTime(QDate(2027, 2, 1), QTime(18, 40), QTimeZone::systemTimeZone());
    // The rows are expected in this order. The chat "a" has neither title nor time, so its row is
    // the bare word.
    repository->threads = {titled("b", QStringLiteral("Second")), titled("a", std::nullopt), morning, evening};
    ReaderAskChatView& view = show();
    ASSERT_TRUE(processEventsUntil([&] { return !view.pastChatsButton()->isHidden(); }));
    std::unique_ptr<QMenu> menu(view.makePastChatsMenu(nullptr));
    QStringList rows;
    for (QAction* action : menu->actions())
        rows << action->text();
    // An untitled chat reads as it does in the documents' and the subject chat's lists.
    // ICU sets a narrow no-break space before the day period.
    EXPECT_EQ(rows, (QStringList{"Second", "Conversation", QString::fromUtf8("Conversation · Feb 1, 2027, 9:05\u202fAM"),
                                 QString::fromUtf8("Conversation · Feb 1, 2027, 6:40\u202fPM")}));
    // Index 1 is the untitled chat "a", after "Second".
    menu->actions().at(1)->trigger();
    EXPECT_EQ(bound, QStringLiteral("a"));
    ASSERT_NE(view.chat(), nullptr);

    {
        std::lock_guard lock(repository->mutex); // a listing may still run on the pool
        repository->fails = true;
    }
    // A failed listing is expected to leave the button hidden, just as when there is nothing to
    // list.
    ReaderAskChatView& offline = show();
    settleOrFail();
    EXPECT_TRUE(offline.pastChatsButton()->isHidden());
}

// The sheet puts its own citation source in front of the one it was given. A citation of "h1", the
// open file, becomes a jump to page 45 with no view; one of "h2" goes on to the given source and
// moves nothing.
TEST_F(ReaderAskFixture, ACitationOfTheOpenFileMovesTheReader)
{
    QList<qint64> jumps;
    ReaderAskRequest request;
    request.onJumpToPage = [&jumps](qint64 page) { jumps << page; };
    ReaderAskChatView& view = show(request);
    ChatCitation here;
    here.fileHash = QStringLiteral("h1");
    here.pageStart = 45;
    ChatCitation elsewhere;
    elsewhere.fileHash = QStringLiteral("h2");
    elsewhere.pageStart = 3;
    // Asks the sheet's own dependencies, as its chat would, and not the bundle that show() passed
    // in.
    EXPECT_EQ(view.dependencies().citationSource(here, QStringLiteral("s1")), nullptr);
    EXPECT_EQ(jumps, QList<qint64>{45});
    EXPECT_EQ(citationViews, 0);
    view.dependencies().citationSource(elsewhere, QStringLiteral("s1"));
    EXPECT_EQ(citationViews, 1);
    EXPECT_EQ(jumps.size(), 1);
}

// Both sheets get the same dependencies, upload handler included. Only the request's onUploadFile
// differs, so that alone decides whether the entry is listed.
TEST_F(ReaderAskFixture, TheUploadEntryIsTheReadersOwn)
{
    ReaderAskChatView& without = show();
    EXPECT_FALSE(without.composer()->plusMenu()->items().contains(ChatComposerPlusMenu::Item::uploadFile));
    ReaderAskRequest request;
    request.onUploadFile = [] {};
    ReaderAskChatView& with = show(request);
    EXPECT_TRUE(with.composer()->plusMenu()->items().contains(ChatComposerPlusMenu::Item::uploadFile));
}

} // namespace

}  // namespace reader_ask_tests
