/*
 * Builds the placeholder for a pane that is loading or has failed, and the full-window loading
 * screen with its animated rings. The placeholder is laid out once, in its constructor. The rings
 * keep only a start time: each paint works out every ring's size and opacity from the clock
 * through ringNow() and ring(), and the timer merely asks for repaints. The loading screen starts
 * the animation when it is shown.
 */
#include "SorvelDesignSystem/States/SorvelLoadState.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;

// The phase is read only here, so showing another one takes a new widget. systemImage matters only
// for a failed phase; a loading one shows the activity indicator instead.
SorvelLoadState::SorvelLoadState(Phase phase, const QString& systemImage, std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 32, 0, 32);
    column->setSpacing(16);
    column->addStretch(1);
    if (phase.kind == Phase::Kind::loading) {
        column->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary(), this), 0, Qt::AlignHCenter);
        auto* caption = new QLabel(phase.text, this); // the standard caption: no font or colour of ours
        // QLabel would otherwise guess the format and could render a caption that looks like
        // markup as rich text.
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignHCenter);
        caption->setWordWrap(true);
        column->addWidget(caption);
    } else {
        column->addWidget(new SymbolView(systemImage, [] { return display32().font(); }, C::danger(), this), 0, Qt::AlignHCenter);
        auto* message = new ThemedText(phase.text, [] { return subheadline().font(); }, C::textSecondary(), this);
        message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(message);
    }
    // An empty function means no button, and retryButton() then stays null.
    if (retry) {
        retry_ = new SorvelButton(QCoreApplication::translate("SorvelLoadState", "Try again"), SorvelSecondaryButtonStyle{}, this);
        connect(retry_, &QAbstractButton::clicked, this, [retry = std::move(retry)] { retry(); });
        column->addWidget(retry_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

PulsingRingsIndicator::PulsingRingsIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(96, 96);
    onThemeChange(this, [] {});
}

PulsingRingsIndicator::Ring PulsingRingsIndicator::ring(int index, bool reduceMotion, std::optional<std::chrono::nanoseconds> elapsed)
{
    // Tested before elapsed, so the still rings look the same whether animating or not: full size,
    // with opacities 0.45, 0.33 and 0.21 for indexes 0 to 2.
    if (reduceMotion)
        return {1.0, 0.45 - 0.12 * index};
    const Ring resting{0.4, 0.9};
    if (!elapsed)
        return resting;
    const double seconds = std::chrono::duration<double>(*elapsed).count() - 0.6 * index;
    if (seconds < 0)
        return resting; // not started yet: the not-animating look
    // A ring repeats every 1.8 s, so three starts 0.6 s apart are spread evenly over a cycle. At
    // 1.5 s ring 1 has run 0.9 s: progress 0.5 eases to 0.875, giving scale 0.925 and opacity
    // 0.1125.
    const double progress = std::fmod(seconds, 1.8) / 1.8;
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
    return {0.4 + 0.6 * eased, 0.9 * (1.0 - eased)};
}

PulsingRingsIndicator::Ring PulsingRingsIndicator::ringNow(int index) const
{
    const std::optional<std::chrono::nanoseconds> elapsed =
        animating_ ? std::optional(ThemeEnvironment::shared().clock()->uptime() - started_) : std::nullopt;
    return ring(index, ThemeEnvironment::shared().reduceMotion(), elapsed);
}

void PulsingRingsIndicator::setAnimating(bool animating)
{
    if (animating_ == animating)
        return;
    animating_ = animating;
    // ringNow() measures from here, so a repeated call with the same value has to return above, or
    // the rings would jump back to the start.
    started_ = ThemeEnvironment::shared().clock()->uptime();
    if (animating && !timer_)
        timer_ = startTimer(16);
    update();
}

void PulsingRingsIndicator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_)
        return;
    // The timer keeps ticking, so motion resumes on a later tick; as positions come from the
    // clock, skipped repaints do not delay the rings.
    if (ThemeEnvironment::shared().reduceMotion() || !isVisible())
        return; // nothing moves
    update();
}

void PulsingRingsIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const QColor stroke = C::accent().opacity(0.45).current();
    for (int i = 0; i < 3; ++i) {
        const Ring ring = ringNow(i);
        painter.save();
        painter.setOpacity(ring.opacity);
        painter.translate(frame.center());
        painter.scale(ring.scale, ring.scale);
        // The painter's scale also applies to the pen, so the width is divided by it: at scale 0.4
        // a pen of 5 units draws 2 wide.
        painter.setPen(QPen(stroke, 2.0 / ring.scale, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // Half of the stroke's width of 2 falls outside the path; the 1 taken off the radius keeps
        // a full-size ring within the widget.
        painter.drawEllipse(QPointF(0, 0), frame.width() / 2 - 1, frame.height() / 2 - 1);
        painter.restore();
    }
    QPainterPath dot;
    dot.addEllipse(QRectF(frame.center() - QPointF(8, 8), QSizeF(16, 16)));
    paintShadow(painter, dot, Theme::Elevation::accentGlow());
    painter.fillPath(dot, C::accent().current());
}

SorvelLoadingView::SorvelLoadingView(const std::optional<QString>& message, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    column->addStretch(1);
    auto* wordmark = new ThemedText(QCoreApplication::translate("SorvelLoadingView", "Sorvel"), [] { return largeTitle().font(); },
                                    C::accentText(), this);
    wordmark->setWrap(false);
    wordmark->setTracking(1.5);
    wordmark->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(wordmark, 0, Qt::AlignHCenter);
    rings_ = new PulsingRingsIndicator(this);
    column->addWidget(rings_, 0, Qt::AlignHCenter);
    if (message) {
        auto* text = new ThemedText(*message, [] { return subheadline().font(); }, C::textSecondary(), this);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(text);
    }
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    onThemeChange(this, [] {});
}

void SorvelLoadingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later showings change nothing: setAnimating() returns early when already animating, so the
    // rings go on from their first start time.
    rings_->setAnimating(true); // the first frame was drawn resting; the rings start from there
}

void SorvelLoadingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::Gradients::surfaceSheen().resolve(rect(), ThemeEnvironment::shared().colorScheme(),
                                                                      layoutDirection()));
}

} // namespace sorvel
