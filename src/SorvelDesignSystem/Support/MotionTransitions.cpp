/*
 * Draws widgets entering and leaving, and animates a box's height. Progress runs on one scale
 * throughout: 0 is away, 1 is at rest, and an effect turns it into opacity, offset and scale. An
 * entering item wears that effect until its timeline ends, while its real geometry stays with its
 * layout. A leaving item is grabbed into a picture that plays the same scale backwards, so the
 * item itself can go at once. Height is the exception, since there the widget's real size changes
 * at each step. With reduced motion the end state comes at once.
 */
#include "SorvelDesignSystem/Support/MotionTransitions.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// How far an item at `geometry` in `area` travels from its edge: out of the area.
double travel(const QWidget* area, QRect geometry, MotionEdge edge)
{
    switch (edge) {
    case MotionEdge::none: return 0;
    case MotionEdge::top: return std::max(0, geometry.bottom() + 1);
    // In an area 600 high, an item 40 high at 540 travels 60. One at 590 has 10 left to the edge
    // but still travels its own 40.
    case MotionEdge::bottom: return std::max(geometry.height(), (area ? area->height() : 0) - geometry.top());
    }
    return 0;
}

// The picture of a leaving item, drawn going away; hidden and deleted at the end.
class LeavingPicture : public QWidget {
public:
    LeavingPicture(QWidget* area, const QPixmap& picture, QRect from, const MotionTransition& transition,
                   double distance)
        : QWidget(area), picture_(picture)
    {
        setObjectName(QStringLiteral("motion.leaving"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room for the whole way down or up, so the picture moves inside its own rectangle.
        const int reach = int(std::ceil(distance));
        // With a distance of 60, an item 40 high gets a widget 100 high, since painting is clipped
        // to the widget's rectangle.
        area_ = transition.edge == MotionEdge::top ? from.adjusted(0, -reach, 0, 0) : from.adjusted(0, 0, 0, reach);
        rest_ = from.translated(-area_.topLeft());
        setGeometry(area_);
        auto* timeline = new MotionTimeline(1, this);
        connect(timeline, &MotionTimeline::valueChanged, this, [this, transition, distance](double progress) {
            effect_.setProgress(transition, progress, distance);
            update();
        });
        connect(timeline, &MotionTimeline::finished, this, [this] {
            hide();
            deleteLater();
        });
        // A child made in a parent already on screen stays hidden until it is shown.
        show();
        raise();
        timeline->animateTo(0, transition.curve);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(effect_.opacity());
        painter.translate(effect_.offset());
        scaleAboutCentre(painter, rest_, effect_.scale());
        painter.drawPixmap(rest_.topLeft(), picture_);
    }

private:
    QPixmap picture_;
    QRect area_;
    QRect rest_;
    MotionEffect effect_;
};

} // namespace

MotionEffect::MotionEffect(QObject* parent) : QGraphicsEffect(parent), widget_(qobject_cast<QWidget*>(parent)) {}

// For the bottom edge with distance 60, fromOpacity 0 and fromScale 0.9, progress 0.25 gives an
// offset of 45 down, opacity 0.25 and scale 0.925.
void MotionEffect::setProgress(const MotionTransition& transition, double progress, double distance)
{
    const double away = 1 - progress;
    QPointF offset;
    switch (transition.edge) {
    case MotionEdge::none: break;
    case MotionEdge::top: offset = QPointF(0, -away * distance); break;
    case MotionEdge::bottom: offset = QPointF(0, away * distance); break;
    }
    setLook(transition.fromOpacity + (1 - transition.fromOpacity) * progress, offset,
            transition.fromScale + (1 - transition.fromScale) * progress);
}

void MotionEffect::setLook(double opacity, QPointF offset, double scale)
{
    // Progress past 1 would give an opacity above 1; offset and scale keep the overshoot.
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    offset_ = offset;
    scale_ = scale;
    updateBoundingRect();
    update();
}

void setDrawnLook(QWidget* widget, double opacity, double scale)
{
    auto* effect = qobject_cast<MotionEffect*>(widget->graphicsEffect());
    if (opacity >= 1 && scale == 1) {
        if (effect)
            widget->setGraphicsEffect(nullptr); // deletes it
        return;
    }
    // A widget holds one graphics effect and setting another deletes the first, so an effect of
    // another kind is left in place and the look is not applied.
    if (!effect) {
        if (widget->graphicsEffect())
            return;
        effect = new MotionEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setLook(opacity, {}, scale);
}

QRectF MotionEffect::boundingRectFor(const QRectF& rect) const
{
    // A spring may overshoot its rest a little; the drawn rectangle grows with it.
    const double grow = std::max(0.0, scale_ - 1) * std::max(rect.width(), rect.height());
    return rect.united(rect.translated(offset_)).adjusted(-grow, -grow, grow, grow);
}

void MotionEffect::draw(QPainter* painter)
{
    // Drawn from a picture even at rest: straight into the window, the widget's own effects (a
    // button's shadow) would be effects inside an effect, which Qt cannot paint.
    const QPaintDevice* device = painter->device();
    if (!widget_ || !device || opacity_ <= 0)
        return;
    const QPixmap picture = effectPicture(*widget_, device->devicePixelRatioF());
    if (picture.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->translate(offset_);
    // The centre is taken in logical units: at a pixel ratio of 2, a picture 400 pixels wide is
    // 200 wide here.
    scaleAboutCentre(*painter, QRectF(QPointF(), picture.deviceIndependentSize()), scale_);
    painter->drawPixmap(QPointF(), picture);
    painter->restore();
}

void enterWithMotion(QWidget* item, const MotionTransition& transition)
{
    if (!item || ThemeEnvironment::shared().reduceMotion() || item->graphicsEffect())
        return;
    auto* effect = new MotionEffect(item);
    item->setGraphicsEffect(effect);
    // Set before the timeline starts, so the item is not painted at rest first.
    effect->setProgress(transition, 0, travel(item->parentWidget(), item->geometry(), transition.edge));
    auto* timeline = new MotionTimeline(0, item);
    // The distance is measured again at each step, as a layout may move the item meanwhile. With
    // the effect as context, the connection ends when the effect is deleted.
    QObject::connect(timeline, &MotionTimeline::valueChanged, effect, [item, effect, transition](double progress) {
        effect->setProgress(transition, progress, travel(item->parentWidget(), item->geometry(), transition.edge));
    });
    // The effect may be gone or replaced by now, so its pointer is compared and not followed.
    QObject::connect(timeline, &MotionTimeline::finished, item, [item, effect, timeline] {
        if (item->graphicsEffect() == effect)
            item->setGraphicsEffect(nullptr); // deletes it
        timeline->deleteLater();
    });
    timeline->animateTo(1, transition.curve);
}

void drawLeaving(QWidget* item, const MotionTransition& transition, QWidget* over)
{
    QWidget* area = over ? over : item ? item->parentWidget() : nullptr;
    if (ThemeEnvironment::shared().reduceMotion() || !area || !area->isVisible() || item->size().isEmpty()
        || (item->parentWidget() != area && !area->isAncestorOf(item)))
        return;
    if (qobject_cast<MotionEffect*>(item->graphicsEffect()))
        item->setGraphicsEffect(nullptr); // the picture starts from the item's rest
    const QRect geometry(item->parentWidget()->mapTo(area, item->pos()), item->size());
    new LeavingPicture(area, item->grab(), geometry, transition, travel(area, geometry, transition.edge));
}

void leaveWithMotion(QWidget* item, const MotionTransition& transition)
{
    if (!item)
        return;
    // The picture needs the item's parent and position, so it is taken before the item is
    // detached. Deletion waits for the event loop, so a handler of the item's own signal may call
    // this.
    if (item->isVisible())
        drawLeaving(item, transition);
    item->hide();
    item->setParent(nullptr);
    item->deleteLater();
}

void animateHeight(QWidget* box, int from, int to, const MotionCurve& curve, std::function<void()> arrived)
{
    const QString name = QStringLiteral("motion.height");
    // A run cut short goes on from the height reached: opening to 200 and turned back at 120, the
    // box closes from 120. Deleting the old timeline at once also drops its `arrived`, which is
    // then not called.
    if (auto* running = box->findChild<MotionTimeline*>(name, Qt::FindDirectChildrenOnly)) {
        from = box->height();
        delete running;
    }
    const auto release = [box] {
        box->setMinimumHeight(0);
        box->setMaximumHeight(QWIDGETSIZE_MAX);
    };
    // Here `arrived` runs before this function returns. The release also frees a height left fixed
    // by a run just cut short.
    if (from == to || ThemeEnvironment::shared().reduceMotion()) {
        release();
        if (arrived)
            arrived();
        return;
    }
    auto* timeline = new MotionTimeline(from, box);
    timeline->setObjectName(name);
    box->setFixedHeight(from);
    QObject::connect(timeline, &MotionTimeline::valueChanged, box,
                     [box](double height) { box->setFixedHeight(std::max(0, int(std::lround(height)))); });
    QObject::connect(timeline, &MotionTimeline::finished, box, [timeline, release, arrived = std::move(arrived)] {
        // The limits go first, so `arrived` finds the box free to take its layout's height.
        release();
        timeline->deleteLater();
        if (arrived)
            arrived();
    });
    timeline->animateTo(to, curve);
}

} // namespace sorvel
