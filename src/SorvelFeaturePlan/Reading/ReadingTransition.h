#pragma once

#include "SorvelDesignSystem/Theme/Motion.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace sorvel {

class MotionEffect;

// How one overlay of the reading screen comes and goes: bars and cards move in from the bottom edge
// while they fade in and leave the same way; the rail and the bubble only fade; the celebration
// fades while it grows from 95 %. It follows the item's own showing and hiding, so visibility is
// always what the screen decided at once and only the drawing lags; a leaving item is drawn by a
// picture of it that goes away. It animates only while armed (the screen arms it once it is on
// screen, so the first display does not animate), on the theme's clock.
class ReadingTransition : public QObject {
    Q_OBJECT
public:
    enum class Motion { slideFromBottom, fade, scaleFade };

    ReadingTransition(QWidget* item, Motion motion, MotionCurve curve);
    ~ReadingTransition() override;

    void setArmed(bool armed) { armed_ = armed; }
    // Where a sliding item rests; while it comes in it is placed lower.
    void place(const QRect& rest);
    // The item it moves.
    QWidget* item() const { return item_; }
    bool isRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void leave();
    void apply();
    void endEntrance();
    int distance() const;

    QWidget* item_;
    Motion motion_;
    MotionCurve curve_;
    MotionTimeline* timeline_;
    // Only while the item comes in, and only when it draws no effect of its own (a shadow).
    QPointer<MotionEffect> effect_;
    QRect rest_;
    double progress_ = 1;
    bool armed_ = false;
};

} // namespace sorvel
