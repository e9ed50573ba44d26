/*
 * Drives the chat thread list, its view model and the navigation stack around them against a
 * repository whose list answers each test queues in advance. A test calls script() once for each
 * load it expects, in the order the loads will begin; ListingChat hands out one answer per call
 * and, if a gate came with it, blocks that call until the gate opens. This lets an older load be
 * held back while a newer one finishes. Loads answer later, so results are awaited with
 * processEventsUntil or settle(). The queue is shared between threads and is touched only under
 * the listing's mutex. Posting to the event center makes a shown list read again.
 */
#include "ChatFakes.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatHistory.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Threads/ChatPopsBeforeUpload.h"
#include "SorvelFeatureChat/Threads/ChatThreadsView.h"
#include "SorvelFeatureChat/Threads/ChatThreadsViewModel.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "support/RowsMade.h"
#include "support/Settle.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QAbstractButton>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Minutes count from 9:00 UTC on 5 January 2026, so minute 5 is 09:05 and a larger minute is a
// newer thread. With nullopt, updatedAt stays as ChatThread makes it, which the sorting test
// treats as undated.
ChatThread thread(const QString& id, std::optional<qint64> minute, std::optional<QString> title = std::nullopt)
{
    ChatThread t;
    t.id = id;
    t.title = std::move(title);
    if (minute)
        t.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()).addSecs(*minute * 60);
    return t;
}

// Keeps the order, so one comparison checks both which threads are there and how they are sorted,
// and leaves titles and times out of it.
QStringList ids(const QList<ChatThread>& threads)
{
    QStringList out;
    for (const ChatThread& t : threads)
        out << t.id;
    return out;
}

// Lists answer from scripts, each held until the test opens its gate; deletions are recorded.
class ListingChat final : public ForwardingChatRepository {
public:
    using ForwardingChatRepository::ForwardingChatRepository;

    // Answers with the next script whichever set is asked for. Each call needs one queued
    // beforehand, because front() on an empty deque is undefined: a test that causes a further
    // load has to script it first.
    QList<ChatThread> listConversations(const QString&) override
    {
        std::pair<Gate*, QList<ChatThread>> script;
        {
            // The lock ends with this block, before the wait below. Held through the wait, it
            // would stop a second load, and allListed() on the test's thread, until the gate
            // opened.
            std::lock_guard lock(mutex);
            script = scripts.front();
            scripts.pop_front();
        }
        // The script is already taken when the call waits here, so answers go by the order in
        // which calls begin, not the order in which they finish.
        if (script.first)
            script.first->wait();
        return script.second;
    }
    void deleteConversation(const QString&, const QString& id) override
    {
        std::lock_guard lock(mutex);
        // Throws before anything is recorded, so a refused deletion does not appear in
        // deletions().
        if (failDelete)
            throw SorvelError::validation(QStringLiteral("Not deleted."));
        deleted << id;
    }

    // Returns a copy made under the lock, so the caller can compare it while a repository call may
    // still append.
    QStringList deletions()
    {
        std::lock_guard lock(mutex);
        return deleted;
    }
    // True once every script has been handed out, which is earlier than every answer having
    // arrived: a gated call empties the queue while it still waits. Tests therefore settle after
    // it before they look at the rows.
    bool allListed()
    {
        std::lock_guard lock(mutex);
        return scripts.empty();
    }

    std::mutex mutex;
    // A null gate means the answer is returned at once. The pointers are not owned; the gates live
    // in the fixture's deque.
    std::deque<std::pair<Gate*, QList<ChatThread>>> scripts;
    QStringList deleted;
    // Set it under the mutex, since deleteConversation reads it there.
    bool failDelete = false;
};

class ThreadsFixture : public ::testing::Test {
protected:
    ThreadsFixture() { ensureCoreApplication(); }
    // Opens the gates first, so that a load still blocked in wait() can finish even when an ASSERT
    // ended the test early. The view goes next, while the repositories and the event center it was
    // given still exist.
    ~ThreadsFixture() override
    {
        for (Gate& g : gates)
            g.open();
        view.reset();
    }

    // Each call builds a new bundle around the same shared fakes, so everything made in one test
    // sees the same scripts and deletions. uploadFile stays empty, which the last part of the
    // upload test relies on.
    ChatFeatureDependencies dependencies()
    {
        return {.chatRepository = listing, .studyActivityRepository = activity, .realtimeClient = realtime, .events = road};
    }
    // Call this before whatever sets off the load. A gate passed here must outlive the call that
    // waits on it.
    void script(QList<ChatThread> threads, Gate* gate = nullptr)
    {
        std::lock_guard lock(listing->mutex);
        listing->scripts.emplace_back(gate, std::move(threads));
    }
    void settle() { settleOrFail(); }

    // Members are initialised in the order they are declared: the clock before the base repository
    // that takes it, the directory before the store whose path lies in it, and base before the
    // listing that wraps it. Reordering them would use a member not yet constructed.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(3);
    QTemporaryDir directory;
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<FakeChatRepository> base = std::make_shared<FakeChatRepository>(clock);
    std::shared_ptr<ListingChat> listing = std::make_shared<ListingChat>(base);
    std::shared_ptr<FakeStudyActivity> activity = std::make_shared<FakeStudyActivity>();
    std::shared_ptr<FakeRealtimeClient> realtime = std::make_shared<FakeRealtimeClient>();
    std::shared_ptr<SorvelDomainEventCenter> road = SorvelDomainEventCenter::make();
    // A deque, because emplace_back leaves references to its earlier elements valid. Tests hold a
    // Gate& and scripts a Gate* while further gates are added; a vector could move them away.
    std::deque<Gate> gates;
    std::unique_ptr<ChatNavigationStack> view;
};

// Minute 9 comes first with b before d, then minute 5 with a before c, then the undated u1 and u2.
// Each tie keeps the order of the input, which an unstable sort would not guarantee.
TEST(ChatThreadOrder, NewestFirstUndatedLastRepositoryOrderAmongEquals)
{
    const auto sorted = ChatThreadsViewModel::sorted(
        {thread("u1", std::nullopt), thread("a", 5), thread("b", 9), thread("c", 5), thread("u2", std::nullopt), thread("d", 9)});
    EXPECT_EQ(ids(sorted), (QStringList{"b", "d", "a", "c", "u1", "u2"}));
}

// Overlaps two loads, twice. In the first round the older answer (x, y) arrives after the newer
// one (x) and must be dropped. In the second the older answer still contains z and arrives after z
// was deleted, and must not bring it back.
TEST_F(ThreadsFixture, TheNewestLoadStartedWinsAndNoLoadUndoesADelete)
{
    ChatThreadsViewModel model(dependencies(), QStringLiteral("s1"));
    Gate& older = gates.emplace_back();
    script({thread("x", 1), thread("y", 2)}, &older);
    script({thread("x", 1)});
    model.load();
    // Waits until the first load has taken the gated script and is blocked on it. Without this the
    // second load could take that script, and the two answers would change places.
    ASSERT_TRUE(processEventsUntil([&] { return older.hasCaller(); }));
    model.load();
    // One thread can only come from the second script: the first holds two and is still behind its
    // gate.
    ASSERT_TRUE(processEventsUntil([&] { return model.threads().size() == 1; }));
    // The newest load has answered: the list no longer counts as loading.
    EXPECT_FALSE(model.isLoading());
    older.open();
    // Lets the late answer be handled before the ids are read; compared too early, they would look
    // right without the drop having been tested.
    settle();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(ids(model.threads()), QStringList{"x"});

    Gate& slow = gates.emplace_back();
    script({thread("x", 1), thread("z", 3)}, &slow);
    script({thread("x", 1), thread("z", 3)});
    model.load();
    ASSERT_TRUE(processEventsUntil([&] { return slow.hasCaller(); }));
    model.load();
    // The x and z seen here come from the ungated script; the same pair is still held behind the
    // gate.
    ASSERT_TRUE(processEventsUntil([&] { return model.threads().size() == 2; }));
    model.deleteThread("z");
    ASSERT_TRUE(processEventsUntil([&] { return model.threads().size() == 1; }));
    // The deletion has been applied by now, so the held answer, which still lists z, comes in
    // after it.
    slow.open();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    settle();
    EXPECT_EQ(ids(model.threads()), QStringList{"x"});
    EXPECT_EQ(listing->deletions(), QStringList{"z"});
}

// The first script feeds the opening load. The second has to stay unread while a chat is opened
// and left, which is how the test sees that Back reads nothing, and is used up only by the event
// posted later.
TEST_F(ThreadsFixture, ListsOpensAndDeletesAfterConfirmation)
{
    script({thread("t1", 5, "Exam prep"), thread("t2", 1)});
    script({thread("t1", 5, "Exam prep"), thread("t2", 1)});
    view.reset(ChatThreadsView::inNavigationStack({.dependencies = dependencies(), .setId = "s1",
                                                  .services = {clock, random, preferences, false, nullptr}}));
    view->resize(700, 800);
    view->show();
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>("chat.threads.row.t2") != nullptr; }));
    EXPECT_EQ(view->findChild<QAbstractButton*>("chat.threads.row.t1")->text(), "Exam prep");
    // t2 was made without a title, so its row shows the fallback text.
    EXPECT_EQ(view->findChild<QAbstractButton*>("chat.threads.row.t2")->text(), "Conversation");

    // A QPointer turns null when its row is destroyed, so the comparisons with first.data() below
    // tell a row that was kept from a new one under the same object name.
    const QPointer<QAbstractButton> first = view->findChild<QAbstractButton*>("chat.threads.row.t1");
    // QApplication::focusWidget() reports focus in the active window, and the keyboard checks
    // below read it.
    QApplication::setActiveWindow(view.get());
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Space);
    // The list itself counts as 1, so 2 means one chat over it.
    ASSERT_EQ(view->depth(), 2);
    auto* chat = view->top()->findChild<ChatView*>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->viewModel()->conversationId(), "t1");
    // Puts the focus on a control that pop() is about to take away, so the list has to bring the
    // keyboard back to its row rather than find it there.
    view->findChild<QAbstractButton*>("chat.back")->setFocus(Qt::TabFocusReason);
    view->pop();
    // Back on the list: nothing changed, nothing is read, and the keyboard is on the row it opened.
    settle();
    EXPECT_FALSE(listing->allListed()) << "shown again, the list reads nothing";
    EXPECT_EQ(view->findChild<QAbstractButton*>("chat.threads.row.t1"), first.data()) << "the same row";
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == first.data(); }))
        << "Back gives the keyboard to the row that opened the chat, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    // A chat made, renamed or deleted anywhere reads the list again; the rows stay.
    road->post(SorvelDomainEvent::of(SorvelDomainEvent::Area::chats, QStringLiteral("s1")));
    ASSERT_TRUE(processEventsUntil([&] { return listing->allListed(); }));
    settle();
    EXPECT_EQ(view->findChild<QAbstractButton*>("chat.threads.row.t1"), first.data()) << "a row that stays is not made again";
    EXPECT_EQ(QApplication::focusWidget(), first.data()) << "news leaves the keyboard where it is";

    // The earlier scripts are used up, so this one is there for a read after the deletion. It
    // still names t2, so the row's disappearance below cannot be the work of this answer.
    script({thread("t1", 5, "Exam prep"), thread("t2", 1)});
    auto* threads = qobject_cast<ChatThreadsView*>(view->top());
    ASSERT_NE(threads, nullptr);
    view->findChild<QAbstractButton*>("chat.threads.delete.t2")->click();
    SorvelSheetHost* confirmation = threads->deleteConfirmation();
    ASSERT_NE(confirmation, nullptr);
    confirmation->findChild<QAbstractButton*>("chat.threads.delete.cancel")->click();
    // Gives a deletion sent in spite of Cancel the time to be recorded before the record is
    // checked.
    settle();
    EXPECT_TRUE(listing->deletions().isEmpty());
    view->findChild<QAbstractButton*>("chat.threads.delete.t2")->click();
    threads->deleteConfirmation()->findChild<QAbstractButton*>("chat.threads.delete.confirm")->click();
    // The keyboard on the row as it goes moves to the row before it (there is none after).
    auto* going = view->findChild<QAbstractButton*>("chat.threads.row.t2");
    // The deletion may already have taken the row away, hence the null check.
    if (going)
        going->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>("chat.threads.row.t2") == nullptr; }));
    EXPECT_EQ(listing->deletions(), QStringList{"t2"});
    EXPECT_EQ(QApplication::focusWidget(), first.data()) << "the deleted row's successor has the keyboard";

    view->findChild<QAbstractButton*>("chat.threads.new")->click();
    auto* fresh = view->top()->findChild<ChatView*>();
    ASSERT_NE(fresh, nullptr);
    // No id means that this is none of the listed conversations.
    EXPECT_EQ(fresh->viewModel()->conversationId(), std::nullopt);
}

// The keyboard on a conversation's row as it is deleted goes to the row now in its place, else the
// one before, else "New", ringed only when it was.
TEST_F(ThreadsFixture, ADeletedConversationsRowHandsTheKeyboardOnRingedAsItWas)
{
    // Deleting t2 from t1, t2, t3 leaves t3 at index 1, so it gets the keyboard. Deleting it from
    // t1, t2 leaves nothing at index 1, so t1 before it does. With t1 alone no row remains, and
    // the New button is next.
    const struct {
        const char* what;
        QStringList listed; // newest first
        QString deleted;
        QString expected;
    } cases[] = {
        {"the middle one", {"t1", "t2", "t3"}, "t2", "chat.threads.row.t3"},
        {"the last one", {"t1", "t2"}, "t2", "chat.threads.row.t1"},
        {"the only one", {"t1"}, "t1", "chat.threads.new"},
    };
    for (const auto& step : cases)
        for (const bool ringed : {true, false}) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            QList<ChatThread> threads;
            QList<ChatThread> left;
            for (qsizetype i = 0; i < step.listed.size(); ++i) {
                // Minutes 100, 99, 98 fall as the index rises, so the newest-first order shown is
                // the order written in the case.
                threads << thread(step.listed[i], 100 - i);
                if (step.listed[i] != step.deleted)
                    left << threads.last();
            }
            {
                // What the last case left unread.
                std::lock_guard lock(listing->mutex);
                listing->scripts.clear();
            }
            script(threads);
            // Reads after the first one get the list without the deleted thread. Two are queued so
            // that a second such read also finds an answer.
            script(left);
            script(left);
            view.reset(ChatThreadsView::inNavigationStack({.dependencies = dependencies(), .setId = "s1",
                                                          .services = {clock, random, preferences, false, nullptr}}));
            view->resize(700, 800);
            view->show();
            QApplication::setActiveWindow(view.get());
            const QString going = QStringLiteral("chat.threads.row.") + step.deleted;
            QAbstractButton* row = nullptr;
            // The predicate also stores what it finds, so row is set once the wait succeeds.
            ASSERT_TRUE(processEventsUntil([&] { return (row = view->findChild<QAbstractButton*>(going)) != nullptr; }));
            if (ringed)
                KeyboardConventions::giveKeyboardWithRing(row);
            else
                // As a click into it gives it: without a ring.
                row->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), row);
            auto* list = qobject_cast<ChatThreadsView*>(view->top());
            ASSERT_NE(list, nullptr);
            // Goes through the view model and not the delete button, so no confirmation takes the
            // focus and the row still has the keyboard when it goes.
            list->viewModel()->deleteThread(step.deleted);
            ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>(going) == nullptr; }));
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("nothing"), step.expected);
            EXPECT_EQ(KeyboardConventions::hasRing(focus), ringed);
            // Dropped inside the loop, so no old view is left to take an answer from the queue
            // that the next case refills.
            view.reset();
        }
}

// A chat the learner opens from the list (a row, New, the chat's own New chat) has the keyboard in
// its composer: what is typed next, with no click, is the question.
TEST_F(ThreadsFixture, AChatOpenedFromTheListTakesTheKeysInItsComposer)
{
    script({thread("t1", 5, "Exam prep")});
    script({thread("t1", 5, "Exam prep")});
    view.reset(ChatThreadsView::inNavigationStack({.dependencies = dependencies(), .setId = "s1",
                                                  .services = {clock, random, preferences, false, nullptr}}));
    view->resize(700, 800);
    view->show();
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>("chat.threads.row.t1") != nullptr; }));
    // Finds the chat on top, either inside a wrapper or as the top widget itself, waits for its
    // field to have the focus and types. The second argument is the whole text expected
    // afterwards, which is more than what is typed if the composer already held some.
    const auto typesIntoTheComposer = [&](const char* how, const QString& then = QStringLiteral("why")) {
        SCOPED_TRACE(how);
        auto* chat = view->top()->findChild<ChatView*>();
        if (!chat)
            chat = qobject_cast<ChatView*>(view->top());
        // An ASSERT here returns from the lambda only, so the other ways of opening a chat are
        // still tried after a failure.
        ASSERT_NE(chat, nullptr);
        QWidget* field = chat->composerBar()->composer()->field();
        // Asks the window for its own focus widget, which is kept even while the window is not
        // active; QApplication::focusWidget() would need it active.
        ASSERT_TRUE(processEventsUntil([&] { return view->window()->focusWidget() == field; }));
        QTest::keyClicks(view->window()->focusWidget(), QStringLiteral("why"));
        EXPECT_EQ(chat->viewModel()->screenState().composerText, then);
    };
    view->findChild<QAbstractButton*>("chat.threads.row.t1")->click();
    typesIntoTheComposer("a row");
    view->pop();
    ASSERT_NE(view->findChild<QAbstractButton*>("chat.threads.new"), nullptr);
    QTest::keyClick(view->findChild<QAbstractButton*>("chat.threads.new"), Qt::Key_Space);
    typesIntoTheComposer("New");
    view->top()->findChild<ChatView*>()->viewModel()->setOpensNewChat(true);
    // A new chat goes on with the text left unsent in a new chat before.
    typesIntoTheComposer("the chat's New chat", QStringLiteral("whywhy"));
}

// A conversation's time reads as a date and a time of day, without seconds, in both lists.
TEST_F(ThreadsFixture, AConversationsTimeIsItsDateAndMinute)
{
    // Made undated and then given its time by hand, because thread() counts whole minutes and this
    // test needs seconds. The minute is 05 and the second 07, so ":07" in the text would come from
    // the seconds. The date is far enough from New Year to read 2026 in any time zone.
    ChatThread dated = thread("t1", std::nullopt, "Exam prep");
    dated.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 5, 7), QTimeZone::utc());
    script({dated});
    // The two answers are equal, so it does not matter which of the two lists reads first.
    script({dated});
    view.reset(ChatThreadsView::inNavigationStack({.dependencies = dependencies(), .setId = "s1",
                                                  .services = {clock, random, preferences, false, nullptr}}));
    view->show();
    SubjectChatHistory history({.dependencies = dependencies(), .scope = ChatScope::subject("s1", "Biology")});
    history.show();
    for (QWidget* list : {static_cast<QWidget*>(view.get()), static_cast<QWidget*>(&history)}) {
        ThemedText* time = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            // Matches the end of the object name only, so one search serves both lists whatever
            // comes before it.
            for (ThemedText* text : list->findChildren<ThemedText*>())
                if (text->objectName().endsWith(QLatin1String(".time")))
                    time = text;
            return time != nullptr;
        }));
        EXPECT_TRUE(time->text().contains(QLatin1String("2026"))) << time->text().toStdString();
        EXPECT_FALSE(time->text().contains(QLatin1String(":07"))) << time->text().toStdString();
    }
}

// Captures the uploadFile that the wrapper puts into its content's bundle and calls it as a
// control in the content would. The four parts differ in where the wrapper stands: pushed, left by
// Back, at the root, and with a host that offers no upload.
TEST_F(ThreadsFixture, AnUploadFromTheChatRunsOnceAfterItsPop)
{
    int uploads = 0;
    ChatFeatureDependencies bundle = dependencies();
    bundle.uploadFile = [&] { ++uploads; };
    std::function<void()> forwarded;
    auto* root = new QWidget;
    view = std::make_unique<ChatNavigationStack>(root);
    view->show();
    auto* wrapper = new ChatPopsBeforeUpload(bundle, [&](const ChatFeatureDependencies& d) {
        forwarded = d.uploadFile;
        return new QWidget;
    });
    view->push(wrapper);
    ASSERT_TRUE(forwarded);
    // Takes the stack from depth 2 to 1 and runs the host's upload once. No events are processed
    // before the checks, so both have to happen within this call.
    forwarded();
    EXPECT_EQ(view->depth(), 1);
    EXPECT_EQ(uploads, 1);
    // The flag has to be down again after the upload, so that it does not count as still waiting
    // for a pop.
    EXPECT_FALSE(wrapper->uploadsAfterPop());

    // Leaving by Back uploads nothing.
    view->push(new ChatPopsBeforeUpload(bundle, [](const ChatFeatureDependencies&) { return new QWidget; }));
    view->pop();
    EXPECT_EQ(uploads, 1);

    // The root of a stack of its own (a chat with its "New chat" over it), which no pop takes
    // away: the upload runs at once, also from a chat pushed over it.
    std::function<void()> fromTheRoot;
    auto* rooted = new ChatPopsBeforeUpload(bundle, [&](const ChatFeatureDependencies& d) {
        fromTheRoot = d.uploadFile;
        return new QWidget;
    });
    ChatNavigationStack own(rooted);
    // Puts the wrapper below the top of its stack, as when another chat lies over it.
    own.push(new QWidget);
    ASSERT_TRUE(fromTheRoot);
    fromTheRoot();
    EXPECT_EQ(uploads, 2);
    EXPECT_FALSE(rooted->uploadsAfterPop());

    // Without an upload of the host, the content gets none.
    ChatFeatureDependencies none = dependencies();
    // Starts as true, so the check fails if the content is never made as well as if an upload is
    // offered.
    bool offered = true;
    // This wrapper is never pushed: its content is made in the constructor, so the value can be
    // checked right after it.
    ChatPopsBeforeUpload alone(none, [&](const ChatFeatureDependencies& d) {
        offered = bool(d.uploadFile);
        return new QWidget;
    });
    EXPECT_FALSE(offered);
}

// An empty answer has to end the loading state like any other, and a refused deletion has to leave
// the thread listed and pass on the repository's message.
TEST_F(ThreadsFixture, NoConversationsAndFailures)
{
    script({});
    ChatThreadsViewModel model(dependencies(), QStringLiteral("s1"));
    model.load();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    EXPECT_TRUE(model.threads().isEmpty());
    script({thread("a", 1)});
    model.load();
    ASSERT_TRUE(processEventsUntil([&] { return model.threads().size() == 1; }));
    {
        std::lock_guard lock(listing->mutex);
        listing->failDelete = true;
    }
    model.deleteThread("a");
    // The list is compared only once the error is in, so the check holds whether the thread was
    // never removed or was put back.
    ASSERT_TRUE(processEventsUntil([&] { return model.errorMessage().has_value(); }));
    EXPECT_EQ(model.errorMessage(), "Not deleted.");
    EXPECT_EQ(ids(model.threads()), QStringList{"a"});
}

// A learner's 2,000 conversations in the smallest window: the rows made are those near the view at
// the first paint and after a scroll to the end, the list read again makes no row again, and the
// keyboard's End and Home reach the rows not made.
TEST_F(ThreadsFixture, ALongListMakesOnlyTheRowsNearTheViewAndTheKeyboardReachesTheRest)
{
    constexpr int count = 2000;
    QList<ChatThread> threads;
    // c0 gets minute 2000 and c1999 minute 1, so newest first runs from c0 to c1999, and the first
    // and last keys are the two ends.
    for (int i = 0; i < count; ++i)
        threads << thread(QStringLiteral("c%1").arg(i), count - i, QStringLiteral("Conversation %1").arg(i));
    script(threads);
    script(threads);
    view.reset(ChatThreadsView::inNavigationStack({.dependencies = dependencies(), .setId = "s1",
                                                  .services = {clock, random, preferences, false, nullptr}}));
    view->resize(smallestWindow);
    view->show();
    auto* rows = view->findChild<SorvelLazyColumn*>("chat.threads.rows");
    ASSERT_NE(rows, nullptr);
    // keys() covers all 2,000 conversations, with or without a widget, so this waits for the
    // answer and not for rows to be made.
    ASSERT_TRUE(processEventsUntil([&] { return rows->keys().size() == count; }));
    settle();
    QScrollArea* area = nullptr;
    // Stops at the nearest scroll area above the column.
    for (QWidget* up = rows->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    const int viewHeight = area->viewport()->height();
    // The bound is worked out from the height of the view plus its margin and the shortest row
    // made. It needs the settled layout, as both heights come from it.
    const int near = rowsReaching(viewHeight + columnMargin(viewHeight), shortestOf(rows->madeRows()));
    // Used below as a running total, which rows made later add to.
    const qsizetype first = rows->madeCount();
    RecordProperty("rowsMadeOnceShownAndSettled", int(first));
    RecordProperty("rowsNearTheView", near);
    EXPECT_LE(first, near) << "the view and half a viewport below it, of 2,000";

    // The keyboard from the first row to the last, not made, and back.
    ASSERT_EQ(rows->rowWidget(rows->keys().last()), nullptr);
    // madeRows() and madeIndexes() run in parallel: the widget at i shows the key at places[i].
    // The focus may be on the row or on a control inside it; if no made row has it, the result is
    // empty.
    const auto rowOfTheKeyboard = [&]() -> QString {
        const QList<QWidget*> madeRows = rows->madeRows();
        const QList<qsizetype> places = rows->madeIndexes();
        for (qsizetype i = 0; i < madeRows.size(); ++i)
            if (madeRows[i] == QApplication::focusWidget() || madeRows[i]->isAncestorOf(QApplication::focusWidget()))
                return rows->keys().at(places[i]);
        return {};
    };
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->findChild<QAbstractButton*>("chat.threads.row." + rows->keys().first())->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    // Checked before settle(), so the row has to be made and focused within the key press.
    EXPECT_EQ(rowOfTheKeyboard(), rows->keys().last()) << "End reaches the last conversation";
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(rowOfTheKeyboard(), rows->keys().first()) << "Home the first";
    settle();

    QScrollBar* bar = area->verticalScrollBar();
    // Scrolls again on each pass, since the maximum can change as rows are made, and a single jump
    // could then stop short of the end.
    ASSERT_TRUE(processEventsUntil([&] {
        bar->setValue(bar->maximum());
        QWidget* last = rows->rowWidget(rows->keys().last());
        return last && last->isVisibleTo(view.get());
    }));
    settle();
    // With first at 18 and near at 20, for example, a total of up to 38 would pass.
    const qsizetype scrolled = rows->madeCount();
    RecordProperty("rowsMadeAfterTheEnd", int(scrolled));
    EXPECT_LE(scrolled, first + near) << "the end's view and half a viewport above it";

    // A row that is replaced leaves its QPointer null. Together with the unchanged count this
    // shows that the same widgets are still in use.
    QList<QPointer<QWidget>> made;
    for (QWidget* row : rows->madeRows())
        made << row;
    road->post(SorvelDomainEvent::of(SorvelDomainEvent::Area::chats, QStringLiteral("s1")));
    ASSERT_TRUE(processEventsUntil([&] { return listing->allListed(); }));
    settle();
    EXPECT_EQ(rows->madeCount(), scrolled) << "read again, no row is made again";
    for (const QPointer<QWidget>& row : std::as_const(made))
        EXPECT_FALSE(row.isNull());
}

} // namespace
