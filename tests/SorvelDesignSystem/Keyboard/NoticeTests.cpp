#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDomain/Foundation/ExpiryHold.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <vector>

// Notices: a timed notice with an action stays while the learner reaches for it.
namespace sorvel {
namespace {

using KeyboardNotices = testing::DesignSystemTest;

// A notice of buttons in a row, shown at the bottom of `window`; its buttons, in order.
std::vector<SorvelButton*> addNotice(QWidget& window, QWidget*& notice, std::initializer_list<const char*> titles)
{
    notice = new QWidget;
    auto* row = new QHBoxLayout(notice);
    std::vector<SorvelButton*> buttons;
    for (const char* title : titles) {
        buttons.push_back(new SorvelButton(title, SorvelTextButtonStyle{}));
        row->addWidget(buttons.back());
    }
    window.layout()->addWidget(notice);
    notice->show();
    return buttons;
}

// The hold is told each change once: the keyboard coming to the notice's action, moving between
// its parts, leaving, and the notice going with the keyboard on it.
TEST_F(KeyboardNotices, ANoticeIsHeldWhileTheKeyboardIsInItAndLetGoAsItLeavesOrGoes)
{
    QWidget window;
    SorvelButton* below = testing::showWithTheKeyboardOnAButton(window);
    QWidget* notice = nullptr;
    const auto buttons = addNotice(window, notice, {"Undo", "Close"});
    SorvelButton* undo = buttons[0];
    SorvelButton* close = buttons[1];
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

// The notice's time runs out in the very turn the keyboard comes into it (its end already on its
// way when the key came, as on a busy machine): the end finds it held, whichever is handled first,
// and the notice goes only as the keyboard leaves. Let go and held again in one turn tells nothing.
TEST_F(KeyboardNotices, ATimeRunningOutAsTheKeyboardComesFindsTheNoticeHeld)
{
    QWidget window;
    SorvelButton* below = testing::showWithTheKeyboardOnAButton(window);
    QWidget* notice = nullptr;
    SorvelButton* dismiss = addNotice(window, notice, {"Dismiss"})[0];
    ExpiryHold hold;
    bool ended = false;
    std::vector<bool> told;
    KeyboardConventions::holdWhileReached(notice, [&](bool held) {
        told.push_back(held);
        ended = hold.hold(held) || ended;
    });
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(qApp, [&] { ended = hold.ranOut() || ended; }, Qt::QueuedConnection);
    dismiss->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended) << "the notice went as the keyboard came into it";
    below->setFocus(Qt::TabFocusReason);
    dismiss->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, std::vector<bool>{true}) << "out and back in one turn";
    EXPECT_FALSE(ended);
    below->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended) << "the keyboard left a notice whose time had run out";
}

// A held notice of the screen's own making (no toast) that goes with the keyboard on its close gives
// it back where the learner came from, ringed, not to the first control around it.
TEST_F(KeyboardNotices, ANoticeThatGoesWithTheKeyboardGivesItBackWhereTheLearnerCameFrom)
{
    QWidget window;
    SorvelButton* first = testing::showWithTheKeyboardOnAButton(window);
    KeyboardConventions::markLanding(first);
    auto* work = new SorvelButton("Work", SorvelSecondaryButtonStyle{});
    window.layout()->addWidget(work);
    work->show();
    QWidget* notice = nullptr;
    SorvelButton* dismiss = addNotice(window, notice, {"Dismiss"})[0];
    KeyboardConventions::holdWhileReached(notice, [](bool) {});
    work->setFocus(Qt::TabFocusReason);
    QTest::keyClick(work, Qt::Key_Tab);
    ASSERT_TRUE(dismiss->hasFocus());
    notice->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(work->hasFocus()) << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(work));
}

// The learner reaches for a notice by the pointer too (moved over it, until they click in it; not
// one resting where its parts change), and on their way
// to it by Tab: a Tab or Shift+Tab in its window holds it until the keyboard has been in it and gone
// out again, or until another key or a click there; a key in another window changes nothing.
TEST_F(KeyboardNotices, ANoticeIsHeldUnderThePointerAndOnTheWayToItByTab)
{
    QWidget window;
    testing::showWithTheKeyboardOnAButton(window);
    window.layout()->addWidget(new SorvelButton("After", SorvelTextButtonStyle{}));
    QWidget* notice = nullptr;
    addNotice(window, notice, {"Undo"});
    QWidget other;
    auto* otherButton = new SorvelButton("Other", SorvelTextButtonStyle{}, &other);
    std::vector<bool> told;
    KeyboardConventions::holdWhileReached(notice, [&](bool held) { told.push_back(held); });
    EXPECT_TRUE(KeyboardConventions::isHeldNotice(notice));
    EXPECT_FALSE(KeyboardConventions::isHeldNotice(&window));
    const auto key = [](Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
        return [code, modifiers] { QTest::keyClick(QApplication::focusWidget(), code, modifiers); };
    };
    // The pointer moving over it (over its Undo), and leaving it.
    const auto pointer = [notice](QEvent::Type type) {
        return [notice, type] {
            if (type == QEvent::Leave) {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(notice, &leave);
                return;
            }
            QWidget* undo = notice->findChild<SorvelButton*>();
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), undo->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton, {});
            QApplication::sendEvent(undo, &move);
        };
    };
    const auto resting = [notice] {
        // A pointer that rests where the notice's parts change is told it came over them, no more.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), notice->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(notice, &enter);
    };
    const auto click = [notice] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), notice->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(notice, &press);
    };
    // The Tab round: Below, After, the notice's Undo, round again. Each step adds what it tells.
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<bool> tells;
    } steps[] = {
        {"the pointer moves over it", pointer(QEvent::MouseMove), {true}},
        {"a click in it, its action taken", click, {false}},
        {"its parts change under the resting pointer", resting, {}},
        {"the pointer leaves it", pointer(QEvent::Leave), {}},
        {"the pointer moves over it again", pointer(QEvent::MouseMove), {true}},
        {"the pointer leaves it again", pointer(QEvent::Leave), {false}},
        {"Tab, on the way to it", key(Qt::Key_Tab), {true}},
        {"Tab, into it", key(Qt::Key_Tab), {}},
        {"Tab, out of it past it", key(Qt::Key_Tab), {false}},
        {"Shift+Tab, back into it", key(Qt::Key_Backtab, Qt::ShiftModifier), {true}},
        {"Shift+Tab, out of it", key(Qt::Key_Backtab, Qt::ShiftModifier), {false}},
        {"Shift+Tab, round towards it", key(Qt::Key_Backtab, Qt::ShiftModifier), {true}},
        {"a key in another window", [otherButton] { QTest::keyClick(otherButton, Qt::Key_A); }, {}},
        {"another key in its window", key(Qt::Key_A), {false}},
        {"Tab, then a click", [&] {
             key(Qt::Key_Tab)();
             QCoreApplication::processEvents();
             QTest::mousePress(QApplication::focusWidget(), Qt::LeftButton);
             QTest::mouseRelease(QApplication::focusWidget(), Qt::LeftButton);
         }, {true, false}},
    };
    std::vector<bool> expected;
    for (const auto& step : steps) {
        step.act();
        QCoreApplication::processEvents();
        expected.insert(expected.end(), step.tells.begin(), step.tells.end());
        EXPECT_EQ(told, expected) << step.step;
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
