/*
 * Draws and moves a floating round button that toggles a timer on click and docks to a side after
 * a drag. Its resting place is not held in the widget: it is computed from the stored preferences,
 * the container size and the panel to avoid whenever the bubble is placed. While a drag lasts, a
 * temporary centre overrides that place. Mouse release either reports a click or stores a new dock
 * and glides to it. All geometry works on the bubble's centre, and only the placing step converts
 * it to a widget corner.
 */
#include "SorvelFeaturePlan/Reading/ActiveStudyBubble.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Core/PreferencesStore.h"

#include <QCoreApplication>
#include <algorithm>
#include <QEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace sorvel {

namespace {

constexpr qreal half = ActiveStudyBubble::bubbleSize / 2;
constexpr qreal margin = ActiveStudyBubble::edgeMargin;
// Room for the bubble grown by 12% while dragged; its shadow falls beyond it (BubbleShadow).
constexpr int paintedSize = 56;

// The bubble's round shadow, drawn around and below it by the effect rather than inside the
// bubble's square, which would cut it there.
class BubbleShadow final : public QGraphicsEffect {
public:
    explicit BubbleShadow(ActiveStudyBubble* bubble) : QGraphicsEffect(bubble), bubble_(bubble) {}

    // Uses the larger, dragged shadow even at rest, so the bounds stay the same when a drag
    // switches the elevation. The bottom gets the extra downward offset.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const Theme::Elevation::Shadow& high = Theme::Elevation::high();
        const qreal reach = high.radius / 2 + 1;
        return rect.adjusted(-reach, -reach, reach, reach + high.y);
    }

protected:
    void draw(QPainter* painter) override
    {
        const qreal scale = bubble_->liftScale();
        QPainterPath circle;
        // Same centre and scaled radius as the circle in paintEvent, so the shadow stays aligned
        // while the bubble grows.
        circle.addEllipse(QRectF(QPointF(), QSizeF(paintedSize, paintedSize)).center(), (half - 0.5) * scale,
                          (half - 0.5) * scale);
        paintShadow(*painter, circle, bubble_->isDragging() ? Theme::Elevation::high() : Theme::Elevation::medium());
        drawSource(painter);
    }

private:
    ActiveStudyBubble* bubble_;
};

// Lowest and highest centre that keep the margin: 36 and 564 in a container 600 high. In one too
// short for both margins the two limits coincide at 36, so the range is never inverted.
std::pair<qreal, qreal> verticalDockLimits(const QSizeF& container)
{
    const qreal minY = half + margin;
    return {minY, std::max(minY, container.height() - half - margin)};
}

} // namespace

// In a 400 by 600 container the default dock gives x = 400 - 36 = 364 and y = 600 * 0.88 = 528. At
// height 200 the 176 wanted is cut to 164 to keep the bottom margin.
QPointF ActiveStudyBubble::Dock::centre(const QSizeF& container) const
{
    const qreal x = left ? half + margin : std::max(half, container.width() - margin - half);
    const auto [minY, maxY] = verticalDockLimits(container);
    return {x, std::max(minY, std::min(container.height() * topPercent, maxY))};
}

QPointF ActiveStudyBubble::Dock::clearOf(const QPointF& docked, const QRectF& panel, const QSizeF& container)
{
    // The bubble plus its margin on each side, a square of 72. With a centre at y 528 and an
    // overlapping panel whose top is 500, the bubble moves up to 464; x does not change.
    const QRectF reach(docked.x() - half - margin, docked.y() - half - margin, bubbleSize + 2 * margin,
                       bubbleSize + 2 * margin);
    if (panel.isEmpty() || !reach.intersects(panel))
        return docked;
    return {docked.x(), std::max(verticalDockLimits(container).first, panel.top() - margin - half)};
}

// The height must not be zero, which mouseReleaseEvent checks first. The clamped centre is stored
// as a fraction, so a drop at y 590 of 600 becomes 564 / 600 = 0.94. A drop exactly in the middle
// goes right.
ActiveStudyBubble::Dock ActiveStudyBubble::Dock::fromDrop(const QPointF& end, const QSizeF& container)
{
    const auto [minY, maxY] = verticalDockLimits(container);
    const double fraction = std::min(std::max(end.y(), minY), maxY) / container.height();
    return {.left = end.x() < container.width() / 2, .topPercent = std::clamp(fraction, 0.0, 1.0)};
}

QPointF ActiveStudyBubble::Dock::dragCentre(const QPointF& wanted, const QSizeF& container)
{
    // The inner max keeps the upper bound from falling below the lower one in a tiny container,
    // which std::clamp requires.
    return {std::clamp(wanted.x(), half, std::max(half, container.width() - half)),
            std::clamp(wanted.y(), half, std::max(half, container.height() - half))};
}

ActiveStudyBubble::ActiveStudyBubble(std::shared_ptr<PreferencesStore> preferences, std::function<void()> onTogglePause,
                                     QWidget* container)
    : QWidget(container), preferences_(std::move(preferences)), onTogglePause_(std::move(onTogglePause)),
      glide_(new WidgetGlide(this)), lift_(new MotionTimeline(0, this))
{
    setObjectName(QStringLiteral("reader.timerBubble"));
    setFixedSize(paintedSize, paintedSize);
    setGraphicsEffect(new BubbleShadow(this));
    setCursor(Qt::OpenHandCursor);
    // A button for the keyboard too: Space or Return toggles the timer.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QCoreApplication::translate("Plan", "Drag to reposition"));
    // The filter lets the bubble follow its container's resizes, since its place depends on that
    // size.
    if (container)
        container->installEventFilter(this);
    onThemeChange(this, [this] { update(); });
    connect(lift_, &MotionTimeline::valueChanged, this, qOverload<>(&QWidget::update));
    refreshAccessibility();
    place();
}

void ActiveStudyBubble::setPaused(bool paused)
{
    if (paused_ == paused)
        return;
    paused_ = paused;
    refreshAccessibility();
    update();
}

ActiveStudyBubble::Dock ActiveStudyBubble::dock() const
{
    Dock dock;
    if (!preferences_)
        return dock;
    dock.left = preferences_->string(PreferenceKey{QLatin1String(dockSideKey)}) == QStringLiteral("left");
    // A missing or non-finite number leaves the default height. Other values pass unchanged, and
    // Dock::centre limits the resulting position.
    if (const auto fraction = preferences_->number(PreferenceKey{QLatin1String(dockTopPercentKey)}); fraction && std::isfinite(*fraction))
        dock.topPercent = *fraction;
    return dock;
}

QPointF ActiveStudyBubble::displayedCentre() const
{
    const QSizeF container = containerSize();
    return dragLocation_ ? *dragLocation_ : Dock::clearOf(dock().centre(container), QRectF(keptClearOf_), container);
}

void ActiveStudyBubble::setKeptClearOf(const QRect& panel)
{
    if (panel == keptClearOf_)
        return;
    keptClearOf_ = panel;
    // During a drag the panel is only remembered; the placing on release takes it into account.
    if (!dragLocation_)
        place();
}

QSizeF ActiveStudyBubble::containerSize() const
{
    return parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF();
}

void ActiveStudyBubble::place(bool animated)
{
    const QPointF centre = displayedCentre();
    // The widget is larger than the visible bubble, so half of its painted size is subtracted:
    // centre (364, 528) puts the corner at (336, 500).
    const QPoint target(int(std::lround(centre.x())) - paintedSize / 2, int(std::lround(centre.y())) - paintedSize / 2);
    if (animated)
        glide_->glideTo(target, MotionCurve::spring(0.36, 0.78));
    else
        glide_->jumpTo(target);
    raise();
}

void ActiveStudyBubble::setDragging(bool dragging)
{
    if (dragging_ == dragging)
        return;
    dragging_ = dragging;
    lift_->animateTo(dragging ? 1 : 0, MotionCurve::spring(0.18, 0.7));
    update();
}

qreal ActiveStudyBubble::liftScale() const
{
    return 1 + 0.12 * lift_->value();
}

void ActiveStudyBubble::refreshAccessibility()
{
    // The name tells what activation will do, so it is the opposite of the current state.
    setAccessibleName(paused_ ? QCoreApplication::translate("Plan", "Resume reading timer")
                              : QCoreApplication::translate("Plan", "Pause reading timer"));
}

bool ActiveStudyBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed; passing it on lets the container handle its own resize.
    return QWidget::eventFilter(watched, event);
}

void ActiveStudyBubble::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    setDragging(false);
    // Global coordinates are needed because the widget moves under the pointer, which would
    // distort distances measured in its own coordinates.
    pressGlobal_ = event->globalPosition();
    event->accept();
}

void ActiveStudyBubble::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->globalPosition() - pressGlobal_;
    // A move of (3, 4) is 5 long and still a click; (6, 3) is about 6.7 and starts a drag. Once
    // started, the drag continues even if the pointer returns to where it was pressed.
    if (!dragging_ && std::hypot(delta.x(), delta.y()) > dragThreshold)
        setDragging(true);
    if (dragging_) {
        const QSizeF container = containerSize();
        dragLocation_ = Dock::dragCentre(dock().centre(container) + delta, container);
        place();
    }
    event->accept();
}

void ActiveStudyBubble::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    // Saved before setDragging clears it, as it tells a drop from a click below.
    const bool wasDragging = dragging_;
    setDragging(false);
    // Must be cleared before any placing here, or displayedCentre would keep returning the drag
    // position.
    dragLocation_.reset();
    const QSizeF container = containerSize();
    // Without a usable size there is no fraction to compute, so the release neither toggles the
    // timer nor stores a dock.
    if (container.width() <= 0 || container.height() <= 0) {
        place();
        update();
        return;
    }
    if (!wasDragging) {
        place();
        if (onTogglePause_)
            onTogglePause_();
        return;
    }
    // With the dock at (364, 528) in a 400 by 600 container, a drag by (-300, -228) ends at (64,
    // 300), which settles left at 0.5. The preferences must be written before the glide, because
    // its target is read back from them.
    const QPointF end = dock().centre(container) + (event->globalPosition() - pressGlobal_);
    const Dock settled = Dock::fromDrop(end, container);
    if (preferences_) {
        preferences_->setString(PreferenceKey{QLatin1String(dockSideKey)},
                                settled.left ? QStringLiteral("left") : QStringLiteral("right"));
        preferences_->setNumber(PreferenceKey{QLatin1String(dockTopPercentKey)}, settled.topPercent);
    }
    // From where it was let go to its dock.
    place(true);
}

void ActiveStudyBubble::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Without a callback these keys go to the base class like any other key.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && onTogglePause_) {
        onTogglePause_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActiveStudyBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Grown while dragged, as a lifted object would be.
    const qreal scale = liftScale();
    // Moving the origin to the centre first makes the scaling grow the bubble evenly in all
    // directions and lets the shapes below use centred coordinates.
    painter.translate(centre);
    painter.scale(scale, scale);
    QPainterPath circle;
    // The radius is half a unit short so that the outline, 1 wide, ends at the bubble's edge.
    circle.addEllipse(QPointF(), half - 0.5, half - 0.5);
    painter.setPen(outlinePen((paused_ ? Theme::Colors::highlight() : Theme::Colors::accentSoft()).current(), 1));
    painter.setBrush(Theme::Colors::surface().current());
    painter.drawPath(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush((paused_ ? Theme::Colors::warning() : Theme::Colors::accent()).current());
    painter.drawEllipse(QPointF(), innerSize / 2, innerSize / 2);
    painter.setBrush((paused_ ? Theme::Colors::inkFixed() : Theme::Colors::onAccent()).current());
    if (paused_) {
        // The play symbol, a point right of centre so that it looks centred.
        QPainterPath play;
        play.moveTo(-3, -6);
        play.lineTo(7, 0);
        play.lineTo(-3, 6);
        play.closeSubpath();
        painter.drawPath(play);
    } else {
        // Two bars mirrored about the centre, from -5 to -1.5 and from 1.5 to 5.
        painter.drawRoundedRect(QRectF(-5, -6, 3.5, 12), 1, 1);
        painter.drawRoundedRect(QRectF(1.5, -6, 3.5, 12), 1, 1);
    }
}

} // namespace sorvel

#include "moc_ActiveStudyBubble.cpp"
