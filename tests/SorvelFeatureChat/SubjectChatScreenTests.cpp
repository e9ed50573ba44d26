/*
 * Checks how a subject's chat decides which conversation to show, and keeps the screen, the shared
 * session and the stored preference in agreement. The record tests call static helpers with plain
 * values; the fixture tests show real screens over scripted repositories and pump events until
 * their work is done. What opens depends on the resumed session, then on the payload's draft or
 * conversation, and then on the remembered id, which is checked against a listing. Gates hold a
 * listing, creation or deletion at a chosen point, so a test can act while it is under way. The
 * last parts cover the scope menu and the history sheet with its deletions.
 */
#include "ChatFakes.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatHistory.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScopeChip.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScreen.h"
#include "SorvelFeatureChat/Threads/ChatThreadsViewModel.h"
#include "support/Settle.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;
namespace subject_chat_screen_tests {

using ::testing::Return;

namespace {

ChatAttachment pdf(const QString& hash, const QString& label) { return {ChatAttachment::Pdf{hash, label}}; }
// The label is the same for every image, so only the hash tells two of them apart.
ChatAttachment image(const QString& hash) { return {ChatAttachment::Image{hash, QStringLiteral("Image 1.png")}}; }

// Without a record the conversation counts as one with no stored scope, which a folder's history
// leaves out.
ChatThread listed(const QString& id, std::optional<ChatScopeRecord> lastScope = std::nullopt)
{
    ChatThread thread;
    thread.id = id;
    thread.lastScope = std::move(lastScope);
    return thread;
}

// Conversations listed and deleted from scripts; every other call goes to the fake.
class SubjectChatRepository final : public ForwardingChatRepository {
public:
    using ForwardingChatRepository::ForwardingChatRepository;

    // The script is copied under the lock and run after it is released. A script may wait on a
    // gate, and holding the lock meanwhile would block listingCount() and deletions.
    QList<ChatThread> listConversations(const QString&) override
    {
        std::function<QList<ChatThread>()> list;
        {
            std::lock_guard lock(mutex);
            // Counted before the script runs, so a listing that waits or throws counts too.
            ++listings;
            list = onListThreads;
        }
        // With no script set the answer is an empty list; calling an empty std::function would
        // throw.
        return list ? list() : QList<ChatThread>{};
    }
    // Two separate lock scopes keep the lock free while the script runs. If the script throws, the
    // last lines are never reached, so a failed deletion leaves no trace in deleted.
    void deleteConversation(const QString&, const QString& id) override
    {
        std::function<void(const QString&)> before;
        {
            std::lock_guard lock(mutex);
            before = onDelete;
        }
        if (before)
            before(id);
        std::lock_guard lock(mutex);
        deleted << id;
    }
    int listingCount()
    {
        // Listings may run on another thread, so even reading the counter needs the lock.
        std::lock_guard lock(mutex);
        return listings;
    }

    std::mutex mutex;
    std::function<QList<ChatThread>()> onListThreads;
    // Runs before a deletion counts; may wait or throw.
    std::function<void(const QString&)> onDelete;
    // Ids in the order in which their deletions succeeded.
    QStringList deleted;
    int listings = 0;
};

// Holds the fakes that all screens of one test share. Showing a second screen therefore acts as a
// return to the subject with the same preferences and, if the same opening is passed, the same
// session.
class SubjectChatFixture : public ::testing::Test {
protected:
    SubjectChatFixture() { ensureCoreApplication(); }
    // Gates open first, so that work still waiting on one, after a failed assertion for example,
    // can run on before the screens go. A gate the test has opened already is simply opened again.
    ~SubjectChatFixture() override
    {
        for (Gate& gate : gates)
            gate.open();
        screens.clear();
    }

    // Makes a new bundle each time, but over the same fakes, so what one screen does is seen by
    // the next.
    ChatFeatureDependencies dependencies()
    {
        ChatFeatureDependencies bundle;
        bundle.chatRepository = repository;
        bundle.studyActivityRepository = activity;
        bundle.realtimeClient = realtime;
        bundle.scopeSelection.setFilesRepository = setFiles;
        return bundle;
    }

    // Shows a screen and returns once it has started. A test that holds back the check of a
    // remembered conversation can't use this, as the wait would run out before the test could open
    // the gate.
    SubjectChatScreen& show(const SubjectChatOpening& opening, bool panel = true, LibraryTreeProvider tree = {})
    {
        SubjectChatContext context{.setId = QStringLiteral("s1"), .subjectName = QStringLiteral("Biology"), .opening = opening};
        // The close handler is what makes the screen a panel; without one it takes the form of a
        // place.
        if (panel)
            context.onClose = [this] { ++closes; };
        auto screen = std::make_unique<SubjectChatScreen>(SubjectChatScreen::Inputs{
            .dependencies = dependencies(),
            .context = context,
            .loadLibraryTree = std::move(tree),
            .services = {.clock = clock, .random = random, .preferences = preferences},
        });
        screen->resize(480, 640);
        screen->show();
        // Taken before the move, which leaves the local pointer null. The object itself doesn't
        // move, so the reference holds while screens keeps it.
        SubjectChatScreen& shown = *screen;
        screens.push_back(std::move(screen));
        // An EXPECT, since the ASSERT macros return without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(processEventsUntil([&] { return shown.hasStarted(); }));
        return shown;
    }

    // Uses the screen's own key function, so the tests read the very entry the screen writes.
    std::optional<QString> remembered() const
    {
        return preferences->string(SubjectChatScreen::conversationKey(QStringLiteral("s1")));
    }
    void remember(const QString& id) const
    {
        preferences->setString(SubjectChatScreen::conversationKey(QStringLiteral("s1")), id);
    }

    // Types into the shown chat's composer and sends.
    void send(SubjectChatScreen& screen, const QString& text)
    {
        // Taken from the chat shown now. A new chat brings its own view model, so one kept from an
        // earlier chat would be the wrong one.
        ChatViewModel* model = screen.chat()->viewModel();
        model->setComposerText(text);
        bool done = false;
        model->submit([&] { done = true; });
        // Ends when the submit reports that it is done, which it does for a failed creation as
        // well as a successful send.
        EXPECT_TRUE(processEventsUntil([&] { return done; }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(7);
    QTemporaryDir directory;
    // Depends on directory being initialised already, so the order of these two members matters.
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<FakeChatRepository> base = std::make_shared<FakeChatRepository>(clock);
    std::shared_ptr<SubjectChatRepository> repository = std::make_shared<SubjectChatRepository>(base);
    std::shared_ptr<FakeStudyActivity> activity = std::make_shared<FakeStudyActivity>();
    std::shared_ptr<FakeRealtimeClient> realtime = std::make_shared<FakeRealtimeClient>();
    std::shared_ptr<MockSetFilesRepository> setFiles = std::make_shared<MockSetFilesRepository>();
    // A deque, because tests keep references to their gates and adding at the end of a deque
    // doesn't move the elements already there.
    std::deque<Gate> gates;
    std::vector<std::unique_ptr<SubjectChatScreen>> screens;
    // How often a panel asked to be closed.
    int closes = 0;
};

// ---- records ----

TEST(SubjectChatThreadRecord, EveryFieldCountsAndEqualThreadsHashAlike)
{
    // Two attachments of different kinds, so that swapping them makes a record that differs only
    // in order.
    const SubjectChatThread base{.id = QStringLiteral("c1"),
                                 .scope = ChatScope::subject(QStringLiteral("s1"), QStringLiteral("Biology")),
                                 .attachments = QList<ChatAttachment>{pdf("h1", "A.pdf"), image("i1")}};
    // Each entry changes one thing. Most set a field that the base leaves at its default; the
    // attachment entries replace a list that is there.
    const struct {
        const char* name;
        std::function<void(SubjectChatThread&)> change;
    } changes[] = {
        {"focus", [](SubjectChatThread& t) { t.focusesComposer = true; }},
        {"teaching", [](SubjectChatThread& t) { t.teaching = true; }},
        {"no attachments against none given", [](SubjectChatThread& t) { t.attachments = QList<ChatAttachment>{}; }},
        {"attachments in another order",
         [](SubjectChatThread& t) { t.attachments = QList<ChatAttachment>{image("i1"), pdf("h1", "A.pdf")}; }},
        {"an absent draft against an empty one", [](SubjectChatThread& t) { t.draft = QString(); }},
    };
    for (const auto& change : changes) {
        // A fresh copy for each entry, so the changes don't add up.
        SubjectChatThread other = base;
        change.change(other);
        EXPECT_NE(other, base) << change.name;
    }
    // The table only compared lists with the base's two attachments. Here an absent list is set
    // against an empty one, and the two must stay distinct.
    SubjectChatThread nil = base;
    nil.attachments.reset();
    SubjectChatThread empty = base;
    empty.attachments = QList<ChatAttachment>{};
    EXPECT_NE(nil, empty);
    const SubjectChatThread copy = base;
    // Equal values must hash alike to work as keys. Nothing is asked of the hashes of unequal
    // ones, which may collide.
    EXPECT_EQ(qHash(copy), qHash(base));

    const SubjectChatResume resume{.thread = base, .pick = {pdf("h1", "A.pdf"), image("i1")}};
    // The pick is compared in order too: the same two attachments swapped make another resume.
    SubjectChatResume reordered = resume;
    reordered.pick = {image("i1"), pdf("h1", "A.pdf")};
    EXPECT_NE(resume, reordered);
}

// An excerpt needs a file hash and a first page; without either, no attachment comes out. The rest
// of the table shows how the range and the label are worked out.
TEST(SubjectChatExcerpt, PagesAndLabelsOfAPayload)
{
    // Returns an optional because the function under test also takes the absence of a payload.
    const auto payload = [](std::optional<QString> hash, std::optional<qint64> page, std::optional<qint64> end,
                            std::optional<QString> label = std::nullopt) {
        SubjectTabPayload p;
        p.fileHash = std::move(hash);
        p.page = page;
        p.endPage = end;
        p.chatAttachmentLabel = std::move(label);
        return std::optional(p);
    };
    // Page 5 with end 3 becomes 5 to 5, labelled "Page 5". Pages 2 and 4 give "Pages 2-4" unless
    // the payload has its own label, and the hash " h1 " is trimmed to "h1".
    const struct {
        const char* name;
        std::optional<SubjectTabPayload> payload;
        QList<ChatAttachment> expected;
    } cases[] = {
        {"no payload", std::nullopt, {}},
        {"no page", payload(QStringLiteral("h1"), std::nullopt, std::nullopt), {}},
        {"a blank file hash", payload(QStringLiteral("  \n"), 4, std::nullopt), {}},
        {"an end before the start is one page", payload(QStringLiteral("h1"), 5, 3),
         {{ChatAttachment::PdfPages{"h1", 5, 5, "Page 5"}}}},
        {"a range", payload(QStringLiteral(" h1 "), 2, 4), {{ChatAttachment::PdfPages{"h1", 2, 4, "Pages 2-4"}}}},
        {"the payload's own label", payload(QStringLiteral("h1"), 2, 4, QStringLiteral("Cells")),
         {{ChatAttachment::PdfPages{"h1", 2, 4, "Cells"}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubjectChatScreen::excerptAttachments(c.payload), c.expected) << c.name;
}

// Only a folder or all subjects is written down as a record. Reading back anything unknown or
// incomplete has to give the fallback, so a bad record can never leave the chat without a scope.
TEST(SubjectChatScopeRecords, WideScopesRoundTripAndEverythingElseFallsBack)
{
    const ChatScope fallback = ChatScope::subject(QStringLiteral("s1"), QStringLiteral("Biology"));
    const ChatScope folder = ChatScope::folder(QStringLiteral("f1"), QStringLiteral("Year 1"), {QStringLiteral("s1"), QStringLiteral("s2")});
    EXPECT_EQ(SubjectChatScreen::scopeFromRecord(SubjectChatScreen::recordFromScope(folder), fallback), folder);
    EXPECT_EQ(SubjectChatScreen::scopeFromRecord(SubjectChatScreen::recordFromScope(ChatScope::all()), fallback),
              ChatScope::all());
    // A subject or a file gives no record, so reading it later yields the fallback, which is the
    // subject.
    EXPECT_EQ(SubjectChatScreen::recordFromScope(fallback), std::nullopt);
    EXPECT_EQ(SubjectChatScreen::recordFromScope(ChatScope::file("s1", "", "h", "A.pdf")), std::nullopt);
    // A folder record without its id can't be resolved, and a kind is matched with its case:
    // "Folder" is not "folder".
    EXPECT_EQ(SubjectChatScreen::scopeFromRecord(ChatScopeRecord{.kind = QStringLiteral("folder")}, fallback), fallback);
    EXPECT_EQ(SubjectChatScreen::scopeFromRecord(ChatScopeRecord{.kind = QStringLiteral("Folder"), .folderId = "f1"}, fallback),
              fallback);
    // The id alone is enough. Name and subjects come back empty when the record doesn't have them.
    EXPECT_EQ(SubjectChatScreen::scopeFromRecord(ChatScopeRecord{.kind = QStringLiteral("folder"), .folderId = "f1"}, fallback),
              ChatScope::folder("f1", "", {}));
}

// The session's three parts are restored side by side: the conversation, the attachments as a
// pick, and the draft apart from the thread.
TEST(SubjectChatResumeFromSession, ABlankDraftIsNotRestored)
{
    SubjectChatSession session;
    // A session that never had a conversation gives nothing to resume.
    EXPECT_EQ(SubjectChatScreen::resumeFromSession(session, ChatScope::all()), std::nullopt);
    session.thread = SubjectChatSession::ThreadRecord{.conversationId = QStringLiteral("c1"), .teaching = true};
    session.attachments = {pdf("h1", "A.pdf")};
    session.draft = QStringLiteral(" \n ");
    const auto resume = SubjectChatScreen::resumeFromSession(session, ChatScope::subject("s1", "Biology"));
    ASSERT_TRUE(resume);
    // The expected thread has neither draft nor attachments, since those belong to the resume and
    // not to the thread record.
    EXPECT_EQ(resume->thread, (SubjectChatThread{.id = "c1", .scope = ChatScope::subject("s1", "Biology"), .teaching = true}));
    EXPECT_EQ(resume->pick, QList<ChatAttachment>{pdf("h1", "A.pdf")});
    EXPECT_EQ(resume->draft, std::nullopt);
    // Trimming only decides whether there is a draft. What is restored keeps its spaces, so the
    // learner's text comes back exactly as written.
    session.draft = QStringLiteral(" keep ");
    EXPECT_EQ(SubjectChatScreen::resumeFromSession(session, ChatScope::all())->draft, QStringLiteral(" keep "));
}

// The folders above a subject become scopes, innermost first, each with at most twenty subjects.
// The tree here is broken on purpose, with two folders that are each other's parent.
TEST(SubjectChatFolderChain, InnermostFirstTwentySubjectsAndNoLoop)
{
    LibraryTree tree;
    // The folder goes into the tree under its own id, which is also what parent links refer to.
    const auto folder = [&](const QString& id, std::optional<QString> parent, QList<QString> subjects) {
        LibraryFolderNode node;
        node.id = id;
        node.name = id.toUpper();
        node.parentId = std::move(parent);
        node.subjectIds = std::move(subjects);
        tree.folders.insert(id, node);
    };
    // Twenty-five subjects, m0 to m24, so that a limit of twenty keeps m0 to m19.
    QList<QString> many;
    for (int i = 0; i < 25; ++i)
        many << QStringLiteral("m%1").arg(i);
    // From m0 the walk goes to "inner", then to its parent "outer", whose parent is "inner" again.
    // It has to stop there with two scopes.
    folder(QStringLiteral("inner"), QStringLiteral("outer"), many);
    folder(QStringLiteral("outer"), QStringLiteral("inner"), {QStringLiteral("o1")});
    tree.folders[QStringLiteral("outer")].folderIds = {QStringLiteral("inner")};
    tree.subjects.insert(QStringLiteral("m0"), LibrarySubjectNode{.id = "m0", .folderId = QStringLiteral("inner")});
    tree.subjects.insert(QStringLiteral("loose"), LibrarySubjectNode{.id = "loose"});

    const QList<ChatScope> chain = SubjectChatScreen::folderChain(tree, QStringLiteral("m0"));
    ASSERT_EQ(chain.size(), 2) << "the cycle back to the inner folder ends the chain";
    // std::get throws if the scope isn't a folder, so the type is checked along with the id.
    const auto& inner = std::get<ChatScope::Folder>(chain[0].value);
    EXPECT_EQ(inner.folderId, QStringLiteral("inner"));
    EXPECT_EQ(inner.subjectIds, many.mid(0, 20));
    EXPECT_EQ(std::get<ChatScope::Folder>(chain[1].value).folderId, QStringLiteral("outer"));
    // A subject outside any folder and one the tree doesn't know both give an empty chain.
    EXPECT_TRUE(SubjectChatScreen::folderChain(tree, QStringLiteral("loose")).isEmpty());
    EXPECT_TRUE(SubjectChatScreen::folderChain(tree, QStringLiteral("unknown")).isEmpty());
}

// ---- the lifecycle ----

TEST_F(SubjectChatFixture, AFirstVisitCreatesAtTheFirstSendAndRemembersTheConversation)
{
    // The id the fake gives to the conversation it creates. The test then looks for it in the
    // preference, the screen, the session and the send.
    base->onCreate = [] { return QStringLiteral("c-new"); };
    // The third argument asks for the keyboard in the composer, which shows up as focusesComposer
    // on the thread.
    SubjectChatOpening opening(std::nullopt, std::nullopt, true);
    SubjectChatScreen& screen = show(opening);
    ASSERT_TRUE(screen.thread());
    EXPECT_EQ(screen.thread()->id, std::nullopt);
    EXPECT_TRUE(screen.thread()->focusesComposer);
    // Showing the screen must not create anything, or a visit without a question would leave an
    // empty conversation behind.
    EXPECT_EQ(base->count(QStringLiteral("create s1 -")), 0);
    send(screen, QStringLiteral("What is osmosis?"));
    EXPECT_EQ(base->count(QStringLiteral("create s1 -")), 1);
    EXPECT_EQ(remembered(), QStringLiteral("c-new"));
    EXPECT_EQ(screen.openConversationId(), QStringLiteral("c-new"));
    // Read through the test's own opening: the screen works on the same session, which is how a
    // later screen can resume.
    EXPECT_EQ(opening.session()->thread->conversationId, QStringLiteral("c-new"));
    ASSERT_EQ(base->sends().size(), 1u);
    EXPECT_EQ(base->sends()[0].threadId, QStringLiteral("c-new"));
}

// The excerpt wins over the remembered "c-old": a new conversation starts, with the draft trimmed
// and teaching on. Page 3 without an end page becomes the range 3 to 3, labelled "Page 3".
TEST_F(SubjectChatFixture, AnExcerptPayloadOpensItsConversationTeachingWithThePages)
{
    SubjectTabPayload payload;
    payload.chatDraft = QStringLiteral("  Excerpt (p. 3):\n“…[[cells]]…”  ");
    payload.fileHash = QStringLiteral("h1");
    payload.page = 3;
    payload.chatTeaching = true;
    remember(QStringLiteral("c-old"));
    SubjectChatScreen& screen = show(SubjectChatOpening(std::nullopt, payload));
    const SubjectChatThread& thread = *screen.thread();
    EXPECT_EQ(thread.id, std::nullopt);
    EXPECT_EQ(thread.title, QStringLiteral("PDF excerpt"));
    EXPECT_EQ(thread.draft, QStringLiteral("Excerpt (p. 3):\n“…[[cells]]…”"));
    EXPECT_EQ(thread.attachments, (QList<ChatAttachment>{{ChatAttachment::PdfPages{"h1", 3, 3, "Page 3"}}}));
    EXPECT_TRUE(thread.teaching);
    EXPECT_TRUE(screen.chat()->viewModel()->screenState().isTeaching);
    // The thread's draft has to be in the composer as soon as the screen has started, ready to be
    // edited.
    EXPECT_EQ(screen.chat()->viewModel()->screenState().composerText, *thread.draft);
    // The excerpt's pages are pinned just as a whole file would be.
    EXPECT_EQ(screen.pinned(), (std::optional<ChatAttachment>{{ChatAttachment::PdfPages{"h1", 3, 3, "Page 3"}}}));
}

// The place the chat stands in lands the keyboard as it opens, before or after the composer's own
// wait has ended: either way the learner writes about the excerpt at once, not on the scope chip.
TEST_F(SubjectChatFixture, AnExcerptOpensWithTheKeyboardInTheComposerWhicheverLandsLast)
{
    // Both orders are run because the two ways of setting the focus are independent, and the one
    // that comes last could undo the other.
    for (const bool placeLandsFirst : {true, false}) {
        SCOPED_TRACE(placeLandsFirst ? "the place lands first" : "the composer's wait ends first");
        SubjectTabPayload payload;
        payload.chatDraft = QStringLiteral("Excerpt (p. 3):\n“…[[cells]]…”");
        payload.fileHash = QStringLiteral("h1");
        payload.page = 3;
        SubjectChatScreen& screen = show(SubjectChatOpening(std::nullopt, payload, true));
        screen.activateWindow();
        // Waits until something sleeps on the manual clock before moving it. Advanced too early,
        // the clock would pass before the composer had begun its wait, and the wait would never
        // end.
        const auto endTheComposersWait = [&] {
            ASSERT_TRUE(clock->waitForSleepers(1));
            clock->advance(std::chrono::seconds(1));
            settleOrFail();
        };
        if (!placeLandsFirst)
            endTheComposersWait();
        KeyboardConventions::landIn(&screen);
        // When the place lands first, the composer's sleep is still pending, so the settle is told
        // that work is being held back.
        settleOrFail(placeLandsFirst ? Settling::Held::work : Settling::Held::nothing);
        if (placeLandsFirst)
            endTheComposersWait();
        // Found by object name, so the check doesn't depend on how the screen nests its composer.
        const QWidget* composer = screen.findChild<QWidget*>(QStringLiteral("chat.composer"));
        ASSERT_NE(composer, nullptr);
        EXPECT_TRUE(composer->hasFocus())
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        // Both rounds share the clock and the window focus, so the first screen has to be gone
        // before the second is shown.
        screens.clear();
    }
}

// A draft of whitespace counts as none, so the payload's conversation is next in line. Its id " c7
// " is trimmed to "c7", wins over "c-old" and becomes the remembered one.
TEST_F(SubjectChatFixture, ABlankDraftFallsThroughToTheNamedConversation)
{
    SubjectTabPayload payload;
    payload.chatDraft = QStringLiteral(" \n\t");
    payload.conversationId = QStringLiteral(" c7 ");
    remember(QStringLiteral("c-old"));
    SubjectChatScreen& screen = show(SubjectChatOpening(std::nullopt, payload));
    EXPECT_EQ(screen.thread()->id, QStringLiteral("c7"));
    EXPECT_EQ(screen.thread()->title, std::nullopt);
    EXPECT_EQ(remembered(), QStringLiteral("c7"));
}

// Three answers to the check of a remembered id: a listing without it drops it, a listing that
// fails proves nothing and keeps it, and a listing with it keeps it.
TEST_F(SubjectChatFixture, AStaleRememberedConversationIsDroppedAndAnOfflineOneKept)
{
    const SubjectChatFile file{QStringLiteral("h1"), QStringLiteral("Cells.pdf")};
    remember(QStringLiteral("c-gone"));
    // A successful listing that names only another conversation, which is what makes "c-gone"
    // stale.
    repository->onListThreads = [] { return QList<ChatThread>{listed(QStringLiteral("c-other"))}; };
    SubjectChatScreen& stale = show(SubjectChatOpening(file));
    EXPECT_EQ(remembered(), std::nullopt);
    EXPECT_EQ(stale.thread()->id, std::nullopt);
    EXPECT_EQ(stale.pinned(), std::optional(pdf("h1", "Cells.pdf"))) << "the new chat keeps the opening's file";

    remember(QStringLiteral("c-kept"));
    // The failure has to be told apart from an empty list, which would count as proof that the
    // conversation is gone.
    repository->onListThreads = [] () -> QList<ChatThread> {
        throw FakeTransportError(TransportErrorCode::notConnectedToInternet);
    };
    SubjectChatScreen& offline = show(SubjectChatOpening());
    EXPECT_EQ(offline.thread()->id, QStringLiteral("c-kept"));
    EXPECT_EQ(remembered(), QStringLiteral("c-kept"));

    repository->onListThreads = [] { return QList<ChatThread>{listed(QStringLiteral("c-kept"))}; };
    SubjectChatScreen& listedOne = show(SubjectChatOpening());
    EXPECT_EQ(listedOne.thread()->id, QStringLiteral("c-kept"));
}

// The remembered conversation of a chat opened to write in, found stale while the learner writes in
// it: the new chat comes in its place, and the keyboard in the one that goes goes on, ringed, to
// the new one's field.
TEST_F(SubjectChatFixture, AStaleConversationDroppedWhileTheLearnerWritesHandsTheKeyboardToTheNewChat)
{
    // With an id remembered, the screen checks it against a listing, and the gate below holds that
    // listing open.
    remember(QStringLiteral("c-gone"));
    Gate& listing = gates.emplace_back();
    repository->onListThreads = [&listing] {
        listing.wait();
        return QList<ChatThread>{listed(QStringLiteral("c-other"))};
    };
    // Built here and not with show(), which waits until the screen has started. That can't happen
    // before the gate opens.
    auto made = std::make_unique<SubjectChatScreen>(SubjectChatScreen::Inputs{
        .dependencies = dependencies(),
        .context = {.setId = QStringLiteral("s1"), .subjectName = QStringLiteral("Biology"), .opening = SubjectChatOpening(std::nullopt, std::nullopt, true)},
        .services = {.clock = clock, .random = random, .preferences = preferences},
    });
    SubjectChatScreen& screen = *made;
    screens.push_back(std::move(made));
    screen.resize(480, 640);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // The remembered conversation is already on screen while its check is still waiting, so the
    // learner can write in it.
    ASSERT_TRUE(processEventsUntil([&] { return screen.chat() && listing.hasCaller(); }));
    // The listing is held by the gate, so the settle must allow for work that hasn't finished.
    settleOrFail(Settling::Held::work);
    ASSERT_EQ(screen.thread()->id, QStringLiteral("c-gone"));
    // Turns null when the stale chat's field is destroyed, which the test checks after the switch.
    const QPointer<QWidget> field = screen.chat()->composerBar()->composer()->field();
    KeyboardConventions::giveKeyboardWithRing(field);
    QTest::keyClicks(field, QStringLiteral("Why"));

    // Lets the listing answer without "c-gone". Only now does the screen learn that the shown
    // conversation is stale.
    listing.open();
    ASSERT_TRUE(processEventsUntil([&] { return screen.hasStarted(); }));
    settleOrFail();
    ASSERT_EQ(screen.thread()->id, std::nullopt) << "a new chat in the stale one's place";
    EXPECT_TRUE(field.isNull());
    // The new field must hold the focus and also show the ring, as the old one did.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, screen.chat()->composerBar()->composer()->field())
        << "the keyboard is on " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    EXPECT_TRUE(focus && KeyboardConventions::hasRing(focus));
}

// The remembered conversation belongs to the subject scope. Work in a folder, deletions included,
// must leave it alone; only deleting that conversation itself forgets it.
TEST_F(SubjectChatFixture, DeletingTheOpenChatInAFolderStartsAnotherThereAndLeavesTheRememberedOne)
{
    remember(QStringLiteral("c-subject"));
    repository->onListThreads = [] { return QList<ChatThread>{listed(QStringLiteral("c-subject"))}; };
    SubjectChatScreen& screen = show(SubjectChatOpening());
    const ChatScope folder = ChatScope::folder(QStringLiteral("f1"), QStringLiteral("Year 1"), {QStringLiteral("s1")});
    screen.selectFolder(folder);
    // Opened while the folder is selected, so it is shown in that folder's scope and isn't
    // remembered for the subject.
    screen.openPastConversation(listed(QStringLiteral("c-folder")));
    EXPECT_EQ(screen.chatScope(), folder);
    // The id changes whenever another chat takes the screen, so comparing it shows whether the
    // chat was replaced, even if both have no conversation yet.
    const QUuid before = screen.shown();
    screen.conversationDeleted(QStringLiteral("c-elsewhere"));
    EXPECT_EQ(screen.shown(), before) << "deleting another conversation changes nothing";
    screen.conversationDeleted(QStringLiteral("c-folder"));
    EXPECT_NE(screen.shown(), before);
    EXPECT_EQ(screen.thread()->id, std::nullopt);
    EXPECT_EQ(screen.chatScope(), folder);
    EXPECT_EQ(remembered(), QStringLiteral("c-subject"));

    // In the subject scope the remembered conversation goes with it.
    screen.selectSubjectOrFile(std::nullopt);
    // Returning to the subject without a file brings back its remembered conversation.
    EXPECT_EQ(screen.thread()->id, QStringLiteral("c-subject"));
    screen.conversationDeleted(QStringLiteral("c-subject"));
    EXPECT_EQ(remembered(), std::nullopt);
}

// Follows the pin through adding a photo, starting a new chat, removing the document and changing
// the scope. The pin is a document only; photos never take its place.
TEST_F(SubjectChatFixture, PinsFollowTheComposerAndANewChatKeepsOnlyASubjectsPin)
{
    SubjectChatOpening opening(SubjectChatFile{QStringLiteral("h1"), QStringLiteral("Cells.pdf")});
    SubjectChatScreen& screen = show(opening);
    ChatViewModel* model = screen.chat()->viewModel();
    ASSERT_TRUE(processEventsUntil([&] { return model->screenState().attachments.contains(pdf("h1", "Cells.pdf")); }));
    model->setAttachments({pdf("h1", "Cells.pdf"), image("i1")});
    // The session follows the composer, so waiting for two attachments there shows that the change
    // has gone through.
    ASSERT_TRUE(processEventsUntil([&] { return opening.session()->attachments.size() == 2; }));
    EXPECT_EQ(screen.pinned(), std::optional(pdf("h1", "Cells.pdf"))) << "adding a photo leaves the pin";
    screen.startNewChat();
    EXPECT_EQ(screen.pinned(), std::optional(pdf("h1", "Cells.pdf")));
    ASSERT_TRUE(screen.contextRequest());
    // The new chat asks for the pinned document only; the photo stays behind with the old chat.
    EXPECT_EQ(screen.contextRequest()->attachments, QList<ChatAttachment>{pdf("h1", "Cells.pdf")});
    // The new chat has its own view model, and the pointer taken earlier belongs to the chat that
    // has gone.
    model = screen.chat()->viewModel();
    ASSERT_TRUE(processEventsUntil([&] { return model->screenState().attachments == QList<ChatAttachment>{pdf("h1", "Cells.pdf")}; }));
    model->setAttachments({image("i1")});
    ASSERT_TRUE(processEventsUntil([&] { return !screen.pinned(); })) << "removing the only document clears the pin";
    // Clearing the pin doesn't rewrite the request that the new chat started with: it still has
    // its one attachment.
    EXPECT_EQ(screen.contextRequest()->attachments.size(), 1);
    EXPECT_EQ(screen.thread()->focusesComposer, true);

    // Pins the document again, so that the next step shows the wider scope dropping it and not
    // merely having none.
    model->setAttachments({pdf("h1", "Cells.pdf")});
    ASSERT_TRUE(processEventsUntil([&] { return screen.pinned().has_value(); }));
    screen.selectAllSubjects();
    screen.startNewChat();
    EXPECT_EQ(screen.contextRequest(), std::nullopt) << "a chat over all subjects starts without documents";
    EXPECT_FALSE(screen.pinned());
}

// The draft is taken out of the session while a conversation is being created. After a failure it
// goes back only if the session holds nothing newer.
TEST_F(SubjectChatFixture, AFailedCreationPutsBackOnlyAnUntouchedDraft)
{
    base->onCreate = []() -> QString { throw FakeTransportError(TransportErrorCode::timedOut); };
    SubjectChatOpening opening;
    SubjectChatScreen& screen = show(opening);
    // A reference to the session the screen works on, so the test can write to it as another
    // screen would.
    SubjectChatSession& session = *opening.session();
    session.draft = QStringLiteral("taken");
    send(screen, QStringLiteral("first"));
    EXPECT_TRUE(processEventsUntil([&] { return session.creation && session.creation->isFinished(); }));
    // The composer's own text replaced the session's draft when it was typed; the creation took that
    // one out and put it back once it failed with nothing newer written.
    EXPECT_EQ(session.draft, QStringLiteral("first"));
    EXPECT_TRUE(screen.chat()->viewModel()->screenState().errorMessage.has_value());

    // The second creation waits here, so the test can write a newer draft after the old one was
    // taken and before the failure.
    Gate& gate = gates.emplace_back();
    base->onCreate = [&gate]() -> QString {
        gate.wait();
        throw FakeTransportError(TransportErrorCode::timedOut);
    };
    ChatViewModel* model = screen.chat()->viewModel();
    model->setComposerText(QStringLiteral("second"));
    bool done = false;
    model->submit([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return gate.hasCaller(); }));
    session.draft = QStringLiteral("typed meanwhile");
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // "second" must not be put back over text written after it was sent.
    EXPECT_EQ(session.draft, QStringLiteral("typed meanwhile"));
}

// The creation belongs to the chat that asked for it. When it ends after a switch, the new chat,
// the session's thread and the preference all stay without an id.
TEST_F(SubjectChatFixture, ACreationFinishingAfterASwitchChangesNeitherScreenNorRecord)
{
    Gate& gate = gates.emplace_back();
    base->onCreate = [&gate] {
        gate.wait();
        return QStringLiteral("c-late");
    };
    SubjectChatOpening opening;
    SubjectChatScreen& screen = show(opening);
    ChatViewModel* model = screen.chat()->viewModel();
    model->setComposerText(QStringLiteral("hello"));
    model->submit();
    // Makes sure the creation has really begun; switching any earlier would test something else.
    ASSERT_TRUE(processEventsUntil([&] { return gate.hasCaller(); }));
    screen.startNewChat();
    const QUuid shown = screen.shown();
    gate.open();
    // The session still holds the earlier creation after the switch, so its end can be awaited
    // there.
    ASSERT_TRUE(processEventsUntil([&] { return opening.session()->creation->isFinished(); }));
    // Gives any late change to the screen or the preference time to show before the checks.
    settleOrFail();
    EXPECT_EQ(screen.shown(), shown);
    EXPECT_EQ(screen.openConversationId(), std::nullopt) << "an earlier chat's conversation is not the shown one";
    EXPECT_EQ(opening.session()->thread->conversationId, std::nullopt);
    EXPECT_EQ(remembered(), std::nullopt);
}

// The second screen gets the same opening and so the same session: conversation, folder scope,
// image and half-written text all come from there.
TEST_F(SubjectChatFixture, ARebuiltScreenResumesFromTheSessionWithoutThePreference)
{
    SubjectChatOpening opening;
    SubjectChatScreen& first = show(opening);
    const ChatScope folder = ChatScope::folder(QStringLiteral("f1"), QStringLiteral("Year 1"), {QStringLiteral("s1")});
    first.selectFolder(folder);
    first.openPastConversation(listed(QStringLiteral("c-folder")));
    first.chat()->viewModel()->setAttachments({image("i1")});
    first.chat()->viewModel()->setComposerText(QStringLiteral("half a question"));
    ASSERT_TRUE(processEventsUntil([&] { return opening.session()->draft == QStringLiteral("half a question"); }));
    // A different id in the preference, so resuming from it by mistake would show the wrong
    // conversation.
    remember(QStringLiteral("c-subject"));
    // Noted before the second screen is shown. Checking the remembered conversation would need
    // another listing, so an unchanged count means there was no check.
    const int listings = repository->listingCount();

    SubjectChatScreen& again = show(opening);
    EXPECT_EQ(again.thread()->id, QStringLiteral("c-folder"));
    EXPECT_EQ(again.chatScope(), folder);
    ASSERT_TRUE(processEventsUntil([&] {
        return again.chat()->viewModel()->screenState().composerText == QStringLiteral("half a question");
    }));
    EXPECT_TRUE(again.chat()->viewModel()->screenState().attachments.contains(image("i1")));
    EXPECT_EQ(repository->listingCount(), listings) << "the remembered conversation is not checked";
}

// ---- the scope chip and menu ----

TEST_F(SubjectChatFixture, TheMenuListsTheScopesAndTheReadyPdfs)
{
    // The state is optional, so a file whose ingest state is unknown can be listed as well.
    const auto file = [](const QString& id, const QString& name, std::optional<SetFileIngestState> state) {
        SetFile f;
        f.id = id;
        f.fileName = name;
        f.ingestState = state;
        return f;
    };
    // Five files cover the filter. "Draft.pdf" is still processing and "Notes.docx" isn't a PDF,
    // so both are left out. A failed PDF and one without a state stay in, and the ending ".PDF"
    // counts in either case.
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(QString("s1")))
        .WillByDefault(Return(QList<SetFile>{file("h1", "Cells.pdf", SetFileIngestState::ready),
                                             file("h2", "Draft.pdf", SetFileIngestState::processing),
                                             file("h3", "Notes.docx", SetFileIngestState::ready),
                                             file("h4", "Broken.PDF", SetFileIngestState::failed),
                                             file("h5", "Old.pdf", std::nullopt)}));
    // Needed for the row that offers all subjects.
    base->capabilities.subjectsScope = true;
    LibraryTree tree;
    LibraryFolderNode year;
    year.id = QStringLiteral("f1");
    year.name = QStringLiteral("Year 1");
    year.subjectIds = {QStringLiteral("s1"), QStringLiteral("s2")};
    tree.folders.insert(year.id, year);
    tree.subjects.insert(QStringLiteral("s1"), LibrarySubjectNode{.id = "s1", .folderId = QStringLiteral("f1")});
    // The provider hands over the tree within the call. It holds its own copy, so it can be called
    // again later.
    SubjectChatScreen& screen =
        show(SubjectChatOpening(), true, [tree](const std::function<void(const LibraryTree&)>& receive) { receive(tree); });

    // Builds a new menu on each call, so the rows show the screen's current state. Section
    // headings begin with a dash, other rows are the action's object name, and a tick marks the
    // chosen one.
    const auto rows = [&] {
        std::unique_ptr<QMenu> menu(screen.scopeChip()->makeMenu(nullptr));
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("— ") + action->text()
                                          : action->objectName() + (action->isChecked() ? QStringLiteral(" ✓") : QString()));
        return out;
    };
    // With nothing pinned the subject itself is ticked. The headings take index 0 and 4, with the
    // scopes between them and the documents after.
    EXPECT_EQ(rows(), (QStringList{"— Chat about", "chat.scope.subject ✓", "chat.scope.folder.f1", "chat.scope.all",
                                   "— Documents", "chat.scope.file.h1", "chat.scope.file.h4", "chat.scope.file.h5"}));
    EXPECT_EQ(screen.scopeChip()->title(), QStringLiteral("Biology"));

    // A file in the subject scope goes into the composer; the conversation stays.
    const QUuid shown = screen.shown();
    screen.selectSubjectOrFile(SubjectChatFile{QStringLiteral("h1"), QStringLiteral("Cells.pdf")});
    EXPECT_EQ(screen.shown(), shown);
    ASSERT_TRUE(processEventsUntil([&] { return screen.pinned() == std::optional(pdf("h1", "Cells.pdf")); }));
    EXPECT_EQ(screen.scopeChip()->title(), QStringLiteral("Cells.pdf"));
    EXPECT_EQ(SubjectChatScopeChip::chipSymbol({.scope = screen.chatScope(), .pinned = screen.pinned()}), QStringLiteral("doc.text"));
    // Index 1 is the subject's row. Compared whole, it also proves that the tick has moved off it
    // and on to the file.
    EXPECT_EQ(rows().mid(1, 1), QStringList{"chat.scope.subject"});
    EXPECT_TRUE(rows().contains(QStringLiteral("chat.scope.file.h1 ✓")));

    // The folder starts a new chat there; choosing it again changes nothing.
    screen.selectFolder(screen.folders().first());
    const QUuid inFolder = screen.shown();
    EXPECT_TRUE(screen.thread()->focusesComposer);
    // The unchanged id afterwards shows that choosing the current folder again doesn't throw away
    // the chat in it.
    screen.selectFolder(screen.folders().first());
    EXPECT_EQ(screen.shown(), inFolder);
    EXPECT_TRUE(rows().contains(QStringLiteral("chat.scope.folder.f1 ✓")));
    EXPECT_EQ(screen.scopeChip()->title(), QStringLiteral("Year 1"));

    // A file from the folder goes back to the subject, its remembered conversation and the file.
    remember(QStringLiteral("c-subject"));
    screen.selectSubjectOrFile(SubjectChatFile{QStringLiteral("h4"), QStringLiteral("Broken.PDF")});
    EXPECT_EQ(screen.chatScope(), ChatScope::subject("s1", "Biology"));
    EXPECT_EQ(screen.thread()->id, QStringLiteral("c-subject"));
    // The chosen file is pinned even though the conversation it joins was an existing one.
    EXPECT_EQ(screen.pinned(), std::optional(pdf("h4", "Broken.PDF")));
}

// One screen class serves both forms. As a panel it has a bar with a hide button that calls
// onClose; as a place it has neither, but keeps the scope chip and the new chat button.
TEST_F(SubjectChatFixture, PanelAndPlaceFormsCarryTheirControls)
{
    SubjectChatScreen& panel = show(SubjectChatOpening());
    ASSERT_NE(panel.findChild<QWidget*>(QStringLiteral("chat.panel.bar")), nullptr);
    panel.findChild<SorvelButton*>(QStringLiteral("chat.panel.hide"))->click();
    EXPECT_EQ(closes, 1);
    // No close handler is passed here, and that is the only difference between the two.
    SubjectChatScreen& place = show(SubjectChatOpening(), false);
    EXPECT_EQ(place.findChild<QWidget*>(QStringLiteral("chat.panel.bar")), nullptr);
    EXPECT_EQ(place.findChild<QWidget*>(QStringLiteral("chat.panel.hide")), nullptr);
    EXPECT_NE(place.findChild<QWidget*>(QStringLiteral("chat.scope")), nullptr);
    EXPECT_NE(place.findChild<QWidget*>(QStringLiteral("chat.newChat")), nullptr);
}

// ---- the history ----

TEST(SubjectChatHistoryList, AFolderListsOnlyItsOwnConversations)
{
    // One conversation of each kind: the folder's own, one without a record, one over all
    // subjects, a folder record with no id, and one from another folder. Only "a" matches "f1";
    // the other scopes list all five.
    const QList<ChatThread> threads{
        listed("a", ChatScopeRecord{.kind = "folder", .folderId = QStringLiteral("f1")}),
        listed("b"),
        listed("c", ChatScopeRecord{.kind = "all"}),
        listed("d", ChatScopeRecord{.kind = "folder"}),
        listed("e", ChatScopeRecord{.kind = "folder", .folderId = QStringLiteral("f2")}),
    };
    // Compares ids in order, so a filter that reordered the conversations would fail too.
    const auto ids = [](const QList<ChatThread>& list) {
        QStringList out;
        for (const ChatThread& t : list)
            out << t.id;
        return out;
    };
    EXPECT_EQ(ids(SubjectChatHistory::visibleThreads(threads, ChatScope::folder("f1", "Year 1", {}))), QStringList{"a"});
    EXPECT_EQ(ids(SubjectChatHistory::visibleThreads(threads, ChatScope::all())), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(ids(SubjectChatHistory::visibleThreads(threads, ChatScope::subject("s1", "Biology"))),
              (QStringList{"a", "b", "c", "d", "e"}));
}

// Goes through the sheet as a learner would: the open row is marked, a deletion by keyboard is
// confirmed, and another conversation is opened. The screen and the sheet have to stay in step
// throughout.
TEST_F(SubjectChatFixture, TheHistoryOpensAndDeletesConversations)
{
    repository->onListThreads = [] { return QList<ChatThread>{listed(QStringLiteral("c1")), listed(QStringLiteral("c2"))}; };
    SubjectChatScreen& screen = show(SubjectChatOpening());
    screen.openPastConversation(listed(QStringLiteral("c1")));
    screen.showHistory();
    SubjectChatHistory* history = screen.history();
    ASSERT_NE(history, nullptr);
    // The list arrives some time after the sheet, and the row buttons below exist only once it
    // has.
    ASSERT_TRUE(processEventsUntil([&] { return history->visibleThreads().size() == 2; }));
    auto* open = history->findChild<SorvelButton*>(QStringLiteral("chat.history.c1"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isChecked()) << "the open conversation is marked";
    EXPECT_FALSE(history->findChild<SorvelButton*>(QStringLiteral("chat.history.c2"))->isChecked());

    // Deleted by the keyboard: it goes on to the conversation in its place, ringed.
    auto* trash = history->findChild<SorvelButton*>(QStringLiteral("chat.history.delete.c1"));
    trash->window()->activateWindow();
    // The key press and the focus checks need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(trash->window()));
    // Focus given as if by Tab, so the deletion counts as made by keyboard and the ring is
    // expected on the next row.
    trash->setFocus(Qt::TabFocusReason);
    QTest::keyClick(trash, Qt::Key_Space);
    SorvelSheetHost* confirm = history->deleteConfirmation();
    ASSERT_NE(confirm, nullptr);
    const QUuid before = screen.shown();
    // Changed before the confirmation, so that a listing made after the deletion no longer has
    // "c1".
    repository->onListThreads = [] { return QList<ChatThread>{listed(QStringLiteral("c2"))}; };
    confirm->findChild<QAbstractButton*>(QStringLiteral("chat.history.confirmDelete.confirm"))->click();
    // The open conversation was the one deleted, so the screen has to replace its chat while the
    // sheet is still up.
    ASSERT_TRUE(processEventsUntil([&] { return screen.shown() != before; })) << "deleting the open chat starts a new one";
    EXPECT_EQ(repository->deleted, QStringList{"c1"});
    EXPECT_EQ(screen.thread()->id, std::nullopt);
    auto* next = history->findChild<SorvelButton*>(QStringLiteral("chat.history.c2"));
    // Both the shorter list and the focus are awaited, because the keyboard can only land once the
    // deleted row is gone.
    EXPECT_TRUE(processEventsUntil([&] { return history->visibleThreads().size() == 1 && next->hasFocus(); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(next));

    history->findChild<SorvelButton*>(QStringLiteral("chat.history.c2"))->click();
    // Choosing a row opens the conversation and closes the sheet; the sheet's end is awaited
    // before the screen is checked.
    ASSERT_TRUE(processEventsUntil([&] { return screen.historySheet() == nullptr; }));
    EXPECT_EQ(screen.thread()->id, QStringLiteral("c2"));
}

// Follows the sheet through three states: loading while the listing is held, the rows once it
// answers, and the empty notice in a folder that has no conversations of its own.
TEST_F(SubjectChatFixture, TheHistoryShowsLoadingThenItsRowsOrThatThereAreNone)
{
    Gate& listing = gates.emplace_back();
    repository->onListThreads = [&listing] {
        listing.wait();
        ChatThread untitled = listed(QStringLiteral("c1"));
        // Neither a title nor any preview text, so the row has to fall back to "Conversation".
        untitled.lastMessagePreview = QString();
        return QList<ChatThread>{untitled};
    };
    // Works although listings are held, because nothing is remembered and the start therefore has
    // no conversation to check.
    SubjectChatScreen& screen = show(SubjectChatOpening());
    screen.showHistory();
    SubjectChatHistory* history = screen.history();
    // Gives the part only if it exists and isn't hidden within the sheet. isVisibleTo() looks at
    // the widgets between the two, so the result doesn't depend on whether the window itself is on
    // screen.
    const auto shownIn = [](SubjectChatHistory* in, const char* name) {
        auto* part = in->findChild<QWidget*>(QString::fromLatin1(name));
        return part && part->isVisibleTo(in) ? part : nullptr;
    };
    // The listing is now waiting at the gate, so the loading state will stay for as long as the
    // test needs it.
    ASSERT_TRUE(processEventsUntil([&] { return listing.hasCaller(); }));
    ASSERT_TRUE(processEventsUntil([&] { return shownIn(history, "chat.history.loading"); }));
    // The empty notice must not show before the answer is in, as it would say something not yet
    // known.
    EXPECT_EQ(shownIn(history, "chat.history.empty"), nullptr);
    // The sheet says what it lists, whatever state the list is in.
    auto* bar = history->findChild<SorvelSheetBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title()->text(), QStringLiteral("Conversations"));
    EXPECT_TRUE(bar->title()->isVisibleTo(history));
    listing.open();
    ASSERT_TRUE(processEventsUntil([&] { return history->findChild<SorvelButton*>(QStringLiteral("chat.history.c1")); }));
    EXPECT_EQ(history->findChild<SorvelButton*>(QStringLiteral("chat.history.c1"))->text(), QStringLiteral("Conversation"));
    EXPECT_EQ(shownIn(history, "chat.history.loading"), nullptr);

    // A folder scope hides the subject's conversations: none of them is the folder's.
    screen.historySheet()->dismiss();
    // The first sheet has to be gone before the scope changes and a second one is opened.
    ASSERT_TRUE(processEventsUntil([&] { return screen.historySheet() == nullptr; }));
    screen.selectFolder(ChatScope::folder(QStringLiteral("f1"), QStringLiteral("Year 1"), {QStringLiteral("s1")}));
    screen.showHistory();
    // The gate stays open, so this listing returns at once with "c1". It has no folder record, so
    // the filter leaves nothing to show.
    ASSERT_TRUE(processEventsUntil([&] { return shownIn(screen.history(), "chat.history.empty"); }));
    EXPECT_EQ(shownIn(screen.history(), "chat.history.loading"), nullptr);
}

// The screen learns of a deletion by its result and not through the open sheet. A success counts
// after the sheet has closed; a failure leaves the chat, the thread and the preference as they
// were.
TEST_F(SubjectChatFixture, ADeletionFinishesAfterTheSheetClosedAndAFailedOneChangesNothing)
{
    // The script keeps listing both conversations whatever is deleted, so the wait for two rows
    // below holds the second time as well.
    repository->onListThreads = [] { return QList<ChatThread>{listed(QStringLiteral("c1")), listed(QStringLiteral("c2"))}; };
    Gate& deleting = gates.emplace_back();
    repository->onDelete = [&deleting](const QString&) { deleting.wait(); };
    SubjectChatScreen& screen = show(SubjectChatOpening());
    screen.openPastConversation(listed(QStringLiteral("c1")));
    // Opens a new sheet each time and returns right after the confirmation is clicked, without
    // waiting for the deletion.
    const auto confirmDeletion = [&](const QString& id) {
        screen.showHistory();
        SubjectChatHistory* history = screen.history();
        EXPECT_TRUE(processEventsUntil([&] { return history->visibleThreads().size() == 2; }));
        history->findChild<SorvelButton*>(QStringLiteral("chat.history.delete.") + id)->click();
        history->deleteConfirmation()->findChild<QAbstractButton*>(QStringLiteral("chat.history.confirmDelete.confirm"))->click();
    };

    confirmDeletion(QStringLiteral("c1"));
    // Makes sure the deletion is under way before its sheet is closed.
    ASSERT_TRUE(processEventsUntil([&] { return deleting.hasCaller(); }));
    screen.historySheet()->dismiss();
    ASSERT_TRUE(processEventsUntil([&] { return screen.historySheet() == nullptr; }));
    // Noted while the deletion is still held, so the change awaited next can only come from its
    // end.
    const QUuid before = screen.shown();
    deleting.open();
    ASSERT_TRUE(processEventsUntil([&] { return screen.shown() != before; })) << "the closed sheet's deletion still counts";
    EXPECT_EQ(screen.thread()->id, std::nullopt);

    // From here on a deletion throws before the fake records it.
    repository->onDelete = [](const QString&) { throw FakeTransportError(TransportErrorCode::timedOut); };
    screen.openPastConversation(listed(QStringLiteral("c2")));
    const QUuid shown = screen.shown();
    confirmDeletion(QStringLiteral("c2"));
    // The error appears in the sheet, which stays open after a failure. Once it shows, the
    // deletion has ended and the checks below are final.
    ASSERT_TRUE(processEventsUntil([&] { return screen.history()->findChild<QWidget*>(QStringLiteral("chat.history.error")); }));
    EXPECT_EQ(screen.shown(), shown);
    EXPECT_EQ(screen.thread()->id, QStringLiteral("c2"));
    EXPECT_EQ(remembered(), QStringLiteral("c2")) << "a failed deletion forgets nothing";
}

} // namespace

}  // namespace subject_chat_screen_tests
