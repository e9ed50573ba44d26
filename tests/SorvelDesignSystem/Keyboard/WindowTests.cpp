#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

// Windows: a window takes the keyboard back when a dialog over it goes.
namespace sorvel {
namespace {

using KeyboardWindows = testing::DesignSystemTest;

// Where no window manager hands the activation on, the program's window takes the keyboard back
// itself when a dialog over it closes with nothing active.
TEST_F(KeyboardWindows, TheWindowTakesTheKeyboardBackWhenADialogCloses)
{
    SorvelButton anyButton("Installs the conventions", SorvelTextButtonStyle{});
    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto leaveNothingActive = [] {
        QWidget elsewhere;
        elsewhere.resize(40, 40);
        elsewhere.show();
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    };

    auto* dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    leaveNothingActive();
    dialog->close();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000)) << "after the dialog closed";
}

} // namespace
} // namespace sorvel
