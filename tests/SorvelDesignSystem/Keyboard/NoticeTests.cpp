#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDomain/Foundation/ExpiryHold.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <vector>

// Notices: a timed notice with an action stays while the learner reaches for it.
namespace sorvel {
namespace {

using KeyboardNotices = testing::DesignSystemTest;

// The hold is told each change once: the keyboard coming to the notice's action, moving between
// its parts, leaving, and the notice going with the keyboard on it.
TEST_F(KeyboardNotices, ANoticeIsHeldWhileTheKeyboardIsInItAndLetGoAsItLeavesOrGoes)
{
    QWidget window;
    SorvelButton* below = testing::showWithTheKeyboardOnAButton(window);
    auto* notice = new QWidget;
    auto* row = new QHBoxLayout(notice);
    auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
    auto* close = new SorvelButton("Close", SorvelTextButtonStyle{});
    row->addWidget(undo);
    row->addWidget(close);
    window.layout()->addWidget(notice);
    notice->show();
    std::vector<bool> told;
    KeyboardConventions::holdWhileReached(notice, [&](bool held) { told.push_back(held); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.empty()) << "the keyboard is elsewhere";
    undo->setFocus(Qt::TabFocusReason);
    close->setFocus(Qt::TabFocusReason);
    below->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    close->setFocus(Qt::TabFocusReason);
    // Another window in front: the keyboard stays on the notice in its own window.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, (std::vector<bool>{true, false, true})) << "the notice was let go as its window went inactive";
    delete notice;
    QCoreApplication::processEvents();
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

// The learner reaches for a notice by the pointer too, and on their way to it by Tab: a Tab or
// Shift+Tab in its window holds it until the keyboard has been in it and gone out again, or until
// another key or a click there; a key in another window changes nothing.
TEST_F(KeyboardNotices, ANoticeIsHeldUnderThePointerAndOnTheWayToItByTab)
{
    QWidget window;
    testing::showWithTheKeyboardOnAButton(window);
    window.layout()->addWidget(new SorvelButton("After", SorvelTextButtonStyle{}));
    auto* notice = new QWidget;
    auto* row = new QHBoxLayout(notice);
    row->addWidget(new SorvelButton("Undo", SorvelTextButtonStyle{}));
    window.layout()->addWidget(notice);
    notice->show();
    QWidget other;
    auto* otherButton = new SorvelButton("Other", SorvelTextButtonStyle{}, &other);
    std::vector<bool> told;
    KeyboardConventions::holdWhileReached(notice, [&](bool held) { told.push_back(held); });
    EXPECT_TRUE(KeyboardConventions::isHeldNotice(notice));
    EXPECT_FALSE(KeyboardConventions::isHeldNotice(&window));
    const auto key = [](Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
        return [code, modifiers] { QTest::keyClick(QApplication::focusWidget(), code, modifiers); };
    };
    const auto pointer = [notice](QEvent::Type type) {
        return [notice, type] {
            QEvent event(type);
            QApplication::sendEvent(notice, &event);
        };
    };
    // The Tab round: Below, After, the notice's Undo, round again.
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<bool> told;
    } steps[] = {
        {"the pointer comes over it", pointer(QEvent::Enter), {true}},
        {"the pointer leaves it", pointer(QEvent::Leave), {true, false}},
        {"Tab, on the way to it", key(Qt::Key_Tab), {true, false, true}},
        {"Tab, into it", key(Qt::Key_Tab), {true, false, true}},
        {"Tab, out of it past it", key(Qt::Key_Tab), {true, false, true, false}},
        {"Shift+Tab, back into it", key(Qt::Key_Backtab, Qt::ShiftModifier), {true, false, true, false, true}},
        {"Shift+Tab, out of it", key(Qt::Key_Backtab, Qt::ShiftModifier), {true, false, true, false, true, false}},
        {"Shift+Tab, round towards it", key(Qt::Key_Backtab, Qt::ShiftModifier), {true, false, true, false, true, false, true}},
        {"a key in another window", [otherButton] { QTest::keyClick(otherButton, Qt::Key_A); },
         {true, false, true, false, true, false, true}},
        {"another key in its window", key(Qt::Key_A), {true, false, true, false, true, false, true, false}},
        {"Tab, then a click", [&] {
             key(Qt::Key_Tab)();
             QCoreApplication::processEvents();
             QTest::mousePress(QApplication::focusWidget(), Qt::LeftButton);
             QTest::mouseRelease(QApplication::focusWidget(), Qt::LeftButton);
         }, {true, false, true, false, true, false, true, false, true, false}},
    };
    for (const auto& step : steps) {
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(told, step.told) << step.step;
    }
}

// The owner's side: the time running out while held ends the offer only as it is let go.
TEST(ExpiryHoldTest, TheOfferEndsWhenItsTimeRanOutAndNothingHoldsIt)
{
    const struct {
        const char* name;
        std::vector<int> steps; // 1: held, 0: let go, 2: the time runs out
        std::vector<bool> endsNow;
    } cases[] = {
        {"not held", {2}, {true}},
        {"held through its time", {1, 2, 0}, {false, false, true}},
        {"let go before its time", {1, 0, 2}, {false, false, true}},
        {"held again after letting go", {1, 0, 1, 2, 0}, {false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        ExpiryHold hold;
        std::vector<bool> ends;
        for (int step : c.steps)
            ends.push_back(step == 2 ? hold.ranOut() : hold.hold(step == 1));
        EXPECT_EQ(ends, c.endsNow) << c.name;
    }
    ExpiryHold reset;
    reset.hold(true);
    reset.ranOut();
    reset.reset();
    EXPECT_FALSE(reset.hold(false)) << "a new offer starts with time of its own";
}

} // namespace
} // namespace sorvel
