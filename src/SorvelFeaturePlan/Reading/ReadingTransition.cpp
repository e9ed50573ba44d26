/*
 * Animates an overlay's entrance on the widget itself and its exit through a separate drawing,
 * both started by the widget's own show and hide events. A show runs the timeline from 0 to 1, and
 * every value it reports goes into progress_, from which apply() derives geometry and effect. The
 * end of the run, or a hide, puts the item at rest and drops the effect.
 */
#include "SorvelFeaturePlan/Reading/ReadingTransition.h"

#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace sorvel {

namespace {
constexpr double celebrationScale = 0.95;
}

ReadingTransition::ReadingTransition(QWidget* item, Motion motion, MotionCurve curve)
    : QObject(item), item_(item), motion_(motion), curve_(curve), timeline_(new MotionTimeline(1, this))
{
    connect(timeline_, &MotionTimeline::valueChanged, this, [this](double value) {
        progress_ = value;
        apply();
    });
    connect(timeline_, &MotionTimeline::finished, this, &ReadingTransition::endEntrance);
    item_->installEventFilter(this);
}

ReadingTransition::~ReadingTransition() { item_->removeEventFilter(this); }

bool ReadingTransition::isRunning() const { return timeline_->isRunning(); }

void ReadingTransition::place(const QRect& rest)
{
    rest_ = rest;
    apply();
}

int ReadingTransition::distance() const
{
    // From below the bottom edge of the area the item is laid out in.
    const QWidget* area = item_->parentWidget();
    // In an area 800 high, an item resting at top 700 starts 100 lower, just below the edge.
    return motion_ == Motion::slideFromBottom && area ? std::max(0, area->height() - rest_.top()) : 0;
}

void ReadingTransition::apply()
{
    // At progress 0.25 and distance 100 the item sits 75 below its rest. Before the first place()
    // the rest is invalid and the geometry is left alone.
    if (motion_ == Motion::slideFromBottom && rest_.isValid())
        item_->setGeometry(rest_.translated(0, int(std::lround((1 - progress_) * distance()))));
    if (effect_)
        effect_->setProgress({.fromScale = motion_ == Motion::scaleFade ? celebrationScale : 1}, progress_, 0);
}

bool ReadingTransition::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, as on minimising, and must not replay the
    // motion.
    if (watched == item_ && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            enter();
        else if (event->type() == QEvent::Hide)
            leave();
    }
    return QObject::eventFilter(watched, event);
}

void ReadingTransition::enter()
{
    // Under reduce motion the item is at its rest at once, drawn by no effect.
    if (!armed_ || ThemeEnvironment::shared().reduceMotion())
        return;
    // Setting an effect deletes the one already there, so an item with its own effect enters
    // without the fade.
    if (!item_->graphicsEffect()) {
        effect_ = new MotionEffect(item_);
        item_->setGraphicsEffect(effect_);
    }
    timeline_->jumpTo(0);
    progress_ = 0;
    apply();
    timeline_->animateTo(1, curve_);
}

void ReadingTransition::endEntrance()
{
    progress_ = 1;
    apply();
    if (effect_)
        item_->setGraphicsEffect(nullptr); // deletes it
}

void ReadingTransition::leave()
{
    // Read before the timeline is moved: an item hidden halfway in gets no exit drawing.
    const bool wasComingIn = isRunning();
    timeline_->jumpTo(1);
    endEntrance();
    if (!armed_ || wasComingIn)
        return;
    drawLeaving(item_, {.curve = curve_,
                        .edge = motion_ == Motion::slideFromBottom ? MotionEdge::bottom : MotionEdge::none,
                        .fromScale = motion_ == Motion::scaleFade ? celebrationScale : 1});
}

} // namespace sorvel

#include "moc_ReadingTransition.cpp"
