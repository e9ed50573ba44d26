/*
 * Turns elapsed time into progress along a curve and drives running values and widget positions
 * with it. One process-wide timer ticks the timelines listed in `running()`; a timeline joins that
 * list in `animateTo` and leaves it in `stop`, which also halts the timer when the list is empty.
 * Values are computed from the theme environment's clock, not by counting ticks, so a late tick
 * skips ahead and does not slow the motion. A glide is a timeline from 0 to 1 whose value is
 * mapped onto the line between two points.
 */
#include "SorvelDesignSystem/Theme/Motion.h"

#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QEasingCurve>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

// The cubic Bézier timing curves of ease-in-out and ease-out.
QEasingCurve bezier(double x1, double x2)
{
    // With control heights fixed at 0 and 1 the value stays between 0 and 1; of these motions,
    // only springs can overshoot.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, 0), QPointF(x2, 1), QPointF(1, 1));
    return curve;
}

const QEasingCurve& easeInOutCurve()
{
    static const QEasingCurve curve = bezier(0.42, 0.58);
    return curve;
}

const QEasingCurve& easeOutCurve()
{
    static const QEasingCurve curve = bezier(0, 0.58);
    return curve;
}

// A spring comes to rest when its swing has shrunk to a thousandth.
constexpr double settledSwing = 0.001;

double springValue(double response, double damping, double seconds)
{
    const double omega = 2 * std::numbers::pi / response;
    const double decay = std::exp(-damping * omega * seconds);
    // Handled apart because at damping 1 the damped frequency below is 0 and would be divided by.
    if (damping >= 1)
        return 1 - decay * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - damping * damping);
    return 1 - decay * (std::cos(damped * seconds) + damping * omega / damped * std::sin(damped * seconds));
}

// Holds raw pointers, so a timeline must leave before it dies; its destructor sees to that through
// `stop`.
std::vector<MotionTimeline*>& running()
{
    static std::vector<MotionTimeline*> timelines;
    return timelines;
}

QTimer& ticker()
{
    static QTimer* timer = [] {
        auto* made = new QTimer; // lives as long as the process
        made->setTimerType(Qt::PreciseTimer);
        made->setInterval(16);
        QObject::connect(made, &QTimer::timeout, made, [] { MotionTimeline::tickAll(); });
        return made;
    }();
    return *timer;
}

std::chrono::nanoseconds uptime() { return ThemeEnvironment::shared().clock()->uptime(); }

} // namespace

MotionCurve MotionCurve::easeInOut(std::chrono::milliseconds duration) { return {.kind = Kind::easeInOut, .duration = duration}; }
MotionCurve MotionCurve::easeOut(std::chrono::milliseconds duration) { return {.kind = Kind::easeOut, .duration = duration}; }
MotionCurve MotionCurve::linear(std::chrono::milliseconds duration) { return {.kind = Kind::linear, .duration = duration}; }

MotionCurve MotionCurve::spring(double response, double dampingFraction)
{
    const double omega = 2 * std::numbers::pi / response;
    // Solves exp(-damping * omega * t) = 0.001 for t, so both arguments must be above 0. Response
    // 0.5 and damping 0.6 give omega 12.57 and 6.908 / 7.54 = 0.916 s, stored as 916 ms.
    const double settle = -std::log(settledSwing) / (dampingFraction * omega);
    return {.kind = Kind::spring,
            .duration = std::chrono::milliseconds(std::lround(settle * 1000)),
            .response = response,
            .dampingFraction = dampingFraction};
}

MotionCurve MotionCurve::after(std::chrono::milliseconds wait) const
{
    MotionCurve later = *this;
    later.delay = wait;
    return later;
}

double MotionCurve::valueAt(std::chrono::nanoseconds elapsed) const
{
    const auto moving = elapsed - std::chrono::nanoseconds(delay);
    if (moving <= 0ns)
        return 0;
    // Lands exactly on 1, dropping the spring's last tiny swing, and keeps a zero duration from
    // reaching the division below.
    if (moving >= std::chrono::nanoseconds(duration))
        return 1;
    const double seconds = std::chrono::duration<double>(moving).count();
    const double progress = seconds / std::chrono::duration<double>(duration).count();
    switch (kind) {
    case Kind::linear: return progress;
    case Kind::easeInOut: return easeInOutCurve().valueForProgress(progress);
    case Kind::easeOut: return easeOutCurve().valueForProgress(progress);
    // Springs take real seconds, not the fraction of their duration. With response 0.5 and damping
    // 0.6 the value peaks near 1.09 after about 0.31 s.
    case Kind::spring: return springValue(response, dampingFraction, seconds);
    }
    return 1;
}

namespace Theme::Motion {
MotionCurve quick() { return MotionCurve::easeInOut(150ms); }
MotionCurve brief() { return MotionCurve::easeInOut(180ms); }
MotionCurve standard() { return MotionCurve::easeInOut(200ms); }
MotionCurve phase() { return MotionCurve::easeInOut(250ms); }
MotionCurve progress() { return MotionCurve::easeInOut(300ms); }
MotionCurve countUp() { return MotionCurve::easeOut(500ms).after(150ms); }
MotionCurve sealSpring() { return MotionCurve::spring(0.5, 0.6); }
MotionCurve present() { return MotionCurve::spring(0.32, 0.88); }
MotionCurve pulse() { return MotionCurve::easeInOut(900ms); }
} // namespace Theme::Motion

MotionTimeline::MotionTimeline(double value, QObject* parent) : QObject(parent), value_(value), to_(value) {}

MotionTimeline::~MotionTimeline() { stop(); }

void MotionTimeline::animateTo(double target, const MotionCurve& curve)
{
    // Here `finished` is emitted before the call returns, so listeners must be connected
    // beforehand. A running timeline that happens to pass through the target is still redirected,
    // as its old move would carry it away again.
    if (ThemeEnvironment::shared().reduceMotion() || curve.total() <= 0ns || (!running_ && value_ == target)) {
        jumpTo(target);
        emit finished();
        return;
    }
    // A move that interrupts another starts from the last announced value; the interrupted one
    // never emits `finished`.
    from_ = value_;
    to_ = target;
    curve_ = curve;
    start_ = uptime();
    // A redirected timeline is already listed and must not be listed twice, or it would tick twice
    // per pass.
    if (!running_) {
        running_ = true;
        running().push_back(this);
        ticker().start();
    }
}

void MotionTimeline::jumpTo(double value)
{
    // Stopping comes before the comparison, so a jump to the present value still ends a move under
    // way.
    stop();
    to_ = value;
    if (value_ == value)
        return;
    value_ = value;
    emit valueChanged(value_);
}

void MotionTimeline::stop()
{
    if (!running_)
        return;
    running_ = false;
    auto& list = running();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty())
        ticker().stop();
}

void MotionTimeline::tick()
{
    const auto elapsed = uptime() - start_;
    if (elapsed >= curve_.total()) {
        // Stopped before the signals go out, so a slot sees the timeline at rest and may start the
        // next move from `finished`.
        stop();
        value_ = to_;
        emit valueChanged(value_);
        emit finished();
        return;
    }
    // From 10 to 20, progress 0.25 gives 12.5; a spring at 1.09 gives 20.9, past the target.
    value_ = from_ + (to_ - from_) * curve_.valueAt(elapsed);
    emit valueChanged(value_);
}

void MotionTimeline::tickAll()
{
    // A tick may start, stop or delete timelines.
    std::vector<QPointer<MotionTimeline>> timelines(running().begin(), running().end());
    // Walks a copy: deleted timelines read as null, stopped ones are skipped, and ones started
    // meanwhile wait for the next tick.
    for (const QPointer<MotionTimeline>& timeline : timelines)
        if (timeline && timeline->running_)
            timeline->tick();
}

bool MotionTimeline::anyRunning() { return !running().empty(); }

// The widget owns the glide and the glide owns its timeline, so all go together. Progress starts
// at 1, meaning arrived.
WidgetGlide::WidgetGlide(QWidget* widget) : QObject(widget), widget_(widget), progress_(new MotionTimeline(1, this))
{
    connect(progress_, &MotionTimeline::valueChanged, this, [this](double progress) {
        widget_->move(from_ + (QPointF(to_ - from_) * progress).toPoint());
    });
}

void WidgetGlide::glideTo(QPoint target, const MotionCurve& curve)
{
    // Repeating the target of a glide under way must not restart its curve.
    if (isGliding() && target == to_)
        return;
    // Both ends are set before the progress goes back to 0, because that jump moves the widget to
    // `from_` at once; a stale start would make it flicker to an old place.
    from_ = widget_->pos();
    to_ = target;
    progress_->jumpTo(0);
    if (from_ == to_) {
        progress_->jumpTo(1);
        return;
    }
    progress_->animateTo(1, curve);
}

void WidgetGlide::jumpTo(QPoint target)
{
    to_ = target;
    progress_->jumpTo(1);
    // Moves explicitly, since progress that is already 1 announces nothing.
    widget_->move(target);
}

} // namespace sorvel
