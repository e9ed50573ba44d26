/*
 * Shows the quiz's help chat and PDF source sheets over a host widget in the demo session and
 * works them with clicks, keys and a mouse drag. A test sets a request on the sheets, finds the
 * pane or viewer that comes up, and then waits on the event loop for what arrives later, such as
 * the composer's text or the sheet's going. Conversation ids are kept by the sheets object, while
 * unsent text lives in a drafts object the test can pass to a second screen. Excerpts handed off
 * by the source sheet collect in the fixture's list.
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"
#include "SorvelPlaces/Assessment/QuizHelpPane.h"
#include "SorvelPlaces/Assessment/QuizSupportSheets.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The sheets over a host widget, with the demo session's chat and documents.
class QuizSupportSheetsTest : public SessionFixture {
protected:
    // The reference returned lasts until the next open() or TearDown, since either one destroys
    // the host that owns the sheets. A test that opens twice has to take the new reference.
    QuizSupportSheets& open(std::shared_ptr<SubjectChatDrafts> drafts = nullptr)
    {
        if (host) {
            // The quiz screen made anew over the same session: its sheets go with the old one.
            host.reset();
            // Lets work queued by the old screen run out before a new screen is built on the same
            // session.
            settleOrFail();
        } else {
            start();
            // Done for the first screen alone, so that a later open() finds the session and what
            // it holds as they were left.
            session->enterDemoMode();
        }
        const SubjectWorkspaceDependencies dependencies =
            environment->sessionScope()->featureDependencyFactory()->makeSubjectWorkspaceDependencies();
        host = std::make_unique<QWidget>();
        host->resize(900, 800);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // The host is the parent and deletes the sheets with itself. The clock is manual and the
        // random source seeded, so a run does not depend on the time of day or on chance.
        sheets = new QuizSupportSheets(
            {
                .chatDependencies = dependencies.chatDependencies,
                .documentsDependencies = dependencies.documentsDependencies,
                .setId = QStringLiteral("demo-set-1"),
                .onExcerptHandoff = [this](const SubjectTabPayload& payload) { handed << payload; },
                .clock = std::make_shared<ManualClock>(),
                .random = std::make_shared<SeededRandom>(3),
                .preferences = dependencies.planDependencies.preferences,
                .drafts = std::move(drafts),
            },
            host.get());
        return *sheets;
    }

    void TearDown() override
    {
        // The widgets go before the base fixture is torn down, while the session that gave them
        // their dependencies is still there.
        host.reset();
        SessionFixture::TearDown();
    }

    std::unique_ptr<QWidget> host;
    // A child of host, not owned here: it dangles once host is reset, until open() sets it again.
    QuizSupportSheets* sheets = nullptr;
    // Payloads in the order the sheets hand them off. The callback that fills it captures the
    // fixture, which outlives the host.
    QList<SubjectTabPayload> handed;
};

} // namespace

TEST_F(QuizSupportSheetsTest, AskAIOpensTheSubjectsChatWithTheQuestionInTheComposerAndDoneClosesIt)
{
    QuizSupportSheets& support = open();
    const QuizQuestionHelpRequest request{.prompt = QStringLiteral("  Why is the sky blue?  "),
                                          .quizId = QStringLiteral("q1"),
                                          .questionId = QStringLiteral("e1"),
                                          .fileHash = QStringLiteral("demo-file-hash"),
                                          .startPage = 3,
                                          .endPage = 4};
    support.setActiveHelpRequest(request);
    // Checked with no wait in between: setting the request has to make the sheet within the same
    // call, and only the chat's content may come later.
    ASSERT_NE(support.helpSheet(), nullptr);
    auto* pane = support.helpSheet()->findChild<QuizHelpPane*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->findChild<ThemedText*>(QStringLiteral("quiz.helpPane.title"))->text(), QStringLiteral("Ask AI"));
    // One header, the pane's, and one way to close, its Done: the sheet adds no title bar.
    for (const char* part : {"sheet.title", "sheet.close"}) {
        QWidget* sheetPart = support.helpSheet()->findChild<QWidget*>(QString::fromLatin1(part));
        // A part that was not made at all passes as well as one that was made and hidden.
        EXPECT_TRUE(!sheetPart || sheetPart->isHidden()) << part << " shown over the pane's own bar";
    }
    ASSERT_TRUE(processEventsUntil([&] { return !pane->chat()->viewModel()->screenState().composerText.isEmpty(); }));
    // The prompt was given with two spaces at both ends and reaches the composer without them.
    EXPECT_EQ(pane->chat()->viewModel()->screenState().composerText, QStringLiteral("Why is the sky blue?"));
    EXPECT_EQ(pane->chat()->viewModel()->screenState().attachments, request.attachments());
    EXPECT_TRUE(pane->chat()->viewModel()->screenState().messages.isEmpty()) << "nothing is sent by itself";

    // The first send makes the conversation, which the host keeps for the question.
    auto* composer = pane->findChild<QPlainTextEdit*>(QStringLiteral("chat.composer"));
    ASSERT_NE(composer, nullptr);
    composer->setFocus();
    QTest::keyClick(composer, Qt::Key_Return);
    // The key joins the quiz id and the question id with a colon, so q1 and e1 give "q1:e1". It
    // appears after the first send, so the test has to wait for it.
    ASSERT_TRUE(processEventsUntil([&] { return support.helpConversationIds().contains(QStringLiteral("q1:e1")); }));
    const QString conversation = support.helpConversationIds().value(QStringLiteral("q1:e1"));
    EXPECT_EQ(pane->chat()->viewModel()->conversationId(), conversation);

    auto* done = pane->findChild<QAbstractButton*>(QStringLiteral("quiz.helpPane.done"));
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().center());
    // Done closes the sheet in a later turn of the event loop. The active request has to be empty
    // by then, or the sheets would still count the question as open.
    ASSERT_TRUE(processEventsUntil([&] { return support.helpSheet() == nullptr; }));
    EXPECT_EQ(support.activeHelpRequest(), std::nullopt);
    EXPECT_EQ(support.helpConversationIds().value(QStringLiteral("q1:e1")), conversation) << "kept after Done";

    // The same question asked again (its ids padded) reopens that conversation.
    QuizQuestionHelpRequest again = request;
    // The padded id has to be trimmed before the key is made. " q1 " then gives "q1:e1" again and
    // finds the stored conversation, where an untrimmed key would start another one.
    again.quizId = QStringLiteral(" q1 ");
    support.setActiveHelpRequest(again);
    ASSERT_NE(support.helpSheet(), nullptr);
    auto* reopened = support.helpSheet()->findChild<QuizHelpPane*>();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->chat()->viewModel()->conversationId(), conversation);
}

// The help chat's "New chat" opens a new, empty chat over the question's, whose Back leads to the
// question's again.
TEST_F(QuizSupportSheetsTest, NewChatInTheHelpChatOpensAnEmptyChatOverIt)
{
    QuizSupportSheets& support = open();
    const QuizQuestionHelpRequest request{.prompt = QStringLiteral("Why?"), .quizId = QStringLiteral("q1"), .questionId = QStringLiteral("e1")};
    support.setActiveHelpRequest(request);
    ASSERT_NE(support.helpSheet(), nullptr);
    auto* pane = support.helpSheet()->findChild<QuizHelpPane*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !pane->chat()->viewModel()->screenState().composerText.isEmpty(); }));
    // Counts the visible chats in the pane, since the question's chat stays in it, hidden, while
    // the new one is shown over it.
    const auto shownChats = [pane] {
        QList<ChatView*> shown;
        for (ChatView* chat : pane->findChildren<ChatView*>())
            if (chat->isVisible())
                shown << chat;
        return shown;
    };
    auto* newChat = pane->chat()->findChild<QAbstractButton*>(QStringLiteral("chat.newChat"));
    ASSERT_NE(newChat, nullptr);
    QTest::mouseClick(newChat, Qt::LeftButton, {}, newChat->rect().center());
    // Waits until a single chat is visible and it is not the question's, so a moment when both are
    // on screen does not end the wait early.
    ASSERT_TRUE(processEventsUntil([&] { return shownChats().size() == 1 && shownChats().first() != pane->chat(); }))
        << "New chat opened nothing";
    const ChatViewModel* fresh = shownChats().first()->viewModel();
    // No conversation id yet, because a conversation is made by the first send. The question's
    // prompt and its attached pages must not leak into this chat either.
    EXPECT_EQ(fresh->conversationId(), std::nullopt);
    EXPECT_EQ(fresh->screenState().composerText, QString());
    EXPECT_TRUE(fresh->screenState().attachments.isEmpty());
    auto* back = pane->findChild<QAbstractButton*>(QStringLiteral("chat.back"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    // Compares the ChatView pointers: Back has to show the very same chat again, which is why its
    // unsent prompt is still in the composer.
    ASSERT_TRUE(processEventsUntil([&] { return shownChats() == QList<ChatView*>{pane->chat()}; }));
    EXPECT_EQ(pane->chat()->viewModel()->screenState().composerText, QStringLiteral("Why?"));
}

// What the learner types in a question's help chat and leaves unsent is kept with the subject's chat
// drafts, as the other chats' drafts are: Done, another question and a quiz screen made anew lose
// none of it, and another question opens on its own prompt.
TEST_F(QuizSupportSheetsTest, AnUnsentHelpQuestionOutlivesItsSheetAndTheQuizScreen)
{
    const auto drafts = std::make_shared<SubjectChatDrafts>();
    // Both questions share the quiz, file and pages and differ in id and prompt, so the question
    // id is what must keep their drafts apart.
    const auto question = [](const char* id, const char* prompt) {
        return QuizQuestionHelpRequest{.prompt = QString::fromLatin1(prompt),
                                       .quizId = QStringLiteral("q1"),
                                       .questionId = QString::fromLatin1(id),
                                       .fileHash = QStringLiteral("demo-file-hash"),
                                       .startPage = 3,
                                       .endPage = 4};
    };
    const QuizQuestionHelpRequest first = question("e1", "Why is the sky blue?");
    // Looks the pane up anew at each call, since sheets and even the whole screen are replaced
    // along the way. It gives null while no help sheet is open, so callers check it before use.
    const auto composerOf = [](QuizSupportSheets& support) -> ChatViewModel* {
        auto* pane = support.helpSheet() ? support.helpSheet()->findChild<QuizHelpPane*>() : nullptr;
        return pane ? pane->chat()->viewModel() : nullptr;
    };
    // A pointer and not a reference, because the last way of leaving puts a new screen in its
    // place. The lambdas below capture it by reference and so follow it to the new one.
    QuizSupportSheets* support = &open(drafts);
    support->setActiveHelpRequest(first);
    ASSERT_NE(composerOf(*support), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return composerOf(*support)->screenState().composerText == "Why is the sky blue?"; }));
    auto* composer = support->helpSheet()->findChild<QPlainTextEdit*>(QStringLiteral("chat.composer"));
    ASSERT_NE(composer, nullptr);
    composer->setFocus();
    // Selecting the prompt first makes the typing replace it, so the draft is the typed words
    // alone.
    composer->selectAll();
    QTest::keyClicks(composer, "Why does light scatter");
    settleOrFail();
    const QString typed = QStringLiteral("Why does light scatter");
    ASSERT_EQ(composerOf(*support)->screenState().composerText, typed);

    struct Leaving {
        const char* name;
        std::function<void()> leave;
    };
    const Leaving leavings[] = {
        {"Done", [&] {
             QTest::mouseClick(support->helpSheet()->findChild<QAbstractButton*>(QStringLiteral("quiz.helpPane.done")), Qt::LeftButton);
             // A failed ASSERT inside a lambda returns from the lambda and not from the test, so
             // the loop's own checks still run after it.
             ASSERT_TRUE(processEventsUntil([&] { return support->helpSheet() == nullptr; }));
         }},
        {"another question", [&] {
             support->setActiveHelpRequest(question("e2", "What is Rayleigh scattering?"));
             ASSERT_NE(composerOf(*support), nullptr);
             EXPECT_TRUE(processEventsUntil([&] {
                 return composerOf(*support)->screenState().composerText == "What is Rayleigh scattering?";
             })) << "another question opens on its own prompt";
         }},
        {"the quiz screen made anew", [&] { support = &open(drafts); }},
    };
    // Each round ends with the first question open again, which the next one needs: Done must have
    // a sheet to close, and the other question must have one to replace.
    for (const Leaving& leaving : leavings) {
        SCOPED_TRACE(leaving.name);
        leaving.leave();
        support->setActiveHelpRequest(first);
        ASSERT_NE(composerOf(*support), nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return composerOf(*support)->screenState().composerText == typed; }))
            << composerOf(*support)->screenState().composerText.toStdString();
        // The chips are the file's pages 3 to 4 from the request. Restoring the typed text must
        // not lose them.
        EXPECT_EQ(composerOf(*support)->screenState().attachments, first.attachments()) << "the chips stay with the text";
    }
}

TEST_F(QuizSupportSheetsTest, ASourceSheetOpensTheViewerAtItsPageAndClosingItByHandHandsNothingOff)
{
    QuizSupportSheets& support = open();
    support.setActivePdfSourceRequest(QuizPdfSourceRequest::make(
        {.fileHash = QStringLiteral("demo-file-hash"), .startPage = 5, .endPage = 9, .targetPage = 7}));
    ASSERT_NE(support.pdfSourceSheet(), nullptr);
    auto* viewer = support.pdfSourceSheet()->findChild<PdfViewerView*>();
    ASSERT_NE(viewer, nullptr);
    // The request counts pages from 1 and the viewer from 0, so target page 7 of the range 5 to 9
    // is index 6.
    EXPECT_EQ(viewer->model().targetPageIndex(), 6);
    // Dismisses the sheet through its host instead of clearing the request, so the sheets have to
    // notice the closing and clear the request themselves.
    SorvelSheetHost::containing(support.pdfSourceSheet())->dismiss();
    ASSERT_TRUE(processEventsUntil([&] { return support.pdfSourceSheet() == nullptr; }));
    // Gives a late handoff time to arrive, since an empty list checked at once would prove little.
    settleOrFail();
    EXPECT_EQ(support.activePdfSourceRequest(), std::nullopt);
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(QuizSupportSheetsTest, AnExcerptFromTheSourceReachesTheChatOnceTheSheetHasGone)
{
    QuizSupportSheets& support = open();
    support.setActivePdfSourceRequest(QuizPdfSourceRequest::make(
        {.fileHash = QStringLiteral("demo-file-hash"), .startPage = 1, .endPage = 1, .targetPage = 1}));
    // A guarded pointer, because the sheet may be deleted while it closes; the check after the
    // handoff accepts a null one as gone.
    const QPointer<QWidget> sheet = support.pdfSourceSheet();
    ASSERT_NE(sheet, nullptr);
    PdfReaderView* reader = nullptr;
    // The reader has to be visible and its page laid out before a drag can hit the text. Loading
    // the document can take a while, hence the longer limit.
    ASSERT_TRUE(processEventsUntil([&] {
        reader = sheet->findChild<PdfReaderView*>(QStringLiteral("reader.pdf"));
        return reader && reader->isVisible() && !reader->pageRectInView(reader->currentPageIndex()).isEmpty();
    }, std::chrono::seconds(10)));
    // Where the sheet rests once it has slid in.
    ASSERT_TRUE(processEventsUntil([] { return !MotionTimeline::anyRunning(); }));
    // A drag across the page's first line, as the learner marks it.
    auto* pages = qobject_cast<QAbstractScrollArea*>(reader->pagesWidget());
    ASSERT_NE(pages, nullptr);
    QWidget* viewport = pages->viewport();
    reader->showPage(reader->currentPageIndex());
    const QRectF page = reader->pageRectInView(reader->currentPageIndex());
    // Page positions below are given on a page 612 units wide. Shown 306 pixels wide, the scale is
    // 0.5 and x = 60 lies 30 pixels from the page's left edge, so the drag meets the same text at
    // any zoom.
    const double scale = page.width() / 612.0;
    // Gives window coordinates, since the mouse events below go to the QWindow and Qt finds the
    // widget under the pointer itself.
    const auto at = [&](double x, double y) {
        return viewport->mapTo(viewport->window(), QPoint(qRound(page.left() + x * scale), qRound(page.top() + y * scale)));
    };
    QWindow* window = viewport->window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, at(60, 116));
    // The step between press and release makes this a drag along one line, at the same height of
    // 116 throughout.
    QTest::mouseMove(window, at(200, 116));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(380, 116));
    QAbstractButton* teach = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        teach = sheet->findChild<QAbstractButton*>(QStringLiteral("reader.excerpt.teach"));
        return teach && teach->isVisible();
    }));
    settleOrFail(); // the bar slides in
    QTest::mouseClick(teach, Qt::LeftButton, {}, teach->rect().center());
    ASSERT_TRUE(processEventsUntil([&] { return !handed.isEmpty(); }));
    settleOrFail();
    EXPECT_TRUE(!sheet || !sheet->isVisible()) << "the sheet went first";
    // Counted after settling, so an excerpt handed off twice would show up here.
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().fileHash, QStringLiteral("demo-file-hash"));
    EXPECT_EQ(handed.first().page, 1);
    EXPECT_EQ(handed.first().chatTeaching, true);
    EXPECT_FALSE(handed.first().chatDraft.value_or(QString()).isEmpty());
    EXPECT_EQ(handed.first().quizId, std::nullopt);
    EXPECT_EQ(support.activePdfSourceRequest(), std::nullopt);
}

// Opened with the keyboard in the window, Ask AI lands in its chat, where the learner asks, not on
// the Done that closes it.
TEST_F(QuizSupportSheetsTest, AskAIOpensWithTheKeyboardInTheChatNotOnDone)
{
    QuizSupportSheets& support = open();
    // Qt reports no focus widget while the application has no active window, so the host is made
    // active before the sheet opens.
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    support.setActiveHelpRequest(QuizQuestionHelpRequest{.prompt = QStringLiteral("Why is the sky blue?"),
                                                          .quizId = QStringLiteral("q1"),
                                                          .questionId = QStringLiteral("e1"),
                                                          .fileHash = QStringLiteral("demo-file-hash"),
                                                          .startPage = 3,
                                                          .endPage = 4});
    ASSERT_NE(support.helpSheet(), nullptr);
    auto* pane = support.helpSheet()->findChild<QuizHelpPane*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !pane->chat()->viewModel()->screenState().composerText.isEmpty(); }));
    // Waits out focus changes that come after the prompt is in, since what counts is where the
    // keyboard ends up.
    settleOrFail();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && pane->chat()->isAncestorOf(focus))
        << "the keyboard is on " << (focus ? focus->objectName().toStdString() : "nothing");
}
