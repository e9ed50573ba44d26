#include "SorvelDesignSystem/Support/Settling.h"

#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QLineEdit>
#include <QWidget>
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

// Fades Qt runs on its own and on the wall clock (a line edit's clear button fades, then hides):
// what a look at the screen sees must not depend on whether one had ended. Endless ones (a busy
// bar's sweep) never end and are no fade.
int qtFadesRunning()
{
    int running = 0;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return running;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>())
            if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
                ++running;
        // A line edit's icon buttons fade by an animation owned by no one: one still shown is fading
        // while it is not yet opaque, or while its field is empty (the clear button goes at the end).
        for (const QWidget* button : window->findChildren<QWidget*>()) {
            if (qstrcmp(button->metaObject()->className(), "QLineEditIconButton") != 0 || !button->isVisible())
                continue;
            const auto* field = qobject_cast<const QLineEdit*>(button->parentWidget());
            const bool clearing = field && field->isClearButtonEnabled() && field->text().isEmpty();
            if (button->property("opacity").toDouble() < 1.0 || clearing)
                ++running;
        }
    }
    return running;
}

} // namespace

QString stillMoving(Held held)
{
    QStringList moving;
    if (const int tasks = tasksInFlight(); tasks > 0 && held != Held::work)
        moving << QStringLiteral("%1 tasks in flight (%2)").arg(tasks).arg(tasksInFlightNamed().join(QStringLiteral("; ")));
    if (MotionTimeline::anyRunning() && held != Held::motion)
        moving << QStringLiteral("motion running");
    if (const int fades = qtFadesRunning(); fades > 0)
        moving << QStringLiteral("%1 fades running").arg(fades);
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
