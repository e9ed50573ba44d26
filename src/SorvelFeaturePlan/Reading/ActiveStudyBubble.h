#pragma once

#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class MotionTimeline;
class PreferencesStore;
class WidgetGlide;

// The round timer button over the reading content: pause symbol while the active-reading timer
// runs, play while it is paused. A click toggles the timer; a drag moves the bubble, which docks
// against the nearer side at the height where it was let go. The dock place is an application-wide
// preference, so the bubble comes back where the learner left it.
class ActiveStudyBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal bubbleSize = 48;
    static constexpr qreal innerSize = 34;
    static constexpr qreal edgeMargin = 12;
    static constexpr qreal dragThreshold = 6;
    static constexpr double defaultDockTopPercent = 0.88;
    static constexpr auto dockSideKey = "sorvel.activeStudyBubble.dockSide";
    static constexpr auto dockTopPercentKey = "sorvel.activeStudyBubble.dockTopPercent";

    // Where a bubble rests, in its container's coordinates (origin top left).
    struct Dock {
        bool left = false;
        double topPercent = defaultDockTopPercent;

        QPointF centre(const QSizeF& container) const;
        // The dock a drag released at `end` (the unclamped centre) settles into.
        static Dock fromDrop(const QPointF& end, const QSizeF& container);
        // The centre while dragged: inside the container, the margin not kept.
        static QPointF dragCentre(const QPointF& wanted, const QSizeF& container);
        // A docked centre that would bring the bubble within the margin of `panel` moves up to
        // rest the margin above it (no higher than the top margin allows).
        static QPointF clearOf(const QPointF& docked, const QRectF& panel, const QSizeF& container);
    };

    // `container` is the widget the bubble floats over (its parent).
    ActiveStudyBubble(std::shared_ptr<PreferencesStore> preferences, std::function<void()> onTogglePause,
                      QWidget* container);

    void setPaused(bool paused);
    // A panel over the same container (in its coordinates) that the docked bubble keeps clear of;
    // empty for none. A drag still goes anywhere.
    void setKeptClearOf(const QRect& panel);
    bool isPaused() const { return paused_; }
    bool isDragging() const { return dragging_; }
    // The stored dock: any side other than "left" is the right side.
    Dock dock() const;
    QPointF displayedCentre() const;
    // 1 at rest, grown by 12% while dragged.
    qreal liftScale() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSizeF containerSize() const;
    // Animated when the bubble settles into its dock after a drag.
    void place(bool animated = false);
    void setDragging(bool dragging);
    void refreshAccessibility();

    std::shared_ptr<PreferencesStore> preferences_;
    std::function<void()> onTogglePause_;
    bool paused_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressGlobal_;
    std::optional<QPointF> dragLocation_;
    QRect keptClearOf_;
    WidgetGlide* glide_;
    // 0 at rest, 1 lifted while dragged.
    MotionTimeline* lift_;
};

} // namespace sorvel
