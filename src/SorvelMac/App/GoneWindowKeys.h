#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

namespace sorvel {

class AppCommands;

// The keys the X server sent to a window of the program that is gone: Qt makes a window's native
// window anew when its first card page makes it compose through OpenGL, and drops what was on its
// way to the old one. A command's key among them (Quit, Sign Out) is carried out all the same, so
// a command the learner gave is never lost; other keys go as before.
class GoneWindowKeys : public QObject, public QAbstractNativeEventFilter {
public:
    // The Qt key of an X keycode (0 for one it does not know).
    using KeyOfCode = std::function<int(quint8 keycode)>;

    // Listens for the application while it lives; a child of `commands`.
    GoneWindowKeys(AppCommands* commands, KeyOfCode keyOf);
    ~GoneWindowKeys() override;

    // The letters of the X server's keyboard map (the program's commands are letters), for a
    // connection to it; none without one.
    static KeyOfCode lettersOf(void* xcbConnection);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    AppCommands* commands_;
    KeyOfCode keyOf_;
};

} // namespace sorvel
