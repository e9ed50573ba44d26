/*
 * Tries a notification first and opens a warning window when that does not get through.
 */
#include "SorvelMac/Platform/RefusedStart.h"

#include "SorvelMac/Platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace sorvel {

QWidget* tellRefusedStart(const QString& sentence, DesktopNotifications& notifications)
{
    using namespace std::chrono_literals;
    const QString title = QStringLiteral("Sorvel");
    // A missing service goes straight to the window; one that does not take the message within 5
    // seconds ends there too.
    if (notifications.isAvailable() && notifications.showNow(title, sentence, 5s))
        return nullptr;
    auto* window = new QMessageBox(QMessageBox::Warning, title, sentence, QMessageBox::Ok);
    window->setObjectName(QStringLiteral("refusedStart"));
    // The window has no parent and deletes itself on closing, so the caller must not use the
    // pointer after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // show() returns at once, unlike exec(); the caller's event loop has to run the window.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace sorvel
