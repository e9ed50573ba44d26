#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include <QPushButton>
#include <QStackedWidget>
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelFeatureAuth/AuthView.h"
#include "SorvelFeatureAuth/FakeAuthSession.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class AuthViewTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAuthSession> session = std::make_shared<FakeAuthSession>();
    std::shared_ptr<FakePasswordResetter> resetter = std::make_shared<FakePasswordResetter>();
    AuthView view{session, resetter};

    void SetUp() override
    {
        view.resize(1360, 860);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    template <class Widget>
    Widget* find(const char* name)
    {
        auto* widget = view.findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString message() { return find<ThemedText>("auth.message")->isVisible() ? find<ThemedText>("auth.message")->text() : QString(); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
};

} // namespace

TEST_F(AuthViewTest, TypingAndSubmittingSignsInThroughTheSession)
{
    QLineEdit* email = find<QLineEdit>("auth.email");
    QLineEdit* password = find<QLineEdit>("auth.password");
    auto* submit = find<SorvelButton>("auth.submit");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(submit->text(), QStringLiteral("Sign In"));

    email->setFocus();
    QTest::keyClicks(email, "a@b.c");
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_TRUE(password->hasFocus()); // Return moves on to the password
    QTest::keyClicks(password, "secret");
    QTest::keyClick(password, Qt::Key_Return); // does not submit
    EXPECT_TRUE(session->calls().isEmpty());

    session->closeGate();
    click(submit);
    ASSERT_TRUE(processEventsUntil([&] { return session->calls().size() == 2; }));
    // While it runs, every button waits and the title says so; the fields stay usable.
    EXPECT_EQ(submit->text(), QStringLiteral("Working..."));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(find<SorvelButton>("auth.google")->isEnabled());
    EXPECT_FALSE(find<SorvelButton>("auth.forgotPassword")->isEnabled());
    EXPECT_TRUE(email->isEnabled());
    click(find<SorvelButton>("auth.google"));
    session->openGate();
    ASSERT_TRUE(processEventsUntil([&] { return submit->isEnabled(); }));
    EXPECT_EQ(session->calls(), (QStringList{"fetchSignInMethods a@b.c", "signIn a@b.c secret"}));
    EXPECT_EQ(submit->text(), QStringLiteral("Sign In"));
}

// In a window on a 1080x720 screen (its title bar and menu bar take some 44 px) the whole form is in
// view, "Explore the Demo" too, with nothing to scroll.
TEST_F(AuthViewTest, TheWholeFormFitsASmallScreensWindow)
{
    view.resize(1080, 676);
    auto* scroll = find<QScrollArea>("auth.scroll");
    auto* demo = find<SorvelButton>("auth.demo");
    ASSERT_TRUE(processEventsUntil([&] { return scroll->viewport()->height() <= 676; }));
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(demo->mapTo(scroll->viewport(), QPoint(0, demo->height())).y(), scroll->viewport()->height());
}

TEST_F(AuthViewTest, TheModeSwitchChangesTheFormAndTheMessages)
{
    auto* mode = find<SorvelSegmentedControl>("auth.mode");
    QWidget* forgot = find<SorvelButton>("auth.forgotPassword");
    EXPECT_TRUE(forgot->isVisible());

    // A reset notice shows in sign-in mode only; an error wins over it.
    QTest::keyClicks(find<QLineEdit>("auth.email"), "a@b.c");
    click(forgot);
    ASSERT_TRUE(processEventsUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), QStringLiteral("If an account exists for a@b.c, a password reset link is on its way."));

    click(mode->segments().at(1));
    EXPECT_EQ(view.viewModel()->mode(), AuthViewModel::Mode::signup);
    EXPECT_FALSE(forgot->isVisible());
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(find<SorvelButton>("auth.submit")->text(), QStringLiteral("Create Account"));

    click(find<SorvelButton>("auth.submit")); // no password
    EXPECT_EQ(message(), QStringLiteral("Email and password are required."));
    EXPECT_EQ(find<ThemedText>("auth.message")->color().current(), Theme::Colors::destructive().current());
}

TEST_F(AuthViewTest, LongErrorsWrapInsideTheColumnAndShortWindowsScroll)
{
    session->failure = std::make_exception_ptr(SorvelError::validation(QString(400, u'x').replace(40, 1, u' ')));
    click(find<SorvelButton>("auth.google"));
    auto* text = find<ThemedText>("auth.message");
    ASSERT_TRUE(processEventsUntil([&] { return text->isVisible(); }));
    EXPECT_LE(text->width(), 420);

    view.resize(1080, 300);
    auto* scroll = find<QScrollArea>("auth.scroll");
    ASSERT_TRUE(processEventsUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
}

// Tab goes round the screen's controls only (never the scrolling page itself, which drew a ring
// round the whole window), and in a short window each one it reaches is scrolled into view.
TEST_F(AuthViewTest, TabGoesRoundTheControlsAndShowsEachInAShortWindow)
{
    view.resize(1080, 300);
    auto* scroll = find<QScrollArea>("auth.scroll");
    ASSERT_TRUE(processEventsUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    find<QLineEdit>("auth.email")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_NE(focus, scroll) << "after " << visited.join(u',').toStdString();
        visited << focus->objectName();
        const QRect shown(focus->mapTo(scroll->viewport(), QPoint()), focus->size());
        EXPECT_TRUE(scroll->viewport()->rect().intersects(shown)) << focus->objectName().toStdString() << " is out of view";
    }
    EXPECT_TRUE(visited.contains(QStringLiteral("auth.demo"))) << visited.join(u',').toStdString();
}

TEST_F(AuthViewTest, TheDemoEntryEntersTheDemoSession)
{
    click(find<SorvelButton>("auth.demo"));
    EXPECT_EQ(session->calls(), QStringList{"enterDemoMode"});
}

// Nothing has the keyboard when the screen first shows (the learner's first Tab reaches its first
// control), and a sign-in refused after Space on Sign In leaves the keyboard there, ringed, for
// the next try.
TEST_F(AuthViewTest, NothingIsFocusedAtFirstAndARefusedSignInKeepsTheKeyboardOnSignIn)
{
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    settleOrFail();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(!focus || !(focus->focusPolicy() & Qt::TabFocus)) << "the screen opened on " << focus->objectName().toStdString();
    EXPECT_EQ(KeyboardConventions::ringedControl(), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), find<SorvelSegmentedControl>("auth.mode")->findChild<QWidget*>("auth.mode.0"))
        << "the first Tab reaches the first control";

    session->failure = std::make_exception_ptr(ServiceAuthError(17009));
    QTest::keyClicks(find<QLineEdit>("auth.email"), "a@b.c");
    QTest::keyClicks(find<QLineEdit>("auth.password"), "wrong-password");
    auto* submit = find<SorvelButton>("auth.submit");
    KeyboardConventions::giveKeyboardWithRing(submit);
    QTest::keyClick(submit, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return !message().isEmpty(); })) << "no refusal shown";
    settleOrFail();
    EXPECT_EQ(QApplication::focusWidget(), submit) << "the keyboard went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(submit));
}

// "Forgot password?" with no email refuses at once and hands the keyboard to the email it asks for,
// ringed after a key, so the learner types it there.
TEST_F(AuthViewTest, AResetRefusedForNoEmailHandsTheKeyboardToTheEmail)
{
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* forgot = find<SorvelButton>("auth.forgotPassword");
    ASSERT_NE(forgot, nullptr);
    KeyboardConventions::giveKeyboardWithRing(forgot);
    QTest::keyClick(forgot, Qt::Key_Space);
    EXPECT_EQ(message(), QStringLiteral("Enter your email above to get a reset link."));
    auto* email = find<QLineEdit>("auth.email");
    EXPECT_TRUE(processEventsUntil([&] { return email->hasFocus(); })) << "the keyboard stayed on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(email));
    EXPECT_TRUE(resetter->emails().isEmpty());
}

// Shown for the first time while a control elsewhere in the window still has the keyboard (the
// button of a question whose sheet closes as the session ends): when that control goes, the
// keyboard goes to no control of the screen either.
TEST(AuthViewFirstShow, AControlThatGoesAsTheScreenShowsHandsItNoControl)
{
    auto session = std::make_shared<FakeAuthSession>();
    auto resetter = std::make_shared<FakePasswordResetter>();
    QWidget window;
    window.resize(1360, 860);
    auto* stack = new QStackedWidget(&window);
    stack->setGeometry(window.rect());
    auto* before = new QWidget;
    stack->addWidget(before);
    auto* closing = new QPushButton(QStringLiteral("Discard"), &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    closing->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(closing->hasFocus());
    auto* auth = new AuthView(session, resetter);
    stack->addWidget(auth);
    stack->setCurrentWidget(auth);
    closing->hide();
    settleOrFail();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(!focus || !auth->isAncestorOf(focus) || !(focus->focusPolicy() & Qt::TabFocus))
        << "the screen opened on " << focus->objectName().toStdString();
    EXPECT_EQ(KeyboardConventions::ringedControl(), nullptr);
}
