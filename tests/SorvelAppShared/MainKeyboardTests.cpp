// The main view's keyboard when the control that has it goes: a screen that makes its rows anew
// (fresh data, a redraw) keeps the learner's place on the control of the same name; a control gone
// for good hands it on to the next one of the screen.
#include "SorvelAppShared/Root/MainKeyboard.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

SorvelButton* named(const char* name, QBoxLayout* layout)
{
    auto* button = new SorvelButton(QString::fromLatin1(name), SorvelSecondaryButtonStyle{});
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    button->show();
    return button;
}

TEST(MainKeyboard, AControlMadeAgainKeepsTheKeyboardAndOneGoneHandsItOn)
{
    QWidget view;
    auto* row = new QHBoxLayout(&view);
    auto* sidebar = new QWidget;
    auto* sideColumn = new QVBoxLayout(sidebar);
    named("side.first", sideColumn);
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    row->addWidget(sidebar);
    row->addWidget(screen);
    named("screen.first", column);
    SorvelButton* rowButton = named("screen.row.2", column);
    named("screen.last", column);
    MainKeyboard keyboard(&view, sidebar, [screen] { return screen; });
    view.resize(600, 400);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    rowButton->setFocus(Qt::TabFocusReason);
    delete rowButton;
    SorvelButton* again = named("screen.row.2", column);
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), again) << qPrintable(QApplication::focusWidget()->objectName());

    delete again;
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget())) << "gone for good: the keyboard stays in the screen, "
                                                                    << qPrintable(QApplication::focusWidget()->objectName());

}

// A screen with nothing shown to take the keyboard for a moment (drawing itself again after a sheet
// went): the control of the lost one's name takes it once it shows.
TEST(MainKeyboard, AKeyboardLostWhileTheScreenDrawsItselfAgainComesBackToIt)
{
    QWidget view;
    auto* row = new QHBoxLayout(&view);
    auto* sidebar = new QWidget;
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    row->addWidget(sidebar);
    row->addWidget(screen);
    auto* part = new QWidget;
    column->addWidget(part);
    SorvelButton* add = named("screen.add", new QVBoxLayout(part));
    MainKeyboard keyboard(&view, sidebar, [screen] { return screen; });
    view.resize(600, 400);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    add->setFocus(Qt::TabFocusReason);
    delete part;
    ASSERT_EQ(QApplication::focusWidget(), nullptr) << "nothing else takes it meanwhile";
    SorvelButton* again = nullptr;
    QTimer::singleShot(80, screen, [&] { again = named("screen.add", column); });
    EXPECT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }, std::chrono::milliseconds(1000)));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), again);
}

// A control made again in a shown page shows at Qt's next turn, after the keyboard is found lost:
// it still takes the keyboard, not the screen's first control (a card's toggle pressed by Return
// and its card drawn again).
TEST(MainKeyboard, AControlMadeAgainThatShowsAtTheNextTurnTakesTheKeyboard)
{
    QWidget view;
    auto* row = new QHBoxLayout(&view);
    auto* sidebar = new QWidget;
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    row->addWidget(sidebar);
    row->addWidget(screen);
    named("screen.first", column);
    SorvelButton* toggle = named("screen.toggle", column);
    MainKeyboard keyboard(&view, sidebar, [screen] { return screen; });
    view.resize(600, 400);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    toggle->setFocus(Qt::TabFocusReason);
    delete toggle;
    auto* again = new SorvelButton(QStringLiteral("Show less"), SorvelSecondaryButtonStyle{});
    again->setObjectName(QStringLiteral("screen.toggle"));
    column->addWidget(again);
    ASSERT_FALSE(again->isVisible()) << "Qt shows it at its next turn";
    EXPECT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }, std::chrono::milliseconds(1000)));
    EXPECT_EQ(QApplication::focusWidget(), again);
}

} // namespace
