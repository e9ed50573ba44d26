/*
 * Drives a real application window over a session fixture by mouse, keys and links, and checks
 * which screen, notice, question or support launcher it then shows. A test adds its launch
 * arguments first, then calls start(), which gives the environment; the root view is built on
 * that, sized, shown and taken into the demo session. The window catches up through the event
 * loop, so many checks wait in processEventsUntil, and settleOrFail lets late work finish before a
 * check that nothing more happened. The last test leaves the root view out and places a launcher
 * overlay over bare widgets.
 */
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelAppShared/Root/AppCommands.h"
#include "SorvelAppShared/Root/AppMainView.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelAppShared/Root/PreferencesWriteNotice.h"
#include "SorvelAppShared/Root/SupportLauncherOverlay.h"
#include "SorvelAppShared/Session/FeatureDependencyFactory.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelFeatureContracts/Chat/SessionDrafts.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureAuth/AuthView.h"
#include "SorvelFeatureSettings/Support/SupportLauncherButton.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "support/FileSizeLimit.h"
#include "support/QuietSupportRepository.h"
#include "support/Settle.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {
// Adds the way into onboarding and out of it to the session fixture. The ASSERTs in
// finishOnboarding leave only that function or its inner lambda, so a caller that depends on the
// outcome has to check it for itself.
class RootViewTest : public SessionFixture {
protected:
    // The window's content in onboarding of the demo session, told the scene phase by `appState`.
    std::unique_ptr<SorvelAppRootView> onboardingRoot(bool supportOffered)
    {
        // Arguments go in before start() below, since start() hands back the finished environment.
        // Without the support argument the session offers no support and the root has no launcher.
        launchArguments << QStringLiteral("-ui-testing-onboarding");
        if (supportOffered)
            launchArguments << QStringLiteral("-ui-testing-support");
        // start() also leaves the environment in the fixture's `environment`, which is how the
        // tests reach it although this helper returns just the window.
        auto root = std::make_unique<SorvelAppRootView>(&start(), &appState);
        root->resize(1360, 860);
        root->show();
        // Entered once the window is up, so the root has to change its content while it is shown.
        session->enterDemoMode();
        return root;
    }

    // Onboarding of the demo session the short way: no PDF yet, an exam named, the reminders step
    // left with its primary button.
    void finishOnboarding(SorvelAppRootView& root)
    {
        // Looks the button up anew on each pass, because a step's button may not exist until the
        // step before it is left. Both visible and enabled are awaited: a disabled button would
        // ignore the click and the flow would stand still.
        const auto click = [&](const char* name) {
            QAbstractButton* button = nullptr;
            ASSERT_TRUE(processEventsUntil([&] {
                button = root.findChild<QAbstractButton*>(name);
                return button && button->isVisible() && button->isEnabled();
            })) << name;
            // Past the flow's guard against a double click.
            clock->advance(std::chrono::seconds(1));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        };
        click("onboarding.materials.noPdf");
        QLineEdit* exam = nullptr;
        // The assignment inside the condition keeps the latest lookup, so `exam` is the visible
        // field once the wait succeeds.
        ASSERT_TRUE(processEventsUntil([&] { return (exam = root.findChild<QLineEdit*>("onboarding.examName")) && exam->isVisible(); }));
        QTest::keyClicks(exam, "Biology");
        // Waiting for the button to be enabled also gives the typed name time to take effect
        // before the step is left.
        click("onboarding.continue");
        click("onboarding.reminders.primary");
    }

    // Handed to the root by address and changed by the tests while the window lives. As a fixture
    // member it outlasts the root, which the tests hold as a local.
    ManualAppStateSource appState;
};
} // namespace

TEST_F(RootViewTest, TheDemoSessionIsEnteredFromTheSignInScreenAndLeftAgain)
{
    session->reportsSignOut = true;
    AppEnvironment& env = start();
    SorvelAppRootView root(&env);
    root.resize(1360, 860);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // No sign-in state has been assigned yet, so the root can choose neither the sign-in screen
    // nor the main window.
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("app.loading"));

    // The root follows the new state at once: authView() is read next without any events processed
    // in between.
    session->assign(AuthSessionState::signedOut());
    ASSERT_NE(root.authView(), nullptr);
    EXPECT_EQ(root.currentScreen(), root.authView());

    auto* demo = root.findChild<SorvelButton*>("auth.demo");
    ASSERT_NE(demo, nullptr);
    QTest::mouseClick(demo, Qt::LeftButton, {}, demo->rect().center());
    // Demo entry is complete when the click returns, and the sign-in view is already gone. The
    // sidebar's button exists by then too, but it may be shown later, so its visibility is
    // awaited.
    ASSERT_TRUE(env.sessionScope() && env.sessionScope()->isDemoMode());
    EXPECT_EQ(root.authView(), nullptr);
    auto* signOut = root.findChild<SorvelButton*>("nav.signOut");
    ASSERT_NE(signOut, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return signOut->isVisible(); }));

    QTest::mouseClick(signOut, Qt::LeftButton, {}, signOut->rect().center());
    // Both halves are needed: a sign-in view that exists without being the current screen is not
    // what the learner sees.
    ASSERT_TRUE(processEventsUntil([&] { return root.authView() && root.currentScreen() == root.authView(); }));
    EXPECT_EQ(session->signOutCount, 1);
    EXPECT_EQ(env.sessionScope(), nullptr);
    // A fresh sign-in screen: nothing typed before is kept.
    EXPECT_TRUE(root.authView()->viewModel()->email().isEmpty());
}

// A setting the learner changes while the preferences cannot be written (a full disk here) stays in
// force, and the window says it is not kept, until a later write reaches the disk again.
TEST_F(RootViewTest, ASettingThatIsNotWrittenIsToldUntilOneIsWrittenAgain)
{
    // The appearance setting is one object shared by the whole process. Tied to this test's
    // preferences, a choice made in the window goes through the store whose writes are made to
    // fail below.
    AppearanceSetting::shared().setSource(preferences.store());
    // Puts the shared setting back, so later tests start from the system appearance and no source
    // of this test stays attached. Declared before the root, the guard runs after the window is
    // destroyed, also when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] {
        AppearanceSetting::shared().setAppearance(Theme::Appearance::system);
        AppearanceSetting::shared().setSource(nullptr);
    });
    AppEnvironment& env = start();
    SorvelAppRootView root(&env);
    root.resize(1360, 860);
    root.show();
    session->enterDemoMode();
    // The notice is there from the start and merely hidden, so it can be looked up before anything
    // has failed.
    auto* notice = root.findChild<QWidget*>(QString::fromLatin1(PreferencesWriteNotice::objectName));
    ASSERT_NE(notice, nullptr);
    SorvelSegmentedControl* theme = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        theme = root.findChild<SorvelSegmentedControl*>("settings.appearance");
        return theme && theme->isVisible();
    }));
    EXPECT_FALSE(notice->isVisible());

    const auto choose = [&](int segment) {
        QAbstractButton* button = theme->segments().at(segment);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    {
        // The limit lasts for this block alone. Nothing waits inside it, so the test counts on the
        // write being tried within the click itself; a write put off until later would find the
        // limit lifted.
        const FileSizeLimit fullDisk(1);
        choose(1); // Dark
    }
    ASSERT_TRUE(processEventsUntil([&] { return notice->isVisible(); })) << "a setting not written, and not a word";
    EXPECT_EQ(AppearanceSetting::shared().appearance(), Theme::Appearance::dark) << "in force for this run";
    // Collected rather than compared one at a time, so that a failure prints every text the notice
    // does show.
    QStringList texts;
    for (const ThemedText* text : notice->findChildren<ThemedText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(PreferencesWriteNotice::sentence())) << texts.join(" | ").toStdString();
    // The notice's lower edge must lie inside the window. A notice of height 40 still parked at y
    // = -40 would count as visible, yet -40 + 40 gives 0 and fails here.
    EXPECT_GT(notice->mapTo(&root, QPoint(0, 0)).y() + notice->height(), 0);

    // Light differs from the Dark now in force, so the click is a real change and brings a new
    // write.
    choose(0); // Light, written
    ASSERT_TRUE(processEventsUntil([&] { return !notice->isVisible(); }));
    EXPECT_TRUE(preferences.store()->defaults()->lastWriteSucceeded());
}

TEST_F(RootViewTest, OnboardingComesBeforeTheMainWindowUntilItIsFinished)
{
    launchArguments << QStringLiteral("-ui-testing-onboarding");
    AppEnvironment& env = start();
    SorvelAppRootView root(&env);
    root.resize(1360, 860);
    root.show();
    session->enterDemoMode();
    ASSERT_EQ(env.onboardingCompleted(), false);
    ASSERT_NE(root.findChild<QWidget*>("onboarding"), nullptr);
    // Null, not just hidden: the main window is not built while onboarding runs.
    EXPECT_EQ(root.findChild<AppMainView*>(), nullptr);

    finishOnboarding(root);
    ASSERT_TRUE(processEventsUntil([&] { return env.onboardingCompleted() == true; }));
    auto* mainView = root.findChild<AppMainView*>();
    ASSERT_NE(mainView, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return mainView->isVisible(); }));
    // The onboarding view may be deleted or only hidden by now; either will do as long as it is
    // off the screen.
    auto* onboarding = root.findChild<QWidget*>("onboarding");
    EXPECT_TRUE(!onboarding || !onboarding->isVisible());
    EXPECT_TRUE(env.router().path().isEmpty()) << "the demo's onboarding names no subject: nothing is opened";
}

TEST_F(RootViewTest, TheLauncherFloatsOverOnboardingAndOpensTheSupportSheet)
{
    const auto rootView = onboardingRoot(true);
    SorvelAppRootView& root = *rootView;
    AppEnvironment& env = *environment;
    ASSERT_TRUE(env.sessionScope()->isSupportAvailable());
    SupportViewModel& support = env.sessionScope()->supportViewModel();
    auto* launcher = root.findChild<SupportLauncherButton*>("support.launcher");
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return launcher->isVisible(); }));
    // One launcher shows, so one host is counted. The count is read again in the main window and
    // must still be 1: the launcher there takes over from this one instead of adding to it.
    EXPECT_EQ(support.hostCount(), 1);
    // Nothing marked at the bottom: the bubble keeps 12 points clear of it.
    EXPECT_EQ(launcher->bottomInset(), 12);

    // The application's foreground state reaches the conversation: only the background counts as away.
    for (const auto& [phase, active] : {std::pair{ScenePhase::inactive, true}, {ScenePhase::background, false}, {ScenePhase::active, true}}) {
        // The phases end on active, so the conversation is in the foreground again for the clicks
        // that follow.
        appState.setPhase(phase);
        EXPECT_EQ(support.isAppActive(), active) << int(phase);
    }

    QTest::mouseClick(launcher, Qt::LeftButton, {}, launcher->rect().center());
    // The sheet may be deleted when it closes. The QPointer then turns null, and the wait below
    // accepts that as well as a sheet that is only hidden.
    const QPointer<QWidget> sheet = root.findChild<QWidget*>("app.supportSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(launcher->isVisible()) << "no launcher while the conversation is open";
    auto* done = sheet->findChild<SorvelButton*>("support.close");
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().center());
    ASSERT_TRUE(processEventsUntil([&] { return !sheet || !sheet->isVisible(); }));
    EXPECT_TRUE(launcher->isVisible());

    // Past onboarding the main window floats its own launcher.
    finishOnboarding(root);
    // An ASSERT that fails directly in finishOnboarding ends that function and not this test, so
    // the failure is asked for before the main window is looked up.
    if (HasFatalFailure())
        return;
    AppMainView* mainView = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (mainView = root.findChild<AppMainView*>()) != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] { return mainView->isVisible(); }));
    // The onboarding launcher is hidden but not deleted, which is what lets its pointer be used
    // here.
    EXPECT_FALSE(launcher->isVisible());
    SupportLauncherButton* mainLauncher = mainView->supportLauncher()->button();
    ASSERT_NE(mainLauncher, nullptr);
    EXPECT_TRUE(mainLauncher->isVisible());
    EXPECT_EQ(support.hostCount(), 1);
    QTest::mouseClick(mainLauncher, Qt::LeftButton, {}, mainLauncher->rect().center());
    EXPECT_NE(root.findChild<QWidget*>("app.supportSheet"), nullptr) << "the main window opens the root's sheet";
    EXPECT_FALSE(mainLauncher->isVisible());
}

// Every way out of the screens asks "Discard changes?" before it drops what the learner typed and
// has not saved: Keep Editing stays with the typing, Discard goes the way. A display name typed in
// Account Settings goes with its screen, so every way asks about it; a question typed in a subject's
// chat is kept for the session's next chat, so only a way that ends the session asks about it.
TEST_F(RootViewTest, EveryWayOutAsksBeforeItDropsWhatTheLearnerTyped)
{
    // One kind of unsaved text. Each is crossed with each way out below, and keptForTheSession
    // decides whether a way that stays in the session has to ask.
    struct Typing {
        const char* name;
        bool keptForTheSession;
        // Opens the screen in the signed-in window and gives the field the learner types into.
        std::function<QWidget*(SorvelAppRootView&)> open;
    };
    // findChild would return the first match even if it is hidden, for instance a page left behind
    // in a stack. This looks through all matches for a visible one and gives null when none shows
    // in time.
    const auto shownChild = [](QWidget& root, const char* name) {
        QWidget* found = nullptr;
        processEventsUntil([&] {
            for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name)))
                if (widget->isVisible())
                    found = widget;
            return found != nullptr;
        });
        return found;
    };
    // A null button fails the ASSERT, which returns from this lambda only; the code after the call
    // still runs.
    const auto press = [](QWidget* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    const Typing typings[] = {
        {"a display name in Account Settings", false,
         [&](SorvelAppRootView& root) -> QWidget* {
             press(shownChild(root, "you.tab"));
             auto* field = qobject_cast<QLineEdit*>(shownChild(root, "settings.displayName"));
             // Typed once the screen has loaded what is saved.
             processEventsUntil([&] { return field && !field->text().isEmpty(); });
             return field;
         }},
        {"a question in a subject's chat", true,
         [&](SorvelAppRootView& root) -> QWidget* {
             // A link reaches the chat in one step, with the tab chosen by the query, so no
             // sidebar navigation is needed first.
             environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
             return shownChild(root, "chat.composer");
         }},
    };
    // One way out of the screen. endsTheSession covers closing the window as well as signing out,
    // since both drop what the session keeps.
    struct Way {
        const char* name;
        bool endsTheSession;
        // Takes the way in the window; false where the screen offers no such way.
        std::function<bool(SorvelAppRootView&)> take;
    };
    // The return value says whether the way exists, not whether it got through. The close button's
    // entry therefore answers true even when close() is refused because the question is open.
    const Way ways[] = {
        {"Ctrl+Q", true,
         [](SorvelAppRootView& root) {
             // The key goes to the focused text field, as it would from a keyboard, so the
             // shortcut has to work while the learner is typing. The root takes it when nothing
             // has the focus.
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &root, Qt::Key_Q, Qt::ControlModifier);
             return true;
         }},
        {"the window's close button", true, [](SorvelAppRootView& root) { return root.close() || true; }},
        {"Sign Out in the menu (Shift+Ctrl+Q)", true,
         [](SorvelAppRootView& root) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &root, Qt::Key_Q,
                             Qt::ControlModifier | Qt::ShiftModifier);
             return true;
         }},
        {"Sign out in the sidebar", true,
         [&](SorvelAppRootView& root) {
             press(shownChild(root, "nav.signOut"));
             return true;
         }},
        {"a link", false,
         [&](SorvelAppRootView&) {
             // Leads to another subject than the chat's demo-set-1, so following it really
             // replaces the screen.
             environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-2")));
             return true;
         }},
        {"the sidebar's Dashboard", false,
         [&](SorvelAppRootView& root) {
             press(shownChild(root, "nav.dashboard"));
             return true;
         }},
        {"the window's Back", false,
         [&](SorvelAppRootView& root) {
             // Looked up once and without waiting, because a missing Back is a valid answer here;
             // shownChild would first wait out its whole time.
             auto* back = root.findChild<QWidget*>(QStringLiteral("nav.back"));
             if (!back || !back->isVisible())
                 return false;
             press(back);
             return true;
         }},
    };
    session->reportsSignOut = true;
    // One environment serves all combinations, while each of them gets a window of its own. State
    // such as the sign-out count therefore carries over from one to the next.
    AppEnvironment& env = start();
    int taken = 0;
    int asked = 0;
    for (const Typing& typing : typings) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(typing.name) + " left by " + way.name);
            // Closing the window leaves the session signed in, so the next combination ends it
            // first. signOut() is used rather than signOutAskingFirst(), as no question is wanted
            // between combinations.
            if (env.authState().isSignedIn()) {
                env.signOut();
                ASSERT_TRUE(processEventsUntil([&] { return !env.authState().isSignedIn(); }));
            }
            auto root = std::make_unique<SorvelAppRootView>(&env);
            int closed = 0;
            // Supplies what Quit and Sign Out do. `closed` counts closes that were accepted, since
            // close() returns false when the window refuses. The callbacks hold locals of this
            // pass by reference.
            new AppCommands(root.get(), {.quit = [&] { closed += root->close() ? 1 : 0; },
                                         .signOut = [&] { env.signOutAskingFirst(); }});
            root->resize(1360, 860);
            root->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
            session->enterDemoMode();
            ASSERT_NE(shownChild(*root, "dashboard"), nullptr);
            // A way out may delete the field with its screen. The QPointer turns null then, so the
            // checks below can tell "gone" from "hidden".
            const QPointer<QWidget> field = typing.open(*root);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral(" typed"));
            // Handles both kinds of field, a single line for the name and a plain text edit for
            // the chat. It dereferences `field`, so it may be called only while the field is known
            // to exist.
            const auto text = [&] {
                if (auto* line = qobject_cast<QLineEdit*>(field))
                    return line->text();
                return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
            };
            const QString typed = text();
            // Taken anew for each combination, because the count grows across the whole test and
            // only the difference matters.
            const int signOuts = session->signOutCount;
            // Leaving a display name by a link asks (false || !false), while leaving a chat
            // question by the same link does not (false || !true). Ways that end the session ask
            // in both cases.
            const bool asks = way.endsTheSession || !typing.keptForTheSession;
            // Finds a button of the question by its answer, such as "app.leaveUnsaved.cancel", and
            // gives null when no question has been put up.
            const auto question = [&](const char* answer) {
                return root->findChild<QAbstractButton*>(QStringLiteral("app.leaveUnsaved.") + QLatin1String(answer));
            };
            // A way the screen does not offer is left out of both totals, which are checked at the
            // end.
            if (!way.take(*root))
                continue;
            ++taken;
            if (asks) {
                ++asked;
                ASSERT_TRUE(processEventsUntil([&] { return question("cancel") && question("cancel")->isVisible(); }))
                    << "the typing went without a word";
                // Keep Editing comes first and the same way is then taken again. The second
                // question shows that turning the first one down neither used it up nor let the
                // way through.
                press(question("cancel"));
                ASSERT_TRUE(processEventsUntil([&] { return !question("cancel") || !question("cancel")->isVisible(); }));
                settleOrFail();
                ASSERT_TRUE(root->isVisible() && field && field->isVisible()) << "Keep Editing left the screen";
                EXPECT_EQ(text(), typed) << "Keep Editing kept the typing";
                EXPECT_EQ(session->signOutCount, signOuts) << "Keep Editing signed out";
                way.take(*root);
                ASSERT_TRUE(processEventsUntil([&] { return question("confirm") && question("confirm")->isVisible(); }));
                press(question("confirm"));
            } else {
                // Settling first matters: a question that came up late would otherwise be missed
                // by the null check.
                settleOrFail();
                EXPECT_EQ(question("confirm"), nullptr) << "asked about typing the session keeps";
            }
            // The way is gone: the window closed, the session ended, or the screen replaced.
            EXPECT_TRUE(processEventsUntil([&] {
                // One condition covers every way: a closed window, a further sign-out, or a field
                // that was deleted or hidden with its screen.
                return !root->isVisible() || session->signOutCount > signOuts || !field || !field->isVisible();
            })) << "the way was not gone";
            // Exactly one more sign-out is allowed, so a session ended twice by a single Discard
            // is caught.
            if (way.endsTheSession)
                EXPECT_TRUE(!root->isVisible() || session->signOutCount == signOuts + 1);
            // Still 0 after Discard too: the close through the quit callback was refused on each
            // attempt, and the one that follows the confirm button is not counted here.
            EXPECT_EQ(closed, 0) << "the first close went past the question";
        }
    }
    // The settings have no window Back (their screen stands beside the path).
    EXPECT_EQ(taken, 13);
    // Two kinds of typing by seven ways make 14, less the settings' missing Back: 13 taken. The
    // display name asks on its 6 ways and the chat on the 4 that end the session, which gives 10.
    EXPECT_EQ(asked, 10);
}

// What the session keeps for the next screen of its kind once its own screen has gone (a support
// message left by Escape, a question in a subject's chat left by a link): no screen shows it, yet
// every way that ends the session asks before it drops it, while a way that stays in the session
// keeps it without a word.
TEST_F(RootViewTest, TypingKeptForTheSessionIsAskedAboutByEveryWayThatEndsItOnScreenOrNot)
{
    const auto shownChild = [](QWidget& root, const char* name) {
        QWidget* found = nullptr;
        processEventsUntil([&] {
            for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name)))
                if (widget->isVisible())
                    found = widget;
            return found != nullptr;
        });
        return found;
    };
    const auto press = [](QWidget* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    const auto keyOn = [](SorvelAppRootView& root, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &root, key, modifiers);
    };
    // Types at the cursor after taking the focus, so that a shortcut sent later through keyOn
    // starts from the field if it still has it.
    const auto typeInto = [](QWidget* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, text);
    };
    // Unlike the typing of the test above, the screen is already left when the way is taken, so
    // `kept` asks the session's own state instead of reading a field.
    struct Typing {
        const char* name;
        // Types in the signed-in window and leaves the screen that showed it.
        std::function<void(SorvelAppRootView&)> typeAndLeave;
        // Whether the session still keeps it.
        std::function<bool()> kept;
    };
    const Typing typings[] = {
        {"a support message, its conversation closed by Escape",
         [&](SorvelAppRootView& root) {
             press(shownChild(root, "support.launcher"));
             QWidget* field = shownChild(root, "support.draft");
             typeInto(field, QStringLiteral("Where is my plan?"));
             QTest::keyClick(field, Qt::Key_Escape);
             ASSERT_TRUE(processEventsUntil([&] {
                 auto* sheet = root.findChild<QWidget*>(QStringLiteral("app.supportSheet"));
                 return !sheet || !sheet->isVisible();
             }));
         },
         [&] { return !environment->sessionScope()->supportViewModel().draft().isEmpty(); }},
        {"a question in a subject's chat, left by a link",
         [&](SorvelAppRootView& root) {
             environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-1?tab=chat")));
             QWidget* field = shownChild(root, "chat.composer");
             typeInto(field, QStringLiteral("What is osmosis?"));
             environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-2")));
             ASSERT_TRUE(processEventsUntil([&] { return !field || !field->isVisible(); }));
         },
         [&] { return environment->sessionScope()->featureDependencyFactory()->drafts()->holdsTyping(); }},
    };
    struct Way {
        const char* name;
        bool endsTheSession;
        std::function<void(SorvelAppRootView&)> take;
    };
    // The link here names demo-set-3, a subject that neither kind of typing has visited, so it is
    // a real move in both cases.
    const Way ways[] = {
        {"Ctrl+Q", true, [&](SorvelAppRootView& root) { keyOn(root, Qt::Key_Q, Qt::ControlModifier); }},
        {"the window's close button", true, [](SorvelAppRootView& root) { root.close(); }},
        {"Sign Out in the menu (Shift+Ctrl+Q)", true,
         [&](SorvelAppRootView& root) { keyOn(root, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Sign out in the sidebar", true, [&](SorvelAppRootView& root) { press(shownChild(root, "nav.signOut")); }},
        {"a link", false,
         [&](SorvelAppRootView&) { environment->handleIncomingURL(QUrl(QStringLiteral("sorvel://subjects/demo-set-3"))); }},
    };
    // Needed for the first kind of typing, which starts from the support launcher.
    launchArguments << QStringLiteral("-ui-testing-support");
    session->reportsSignOut = true;
    AppEnvironment& env = start();
    int asked = 0;
    for (const Typing& typing : typings) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(typing.name) + " left by " + way.name);
            if (env.authState().isSignedIn()) {
                env.signOut();
                ASSERT_TRUE(processEventsUntil([&] { return !env.authState().isSignedIn(); }));
            }
            auto root = std::make_unique<SorvelAppRootView>(&env);
            int closed = 0;
            new AppCommands(root.get(), {.quit = [&] { closed += root->close() ? 1 : 0; },
                                         .signOut = [&] { env.signOutAskingFirst(); }});
            root->resize(1360, 860);
            root->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
            session->enterDemoMode();
            ASSERT_NE(shownChild(*root, "dashboard"), nullptr);
            typing.typeAndLeave(*root);
            // The ASSERTs inside typeAndLeave end only their own lambda, so a fatal failure there
            // has to be picked up here.
            if (HasFatalFailure())
                return;
            settleOrFail();
            // Checked before any way is taken. If the typing were already lost, a missing question
            // would be right and the rest of this pass would prove nothing.
            ASSERT_TRUE(typing.kept()) << "the session keeps it for the next screen";
            const int signOuts = session->signOutCount;
            const auto question = [&](const char* answer) {
                return root->findChild<QAbstractButton*>(QStringLiteral("app.leaveUnsaved.") + QLatin1String(answer));
            };
            way.take(*root);
            if (way.endsTheSession) {
                ++asked;
                // Recorded without a fatal ASSERT, so the remaining combinations still run and the
                // output names each way that failed to ask.
                if (!processEventsUntil([&] { return question("cancel") && question("cancel")->isVisible(); })) {
                    ADD_FAILURE() << "it went without a word";
                    continue;
                }
                press(question("cancel"));
                ASSERT_TRUE(processEventsUntil([&] { return !question("cancel") || !question("cancel")->isVisible(); }));
                settleOrFail();
                EXPECT_TRUE(root->isVisible()) << "Keep Editing closed the window";
                EXPECT_EQ(session->signOutCount, signOuts) << "Keep Editing signed out";
                // Read while the session still lives. `kept` goes through sessionScope(), which is
                // null after a sign-out, so it is not called again once Discard has been pressed.
                EXPECT_TRUE(typing.kept());
                way.take(*root);
                ASSERT_TRUE(processEventsUntil([&] { return question("confirm") && question("confirm")->isVisible(); }));
                press(question("confirm"));
                EXPECT_TRUE(processEventsUntil([&] { return !root->isVisible() || session->signOutCount == signOuts + 1; }));
            } else {
                settleOrFail();
                EXPECT_EQ(question("confirm"), nullptr) << "asked about typing the session keeps";
                // The link moved to another subject within the same session, so the text must
                // still be there for the next screen of its kind.
                EXPECT_TRUE(typing.kept());
            }
            EXPECT_EQ(closed, 0) << "the first close went past the question";
        }
    }
    // Two kinds of typing, each left by the four ways that end the session; the link does not add
    // to the count.
    EXPECT_EQ(asked, 8);
}

TEST_F(RootViewTest, NoLauncherWhenSupportIsNotOfferedAndThePhaseIsNotPassedOn)
{
    const auto rootView = onboardingRoot(false);
    SorvelAppRootView& root = *rootView;
    AppEnvironment& env = *environment;
    ASSERT_FALSE(env.sessionScope()->isSupportAvailable());
    ASSERT_NE(root.findChild<QWidget*>("onboarding"), nullptr);
    EXPECT_EQ(root.findChild<SupportLauncherButton*>("support.launcher"), nullptr);
    SupportViewModel& support = env.sessionScope()->supportViewModel();
    // With no launcher on screen nothing announces a host, so the test does it by hand. That
    // leaves the missing support offer as the reason why the phase does not arrive.
    support.hostAppeared(true);
    appState.setPhase(ScenePhase::background);
    EXPECT_TRUE(support.isAppActive());
    // Pairs with hostAppeared() above, so the model is not left with a host that does not exist.
    support.hostDisappeared();
}

// A screen's bottom bar is placed by the screen's own layout, after the host's: until then it sits at
// the top, and the launcher must not stay up there, over the header's controls.
TEST(SupportLauncherOverlayTest, TheLauncherFollowsABottomControlPlacedAfterTheHost)
{
    using namespace std::chrono_literals;
    // Three levels below the host copy a real window: content, screen, bar. The bar's place in the
    // host is thus the sum of several offsets, and a move at any level can change it.
    QWidget host;
    host.resize(800, 600);
    auto* content = new QWidget(&host);
    content->setGeometry(0, 0, 800, 600);
    auto* screen = new QWidget(content);
    screen->setGeometry(0, 0, 800, 600);
    auto* bar = new QWidget(screen);
    bar->setGeometry(0, 0, 800, 60);
    // Marks the bar as something the launcher has to keep clear of; the other widgets are left
    // unmarked.
    sorvelFloatingOverlayAnchor(bar);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    SupportViewModel model{std::make_shared<QuietSupportRepository>(), 60s, 3s, std::make_shared<ManualClock>()};
    // Declared after the host and the model, so it is destroyed before both.
    SupportLauncherOverlay overlay(&host, content, false, [] {});
    overlay.refresh(true, &model, nullptr);
    SupportLauncherButton* launcher = overlay.button();
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(launcher->isVisible());
    // Room is kept from the bar's top edge downwards. With that edge at 0 the whole height counts
    // as taken, which pushes the launcher into the upper half.
    EXPECT_LT(launcher->geometry().center().y(), 300) << "kept clear of a bar covering the window";

    // refresh() is not called again, so the overlay has to notice the move by itself.
    bar->move(0, 540);
    EXPECT_TRUE(processEventsUntil([&] { return launcher->geometry().bottom() < 540 && launcher->geometry().center().y() > 300; }))
        << "follows the bar to the bottom";

    // The bar's screen moves instead (a stack's page laid out): the launcher follows again.
    bar->move(0, 440);
    screen->move(0, 100);
    // The bar's top is at 440 + 100 = 540 in the host, 60 above the bottom edge at 600, and the
    // launcher keeps 16 more: 76. Reading the bar's own y alone would give 160 + 16.
    ASSERT_TRUE(processEventsUntil([&] { return launcher->bottomInset() == 60 + 16; }));
    bar->hide();
    EXPECT_TRUE(processEventsUntil([&] { return launcher->bottomInset() == 12; })) << "no bar, the plain margin";
}
