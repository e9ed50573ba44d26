/*
 * Looks through the application's raw xcb events for key presses aimed at a window Qt no longer
 * lists, and offers them to AppCommands as Qt key events. A press has to pass three tests in turn:
 * its type, its target window and a keycode that the given function knows. lettersOf() builds such
 * a function from a single reading of the keyboard map, so a layout changed later is not seen by
 * it.
 */
#include "SorvelMac/App/GoneWindowKeys.h"

#include "SorvelAppShared/Root/AppCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QWindow>
#include <xcb/xcb.h>

namespace sorvel {

GoneWindowKeys::GoneWindowKeys(AppCommands* commands, KeyOfCode keyOf)
    : QObject(commands), commands_(commands), keyOf_(std::move(keyOf))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GoneWindowKeys::~GoneWindowKeys()
{
    // instance() is null once the application object is gone.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

GoneWindowKeys::KeyOfCode GoneWindowKeys::lettersOf(void* xcbConnection)
{
    auto* connection = static_cast<xcb_connection_t*>(xcbConnection);
    if (!connection)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both ends count: keycodes 8 to 255 make 248, which still fits the quint8 passed below.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, quint8(count)), nullptr);
    if (!reply)
        return {};
    QHash<quint8, int> letters;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
    for (int code = 0; code < count; ++code) {
        // The key's own symbol, unshifted: the Latin letters' keysyms are their ASCII codes.
        const xcb_keysym_t symbol = symbols[code * reply->keysyms_per_keycode];
        // With min_keycode 8, a 'c' at index 46 is stored as keycode 54 with Qt::Key_A + 2, which
        // is Qt::Key_C.
        if (symbol >= 'a' && symbol <= 'z')
            letters.insert(quint8(setup->min_keycode + code), Qt::Key_A + int(symbol - 'a'));
    }
    // The reply belongs to the caller, and symbols points into it, so it is freed only after the
    // loop.
    free(reply);
    return [letters](quint8 keycode) { return letters.value(keycode); };
}

bool GoneWindowKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // An empty keyOf_, as lettersOf() returns without a connection, would throw when called.
    if (eventType != "xcb_generic_event_t" || !keyOf_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked out.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    // handle() is tested before winId() below, because winId() would create a native window where
    // there is none.
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // A window Qt knows gets its keys as ever.
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == key->event)
            return false;
    const int code = keyOf_(key->detail);
    if (!code)
        return false;
    Qt::KeyboardModifiers modifiers;
    if (key->state & XCB_MOD_MASK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (key->state & XCB_MOD_MASK_CONTROL)
        modifiers |= Qt::ControlModifier;
    if (key->state & XCB_MOD_MASK_1)
        modifiers |= Qt::AltModifier;
    if (key->state & XCB_MOD_MASK_4)
        modifiers |= Qt::MetaModifier;
    // True ends the event here; false lets Qt go on with it.
    return commands_->take(QKeyEvent(QEvent::KeyPress, code, modifiers));
}

} // namespace sorvel
