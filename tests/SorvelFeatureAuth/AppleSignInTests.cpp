/*
 * Follows Apple sign-in through the web browser, from reading the callback address up to the
 * screen's buttons and keyboard focus. An attempt opens a page whose fragment carries a nonce and
 * a state, then waits until a redirect with the same state is offered, the user cancels or time
 * runs out. Coordinator tests move a manual clock and turn each result into a string to compare;
 * screen tests click real widgets. The browser opener has a test of its own, with a fake desktop
 * opener behind it.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureAuth/AuthView.h"
#include "SorvelFeatureAuth/FakeAuthSession.h"
#include "SorvelFeatureAuth/MacAppleSignInButton.h"
#include "SorvelFeatureAuth/WebAuthenticationSessionError.h"
#include "SorvelFeatureAuth/WebBrowser.h"
#include "support/FakeBrowserOpener.h"
#include "support/Settle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString invalidResponse = QStringLiteral("Apple sign-in returned an invalid response. Please try again.");

// Turns both ways a parse can end into one string, so a table can hold either. Only SorvelError is
// caught; any other exception fails the test.
QString outcome(const std::function<QString()>& parse)
{
    try {
        return QStringLiteral("token:") + parse();
    } catch (const SorvelError& error) {
        return error.text();
    }
}

// What a finished attempt reported: a token, or the failure's code and sentence.
QString describe(const AuthViewModel::AppleSignInResult& result)
{
    if (const auto* token = std::get_if<QString>(&result))
        return QStringLiteral("token:") + *token;
    // The failure arrives as an exception_ptr, whose type can only be told by throwing it again.
    try {
        std::rethrow_exception(std::get<std::exception_ptr>(result));
    } catch (const WebAuthenticationSessionError& error) {
        return QStringLiteral("web:%1").arg(error.code());
    } catch (const SorvelError& error) {
        return error.text();
    }
    return {};
}

// The coordinator is declared last because its callbacks and settings point at the members above:
// it is built after them and destroyed before them.
class AppleSignInCoordinatorTest : public ::testing::Test {
protected:
    SignInRedirects redirects;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QList<QUrl> opened;
    bool browserOpens = true;
    int starts = 0;
    QStringList results;
    // The first callback counts attempts and supplies the nonce "H" that appears in the opened
    // address. Time limits follow the manual clock, while the 5 ms poll runs in real time and
    // keeps the tests' waits short.
    AppleSignInCoordinator coordinator{[this] {
                                           ++starts;
                                           return QStringLiteral("H");
                                       },
                                       [this](AuthViewModel::AppleSignInResult result) { results << describe(result); },
                                       AppleSignInSettings{.page = QUrl(QStringLiteral("https://example.test/download/mac-sign-in.html")),
                                                           .openBrowser =
                                                               [this](const QUrl& url) {
                                                                   opened << url;
                                                                   return browserOpens;
                                                               },
                                                           .redirects = &redirects,
                                                           .clock = clock,
                                                           .random = std::make_shared<SeededRandom>(7),
                                                           .pollInterval = 5ms}};

    // Everything after the first "&state=": "nonce=H&state=ABC" gives "ABC". An address must have
    // been opened before, as last() needs an element.
    QString state() const { return opened.last().fragment().section(QStringLiteral("&state="), 1); }
};

} // namespace

TEST(AppleSignInCallbackTest, OnlyAWellFormedCallbackOfThisAttemptYieldsItsToken)
{
    const QString base = QStringLiteral("sorvel-mac://apple-sign-in");
    // Accepted are the two keys in either order, with unknown keys ignored and the token
    // percent-decoded, so a%2Bb%3D becomes a+b=. Refused are a repeated key, even with the same
    // value, an empty or missing token value, a state in another letter case, parameters in the
    // query instead of the fragment, and a different scheme or host.
    const struct {
        QString url;
        QString expected;
    } cases[] = {
        {base + "#state=S1&id_token=T", "token:T"},
        {base + "#id_token=a%2Bb%3D&state=S1&extra=1", "token:a+b="},
        {base + "#state=S1&state=S1&id_token=T", invalidResponse},
        {base + "#state=S1&id_token=", invalidResponse},
        {base + "#state=S1&id_token", invalidResponse},
        {base + "#state=S1&id_token=T&id_token=U", invalidResponse},
        {base + "#state=s1&id_token=T", invalidResponse},
        {base + "?state=S1&id_token=T", invalidResponse},
        {"sorvel://apple-sign-in#state=S1&id_token=T", invalidResponse},
        {"sorvel-mac://other#state=S1&id_token=T", invalidResponse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return parseAppleSignInCallback(QUrl(c.url), QStringLiteral("S1")); }), c.expected) << c.url.toStdString();
    // No address at all is answered with the same sentence as a malformed one.
    EXPECT_EQ(outcome([] { return parseAppleSignInCallback(std::nullopt, QStringLiteral("S1")); }), invalidResponse);
    // The values travel in the fragment, which a browser keeps to itself and doesn't send in the
    // page request.
    EXPECT_EQ(appleSignInRequestUrl(QUrl(QStringLiteral("https://example.test/download/mac-sign-in.html")), "H", "S").toString(),
              QStringLiteral("https://example.test/download/mac-sign-in.html#nonce=H&state=S"));
}

TEST_F(AppleSignInCoordinatorTest, TheCallbackOfTheRunningAttemptFinishesItAndASecondPressIsIgnored)
{
    coordinator.start();
    // A second press while an attempt runs must neither ask for another nonce nor open another
    // page.
    coordinator.start();
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().fragment().startsWith(QLatin1String("nonce=H&state=")));
    EXPECT_EQ(state().size(), 36); // a UUID in canonical form
    // The case matters because the state in the callback is compared exactly.
    EXPECT_EQ(state(), state().toUpper());

    EXPECT_FALSE(redirects.offer(QUrl(QStringLiteral("sorvel://study/today")))); // not ours: goes on to the router
    // True means the address was taken here and goes no further.
    EXPECT_TRUE(redirects.offer(QUrl(QStringLiteral("sorvel-mac://apple-sign-in#state=") + state() + "&id_token=T")));
    // QTRY_COMPARE runs the event loop while it waits, so a result delivered after offer() has
    // returned is still seen.
    QTRY_COMPARE(results, QStringList{QStringLiteral("token:T")});
    EXPECT_FALSE(coordinator.isRunning());
    // A finished attempt also stops waiting for redirects, which leaves them free for the next
    // one.
    EXPECT_FALSE(redirects.isWaiting());

    coordinator.start(); // a new attempt with a new state
    // A callback with the wrong state is taken as well, and it ends the running attempt with the
    // invalid-response sentence instead of being passed over.
    EXPECT_TRUE(redirects.offer(QUrl(QStringLiteral("sorvel-mac://apple-sign-in#state=STALE&id_token=T"))));
    QTRY_COMPARE(results.size(), 2);
    EXPECT_EQ(results.last(), invalidResponse);
}

TEST_F(AppleSignInCoordinatorTest, CancelTimeOutAndAClosedBrowserEndTheAttempt)
{
    coordinator.start();
    redirects.cancelWaiting();
    QTRY_COMPARE(results, QStringList{QStringLiteral("web:1")});

    coordinator.start();
    // The limit is ten minutes from the start of this attempt. After nine the only result is still
    // that of the cancelled one; one more minute ends the wait, reported with the same code as a
    // cancel.
    clock->advance(9min);
    settleOrFail();
    EXPECT_EQ(results.size(), 1);
    clock->advance(1min);
    QTRY_COMPARE(results.size(), 2);
    EXPECT_EQ(results.last(), QStringLiteral("web:1"));

    browserOpens = false;
    coordinator.start();
    // Checked without waiting: when the browser callback returns false, the result is there as
    // soon as start() returns.
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results.last(), QStringLiteral("Unable to open Apple sign-in."));
    EXPECT_FALSE(coordinator.isRunning());
}

TEST(AppleSignInScreenTest, CancelWhileTheBrowserIsOpenLeavesTheScreenIdleAndSilent)
{
    // Declared before the view, so that both outlive the screen that refers to them.
    SignInRedirects redirects;
    QList<QUrl> opened;
    auto session = std::make_shared<FakeAuthSession>();
    AuthView view(session, std::make_shared<FakePasswordResetter>(), nullptr,
                  AppleSignInSettings{.openBrowser =
                                          [&](const QUrl& url) {
                                              opened << url;
                                              return true;
                                          },
                                      .redirects = &redirects});
    // A child of a hidden window is never visible, so the checks on Cancel mean something only
    // once the view is shown.
    view.show();
    auto* apple = view.findChild<SorvelButton*>(QStringLiteral("auth.apple"));
    auto* cancel = view.findChild<SorvelButton*>(QStringLiteral("auth.cancel"));
    ASSERT_TRUE(apple && cancel);
    EXPECT_FALSE(cancel->isVisible());

    apple->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(view.viewModel()->isWorking());
    EXPECT_TRUE(cancel->isVisible());
    // While one attempt waits for the browser, the button can't start another.
    EXPECT_FALSE(apple->isEnabled());

    cancel->click();
    QTRY_VERIFY(!view.viewModel()->isWorking());
    // The coordinator reports a cancel as an error, but the screen shows no message for it: the
    // user asked for it.
    EXPECT_FALSE(view.viewModel()->errorMessage().has_value());
    // The nonce belongs to one attempt and must not linger after it.
    EXPECT_FALSE(view.viewModel()->currentAppleNonce().has_value());
    EXPECT_FALSE(cancel->isVisible());
}

// The desktop's opener is asked for real: one that finds no browser says so (the attempt ended
// with the sentence instead of "Working..." for ten minutes), one that opened or still starts the
// browser counts as opened, and the wait for it is bounded.
TEST(WebBrowserTest, AnOpenerThatFindsNoBrowserSaysSoAndOneStillStartingCountsAsOpened)
{
    const QUrl page(QStringLiteral("https://example.test/download/mac-sign-in.html#nonce=H&state=S"));
    {
        // Each fake opener lives in its own block, so one is gone before the next is set up.
        FakeBrowserOpener opener(FakeBrowserOpener::Behaviour::noBrowser);
        EXPECT_FALSE(openInWebBrowser(page));
    }
    {
        FakeBrowserOpener opener(FakeBrowserOpener::Behaviour::opens);
        EXPECT_TRUE(openInWebBrowser(page));
    }
    {
        FakeBrowserOpener opener(FakeBrowserOpener::Behaviour::keepsRunning);
        QElapsedTimer waited;
        waited.start();
        EXPECT_TRUE(openInWebBrowser(page));
        // Measured in real time, as no manual clock reaches this wait.
        EXPECT_LT(waited.elapsed(), 4500);
    }
}

TEST(AppleSignInScreenTest, WithNoBrowserTheAttemptEndsSayingSoAndTheScreenIsUsableAgain)
{
    FakeBrowserOpener opener(FakeBrowserOpener::Behaviour::noBrowser);
    SignInRedirects redirects;
    auto session = std::make_shared<FakeAuthSession>();
    // No openBrowser is given, so the screen uses its default way of opening a page, which meets
    // the fake opener above.
    AuthView view(session, std::make_shared<FakePasswordResetter>(), nullptr, AppleSignInSettings{.redirects = &redirects});
    view.show();
    auto* apple = view.findChild<SorvelButton*>(QStringLiteral("auth.apple"));
    ASSERT_NE(apple, nullptr);
    apple->click();
    // The click returns before the opener's answer is known, so the screen is still working here
    // and the failure arrives through the event loop.
    EXPECT_TRUE(view.viewModel()->isWorking());
    QTRY_VERIFY_WITH_TIMEOUT(!view.viewModel()->isWorking(), 5000);
    EXPECT_EQ(view.viewModel()->errorMessage(), std::optional(QStringLiteral("Unable to open Apple sign-in.")));
    EXPECT_TRUE(apple->isEnabled());
}

// By the keyboard: Return on the Apple button hands the keyboard to Cancel while the browser is
// waited for; Escape ends the attempt as Cancel does, and the keyboard comes back to the button.
TEST(AppleSignInScreenTest, EscapeEndsTheWaitForTheBrowserAndTheKeyboardComesBack)
{
    SignInRedirects redirects;
    auto session = std::make_shared<FakeAuthSession>();
    AuthView view(session, std::make_shared<FakePasswordResetter>(), nullptr,
                  AppleSignInSettings{.openBrowser = [](const QUrl&) { return true; }, .redirects = &redirects});
    view.show();
    view.activateWindow();
    // hasFocus() holds only in the active window, so the focus checks below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* apple = view.findChild<SorvelButton*>(QStringLiteral("auth.apple"));
    auto* cancel = view.findChild<SorvelButton*>(QStringLiteral("auth.cancel"));
    ASSERT_TRUE(apple && cancel);
    apple->setFocus(Qt::TabFocusReason);
    QTest::keyClick(apple, Qt::Key_Return);
    ASSERT_TRUE(view.viewModel()->isWorking());
    EXPECT_TRUE(cancel->hasFocus()) << "the keyboard waits on Cancel";
    // Sent to whichever widget has the focus, as a real key press would be, so the test also fails
    // if Escape isn't handled from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!view.viewModel()->isWorking());
    EXPECT_FALSE(view.viewModel()->errorMessage().has_value());
    EXPECT_TRUE(apple->hasFocus()) << "back on the button that started it";
}
