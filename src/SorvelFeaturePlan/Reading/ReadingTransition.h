#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <chrono>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

namespace sorvel {

// How one overlay of the reading screen comes and goes: bars and cards move in from the bottom edge
// while they fade in and leave the same way; the rail and the bubble only fade. It follows the
// item's own showing and hiding, so visibility is always what the screen decided at once and only
// the drawing lags; a leaving item is drawn by a picture of it that slides away. It animates only
// while armed (the screen arms it once it is on screen, so the first display does not animate).
class ReadingTransition : public QObject {
    Q_OBJECT
public:
    enum class Motion { slideFromBottom, fade };

    ReadingTransition(QWidget* item, Motion motion, std::chrono::milliseconds duration,
                      QEasingCurve curve = QEasingCurve::OutCubic);
    ~ReadingTransition() override;

    void setArmed(bool armed) { armed_ = armed; }
    // Where a sliding item rests; while it comes in it is placed lower.
    void place(const QRect& rest);
    bool isRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void leave();
    void apply();
    void endEntrance();
    int distance() const;

    QWidget* item_;
    Motion motion_;
    QVariantAnimation* animation_;
    // Only while the item comes in, and only when it draws no effect of its own (a shadow).
    QPointer<QGraphicsOpacityEffect> fade_;
    QRect rest_;
    double progress_ = 1;
    bool armed_ = false;
};

} // namespace sorvel
