#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>

namespace sorvel {

// A window manager starting as the window shows may drop the window's request to be mapped: the
// window stays off screen for good while the program takes it as shown (a session that starts the
// program and its window manager together). When a window manager names itself on the root window,
// every window shown but not on screen asks again, now of it.
class WindowManagerArrival final : public QAbstractNativeEventFilter {
public:
    // Once for the application, on an X display only.
    static void installOnce();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    WindowManagerArrival(void* connection, std::uint32_t supportingCheck);
    void mapShownWindowsAgain() const;

    void* connection_;
    std::uint32_t supportingCheck_;
};

} // namespace sorvel
