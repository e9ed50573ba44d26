#include "SorvelFeaturePlan/Reading/ReadingTransition.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

namespace sorvel {

namespace {

// The picture of a leaving item, moved down by `distance` while it fades out; gone at the end.
class LeavingPicture : public QWidget {
public:
    LeavingPicture(QWidget* parent, const QPixmap& picture, QRect from, int distance, int durationMs,
                   const QEasingCurve& curve)
        : QWidget(parent), picture_(picture)
    {
        setObjectName(QStringLiteral("reader.leaving"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(from);
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(durationMs);
        animation->setEasingCurve(curve);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, from, distance](const QVariant& value) {
            progress_ = value.toDouble();
            move(from.topLeft() + QPoint(0, int(std::lround(progress_ * distance))));
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        animation->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(1 - progress_);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    double progress_ = 0;
};

} // namespace

ReadingTransition::ReadingTransition(QWidget* item, Motion motion, std::chrono::milliseconds duration,
                                     QEasingCurve curve)
    : QObject(item), item_(item), motion_(motion), animation_(new QVariantAnimation(this))
{
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(int(duration.count()));
    animation_->setEasingCurve(curve);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        apply();
    });
    connect(animation_, &QVariantAnimation::finished, this, &ReadingTransition::endEntrance);
    item_->installEventFilter(this);
}

ReadingTransition::~ReadingTransition() { item_->removeEventFilter(this); }

bool ReadingTransition::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

void ReadingTransition::place(const QRect& rest)
{
    rest_ = rest;
    apply();
}

int ReadingTransition::distance() const
{
    // From below the bottom edge of the area the item is laid out in.
    const QWidget* area = item_->parentWidget();
    return motion_ == Motion::slideFromBottom && area ? std::max(0, area->height() - rest_.top()) : 0;
}

void ReadingTransition::apply()
{
    if (motion_ == Motion::slideFromBottom && rest_.isValid())
        item_->setGeometry(rest_.translated(0, int(std::lround((1 - progress_) * distance()))));
    if (fade_)
        fade_->setOpacity(progress_);
}

bool ReadingTransition::eventFilter(QObject* watched, QEvent* event)
{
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
    if (!armed_)
        return;
    if (!item_->graphicsEffect()) {
        fade_ = new QGraphicsOpacityEffect(item_);
        item_->setGraphicsEffect(fade_);
    }
    progress_ = 0;
    apply();
    animation_->start();
}

void ReadingTransition::endEntrance()
{
    progress_ = 1;
    apply();
    if (fade_)
        item_->setGraphicsEffect(nullptr); // deletes it
}

void ReadingTransition::leave()
{
    const bool wasComingIn = isRunning();
    animation_->stop();
    endEntrance();
    QWidget* area = item_->parentWidget();
    if (!armed_ || !area || !area->isVisible() || wasComingIn || item_->size().isEmpty())
        return;
    const int away = motion_ == Motion::slideFromBottom ? std::max(0, area->height() - item_->y()) : 0;
    new LeavingPicture(area, item_->grab(), item_->geometry(), away, animation_->duration(), animation_->easingCurve());
}

} // namespace sorvel

#include "moc_ReadingTransition.cpp"
