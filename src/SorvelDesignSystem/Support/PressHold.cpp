#include "SorvelDesignSystem/Support/PressHold.h"

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace sorvel::PressHold {

namespace {

struct WaitingRun {
    QPointer<QObject> context;
    std::function<void()> run;
};

// On the application: the widget a press went to first, until the last button is released.
class PressWatch : public QObject {
public:
    using QObject::QObject;

    QPointer<QWidget> pressed;
    QList<WaitingRun> waiting;

    void runWaitingLater()
    {
        // After the release has reached the control, which clicks on it.
        QMetaObject::invokeMethod(this, [this] {
            if (pressed)
                return;
            for (WaitingRun& entry : std::exchange(waiting, {}))
                if (entry.context)
                    entry.run();
        }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The widget under the pointer receives it first; parents that it passes to come after.
            if (!pressed && watched->isWidgetType())
                pressed = static_cast<QWidget*>(watched);
            break;
        case QEvent::MouseButtonRelease:
            if (pressed && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                pressed = nullptr;
                runWaitingLater();
            }
            break;
        default:
            break;
        }
        return false;
    }
};

PressWatch* pressWatch()
{
    static QPointer<PressWatch> shared;
    if (!shared && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        shared = new PressWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(shared);
    }
    return shared;
}

} // namespace

void ensureInstalled() { (void)pressWatch(); }

bool heldWithin(const QWidget* area)
{
    PressWatch* shared = pressWatch();
    // A press whose release went elsewhere (a window that closed under it) holds nothing.
    if (!shared || !shared->pressed || QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    return area && (shared->pressed == area || area->isAncestorOf(shared->pressed));
}

void afterRelease(QObject* context, std::function<void()> run)
{
    PressWatch* shared = pressWatch();
    if (!shared)
        return;
    shared->waiting.append({context, std::move(run)});
    if (!shared->pressed || QGuiApplication::mouseButtons() == Qt::NoButton) {
        shared->pressed = nullptr;
        shared->runWaitingLater();
    }
}

} // namespace sorvel::PressHold
