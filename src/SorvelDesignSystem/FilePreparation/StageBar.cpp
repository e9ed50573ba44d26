/*
 * Paints a thin progress bar driven by two timelines: `shown_` eases the fill towards the current
 * fraction, and `travel_` moves a band to and fro while there is no fraction. Each tick of either
 * one repaints the bar.
 */
#include "SorvelDesignSystem/FilePreparation/StageBar.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace sorvel {

namespace {

constexpr qreal barHeight = 6;

// The radius is half the height, which makes the ends round.
void capsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    if (rect.width() <= 0)
        return;
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(path, color);
}

} // namespace

StageBar::StageBar(Value value, QWidget* parent)
    : QWidget(parent), value_(value), shown_(new MotionTimeline(value.fraction.value_or(0), this)), travel_(new MotionTimeline(0, this))
{
    setFixedHeight(int(barHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(shown_, &MotionTimeline::valueChanged, this, qOverload<>(&QWidget::update));
    connect(travel_, &MotionTimeline::valueChanged, this, qOverload<>(&QWidget::update));
    // Each finished leg calls `slide` again, which keeps the band moving until `slide` declines to
    // start another.
    connect(travel_, &MotionTimeline::finished, this, &StageBar::slide);
}

qreal StageBar::fillWidth(std::optional<double> fraction, qreal width)
{
    if (!fraction || *fraction <= 0)
        return 0;
    // A small fraction still shows as a full dot: at width 200, 0.01 gives 2 and is raised to 6,
    // while 0.5 gives 100.
    return std::max(*fraction * width, barHeight);
}

void StageBar::setValue(Value value)
{
    if (value == value_)
        return;
    // Must be read before `value_` is overwritten. `shown_` is not reset here, so a later fraction
    // eases on from the earlier fill.
    const bool becameIndeterminate = value_.fraction && !value.fraction;
    value_ = value;
    if (value_.fraction)
        shown_->animateTo(*value_.fraction, MotionCurve::easeOut(std::chrono::milliseconds(450)));
    else if (becameIndeterminate)
        travel_->jumpTo(0); // a bar that loses its fraction shows the band at rest
    update();
}

void StageBar::slide()
{
    if (value_.fraction || !isVisible() || ThemeEnvironment::shared().reduceMotion())
        return;
    // Heads for the farther end: from 0 to 1, then from 1 back to 0.
    travel_->animateTo(travel_->value() < 0.5 ? 1 : 0, MotionCurve::easeInOut(std::chrono::milliseconds(1200)));
}

void StageBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!value_.fraction && !travel_->isRunning())
        slide();
}

void StageBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The next showing starts the band from the left end again.
    travel_->jumpTo(0);
}

void StageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, 0, width(), barHeight);
    capsule(painter, bar, Theme::Colors::track().current());
    if (!value_.fraction) {
        const qreal band = 0.3 * bar.width();
        // The band covers 30% of the width and its left edge travels the other 70%. At width 200
        // it is 60 wide and moves from 0 to 140, ending flush right.
        capsule(painter, QRectF(0.7 * bar.width() * travel_->value(), 0, band, barHeight),
                Theme::Colors::tint().opacity(0.6).current());
        return;
    }
    // Failure takes precedence over finalizing when both are set.
    const ThemeColor color = value_.failed       ? Theme::Colors::danger()
                             : value_.finalizing ? Theme::Colors::tint().opacity(0.45)
                                                 : Theme::Colors::tint();
    capsule(painter, QRectF(0, 0, fillWidth(shown_->value(), bar.width()), barHeight), color.current());
}

} // namespace sorvel

#include "moc_StageBar.cpp"
