#include "SorvelDesignSystem/Support/Settling.h"

#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace sorvel::Settling {

namespace {

// Posted at the lowest priority behind everything already queued: once it arrives, whatever was
// queued before it (and what that queued at a higher priority) has been delivered.
class QueueMark final : public QObject {
public:
    bool reached = false;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        reached = true;
        return true;
    }
};

// One pass through the queue: true once the mark posted at its end arrived.
bool drainQueue(const QElapsedTimer& since, std::chrono::milliseconds cap)
{
    QueueMark mark;
    QCoreApplication::postEvent(&mark, new QEvent(QEvent::User), Qt::LowEventPriority);
    while (!mark.reached) {
        if (since.elapsed() > cap.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        // What was let go of goes as the application's own loop would let it go on its next turn:
        // called from outside any loop (a test), processing events alone keeps it, and a place
        // left would stay on screen under the one that came.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace

QString stillMoving(Held held)
{
    QStringList moving;
    if (const int tasks = tasksInFlight(); tasks > 0 && held != Held::work)
        moving << QStringLiteral("%1 tasks in flight (%2)").arg(tasks).arg(tasksInFlightNamed().join(QStringLiteral("; ")));
    if (MotionTimeline::anyRunning() && held != Held::motion)
        moving << QStringLiteral("motion running");
    return moving.join(QStringLiteral(", "));
}

bool settle(std::chrono::milliseconds cap, Held held)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    QElapsedTimer since;
    since.start();
    int quietPasses = 0;
    while (quietPasses < 2) {
        if (!drainQueue(since, cap))
            return false;
        if (stillMoving(held).isEmpty()) {
            ++quietPasses;
            continue;
        }
        quietPasses = 0;
        // Work on the pool or a motion's next frame: the queue is empty until it answers.
        QThread::msleep(1);
    }
    return true;
}

} // namespace sorvel::Settling
