#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "support/Settle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

// Landing: where the keyboard goes as a screen, a page or an area opens.
namespace sorvel {
namespace {

using KeyboardLanding = testing::DesignSystemTest;

// A screen lands the keyboard once, on its main control: now when it shows, else the moment it
// shows (a load that ends), but not after the keyboard moved meanwhile, by a key, a click or the
// program.
TEST_F(KeyboardLanding, ALandingTakesTheMainControlThatComesLaterOnlyIfTheKeyboardStayed)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* name;
        std::function<void(SorvelButton* stand, SorvelButton* other)> meanwhile;
        bool lands;
    };
    const Case cases[] = {
        {"nothing moved it", [](SorvelButton*, SorvelButton*) {}, true},
        {"a key", [](SorvelButton* stand, SorvelButton*) { QTest::keyClick(stand, Qt::Key_Down); }, false},
        {"a click", [](SorvelButton*, SorvelButton* other) { QTest::mouseClick(other, Qt::LeftButton); }, false},
        {"the program", [](SorvelButton*, SorvelButton* other) { other->setFocus(Qt::OtherFocusReason); }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto* area = new QWidget;
        auto* inside = new QVBoxLayout(area);
        auto* stand = new SorvelButton("Back", SorvelSecondaryButtonStyle{});
        auto* other = new SorvelButton("Other", SorvelSecondaryButtonStyle{});
        inside->addWidget(stand);
        inside->addWidget(other);
        column->addWidget(area);
        area->show();
        KeyboardConventions::landIn(area);
        ASSERT_TRUE(stand->hasFocus()) << "it waits on the first control";
        each.meanwhile(stand, other);
        QWidget* before = QApplication::focusWidget();
        auto* loaded = new SorvelButton("Start", SorvelPrimaryButtonStyle{});
        KeyboardConventions::markLanding(loaded);
        inside->addWidget(loaded);
        loaded->show();
        if (each.lands)
            EXPECT_TRUE(QTest::qWaitFor([&] { return loaded->hasFocus(); }, 1000));
        else {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), before) << "the late load took the keyboard";
        }
        delete area;
    }
}

// An area that opens with no control yet holds the keyboard, and hands it to the first control
// that shows: the area itself, or a list inside it that takes the keyboard as a whole and was its
// first stop before its rows came.
TEST_F(KeyboardLanding, AnAreaThatHeldTheKeyboardBeforeItsControlsCameHandsItToTheFirst)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool throughAList : {false, true}) {
        SCOPED_TRACE(throughAList ? "a list inside the area" : "the area itself");
        auto* area = new QWidget;
        auto* inside = new QVBoxLayout(area);
        QWidget* holder = area;
        if (throughAList) {
            holder = new QWidget;
            holder->setFocusPolicy(Qt::StrongFocus);
            inside->addWidget(holder);
        }
        auto* rows = new QVBoxLayout(holder == area ? new QWidget(area) : holder);
        if (holder == area)
            inside->addWidget(rows->parentWidget());
        column->addWidget(area);
        area->show();
        KeyboardConventions::landIn(area);
        ASSERT_EQ(QApplication::focusWidget(), holder);
        auto* make = new SorvelButton("Make", SorvelPrimaryButtonStyle{});
        rows->addWidget(make);
        make->show();
        testing::settleOrFail();
        EXPECT_EQ(QApplication::focusWidget(), make);
        delete area;
    }
}

// A landing waiting for its area's read takes the control marked as it lands: a mark that moved on
// as the read came in (a choice of several set to the value read) is where the keyboard goes, not
// the control marked when the read's part showed.
TEST_F(KeyboardLanding, AWaitingLandingTakesTheControlMarkedWhenItLands)
{
    QWidget window;
    auto [area, stand] = testing::showAnAreaWithAStand(window, "Cancel");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* field = new QWidget;
    auto* row = new QHBoxLayout(field);
    auto* first = new SorvelButton("30 min", SorvelSecondaryButtonStyle{});
    auto* chosen = new SorvelButton("Custom", SorvelSecondaryButtonStyle{});
    row->addWidget(first);
    row->addWidget(chosen);
    area->layout()->addWidget(field);
    field->hide();
    KeyboardConventions::markLanding(first);
    KeyboardConventions::landIn(area, stand);
    ASSERT_TRUE(stand->hasFocus());
    // The read answers: its part shows, then the value read moves the mark, in one turn.
    field->show();
    KeyboardConventions::markLanding(first, false);
    KeyboardConventions::markLanding(chosen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stand->hasFocus(); }, 30000)) << "the landing never came";
    EXPECT_TRUE(chosen->hasFocus()) << (first->hasFocus() ? "the keyboard is on the control marked when the part showed"
                                                          : "the keyboard is elsewhere");
}

// A screen with phases shows one page at a time: the keyboard on the page that goes goes to the
// new page's main control; elsewhere it stays, unless the screen's landing still waits.
TEST_F(KeyboardLanding, ShowingAnotherPageMovesOnlyTheKeyboardThatWasOnTheOldOne)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* back = new SorvelButton("Back", SorvelSecondaryButtonStyle{});
    auto* pages = new QStackedWidget;
    column->addWidget(back);
    column->addWidget(pages);
    const auto page = [&](const char* control, bool marked = true) {
        auto* widget = new QWidget;
        auto* inside = new QVBoxLayout(widget);
        inside->addWidget(new SorvelButton("First", SorvelSecondaryButtonStyle{}));
        auto* main = new SorvelButton(control, SorvelPrimaryButtonStyle{});
        if (marked)
            KeyboardConventions::markLanding(main);
        inside->addWidget(main);
        pages->addWidget(widget);
        return std::pair(widget, main);
    };
    auto [loading, cancel] = page("Cancel", false);
    auto [setup, start] = page("Start");
    auto [question, answer] = page("Answer");
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    back->setFocus();
    KeyboardConventions::showPage(pages, setup);
    EXPECT_TRUE(back->hasFocus()) << "a load that ends leaves the keyboard where it is";

    KeyboardConventions::giveKeyboardWithRing(start);
    KeyboardConventions::showPage(pages, question);
    EXPECT_TRUE(answer->hasFocus()) << "the learner's step takes the keyboard on";
    EXPECT_TRUE(KeyboardConventions::hasRing(answer));

    back->setFocus();
    KeyboardConventions::showPage(pages, loading);
    KeyboardConventions::landIn(&window, back);
    ASSERT_TRUE(back->hasFocus());
    KeyboardConventions::showPage(pages, setup);
    EXPECT_TRUE(start->hasFocus()) << "the landing that waited takes the new page's main control";
}

// A screen that names no main control lands on its first control that stays on it: not on its
// Back, which a Return or Space meant for the screen would take; a screen of Back alone lands there.
TEST_F(KeyboardLanding, ALandingPassesOverTheControlsThatLeaveTheScreen)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* pages = new QStackedWidget;
    column->addWidget(pages);
    const auto page = [&](bool withControl) {
        auto* widget = new QWidget;
        auto* inside = new QVBoxLayout(widget);
        auto* back = new SorvelButton("Back", SorvelGhostButtonStyle{});
        KeyboardConventions::markNavigation(back);
        inside->addWidget(back);
        SorvelButton* control = nullptr;
        if (withControl) {
            control = new SorvelButton("PDF", SorvelSecondaryButtonStyle{});
            inside->addWidget(control);
        }
        pages->addWidget(widget);
        return std::tuple(widget, back, control);
    };
    auto [list, listBack, open] = page(true);
    auto [reader, readerBack, mode] = page(true);
    auto [bare, bareBack, none] = page(false);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    KeyboardConventions::landIn(list);
    EXPECT_TRUE(open->hasFocus()) << "the list's control, not its Back";
    KeyboardConventions::showPage(pages, reader);
    EXPECT_TRUE(mode->hasFocus()) << "the page shown lands past its Back";
    KeyboardConventions::showPage(pages, bare);
    EXPECT_TRUE(bareBack->hasFocus()) << "a page of Back alone";
}

// A row that puts its leading button first (Quiz me before Read once a section is read), whichever
// was made first: the landing takes the first as the layout places it, the stop Tab reaches first.
TEST_F(KeyboardLanding, ALandingTakesTheFirstControlAsTheLayoutPlacesIt)
{
    for (const bool leadsWithTheLater : {false, true}) {
        SCOPED_TRACE(leadsWithTheLater);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* made = new SorvelButton("Read", SorvelSecondaryButtonStyle{});
        auto* later = new SorvelButton("Quiz me", SorvelPrimaryButtonStyle{});
        row->addWidget(made);
        row->addWidget(later);
        window.resize(300, 100);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The row puts its lead first again as what it shows changes.
        row->removeWidget(made);
        row->removeWidget(later);
        row->addWidget(leadsWithTheLater ? later : made);
        row->addWidget(leadsWithTheLater ? made : later);
        testing::settleOrFail();
        KeyboardConventions::landIn(&window);
        EXPECT_TRUE((leadsWithTheLater ? later : made)->hasFocus());
    }
}

// A landing waits for the read its area opened with: the main control that read shows takes the
// keyboard, and one that a later read or news shows leaves it where it is.
TEST_F(KeyboardLanding, ALandingWaitsOnlyForTheReadItsAreaOpenedWith)
{
    QWidget window;
    auto [area, stand] = testing::showAnAreaWithAStand(window, "Restart");
    auto* inside = area->layout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto marked = [&](const char* text) {
        auto* control = new SorvelButton(text, SorvelPrimaryButtonStyle{});
        KeyboardConventions::markLanding(control);
        control->hide();
        inside->addWidget(control);
        return control;
    };

    auto* found = marked("Continue");
    KeyboardConventions::landIn(area, stand);
    ASSERT_TRUE(stand->hasFocus());
    found->show();
    KeyboardConventions::endLandingIn(area);
    EXPECT_TRUE(QTest::qWaitFor([&] { return found->hasFocus(); }, 1000)) << "the control the read showed";

    found->hide();
    auto* late = marked("Next task");
    KeyboardConventions::landIn(area, stand);
    ASSERT_TRUE(stand->hasFocus());
    KeyboardConventions::endLandingIn(area);
    QCoreApplication::processEvents();
    late->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stand->hasFocus()) << "a control a later read shows leaves the keyboard where it is";
}

// A marked control that shows after the learner pressed a key leaves the keyboard where it is.
TEST_F(KeyboardLanding, ALandingDoesNotTakeTheKeyboardPastTheLearnersKey)
{
    QWidget window;
    auto [area, stand] = testing::showAnAreaWithAStand(window, "Stand");
    auto* inside = static_cast<QVBoxLayout*>(area->layout());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    KeyboardConventions::landIn(area);
    ASSERT_TRUE(stand->hasFocus());
    QTest::keyClick(stand, Qt::Key_Down);
    auto* late = new SorvelButton("Late", SorvelSecondaryButtonStyle{});
    KeyboardConventions::markLanding(late);
    inside->insertWidget(0, late);
    sorvel::testing::settleOrFail();
    EXPECT_TRUE(stand->hasFocus()) << "the learner's key made it theirs";
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// A screen opened again opens at its top, and the keyboard it was handed back (on a control far
// down its page) goes to its main control, ringed only if it was.
TEST_F(KeyboardLanding, AScreenOpenedAgainOpensAtItsTopWithTheKeyboardOnItsMainControl)
{
    for (const bool ringed : {true, false}) {
        SCOPED_TRACE(ringed ? "ringed" : "clicked");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* top = new SorvelButton(QStringLiteral("Plan"), SorvelSecondaryButtonStyle{});
        column->addWidget(top);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        SorvelButton* last = nullptr;
        for (int row = 0; row < 30; ++row)
            rows->addWidget(last = new SorvelButton(QStringLiteral("Card %1").arg(row), SorvelSecondaryButtonStyle{}));
        scroll->setWidget(page);
        column->addWidget(scroll);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (ringed)
            KeyboardConventions::giveKeyboardWithRing(last);
        else
            QTest::mouseClick(last, Qt::LeftButton);
        scroll->ensureWidgetVisible(last);
        testing::settleOrFail();
        ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
        KeyboardConventions::openAgain(&window);
        testing::settleOrFail();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(top->hasFocus());
        EXPECT_EQ(KeyboardConventions::hasRing(top), ringed);
    }
}

} // namespace
} // namespace sorvel
