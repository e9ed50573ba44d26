/*
 * Drives a whole chat screen in an offscreen-style test stack: a question is typed by key events,
 * goes through the view model to a demo repository wrapped so that it can be held, failed once or
 * given a set transcript, and the outcome is read back from named widgets or from the view model's
 * state. The fixture owns the manual clock, the preferences and the recorders that the screen's
 * callbacks write to, and show() wires them together, so a test calls show() before it touches the
 * screen or the scripted repository. Since sends finish asynchronously, tests pump events until a
 * condition holds before they assert. The ChatRows tests need no screen and check the row,
 * indicator and citation rules directly.
 */
#include "ChatFakes.h"
#include "SorvelData/Repositories/DemoChatRepository.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/SetFilesRepositories.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCard.h"
#include "SorvelFeatureChat/ChatView/AssistantTypingIndicator.h"
#include "SorvelFeatureChat/ChatView/ChatFileChoiceStrip.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelFeatureChat/ChatView/CitationChip.h"
#include "SorvelFeatureChat/ChatView/FileSearchConfirmCard.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelMarkdown/TexTesting.h"
#include "SorvelMarkdown/Views/MarkdownInlineText.h"
#include "SorvelMarkdown/Views/MarkdownText.h"
#include "support/LogCapture.h"
#include "support/Settle.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The demo chat, with sends that can be held or made to fail once.
class ScriptedDemoChat final : public ForwardingChatRepository {
public:
    using ForwardingChatRepository::ForwardingChatRepository;
    using ChatRepository::sendMessage;

    // A set transcript replaces the demo's messages for whatever subject and conversation is asked
    // for; both ids are ignored then. An empty but set list counts as a transcript too, as the
    // optional is tested, not its contents.
    QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) override
    {
        return transcript ? *transcript : base->listMessages(setId, conversationId);
    }
    // With no note the screen takes the replies for a tutor's. Otherwise the demo's own note
    // passes through, so a test can compare the label with it.
    std::optional<QString> replyNote() const override { return answersForReal ? std::nullopt : base->replyNote(); }

    // The order matters: a held send waits first and only then looks at failNext, so a test can
    // still decide on failure while the send hangs. A failed send never reaches the demo, which
    // therefore stores nothing of it.
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle style) override
    {
        // Blocks the calling thread until the gate opens. The tests go on pumping events meanwhile
        // and open the gate themselves, so this must run off the thread the test runs on.
        if (hold)
            hold->wait();
        // exchange reads and clears the flag in one step, so exactly one send fails even if two
        // run at once, and a retry right after goes through.
        if (failNext.exchange(false))
            throw SorvelError::unknown(QStringLiteral("scripted"));
        return base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle, style);
    }

    // Not owned. The gate must outlive any send that waits on it; null means sends are not held.
    Gate* hold = nullptr;
    // Atomic because the test sets it on its own thread while a send may read it on another.
    std::atomic<bool> failNext{false};
    std::optional<QList<ChatMessage>> transcript; // what the conversation holds instead of the demo's
    bool answersForReal = false;                  // replies stand as a tutor's answers, with no note
};

// Holds one screen at a time with its surroundings. The callbacks given to the view capture the
// fixture, so the stack has to go before the members they write to, which both the destructor and
// the order of the members see to.
class ChatScreen : public ::testing::Test {
protected:
    ChatScreen()
    {
        // The members are built before this body runs, so the application object does not exist
        // for them yet. That is why stack starts empty and the first widget is made in show().
        ensureCoreApplication();
        Announcer::setShared(announcer);
    }
    ~ChatScreen() override
    {
        // Opened first: a test that ended early may have left a send waiting on the gate, and
        // tearing down the screen with that send still blocked could hang.
        gate.open();
        stack.reset();
        // Cleared only after the stack is gone, so that widgets on their way out still meet this
        // test's announcer and the next test does not inherit it.
        Announcer::setShared(nullptr);
    }

    // Builds new repositories and a new screen, then waits until the conversation has loaded with
    // at least one message, so a transcript passed in must not be empty. As chat and demo are
    // replaced here, hold and failNext have to be set after the call, while opensPlaces has to be
    // set before it. The arguments are the launch flags that the demo repositories read to pick
    // their behaviour.
    ChatView& show(ChatScope scope, QStringList arguments = {}, std::optional<QString> conversationId = QStringLiteral("demo-conv-1"),
                   std::optional<QList<ChatMessage>> transcript = std::nullopt, bool answersForReal = false)
    {
        // The file-choice card offers the files of the session's subjects.
        const auto subjects = std::make_shared<DemoFlashcardSetsRepository>([arguments] { return arguments; }, clock);
        // The subjects repository is shared with the files repository, so both speak of the same
        // subjects. Each lambda holds its own copy of the arguments, as the repositories outlive
        // this call.
        demo = std::make_shared<DemoChatRepository>([arguments] { return arguments; }, std::make_shared<DemoChatThreads>(), clock, subjects,
                                                    std::make_shared<DemoSetFilesRepository>([arguments] { return arguments; }, clock, subjects));
        chat = std::make_shared<ScriptedDemoChat>(demo);
        chat->transcript = std::move(transcript);
        chat->answersForReal = answersForReal;
        ChatFeatureDependencies dependencies{.chatRepository = chat, .studyActivityRepository = activity,
                                             .realtimeClient = realtime};
        dependencies.citationSource = [this](const ChatCitation& citation, const QString& setId) -> QWidget* {
            // Records subject and first page, so a citation of page 1 in demo-set-1 gives
            // "demo-set-1:1".
            cited << setId + u':' + QString::number(citation.pageStart);
            return new QWidget;
        };
        dependencies.openAppLink = [this](const QUrl& url) { appLinks << url.toString(); };
        // The services share the fixture's clock, random source and stores, which lets a test move
        // time by hand. An empty onOpenSurface stands for a host that opens no other place, and
        // that is different from a callback that does nothing.
        auto* view = new ChatView({
            .dependencies = dependencies,
            .scope = std::move(scope),
            .options = {.conversationId = conversationId},
            .services = {clock, random, preferences, false, &pending},
            .onOpenSurface = opensPlaces ? std::function<void(SubjectTab)>([this](SubjectTab tab) { opened << tab; })
                                         : std::function<void(SubjectTab)>(),
            .openInBrowser = [this](const QUrl& url) { browsed << url.toString(); },
        });
        // When a test calls show() again, this assignment destroys the earlier stack, so pointers
        // to its widgets must not be used afterwards.
        stack = std::make_unique<ChatNavigationStack>(view);
        stack->resize(800, 900);
        stack->show();
        screen = view;
        // An EXPECT and not an ASSERT, since a function that returns a value cannot use ASSERT. A
        // screen that never loads is reported here and the test still goes on.
        EXPECT_TRUE(processEventsUntil([&] { return !view->viewModel()->screenState().isLoading &&
                                                    !view->viewModel()->screenState().messages.isEmpty(); }));
        return *view;
    }

    // Finds a widget by object name that is not hidden anywhere between itself and the stack.
    // Hidden ones of the same name are passed over, so a stale row cannot mask the one on show.
    // Gives null if there is none, which the tests also use to assert absence.
    template <class T = QWidget>
    T* shown(const QString& name) const
    {
        for (T* widget : stack->findChildren<T*>(name))
            if (widget->isVisibleTo(stack.get()))
                return widget;
        return nullptr;
    }
    // Pumps events until the widget is on show, and gives false when the time runs out. It looks
    // for a plain QWidget, so the type is checked only by a later call of shown<T>().
    bool waitFor(const QString& name) { return processEventsUntil([&] { return shown(name) != nullptr; }); }
    ChatComposerField* field() const { return screen->composerBar()->composer()->field(); }
    // Goes through the real field with key events, so the Return handling of the composer is
    // covered too. It returns as soon as the keys are delivered, not when the reply is there.
    void type(const QString& text)
    {
        field()->setFocus();
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    QStringList texts() const
    {
        // Read from the view model, which may be ahead of the widgets: a text listed here need not
        // have its row yet, so waiting on it is no proof that the row can be clicked.
        QStringList all;
        for (const ChatMessage& m : screen->viewModel()->screenState().messages)
            all << m.text;
        return all;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // A fixed seed keeps whatever the screen draws from it the same from run to run.
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(7);
    // Declared before preferences, whose initialiser asks it for a path, and so also removed after
    // the store is gone.
    QTemporaryDir directory;
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
    // Takes preferences and clock, so it must stay below both. The view gets its address, which is
    // why it lives in the fixture and not in show().
    PendingGenerationsStore pending{preferences, clock};
    std::shared_ptr<FakeStudyActivity> activity = std::make_shared<FakeStudyActivity>();
    std::shared_ptr<FakeRealtimeClient> realtime = std::make_shared<FakeRealtimeClient>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<DemoChatRepository> demo;
    std::shared_ptr<ScriptedDemoChat> chat;
    Gate gate;
    std::unique_ptr<ChatNavigationStack> stack;
    // The view made by the latest show(). It is not updated when the stack gains another view, so
    // after a push it still means the first one.
    ChatView* screen = nullptr;
    // The host opens the subject's other places (a sheet over a quiz or a reader opens none).
    bool opensPlaces = true;
    // What the host's callbacks were asked for, in the order of the calls. These lists are not
    // cleared by show().
    QList<SubjectTab> opened;
    QStringList cited;
    QStringList appLinks;
    QStringList browsed;
};

// Follows one question from the held send to the reply, then uses what the reply offers: first its
// citation, whose sheet is checked and dismissed, then its review chip.
TEST_F(ChatScreen, SendsByKeysAndShowsTheReplyWithItsCitationAndChip)
{
    show(ChatScope::subject("demo-set-1", "Biology"));
    EXPECT_EQ(texts(), QStringList{"Ask me anything about this subject."});
    // Set between show() and typing, so the send stops before the demo answers and the typing
    // state stays long enough to be checked.
    chat->hold = &gate;
    type("hi");
    ASSERT_TRUE(waitFor("chat.typing"));
    EXPECT_NE(shown("chat.message.sending"), nullptr);
    EXPECT_EQ(shown<AssistantTypingIndicator>("chat.typing")->phrase(), "Thinking…");
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return texts().contains("Demo reply."); }));
    // The reply takes the indicator's place: once its text is in the state, the typing row must
    // already be gone, without another wait.
    EXPECT_EQ(shown("chat.typing"), nullptr);
    // The reply's row is made as the column next lays out.
    ASSERT_TRUE(waitFor("chat.citation.demo-set-1"));
    auto* citation = shown<QAbstractButton>("chat.citation.demo-set-1");
    ASSERT_NE(citation, nullptr);
    // The demo's citation starts and ends on page 1, so the label has the single-page form, and
    // the recorder below gets the same page as "demo-set-1:1".
    EXPECT_EQ(citation->findChild<ThemedText*>("chat.citation.label")->text(), "p. 1");
    citation->click();
    EXPECT_EQ(cited, QStringList{"demo-set-1:1"});
    ASSERT_NE(screen->presentedSheet(), nullptr);
    // Its sheet says what it shows, the cited pages (with the file's name where the chat knows it),
    // not an empty header over the page.
    auto* page = shown("chat.pdfPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->accessibleName(), "p. 1");
    // From here on this local hides the fixture's texts() within the test.
    const QList<ThemedText*> texts = page->findChildren<ThemedText*>();
    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [](const ThemedText* text) { return text->isVisible() && text->text() == "p. 1"; }))
        << "the header shows no title";
    // The sheet lies over the chat, so it is dismissed before the chip beneath it is used.
    SorvelSheetHost::containing(screen->presentedSheet())->dismiss();
    auto* review = shown<QAbstractButton>("chat.surface.review");
    ASSERT_NE(review, nullptr);
    review->click();
    // The review chip leads to the flashcards tab, and one click must ask for it exactly once.
    EXPECT_EQ(opened, QList<SubjectTab>{SubjectTab::flashcards});
}

// A chat whose host opens no other place (the quiz's help, the reader's ask sheet) offers no chip to
// one under a reply: "Open Review" there would do nothing. The reply keeps its citation.
TEST_F(ChatScreen, AChatThatOpensNoPlaceOffersNoChipToOne)
{
    // show() reads this when it builds the view, so setting it later would change nothing.
    opensPlaces = false;
    show(ChatScope::subject("demo-set-1", "Biology"));
    type("hi");
    ASSERT_TRUE(processEventsUntil([&] { return texts().contains("Demo reply."); }));
    // Without the row on show, the checks for missing chips would pass simply because nothing had
    // been drawn yet.
    ASSERT_TRUE(waitFor("chat.citation.demo-set-1")) << "the reply's row is made";
    // Lets any remaining layout finish, so a chip that appears a little after the citation would
    // still be caught.
    settleOrFail();
    for (const char* chip : {"chat.surface.review", "chat.surface.documents", "chat.surface.plan", "chat.surface.mastery"})
        EXPECT_EQ(shown(chip), nullptr) << chip;
    EXPECT_TRUE(opened.isEmpty());
}

// Where the learner asks, the demo says before anything is sent that its replies answer nothing
// asked, under the question being typed; a tutor that answers says nothing of the kind.
TEST_F(ChatScreen, TheDemoSaysWhereTheLearnerAsksThatItsRepliesAnswerNothing)
{
    for (const bool answersForReal : {false, true}) {
        SCOPED_TRACE(answersForReal ? "a tutor" : "the demo");
        // The second pass replaces the first pass's screen, so the note looked up next belongs to
        // the current one.
        show(ChatScope::subject("demo-set-1", "Biology"), {}, QStringLiteral("demo-conv-1"), std::nullopt, answersForReal);
        auto* note = shown<ThemedText>("chat.replyNote");
        if (answersForReal) {
            EXPECT_EQ(note, nullptr);
            continue;
        }
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), *demo->replyNote());
        EXPECT_TRUE(note->text().contains("same sample reply")) << note->text().toStdString();
        const QWidget* composer = screen->composerBar();
        // Both points are mapped to the view, since the note and the composer may have different
        // parents. The note's top edge must be at or below the composer's bottom edge.
        EXPECT_GE(note->mapTo(screen, QPoint(0, 0)).y(), composer->mapTo(screen, QPoint(0, composer->height())).y());
    }
}

// A reply's list items whose formulas are typeset after the row was measured (a cold cache) grow
// to the images' height, and the message below moves down with them.
TEST_F(ChatScreen, ListItemsWhoseFormulasArriveLatePushDownTheMessagesBelow)
{
    // Without a working TeX setup no formula image would ever arrive, and the wait below could
    // only time out.
    if (const auto skip = texSkipReason())
        GTEST_SKIP() << *skip;
    // Formulas no earlier run has typeset, taller than the text.
    const QString tag = QString::number(QRandomGenerator::global()->generate());
    // The random tag becomes the subscript, so tag 123 ends the formula in _{123}. That makes the
    // source new in each run, and a cached image would hide the late growth this test is about.
    const QString tall = "$\\begin{pmatrix}a\\\\b\\\\c\\end{pmatrix}_{" + tag + "}$";
    QList<ChatMessage> transcript;
    for (const auto& [role, text] : {std::pair{ChatRole::user, QStringLiteral("Show me the vectors.")},
                                     std::pair{ChatRole::assistant, "Here they are:\n\n- first " + tall + " of them\n- second " +
                                                                        tall + "\n\n1. numbered " + tall + "\n\nThat is all."},
                                     std::pair{ChatRole::user, QStringLiteral("Thanks.")}}) {
        ChatMessage m;
        // The size before the append gives the ids m0, m1 and m2, and the same number sets the
        // times one second apart, so order by time and order by position agree.
        m.id = QStringLiteral("m%1").arg(transcript.size());
        m.role = role;
        m.text = text;
        m.createdAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()).addSecs(transcript.size());
        transcript.append(m);
    }
    ChatView& view = show(ChatScope::subject("demo-set-1", "Biology"), {}, QStringLiteral("demo-conv-1"), transcript);
    // A width unlike the one of the first layout, so the texts must be measured again as well as
    // grow.
    stack->resize(1000, 700);
    ASSERT_TRUE(processEventsUntil([&] { return view.row("m1") && view.row("m2"); }));
    QWidget* reply = view.row("m1");
    const auto items = reply->findChildren<MarkdownInlineText*>();
    // Five texts: the opening line, two bullets, the numbered item and the closing line. The three
    // list items carry one formula each.
    ASSERT_EQ(items.size(), 5);
    ASSERT_TRUE(processEventsUntil([&] {
        return std::all_of(items.begin(), items.end(), [](const MarkdownInlineText* item) {
            // A formula is written between two dollar signs, so half their count is the number of
            // images to expect: 2 / 2 = 1 for a list item and 0 for the plain lines, which are
            // ready at once.
            return item->shownFormulaCount() == item->text().count(u'$') / 2;
        });
    }, std::chrono::seconds(20)));
    // Gives the first thing wrong with the layout, or an empty string. It measures anew at each
    // call, so it serves both as the condition to wait for and as the message when the wait fails.
    const auto fault = [&]() -> QString {
        for (qsizetype k = 0; k < items.size(); ++k) {
            const MarkdownInlineText* item = items[k];
            // A text still at its height from before the images came is lower than what it now
            // needs for the same width, and would cut off or overlap.
            if (item->height() != item->heightForWidth(item->width()))
                return QString("text %1 is %2 high, needs %3").arg(k).arg(item->height()).arg(item->heightForWidth(item->width()));
        }
        const QWidget* last = items.last();
        // The bottom edge of the reply's last text, mapped to the parent of the rows so that it
        // can be compared with the next row's y().
        const int end = last->mapTo(reply->parentWidget(), QPoint(0, last->height())).y();
        if (view.row("m2")->y() < end)
            return QString("the next message starts at %1, over the reply ending at %2").arg(view.row("m2")->y()).arg(end);
        return {};
    };
    // The result is not looked at here: if the layout never comes right, the check below fails and
    // prints what is wrong.
    processEventsUntil([&] { return fault().isEmpty(); }, std::chrono::seconds(2));
    EXPECT_EQ(fault().toStdString(), "");
}

// A conversation that repeats an id lists it once, where and as it first came; an action's outcome
// is left out; the rest keep their order. In a long conversation too, where the rows are made from
// the newest as they come into view.
TEST_F(ChatScreen, ARepeatedIdIsListedOnceWhereItFirstCame)
{
    // Gives all messages the same time, so nothing but their position in the list can decide the
    // order.
    const auto message = [](const QString& id, ChatRole role, const QString& text) {
        ChatMessage m;
        m.id = id;
        m.role = role;
        m.text = text;
        m.createdAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
        return m;
    };
    // 0 gives a list of only the six messages below, and 600 puts a long history before them.
    for (const int earlier : {0, 600}) {
        SCOPED_TRACE(earlier);
        QList<ChatMessage> transcript;
        for (int i = 0; i < earlier; ++i)
            transcript.append(message(QStringLiteral("e%1").arg(i), ChatRole::user, QStringLiteral("Earlier %1").arg(i)));
        ChatMessage outcome = message("o1", ChatRole::assistant, "Done");
        outcome.ui = ChatMessagePayload{{{QStringLiteral("kind"), AnyCodable::string("action_outcome")}}};
        // Six entries come down to three rows: the second q1 and the second a1 are repeats and o1
        // is an outcome, which leaves q1, a1, q2. The repeats have other texts, so the checks can
        // tell which one was kept.
        transcript << message("q1", ChatRole::user, "First question") << message("a1", ChatRole::assistant, "First answer")
                   << message("q1", ChatRole::user, "Repeated question") << outcome
                   << message("q2", ChatRole::user, "Second question") << message("a1", ChatRole::assistant, "Repeated answer");
        ChatView& view = show(ChatScope::subject("demo-set-1", "Biology"), {}, QStringLiteral("demo-conv-1"), transcript);
        ASSERT_TRUE(processEventsUntil([&] { return view.row("q1") && view.row("a1") && view.row("q2"); }));
        EXPECT_EQ(view.row("q1")->message().text, "First question");
        EXPECT_EQ(view.row("a1")->message().text, "First answer");
        EXPECT_EQ(view.row("o1"), nullptr);
        EXPECT_LT(view.row("q1")->y(), view.row("a1")->y());
        EXPECT_LT(view.row("a1")->y(), view.row("q2")->y());
        QStringList listed;
        // The earlier messages are left out, since how many of them have rows depends on what has
        // come into view. Hidden rows do not count as listed.
        for (const ChatMessageRow* row : view.findChildren<ChatMessageRow*>())
            if (!row->isHidden() && !row->message().id.startsWith(u'e'))
                listed << row->message().id;
        // findChildren follows the object tree and not the screen, so the list is sorted and only
        // shows that each id has one row. The order on screen is checked by the y positions above.
        listed.sort();
        EXPECT_EQ(listed, QStringList({"a1", "q1", "q2"})) << "one row an id";
    }
}

// A failed send keeps its message with a retry, and the retried message can then be edited, which
// sends the new text.
TEST_F(ChatScreen, AFailedSendOffersRetryAndEditResends)
{
    show(ChatScope::subject("demo-set-1", "Biology"));
    // Only the first send fails, as the flag clears itself, so the retry reaches the demo without
    // further setup.
    chat->failNext = true;
    type("first");
    ASSERT_TRUE(waitFor("chat.message.failed"));
    EXPECT_EQ(shown<ThemedText>("chat.message.failed")->text(), "Failed to send");
    shown<QAbstractButton>("chat.message.retry")->click();
    ASSERT_TRUE(processEventsUntil([&] { return texts().contains("Demo reply."); }));
    EXPECT_EQ(shown("chat.message.failed"), nullptr);

    // Edit from the menu of the sent message, by keys.
    QString sentId;
    // Runs to the end without a break, so the last user message wins.
    for (const ChatMessage& m : screen->viewModel()->screenState().messages)
        if (m.role == ChatRole::user)
            sentId = m.id;
    ChatMessageRow* row = screen->row(sentId);
    ASSERT_NE(row, nullptr);
    // The keyboard reason is what the menu key produces, so this covers opening the menu without a
    // mouse.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10));
    QCoreApplication::sendEvent(row, &menuKey);
    auto* menu = stack->findChild<QMenu*>("chat.message.menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return menu->isVisible(); }));
    // Down selects the first entry that can be chosen and Return triggers it. The test relies on
    // that entry being the edit, so a new entry above it would break this step.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return screen->presentedSheet() && screen->presentedSheet()->isVisible(); }));
    auto* edit = screen->presentedSheet()->findChild<QLineEdit*>("chat.edit.field");
    EXPECT_EQ(edit->text(), "first");
    edit->selectAll();
    QTest::keyClicks(edit, "second");
    auto* save = screen->presentedSheet()->findChild<SorvelButton*>("chat.edit.save");
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Space);
    // The new text can be listed before its send is over, so the wait also asks for isSending to
    // be false and the test does not end in the middle of a send.
    ASSERT_TRUE(processEventsUntil([&] { return texts().contains("second") && !screen->viewModel()->screenState().isSending; }));
}

// The new chat is a second view pushed over the first. The first stays alive beneath it and must
// be ready to open another once the new one is popped.
TEST_F(ChatScreen, NewChatOpensAFreshScreenOnTheStack)
{
    show(ChatScope::subject("demo-set-1", "Biology"));
    auto* plus = shown<QAbstractButton>("chat.newChat");
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->accessibleName(), "New chat");
    plus->click();
    ASSERT_EQ(stack->depth(), 2);
    auto* fresh = qobject_cast<ChatView*>(stack->top());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, screen);
    // The fresh screen has no conversation yet, which is why it shows its empty state and not the
    // demo's messages.
    EXPECT_EQ(fresh->viewModel()->conversationId(), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return fresh->findChild<QWidget*>("chat.empty")->isVisibleTo(fresh); }));
    stack->pop();
    // Popping must also reset the first view's request for a new chat. That happens while events
    // are processed, so it is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return !screen->viewModel()->opensNewChat(); }));
}

// Follows a file choice through its two ways of being answered: first on the card in the chat, by
// keyboard, then from the strip's sheet, which asks again with the other files.
TEST_F(ChatScreen, AFileQuestionInAnAllSubjectsChatIsAnsweredAndChangedFromTheStrip)
{
    show(ChatScope::all(), {"-ui-testing-chat-scope", "-ui-testing-file-choice"});
    type("where is osmosis?");
    ASSERT_TRUE(waitFor("chat.fileChoice"));
    EXPECT_EQ(shown<ThemedText>("chat.fileChoice.title")->text(), "Search these files?");
    auto* preselected = shown<QAbstractButton>("chat.fileChoice.row.demo-file-hash");
    ASSERT_NE(preselected, nullptr);
    EXPECT_TRUE(preselected->isChecked());
    // Exactly one announcement: a card that is laid out or refreshed again must not be read out
    // twice.
    EXPECT_EQ(announcer->announcements.count("Search these files?"), 1);
    // Answered by the keyboard: the card gives way to its receipt, and the keyboard goes on to the
    // composer, where the next question is written, not onto that line of text.
    stack->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus check below needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    auto* confirm = shown<QAbstractButton>("chat.fileChoice.confirm");
    KeyboardConventions::giveKeyboardWithRing(confirm);
    QTest::keyClick(confirm, Qt::Key_Space);
    ASSERT_TRUE(waitFor("chat.fileChoice.receipt"));
    EXPECT_EQ(shown<ThemedText>("chat.fileChoice.receipt")->text(), "Searched: Demo.pdf");
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field(); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    ASSERT_TRUE(waitFor("chat.fileChoice.strip"));
    EXPECT_EQ(shown<ThemedText>("chat.fileChoice.stripText")->text(), "Searching: Demo.pdf");

    // The sheet answers again: its card opens in full, without "Don't ask again", and closes first.
    const qsizetype before = screen->viewModel()->screenState().messages.size();
    shown<QAbstractButton>("chat.fileChoice.stripChange")->click();
    // Confirming may delete the sheet. The guarded pointer then turns null, so the check after the
    // click can ask for either gone or hidden.
    QPointer<QWidget> sheet = screen->presentedSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->findChild<QAbstractButton*>("chat.fileChoice.row.demo-file-hash"), nullptr);
    const QWidget* dontAsk = sheet->findChild<QWidget*>("chat.fileChoice.dontAsk");
    // Both not made and made but hidden are accepted, since the learner sees the same.
    EXPECT_TRUE(!dontAsk || !dontAsk->isVisibleTo(sheet)) << "the sheet offers Don't ask again";
    sheet->findChild<QAbstractButton*>("chat.fileChoice.confirm")->click();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // More messages alone may mean only that the send has begun, so the wait also asks for it to
    // be over before the error is checked.
    ASSERT_TRUE(processEventsUntil([&] { return screen->viewModel()->screenState().messages.size() > before &&
                                                !screen->viewModel()->screenState().isSending; }));
    EXPECT_EQ(screen->viewModel()->screenState().errorMessage, std::nullopt);
    ASSERT_TRUE(waitFor("chat.fileChoice.strip"));
}

// The flags make the demo answer with an action card. The card runs from confirm to "Done" to undo
// to "Undone", and each step waits for the button or status that the one before it brings.
TEST_F(ChatScreen, ASuggestedChangeIsConfirmedAndUndone)
{
    show(ChatScope::all(), {"-ui-testing-chat-scope", "-ui-testing-chat-actions"});
    type("make an exams folder");
    ASSERT_TRUE(waitFor("chat.action.confirm"));
    shown<QAbstractButton>("chat.action.confirm")->click();
    ASSERT_TRUE(processEventsUntil([&] {
        auto* status = shown<ThemedText>("chat.action.status");
        // The status may not be on show yet while the action runs, so null means keep waiting.
        return status && status->text() == "Done";
    }));
    ASSERT_TRUE(waitFor("chat.action.undo"));
    shown<QAbstractButton>("chat.action.undo")->click();
    ASSERT_TRUE(processEventsUntil([&] {
        auto* status = shown<ThemedText>("chat.action.status");
        return status && status->text() == "Undone";
    }));
}

// Five links, three fates: https goes to the browser, the app's own scheme to the app, and http,
// file and javascript are refused. Each refusal is logged without the link itself.
TEST_F(ChatScreen, LinksGoOnlyWhereTheyMay)
{
    show(ChatScope::subject("demo-set-1", "Biology"));
    // Made before the first link is opened, so that it catches every refusal.
    LogCapture log;
    screen->openLink(QUrl("https://any.example.org/page"));
    screen->openLink(QUrl("sorvel://subjects/demo-set-1?tab=plan"));
    screen->openLink(QUrl("http://example.org/page"));
    screen->openLink(QUrl("file:///etc/passwd"));
    screen->openLink(QUrl("javascript:alert(1)"));
    EXPECT_EQ(browsed, QStringList{"https://any.example.org/page"});
    EXPECT_EQ(appLinks, QStringList{"sorvel://subjects/demo-set-1?tab=plan"});
    const QString written = log.everything().join(u'\n');
    EXPECT_EQ(written.count("chat.link.refused"), 3);
    // A link can carry private parts, so neither a refused path nor a host may turn up in the log.
    EXPECT_FALSE(written.contains("passwd"));
    EXPECT_FALSE(written.contains("example.org"));
}

// A link is offered to pdfPageLink before the usual rules: a widget from it is shown in a sheet
// and ends the matter, while null lets the link go on to the browser.
TEST_F(ChatScreen, ThePageLinkComesFirst)
{
    // Called for the chat repository it makes, which the separate view below uses. The screen it
    // shows plays no part.
    show(ChatScope::subject("demo-set-1", "Biology"));
    QStringList asked;
    ChatFeatureDependencies withPages{.chatRepository = chat, .realtimeClient = realtime};
    withPages.pdfPageLink = [&](const QUrl& url, const QString& setId) -> QWidget* {
        // Noted before the decision, so the count of 2 shows that the second link was asked about
        // too, although it ended in the browser.
        asked << setId + u' ' + url.toString();
        return url.path().endsWith(".pdf") ? new QWidget : nullptr;
    };
    ChatView view({.dependencies = withPages, .scope = ChatScope::subject("demo-set-1", "Biology"),
                   .services = {clock, random, preferences, false, &pending},
                   .openInBrowser = [this](const QUrl& url) { browsed << url.toString(); }});
    view.openLink(QUrl("https://files.example.org/notes.pdf"));
    EXPECT_NE(view.presentedSheet(), nullptr);
    view.openLink(QUrl("https://files.example.org/page"));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(browsed, QStringList{"https://files.example.org/page"});
}

// Covers the banner's two states, the exact time the second one stays, and a new loss of
// connection that cuts that time short.
TEST_F(ChatScreen, TheBannerFollowsTheConnection)
{
    show(ChatScope::subject("demo-set-1", "Biology"));
    EXPECT_EQ(shown("chat.banner.reconnecting"), nullptr);
    realtime->deliver(TovoRealtimeEvent{TovoRealtimeEvent::ConnectionChanged{false}});
    ASSERT_TRUE(waitFor("chat.banner.reconnecting"));
    realtime->deliver(TovoRealtimeEvent{TovoRealtimeEvent::ConnectionChanged{true}});
    ASSERT_TRUE(waitFor("chat.banner.reconnected"));
    EXPECT_EQ(shown("chat.banner.reconnecting"), nullptr);
    // The banner's wait must be on the manual clock before time moves. An advance made earlier
    // would not count towards it, and the banner would stay.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() > 0; }));
    // 1799 ms leaves it on show and one more takes it away, which fixes the time at 1800 ms.
    clock->advance(std::chrono::milliseconds(1799));
    settleOrFail();
    EXPECT_NE(shown("chat.banner.reconnected"), nullptr);
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return shown("chat.banner.reconnected") == nullptr; }));

    // Lost again while "Reconnected" shows: it goes at once.
    realtime->deliver(TovoRealtimeEvent{TovoRealtimeEvent::ConnectionChanged{false}});
    // Lost and regained with no event processing between, so both changes are handled close
    // together, and the banner must end on the last one.
    realtime->deliver(TovoRealtimeEvent{TovoRealtimeEvent::ConnectionChanged{true}});
    ASSERT_TRUE(waitFor("chat.banner.reconnected"));
    // The clock is not moved here, so the "Reconnected" banner can go only because of the new loss
    // and not because its time is up.
    realtime->deliver(TovoRealtimeEvent{TovoRealtimeEvent::ConnectionChanged{false}});
    ASSERT_TRUE(waitFor("chat.banner.reconnecting"));
    EXPECT_EQ(shown("chat.banner.reconnected"), nullptr);
}

// Awaiting takes an assistant message that is pending, not streaming, and holds nothing but blanks
// or a lone ellipsis; each refused case breaks at least one of these.
TEST(ChatRows, WhichMessagesAreAwaitingOrHidden)
{
    const auto message = [](ChatRole role, const QString& text, std::optional<bool> pending, std::optional<bool> streaming = {}) {
        ChatMessage m;
        m.role = role;
        m.text = text;
        m.pending = pending;
        m.streaming = streaming;
        return m;
    };
    EXPECT_TRUE(ChatMessageRow::isAwaitingReply(message(ChatRole::assistant, "  \n", true)));
    EXPECT_TRUE(ChatMessageRow::isAwaitingReply(message(ChatRole::assistant, "\u2026", true)));
    // The same ellipsis as above, but streaming: the reply has begun, so it is shown as text and
    // not as waiting.
    EXPECT_FALSE(ChatMessageRow::isAwaitingReply(message(ChatRole::assistant, "\u2026", true, true)));
    EXPECT_FALSE(ChatMessageRow::isAwaitingReply(message(ChatRole::assistant, "Half", true, true)));
    EXPECT_FALSE(ChatMessageRow::isAwaitingReply(message(ChatRole::system, "", true)));
    EXPECT_FALSE(ChatMessageRow::isAwaitingReply(message(ChatRole::assistant, "", std::nullopt)));

    const auto withUi = [](AnyCodable::Object raw) {
        ChatMessage m;
        m.ui = ChatMessagePayload{std::move(raw)};
        return m;
    };
    const auto kind = [](const char* k) { return std::pair{QStringLiteral("kind"), AnyCodable::string(k)}; };
    // An outcome is hidden whatever else it holds. A file choice is hidden only when it is
    // confirmed and names no searched files, as there is then nothing to put on its receipt; an
    // unanswered one stays.
    EXPECT_TRUE(ChatView::isHiddenMessage(withUi({kind("action_outcome")})));
    EXPECT_TRUE(ChatView::isHiddenMessage(withUi({kind("file_choice"), {"state", AnyCodable::string("confirmed")}})));
    EXPECT_FALSE(ChatView::isHiddenMessage(withUi(
        {kind("file_choice"), {"state", AnyCodable::string("confirmed")},
         {"searched", AnyCodable::array({AnyCodable::object({{"subjectId", AnyCodable::string("s")},
                                                             {"fileHash", AnyCodable::string("h")},
                                                             {"label", AnyCodable::string("a.pdf")}})})}})));
    EXPECT_FALSE(ChatView::isHiddenMessage(withUi({kind("file_choice")})));
    EXPECT_FALSE(ChatView::isHiddenMessage(ChatMessage{}));
}

TEST(ChatRows, TypingPhrasesByTheWait)
{
    // A phrase gives way the moment its time is up: at 2 s the first still stands, at 3 s the
    // second is there. After the last change the phrase stays, however long the wait, as 600 s
    // shows.
    const QList<std::pair<double, QString>> table{{0, "Thinking…"},      {2, "Thinking…"},   {3, "Reading your docs…"},
                                                  {5.6, "Mulling…"},      {10, "Writing a careful answer…"},
                                                  {16, "Still going — almost there…"}, {600, "Still going — almost there…"}};
    for (const auto& [seconds, phrase] : table)
        EXPECT_EQ(AssistantTypingIndicator::phrases()[AssistantTypingIndicator::phraseIndexAfter(seconds)].text, phrase)
            << seconds;
}

TEST(ChatRows, TheIndicatorChangesItsPhraseOnTheClock)
{
    auto clock = std::make_shared<ManualClock>();
    AssistantTypingIndicator indicator(clock);
    indicator.show();
    // The indicator keeps two waits on the clock while it is shown. Both must be registered before
    // time moves, or the advance would miss one.
    ASSERT_TRUE(clock->waitForSleepers(2));
    clock->advance(std::chrono::milliseconds(2000));
    settleOrFail();
    EXPECT_EQ(indicator.phrase(), "Thinking…");
    clock->advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(processEventsUntil([&] { return indicator.phrase() == "Reading your docs…"; }));
    // Each phrase for its own time, then the last one stays.
    for (const qsizetype index : {1, 2, 3}) {
        // The next wait starts only after the phrase has changed, so both are awaited before the
        // clock moves again. Without this an advance could pass before the new wait exists, and
        // the phrase would stand still.
        ASSERT_TRUE(processEventsUntil([&] { return indicator.phraseIndex() == index && clock->sleeperCount() == 2; }));
        clock->advance(std::chrono::milliseconds(qint64(AssistantTypingIndicator::phrases()[index].seconds * 1000)));
    }
    ASSERT_TRUE(processEventsUntil([&] { return indicator.phrase() == "Still going — almost there…"; }));
    indicator.hide();
    // Hiding must end the waits too; otherwise an indicator out of sight would go on running on
    // the clock.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
}

// Equal pages give one number and different ones a range. The pages are printed as they come, so 9
// to 4 is not turned round. Without a file name the spoken form drops the name together with its
// comma.
TEST(ChatRows, CitationLabels)
{
    ChatCitation one{.fileHash = "h", .pageStart = 12, .pageEnd = 12};
    ChatCitation span{.fileHash = "h", .pageStart = 3, .pageEnd = 5};
    ChatCitation backwards{.fileHash = "h", .pageStart = 9, .pageEnd = 4};
    EXPECT_EQ(CitationChip::pageLabel(one), "p. 12");
    EXPECT_EQ(CitationChip::pageLabel(span), "p. 3–5");
    EXPECT_EQ(CitationChip::pageLabel(backwards), "p. 9–4");
    EXPECT_EQ(CitationChip::spokenName(one, QStringLiteral("Biology notes")), "Citation Biology notes, p. 12");
    EXPECT_EQ(CitationChip::spokenName(span, std::nullopt), "Citation p. 3–5");
}

} // namespace

namespace {

// A request puts its own attachments first, keeps the photos in their order and drops other
// attachments, so photo, old PDF, photo becomes chapter, photo, photo. The typed text changes only
// if the request brings a draft.
TEST_F(ChatScreen, AContextRequestSetsTheAttachmentsKeepingPhotosAndItsDraft)
{
    show(ChatScope::subject("demo-set-1", "Biology"));
    ChatViewModel& model = *screen->viewModel();
    const ChatAttachment photo{ChatAttachment::Image{"p1", "Image 1.png"}};
    const ChatAttachment oldPdf{ChatAttachment::Pdf{"old", "Old.pdf"}};
    const ChatAttachment chapter{ChatAttachment::PdfChapter{.fileHash = "h", .chapterId = "c", .label = "Osmosis",
                                                            .startPage = 3, .endPage = 9}};
    model.setAttachments({photo, oldPdf, ChatAttachment{ChatAttachment::Image{"p2", "Image 2.png"}}});
    model.setComposerText(QStringLiteral("typed"));
    // No draft in this one, so the text typed before has to survive.
    const auto request = ChatContextRequest::make({chapter}, std::nullopt, *random);
    screen->setContextRequest(request);
    EXPECT_EQ(model.screenState().attachments,
              (QList<ChatAttachment>{chapter, photo, ChatAttachment{ChatAttachment::Image{"p2", "Image 2.png"}}}));
    EXPECT_EQ(model.screenState().composerText, "typed");
    // The same request again changes nothing; a new one with the same contents applies again.
    model.setAttachments({});
    screen->setContextRequest(request);
    EXPECT_TRUE(model.screenState().attachments.isEmpty());
    screen->setContextRequest(ChatContextRequest::make({chapter}, QStringLiteral("Explain this"), *random));
    EXPECT_EQ(model.screenState().attachments, QList<ChatAttachment>{chapter});
    // This request brings a draft, which replaces the text that was typed.
    EXPECT_EQ(model.screenState().composerText, "Explain this");
}

} // namespace

// A photo's refusal shows on the line kept for it between the messages and the composer: the
// messages and the composer stay where they were.
TEST_F(ChatScreen, APhotosRefusalMovesNeitherTheMessagesNorTheComposer)
{
    ChatView& view = show(ChatScope::subject("demo-set-1", "Biology"));
    auto* messages = shown("chat.messages");
    ASSERT_NE(messages, nullptr);
    // The first layout must be over before positions are taken, or its late moves would look like
    // the refusal's doing.
    settleOrFail();
    // Position and size are both kept, in the stack's coordinates: a list that stays in place but
    // gets shorter would be a change too.
    const QRect list(messages->mapTo(stack.get(), QPoint()), messages->size());
    const QPoint composer = view.composerBar()->mapTo(stack.get(), QPoint());
    // Set straight on the model, so no photo has to be picked or read for the line to appear.
    view.viewModel()->photos().setImageSelectionError(QStringLiteral("This photo could not be read."));
    ASSERT_TRUE(waitFor("chat.imageError"));
    // The line can be on show before the layout around it has finished, so a shift that comes
    // later is caught as well.
    settleOrFail();
    EXPECT_EQ(QRect(messages->mapTo(stack.get(), QPoint()), messages->size()), list);
    EXPECT_EQ(view.composerBar()->mapTo(stack.get(), QPoint()), composer);
    QWidget* line = shown("chat.imageError");
    // QRect::bottom() is top + height - 1, so a list from 0 with height 700 gives 699, and a line
    // that starts right under it at 700 passes.
    EXPECT_GE(line->mapTo(stack.get(), QPoint()).y(), list.bottom()) << "under the messages";
    EXPECT_LE(line->mapTo(stack.get(), QPoint(0, line->height())).y(), composer.y()) << "over the composer";
}
