#include "SorvelAppShared/Root/AppMainView.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelFeatureAuth/AuthView.h"

#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {
class RootViewTest : public SessionFixture {};
} // namespace

TEST_F(RootViewTest, TheDemoSessionIsEnteredFromTheSignInScreenAndLeftAgain)
{
    session->reportsSignOut = true;
    AppEnvironment& env = start();
    SorvelAppRootView root(&env);
    root.resize(1360, 860);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    EXPECT_EQ(root.currentScreen()->objectName(), QStringLiteral("app.loading"));

    session->assign(AuthSessionState::signedOut());
    ASSERT_NE(root.authView(), nullptr);
    EXPECT_EQ(root.currentScreen(), root.authView());

    auto* demo = root.findChild<SorvelButton*>("auth.demo");
    ASSERT_NE(demo, nullptr);
    QTest::mouseClick(demo, Qt::LeftButton, {}, demo->rect().center());
    ASSERT_TRUE(env.sessionScope() && env.sessionScope()->isDemoMode());
    EXPECT_EQ(root.authView(), nullptr);
    auto* signOut = root.findChild<SorvelButton*>("nav.signOut");
    ASSERT_NE(signOut, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return signOut->isVisible(); }));

    QTest::mouseClick(signOut, Qt::LeftButton, {}, signOut->rect().center());
    ASSERT_TRUE(processEventsUntil([&] { return root.authView() && root.currentScreen() == root.authView(); }));
    EXPECT_EQ(session->signOutCount, 1);
    EXPECT_EQ(env.sessionScope(), nullptr);
    // A fresh sign-in screen: nothing typed before is kept.
    EXPECT_TRUE(root.authView()->viewModel()->email().isEmpty());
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
    EXPECT_EQ(root.findChild<AppMainView*>(), nullptr);

    auto* finish = root.findChild<SorvelButton*>("onboarding.complete");
    ASSERT_TRUE(processEventsUntil([&] { return finish->isVisible(); }));
    QTest::mouseClick(finish, Qt::LeftButton, {}, finish->rect().center());
    EXPECT_EQ(env.onboardingCompleted(), true);
    auto* mainView = root.findChild<AppMainView*>();
    ASSERT_NE(mainView, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return mainView->isVisible(); }));
    auto* onboarding = root.findChild<QWidget*>("onboarding");
    EXPECT_TRUE(!onboarding || !onboarding->isVisible());
    EXPECT_TRUE(env.router().path().isEmpty()) << "finished without a subject: nothing is opened";
}
