#pragma once

#include <QObject>
#include <QPoint>
#include <chrono>

class QWidget;

namespace sorvel {

// How a change moves: its timing curve, how long it runs and how long it waits before it starts.
struct MotionCurve {
    enum class Kind { linear, easeInOut, easeOut, spring };

    Kind kind = Kind::easeInOut;
    std::chrono::milliseconds duration{200};
    std::chrono::milliseconds delay{0};
    // Springs only: the period of the undamped motion in seconds and the damping fraction (1 comes
    // to rest without overshooting). Their duration is the time they take to settle.
    double response = 0;
    double dampingFraction = 1;

    static MotionCurve easeInOut(std::chrono::milliseconds duration);
    static MotionCurve easeOut(std::chrono::milliseconds duration);
    static MotionCurve linear(std::chrono::milliseconds duration);
    static MotionCurve spring(double response, double dampingFraction);
    MotionCurve after(std::chrono::milliseconds wait) const;

    // Progress after `elapsed` since the start, the delay included: 0 before and at the start, 1 at
    // rest; a spring that overshoots passes 1 on its way.
    double valueAt(std::chrono::nanoseconds elapsed) const;
    std::chrono::nanoseconds total() const { return delay + duration; }
};

// The named motions of the screens.
namespace Theme::Motion {
// 0.15 s ease-in-out: switching the workspace's place, the card's controls while it prepares.
MotionCurve quick();
// 0.18 s ease-in-out: the card face fading in once it is ready, the reading rail.
MotionCurve brief();
// 0.2 s ease-in-out: toasts, banners, rows that open and close, the answer's reveal.
MotionCurve standard();
// 0.25 s ease-in-out: the reviewer's pages.
MotionCurve phase();
// 0.3 s ease-in-out: the reviewer's progress bar.
MotionCurve progress();
// 0.5 s ease-out after 0.15 s: the summary's counts rolling up.
MotionCurve countUp();
// Spring of 0.5 s response, damping 0.6: the summary's seal.
MotionCurve sealSpring();
// Spring of 0.32 s response, damping 0.88: overlays of the reading screen and the celebration.
MotionCurve present();
// 0.9 s ease-in-out one way: a pulse that runs back and forth.
MotionCurve pulse();
} // namespace Theme::Motion

// A value moving along a curve on the theme environment's clock. Every running timeline is
// advanced about sixty times a second; tests move a manual clock and call `tickAll`. Under reduce
// motion, and for a curve without duration, a move arrives at once.
class MotionTimeline : public QObject {
    Q_OBJECT
public:
    explicit MotionTimeline(double value = 0, QObject* parent = nullptr);
    ~MotionTimeline() override;

    double value() const { return value_; }
    double target() const { return to_; }
    bool isRunning() const { return running_; }

    // From the present value to `target`; `finished` follows on arrival.
    void animateTo(double target, const MotionCurve& curve);
    // Stops any move and sets the value (announced when it changed); no `finished`.
    void jumpTo(double value);

    // Advances every running timeline to the clock's present.
    static void tickAll();
    static bool anyRunning();

signals:
    void valueChanged(double value);
    void finished();

private:
    void tick();
    void stop();

    double value_;
    double from_ = 0;
    double to_;
    MotionCurve curve_;
    std::chrono::nanoseconds start_{0};
    bool running_ = false;
};

// Moves a widget's top-left corner to a place, along a curve or at once. A new glide starts where
// the widget stands, so one that interrupts another goes on without a jump.
class WidgetGlide : public QObject {
public:
    explicit WidgetGlide(QWidget* widget);

    void glideTo(QPoint target, const MotionCurve& curve);
    void jumpTo(QPoint target);
    bool isGliding() const { return progress_->isRunning(); }

private:
    QWidget* widget_;
    MotionTimeline* progress_;
    QPoint from_;
    QPoint to_;
};

} // namespace sorvel
