/*
 * Draws one capsule per step and fills them up to a point that a timeline moves. setSteps() keeps
 * the step and the total and sends the timeline to the new step; each value it reports asks for a
 * repaint, and paintEvent() works out from that value how much of each capsule is covered.
 */
#include "SorvelFeatureOnboarding/Host/OnboardingProgressBar.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QPainter>
#include <cmath>

namespace sorvel {

// The timeline starts at 0, as current_ does, so the first step is filled at once, with no move.
OnboardingProgressBar::OnboardingProgressBar(QWidget* parent) : QWidget(parent), fill_(new MotionTimeline(0, this))
{
    setObjectName(QStringLiteral("onboarding.progress"));
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(fill_, &MotionTimeline::valueChanged, this, qOverload<>(&QWidget::update));
    onThemeChange(this, [this] { update(); });
}

void OnboardingProgressBar::setSteps(int currentStep, int totalSteps)
{
    total_ = std::max(0, totalSteps);
    // The same step starts no move, but the total may have changed, so it still repaints.
    if (currentStep == current_) {
        update();
        return;
    }
    current_ = currentStep;
    fill_->animateTo(current_, MotionCurve::easeInOut(std::chrono::milliseconds(200)));
    update();
}

void OnboardingProgressBar::paintEvent(QPaintEvent*)
{
    // Also keeps the division by total_ below from dividing by zero.
    if (total_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal spacing = 10;
    // The gaps come off first: 230 wide with 4 steps gives (230 - 30) / 4 = 50 each.
    const qreal width = (qreal(this->width()) - spacing * (total_ - 1)) / total_;
    // Halfway from step 0 to step 1 this is 0.5: capsule 0 is fully covered, capsule 1 half and
    // capsule 2 not at all.
    const double reached = fill_->value();
    for (int index = 0; index < total_; ++index) {
        const QRectF capsuleRect(index * (width + spacing), 0, std::max<qreal>(0, width), height());
        const QPainterPath shape = capsule(capsuleRect);
        painter.fillPath(shape, Theme::Colors::border().current());
        // The part of this capsule the moving fill has reached.
        const double covered = std::clamp(reached + 1 - index, 0.0, 1.0);
        if (covered <= 0)
            continue;
        painter.save();
        // Clipping the full shape keeps its rounded left end; a narrower capsule would change
        // shape as it grew.
        painter.setClipRect(QRectF(capsuleRect.left(), 0, capsuleRect.width() * covered, height()));
        painter.fillPath(shape, Theme::Colors::accent().current());
        painter.restore();
    }
}

} // namespace sorvel

#include "moc_OnboardingProgressBar.cpp"
