#pragma once

#include <QObject>

namespace sorvel {

// The values of a reading session that change on every tick (narration time, scroll progress
// through the task's range, the finish line), kept apart from the session model so that only the
// views showing them redraw.
class NarrationClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    qint64 elapsedMs() const { return elapsedMs_; }
    double trackedProgress() const { return trackedProgress_; }
    bool isAtFinishLine() const { return isAtFinishLine_; }

    void setElapsedMs(qint64 value);
    void setTrackedProgress(double value);
    void setAtFinishLine(bool value);

signals:
    void changed();

private:
    qint64 elapsedMs_ = 0;
    double trackedProgress_ = 0;
    bool isAtFinishLine_ = false;
};

} // namespace sorvel
