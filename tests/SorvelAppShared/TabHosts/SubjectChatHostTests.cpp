/*
 * Drives the subject chat's host with mouse clicks and key presses, from the composer's plus menu
 * to the upload sheet and back. The fixture makes the host through makeChatTabHost and gives it
 * callbacks that count or record what it asks of the workspace. The test then checks that closing
 * the sheet by hand reports nothing, while starting a quiz from it reports one leave after the
 * sheet has gone. Both helpers need open() to have run, since they work through the host pointer
 * it sets.
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/TabHosts/SubjectChatHost.h"
#include "SorvelAppShared/TabHosts/SubjectTabHosts.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScreen.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The demo subject's chat as the workspace's chat factory makes it.
class SubjectChatHostTest : public SessionFixture {
protected:
    // The caller owns the result, and the host field is a plain pointer to the same widget, usable
    // only while the caller keeps it. The result is null when the factory's widget is not a
    // SubjectChatHost, so the test asserts on it before going on.
    std::unique_ptr<SubjectChatHost> open()
    {
        start();
        session->enterDemoMode();
        const std::shared_ptr<SessionScope> scope = environment->sessionScope();
        SubjectWorkspaceDependencies dependencies = scope->featureDependencyFactory()->makeSubjectWorkspaceDependencies();
        // Puts a counter where the bundle's upload action would be. It has to stay 0, because the
        // host opens its own sheet instead.
        dependencies.chatDependencies.uploadFile = [this] { ++bundleUploads; };
        const SubjectChatContext context{
            .setId = QStringLiteral("demo-set-1"),
            .subjectName = QStringLiteral("Biology 101"),
            .onOpenSurface = [this](SubjectTab) { ++surfaces; },
            .onLeave = [this](const SubjectChatLeave& leave) {
                // Checked inside the callback, at the moment of the leave; a check made afterwards
                // could not tell whether the sheet or the leave came first.
                EXPECT_FALSE(host && host->showingUpload()) << "the sheet has gone first";
                leaves << leave;
            },
            .onClose = [this] { ++closes; },
        };
        // Fetched before the host exists and kept, so that the end of the test can compare it with
        // what the same set id gives then.
        uploads = scope->uploadSessions().viewModelForSet(context.setId);
        std::unique_ptr<SubjectChatHost> made(qobject_cast<SubjectChatHost*>(makeChatTabHost(
            context, dependencies, scope->uploadSessions(),
            [](const std::function<void(const LibraryTree&)>& receive) { receive(LibraryTree::empty()); })));
        host = made.get();
        if (made) {
            made->resize(600, 700);
            made->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
        }
        return made;
    }

    // "Upload a file" from the composer's plus menu.
    void chooseUploadInTheChat()
    {
        auto* plus = host->findChild<QAbstractButton*>(QStringLiteral("chat.plus"));
        ASSERT_NE(plus, nullptr);
        QTest::mouseClick(plus, Qt::LeftButton, {}, plus->rect().center());
        QMenu* menu = nullptr;
        // The menu is a window of its own, not a child found under the host, so it is looked for
        // among the application's top-level widgets while events are processed.
        ASSERT_TRUE(processEventsUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMenu*>(window); shown && shown->isVisible() &&
                                                                 shown->objectName() == QLatin1String("chat.plus.menu"))
                    menu = shown;
            return menu != nullptr;
        }));
        QAction* upload = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("chat.plus.uploadFile"))
                upload = action;
        ASSERT_NE(upload, nullptr);
        // Clicks where the menu has laid the action out, so the choice goes through the menu's own
        // mouse handling.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(upload).center());
        ASSERT_TRUE(processEventsUntil([&] { return host->showingUpload(); }));
    }

    void closeTheSheetByHand()
    {
        QTest::keyClick(host->uploadSheet(), Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] { return !host->showingUpload(); }));
        // Events go on being handled after the sheet has closed, so that a late leave would be
        // recorded before the test counts the leaves.
        settleOrFail();
    }

    SubjectChatHost* host = nullptr;
    std::shared_ptr<UploadViewModel> uploads;
    QList<SubjectChatLeave> leaves;
    int bundleUploads = 0;
    int surfaces = 0;
    int closes = 0;
};

} // namespace

TEST_F(SubjectChatHostTest, TheChatsUploadOpensTheSubjectsUploadSheetAndAQuickQuizLeavesOnceItHasGone)
{
    const auto made = open();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->screen(), nullptr);
    EXPECT_FALSE(made->showingUpload());
    EXPECT_FALSE(made->sheetExit().pending);

    chooseUploadInTheChat();
    auto* screen = made->uploadSheet()->findChild<UploadView*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->accepts(), UploadSourceKind::pdf);
    EXPECT_TRUE(screen->offersWarmup());
    EXPECT_EQ(bundleUploads, 0) << "the bundle's own upload action is dropped";

    // Closed by hand: the chat stays and nothing is asked of the workspace.
    closeTheSheetByHand();
    EXPECT_TRUE(leaves.isEmpty());

    // Two starts before the sheet has finished closing: one leave, with the later quiz.
    chooseUploadInTheChat();
    // No events are processed between the two calls, so the second finds the first exit still
    // under way. "warmup:b" replaces "warmup:a" as the quiz to leave with.
    made->startWarmup(QStringLiteral("warmup:a"));
    made->startWarmup(QStringLiteral("warmup:b"));
    ASSERT_TRUE(processEventsUntil([&] { return !leaves.isEmpty(); }));
    // The wait above stops at the first leave. Settling gives a second one time to arrive, and the
    // size check would then see 2.
    settleOrFail();
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves.first(), (SubjectChatLeave{.tab = SubjectTab::quizzes,
                                                .payload = SubjectTabPayload{.quizId = QStringLiteral("warmup:b")}}));
    // The exit is used up by its leave. Were it still pending, the next closing by hand could send
    // the same quiz again.
    EXPECT_FALSE(made->sheetExit().pending);

    // After the leave, opening and closing the sheet again asks for nothing.
    chooseUploadInTheChat();
    closeTheSheetByHand();
    EXPECT_EQ(leaves.size(), 1);
    EXPECT_EQ(surfaces + closes, 0) << "the host itself never opens a place or closes the chat";
    // Compares shared pointers, so it holds only if the set still has the very model it had before
    // the host was made, after three openings of the sheet.
    EXPECT_EQ(environment->sessionScope()->uploadSessions().viewModelForSet(QStringLiteral("demo-set-1")), uploads);
}
