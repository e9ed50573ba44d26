#pragma once

#include <QString>

class QWidget;

namespace sorvel {

class DesktopNotifications;

// What a start that did not become the app tells the learner besides its error output, which
// nobody reads when the start came from a browser's link or the desktop's launcher: a desktop
// notification where the desktop shows them, else a small window of its own. The window (deleted
// when closed) is handed back for the caller to wait on; nothing when the notification took it.
QWidget* tellRefusedStart(const QString& sentence, DesktopNotifications& notifications);

} // namespace sorvel
