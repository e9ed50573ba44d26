// Typing not saved yet, and the question a link asks before it replaces the screens holding it.
#include "DesignSystemTesting.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

using namespace sorvel;

namespace {

struct Asked {
    QWidget window;
    QWidget* screen = new QWidget(&window);
    bool holds = false;
    LeaveQuestion* question = new LeaveQuestion(&window);

    Asked()
    {
        new UnsavedWork(screen, [this] { return holds; });
        window.resize(800, 600);
        window.show();
    }
    QAbstractButton* button(const char* name) const
    {
        return window.findChild<QAbstractButton*>(QStringLiteral("app.leaveUnsaved.") + QLatin1String(name));
    }
};

} // namespace

TEST(UnsavedWorkTest, ALinkLeavesAtOnceUnlessAShownScreenHoldsTyping)
{
    const struct {
        const char* name;
        bool holds;
        bool screenShown;
        bool asks;
    } cases[] = {
        {"nothing typed", false, true, false},
        {"typing on a screen on show", true, true, true},
        {"typing on a screen off show", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked asked;
        asked.holds = c.holds;
        asked.screen->setVisible(c.screenShown);
        int left = 0;
        asked.question->askBeforeLeaving([&] { ++left; });
        EXPECT_EQ(left, c.asks ? 0 : 1);
        EXPECT_EQ(asked.question->isAsking(), c.asks);
        EXPECT_EQ(asked.button("confirm") != nullptr, c.asks);
    }
}

// A way that drops typing the session kept for a screen to come (a chat opened anew over the
// question its last screen left unsent) asks though no screen on show holds typing, and only when
// its caller says it drops some; Discard then takes it once.
TEST(UnsavedWorkTest, AWayThatDropsKeptTypingAsksThoughNoScreenOnShowHoldsAny)
{
    for (const bool drops : {false, true}) {
        SCOPED_TRACE(drops ? "drops kept typing" : "drops nothing");
        Asked asked;
        int left = 0;
        asked.question->askBeforeDropping([&] { ++left; }, drops);
        EXPECT_EQ(left, drops ? 0 : 1);
        EXPECT_EQ(asked.question->isAsking(), drops);
        if (!drops)
            continue;
        ASSERT_NE(asked.button("confirm"), nullptr);
        asked.button("confirm")->click();
        EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return left == 1; }));
        EXPECT_EQ(left, 1) << "Discard leaves once";
    }
}

// A way out asks only about the typing it drops: one that stays in the session (a link, the
// sidebar) not about what the session keeps for its next screen; one that ends it (Quit, Sign Out)
// about all of it; a screen's own Back about what lies on the page it closes.
TEST(UnsavedWorkTest, AWayOutAsksOnlyAboutTheTypingItDrops)
{
    const struct {
        const char* name;
        bool keptForTheSession;
        LeaveReach reach;
        bool onThePageLeft;
        bool asks;
    } cases[] = {
        {"typing of the screen, a way in the session", false, LeaveReach::screens, true, true},
        {"typing of the screen, a way out of the session", false, LeaveReach::session, true, true},
        {"typing the session keeps, a way in the session", true, LeaveReach::screens, true, false},
        {"typing the session keeps, a way out of the session", true, LeaveReach::session, true, true},
        {"typing beside the page left", false, LeaveReach::session, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked asked;
        asked.holds = false;
        auto* page = new QWidget(&asked.window);
        auto* beside = new QWidget(&asked.window);
        auto* work = new UnsavedWork(c.onThePageLeft ? page : beside, [] { return true; });
        if (c.keptForTheSession)
            work->keptForTheSession();
        page->show();
        beside->show();
        int left = 0;
        LeaveQuestion::of(page)->askBeforeLeaving([&] { ++left; }, c.reach, page);
        EXPECT_EQ(left, c.asks ? 0 : 1);
        EXPECT_EQ(asked.button("confirm") != nullptr, c.asks);
        // The window's one question, whoever asked.
        EXPECT_EQ(LeaveQuestion::of(beside), asked.question);
    }
}

TEST(UnsavedWorkTest, KeepEditingStaysAndDiscardFollowsTheNewestLinkOnce)
{
    Asked asked;
    asked.holds = true;
    QStringList followed;
    asked.question->askBeforeLeaving([&] { followed << "first"; });
    ASSERT_NE(asked.button("cancel"), nullptr);
    QTest::mouseClick(asked.button("cancel"), Qt::LeftButton);
    EXPECT_TRUE(followed.isEmpty()) << "Keep Editing follows nothing";
    EXPECT_FALSE(asked.question->isAsking());
    // Its sheet goes once its dismissal has run.
    ASSERT_TRUE(sorvel::testing::processEventsUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return asked.button("cancel") == nullptr;
        },
        std::chrono::seconds(30)));

    // Two links while one question is up: one question, and Discard follows the newer.
    asked.question->askBeforeLeaving([&] { followed << "second"; });
    asked.question->askBeforeLeaving([&] { followed << "third"; });
    ASSERT_NE(asked.button("confirm"), nullptr);
    EXPECT_EQ(asked.window.findChildren<QAbstractButton*>(QStringLiteral("app.leaveUnsaved.confirm")).size(), 1);
    QTest::mouseClick(asked.button("confirm"), Qt::LeftButton);
    EXPECT_EQ(followed, QStringList{"third"});
    EXPECT_FALSE(asked.question->isAsking());
}

// A sheet that saves once and goes holds what the learner typed into its fields, not what the
// program put there, and nothing once the learner emptied it again.
TEST(UnsavedWorkTest, ASheetsTypingIsWhatTheLearnerTypedIntoItsFields)
{
    const struct {
        const char* name;
        std::function<void(QLineEdit&, QPlainTextEdit&)> act;
        bool holds;
    } cases[] = {
        {"nothing typed", [](QLineEdit&, QPlainTextEdit&) {}, false},
        {"texts the program set",
         [](QLineEdit& line, QPlainTextEdit& area) {
             line.setText(QStringLiteral("Cardio lectures"));
             area.setPlainText(QStringLiteral("Loaded instructions"));
         },
         false},
        {"a name typed", [](QLineEdit& line, QPlainTextEdit&) { QTest::keyClicks(&line, QStringLiteral("Week one")); }, true},
        {"a name typed, then emptied",
         [](QLineEdit& line, QPlainTextEdit&) {
             QTest::keyClicks(&line, QStringLiteral("W"));
             QTest::keyClick(&line, Qt::Key_Backspace);
         },
         false},
        {"instructions typed", [](QLineEdit&, QPlainTextEdit& area) { QTest::keyClicks(&area, QStringLiteral("Short answers")); }, true},
        {"typed, then set again by the program",
         [](QLineEdit& line, QPlainTextEdit&) {
             QTest::keyClicks(&line, QStringLiteral("Week one"));
             line.setText(QStringLiteral("Saved name"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked asked;
        auto* line = new QLineEdit(asked.screen);
        auto* area = new QPlainTextEdit(asked.screen);
        UnsavedWork::ofTypingIn(asked.screen);
        asked.screen->show();
        c.act(*line, *area);
        EXPECT_EQ(UnsavedWork::firstIn(&asked.window) != nullptr, c.holds);
    }
}

// Escape on a sheet that would drop what the learner typed asks first, as the card editor does:
// Keep Editing keeps the sheet and the text, Discard lets it go; a sheet with nothing typed goes at once.
TEST(UnsavedWorkTest, EscapeOnASheetHoldingTypingAsksBeforeDroppingIt)
{
    const struct {
        const char* name;
        bool typed;
        const char* answer;
        bool sheetStays;
    } cases[] = {
        {"nothing typed", false, nullptr, false},
        {"typed, Keep Editing", true, "cancel", true},
        {"typed, Discard", true, "confirm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* content = new QWidget;
        auto* field = new QLineEdit(content);
        UnsavedWork::ofTypingIn(content);
        bool dismissed = false;
        const QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, content, [&] { dismissed = true; });
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return field->isVisible(); }, std::chrono::seconds(30)));
        if (c.typed)
            QTest::keyClicks(field, QStringLiteral("Short answers only"));
        QTest::keyClick(host, Qt::Key_Escape);
        const auto button = [&](const char* which) {
            return window.findChild<QAbstractButton*>(QStringLiteral("sheet.discardChanges.") + QLatin1String(which));
        };
        if (c.answer) {
            ASSERT_FALSE(dismissed) << "the typing went without a word";
            auto* title = window.findChild<QWidget*>(QStringLiteral("sheet.discardChanges.title"));
            ASSERT_NE(title, nullptr);
            ASSERT_NE(button(c.answer), nullptr);
            QTest::mouseClick(button(c.answer), Qt::LeftButton);
        }
        EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return dismissed != c.sheetStays; }, std::chrono::seconds(30)));
        if (c.sheetStays)
            EXPECT_EQ(field->text(), QStringLiteral("Short answers only"));
    }
}
