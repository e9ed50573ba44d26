#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace sorvel {

// Installed on the application: prints "first-paint" once the first frame has been painted, then
// quits. The start-up benchmark times a program to that line; the bare window it is compared with
// uses the same probe, so it holds nothing but Qt.
class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After the whole frame, not its first widget.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                std::printf("first-paint\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

} // namespace sorvel
