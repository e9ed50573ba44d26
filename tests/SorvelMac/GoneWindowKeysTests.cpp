#include "SorvelAppShared/Root/AppCommands.h"
#include "SorvelMac/App/GoneWindowKeys.h"

#include <QAction>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace sorvel;

namespace {

constexpr quint8 keycodeOfQ = 24;

// A key press of the X server as Qt's X11 platform hands it to native event filters.
xcb_key_press_event_t keyPress(xcb_window_t window, quint16 state, quint8 keycode = keycodeOfQ)
{
    xcb_key_press_event_t event{};
    event.response_type = XCB_KEY_PRESS;
    event.detail = keycode;
    event.event = window;
    event.state = state;
    return event;
}

class GoneWindowKeysTest : public ::testing::Test {
protected:
    bool send(xcb_key_press_event_t event)
    {
        return keys->nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, nullptr);
    }

    QWidget window;
    int quits = 0;
    int signOuts = 0;
    AppCommands* commands = new AppCommands(&window, {.quit = [this] { ++quits; }, .signOut = [this] { ++signOuts; }});
    GoneWindowKeys* keys = new GoneWindowKeys(commands, [](quint8 keycode) { return keycode == keycodeOfQ ? int(Qt::Key_Q) : 0; });
    // No window of the program has this id (the window made anew for OpenGL has another).
    const xcb_window_t gone = 0x7fffff;
};

} // namespace

// The window the learner pressed Sign Out or Quit in was made anew meanwhile: the command is
// carried out all the same, once.
TEST_F(GoneWindowKeysTest, ACommandSentToAGoneWindowIsCarriedOut)
{
    EXPECT_TRUE(send(keyPress(gone, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL)));
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(send(keyPress(gone, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2))); // Num Lock on
    EXPECT_EQ(quits, 1);
}

// Only the commands' keys, only to a window that is gone, only as they are pressed.
TEST_F(GoneWindowKeysTest, EverythingElseGoesAsBefore)
{
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_FALSE(send(keyPress(xcb_window_t(window.windowHandle()->winId()), XCB_MOD_MASK_CONTROL))) << "Qt delivers it";
    EXPECT_FALSE(send(keyPress(gone, 0))) << "a plain q";
    EXPECT_FALSE(send(keyPress(gone, XCB_MOD_MASK_CONTROL, 25))) << "another key";
    xcb_key_press_event_t release = keyPress(gone, XCB_MOD_MASK_CONTROL);
    release.response_type = XCB_KEY_RELEASE;
    EXPECT_FALSE(send(release));
    xcb_key_press_event_t other = keyPress(gone, XCB_MOD_MASK_CONTROL);
    EXPECT_FALSE(keys->nativeEventFilter(QByteArrayLiteral("windows_generic_MSG"), &other, nullptr));
    commands->quitAction()->setEnabled(false);
    EXPECT_FALSE(send(keyPress(gone, XCB_MOD_MASK_CONTROL))) << "a disabled command";
    EXPECT_EQ(quits + signOuts, 0);
}
