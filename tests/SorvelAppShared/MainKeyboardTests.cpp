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
#include <optional>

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

// The main view: a sidebar beside the current screen, its keyboard kept by a MainKeyboard once shown.
struct MainView {
    QWidget view;
    QWidget* sidebar = new QWidget;
    QWidget* screen = new QWidget;
    QVBoxLayout* sideColumn = new QVBoxLayout(sidebar);
    QVBoxLayout* column = new QVBoxLayout(screen);
    std::optional<MainKeyboard> keyboard;

    MainView()
    {
        auto* row = new QHBoxLayout(&view);
        row->addWidget(sidebar);
        row->addWidget(screen);
    }
    bool show()
    {
        keyboard.emplace(&view, sidebar, [this] { return screen; });
        view.resize(600, 400);
        view.show();
        QApplication::setActiveWindow(&view);
        return QTest::qWaitForWindowActive(&view);
    }
};

TEST(MainKeyboard, AControlMadeAgainKeepsTheKeyboardAndOneGoneHandsItOn)
{
    MainView main;
    named("side.first", main.sideColumn);
    named("screen.first", main.column);
    SorvelButton* rowButton = named("screen.row.2", main.column);
    named("screen.last", main.column);
    ASSERT_TRUE(main.show());

    rowButton->setFocus(Qt::TabFocusReason);
    delete rowButton;
    SorvelButton* again = named("screen.row.2", main.column);
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), again) << qPrintable(QApplication::focusWidget()->objectName());

    delete again;
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(main.screen->isAncestorOf(QApplication::focusWidget()))
        << "gone for good: the keyboard stays in the screen, " << qPrintable(QApplication::focusWidget()->objectName());
}

// A screen with nothing shown to take the keyboard for a moment (drawing itself again after a sheet
// went): the control of the lost one's name takes it once it shows.
TEST(MainKeyboard, AKeyboardLostWhileTheScreenDrawsItselfAgainComesBackToIt)
{
    MainView main;
    auto* part = new QWidget;
    main.column->addWidget(part);
    SorvelButton* add = named("screen.add", new QVBoxLayout(part));
    ASSERT_TRUE(main.show());

    add->setFocus(Qt::TabFocusReason);
    delete part;
    ASSERT_EQ(QApplication::focusWidget(), nullptr) << "nothing else takes it meanwhile";
    SorvelButton* again = nullptr;
    QTimer::singleShot(80, main.screen, [&] { again = named("screen.add", main.column); });
    EXPECT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }, std::chrono::milliseconds(1000)));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), again);
}

// A control made again in a shown page shows at Qt's next turn, after the keyboard is found lost:
// it still takes the keyboard, not the screen's first control (a card's toggle pressed by Return
// and its card drawn again).
TEST(MainKeyboard, AControlMadeAgainThatShowsAtTheNextTurnTakesTheKeyboard)
{
    MainView main;
    named("screen.first", main.column);
    SorvelButton* toggle = named("screen.toggle", main.column);
    ASSERT_TRUE(main.show());

    toggle->setFocus(Qt::TabFocusReason);
    delete toggle;
    auto* again = new SorvelButton(QStringLiteral("Show less"), SorvelSecondaryButtonStyle{});
    again->setObjectName(QStringLiteral("screen.toggle"));
    main.column->addWidget(again);
    ASSERT_FALSE(again->isVisible()) << "Qt shows it at its next turn";
    EXPECT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }, std::chrono::milliseconds(1000)));
    EXPECT_EQ(QApplication::focusWidget(), again);
}

} // namespace
