#pragma once

#include "SorvelDesignSystem/Theme/Motion.h"

#include <QGraphicsEffect>
#include <functional>

class QWidget;

namespace sorvel {

// Where a moving item comes from and goes to.
enum class MotionEdge { none, top, bottom };

// How an item comes in and leaves along `curve`: a fade from `fromOpacity`, combined with a move
// from `edge` and a scale about the centre from `fromScale`.
struct MotionTransition {
    MotionCurve curve = Theme::Motion::standard();
    MotionEdge edge = MotionEdge::none;
    double fromScale = 1;
    double fromOpacity = 0;
};

// Draws its widget (the parent it is made with) at an opacity, moved by an offset and scaled about
// its centre, always from a picture of its own (never Qt's kept source picture, which a later
// paint would draw again stale).
class MotionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit MotionEffect(QObject* parent = nullptr);

    double opacity() const { return opacity_; }
    QPointF offset() const { return offset_; }
    double scale() const { return scale_; }
    // The look at `progress` of a transition (0: away, 1: at rest), `distance` from its edge.
    void setProgress(const MotionTransition& transition, double progress, double distance);
    void setLook(double opacity, QPointF offset, double scale);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    QWidget* widget_ = nullptr;
    double opacity_ = 1;
    QPointF offset_;
    double scale_ = 1;
};

// Draws `widget` at `opacity` and scaled by `scale` about its centre through a MotionEffect of its
// own while it is away from its rest; at rest (both 1) the effect goes, so the widget paints straight
// into the window again and the effects inside it (a button's shadow) are not effects inside an
// effect. A widget that draws another effect of its own (a shadow) is drawn as it is.
void setDrawnLook(QWidget* widget, double opacity, double scale = 1);

// `item` comes in: it is visible at once and drawn from away to its rest. Nothing moves under
// reduce motion, nor for an item that draws an effect of its own (a shadow).
void enterWithMotion(QWidget* item, const MotionTransition& transition);

// Draws a picture of `item` ("motion.leaving") going away over its parent, gone at the end; the
// caller hides or deletes the item itself, at once (it may already be hidden). Nothing is drawn
// under reduce motion or while its parent is not on screen. The picture is drawn over `over`, an
// ancestor of the item that stays on screen, when given (the item's parent may go with it).
void drawLeaving(QWidget* item, const MotionTransition& transition, QWidget* over = nullptr);

// `item` leaves: at once it is hidden and deleted (its layout, names and input go with it) while
// its picture is drawn going away.
void leaveWithMotion(QWidget* item, const MotionTransition& transition);

// `box` takes a new height along `curve` rather than at once: its height is held from `from` to `to`
// and released on arrival, when `arrived` runs. A new call takes over from the height reached; under
// reduce motion the height is released at once.
void animateHeight(QWidget* box, int from, int to, const MotionCurve& curve, std::function<void()> arrived = {});

} // namespace sorvel
