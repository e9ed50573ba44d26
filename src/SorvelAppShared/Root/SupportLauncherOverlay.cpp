#include "SorvelAppShared/Root/SupportLauncherOverlay.h"

#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelFeatureSettings/Support/SupportLauncherButton.h"

#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace sorvel {

SupportLauncherOverlay::SupportLauncherOverlay(QWidget* host, QWidget* content, bool honoursImmersive,
                                               std::function<void()> action)
    : QObject(host), host_(host), content_(content), honoursImmersive_(honoursImmersive), action_(std::move(action))
{
    host_->installEventFilter(this);
}

void SupportLauncherOverlay::refresh(bool wanted, SupportViewModel* viewModel, std::shared_ptr<PreferencesStore> preferences)
{
    wanted_ = wanted && viewModel;
    if (wanted_ && !button_) {
        button_ = new SupportLauncherButton(*viewModel, host_->size(), 12, action_, std::move(preferences), host_);
        button_->hide();
    }
    relayout();
}

SupportLauncherButton* SupportLauncherOverlay::button() const { return button_.data(); }

void SupportLauncherOverlay::relayout()
{
    if (!button_)
        return;
    const SorvelFloatingOverlayPreferences preferences = SorvelFloatingOverlayPreferenceKey::collect(content_);
    const bool shown = wanted_ && !(honoursImmersive_ && preferences.isImmersive.value_or(false));
    if (!shown) {
        button_->hide();
        return;
    }
    QList<QRectF> frames;
    for (const QPointer<QWidget>& anchor : preferences.bottomControlAnchors) {
        if (!anchor || !anchor->isVisible())
            continue;
        frames << QRectF(anchor->mapTo(host_, QPoint(0, 0)), QSizeF(anchor->size()));
        watchPlacement(anchor);
    }
    const qreal height = host_->height();
    const qreal inset = SorvelBottomControlAvoidance::bottomPadding(frames, height, 12, 16);
    // Placed in the whole host first, so the scroll bars it would rest on are found where it rests.
    button_->setContainer(host_->size(), inset);
    button_->setContainer(QSizeF(clearTrailingEdge(), height), inset);
    button_->show();
    button_->raise();
}

// The screens' scroll bars stand at the window's trailing edge, where the bubble rests: one it
// would cover there (the chat's, the documents') keeps it on its leading side, so the bar can be
// taken anywhere. Every vertical bar is watched, as one shows only once its content scrolls.
qreal SupportLauncherOverlay::clearTrailingEdge()
{
    const qreal width = host_->width();
    const QPointF centre = button_->restingCentre();
    if (centre.x() < width / 2)
        return width;
    const QRectF frame(centre - QPointF(button_->width() / 2.0, button_->height() / 2.0), QSizeF(button_->size()));
    qreal edge = width;
    for (QScrollBar* bar : content_->findChildren<QScrollBar*>()) {
        if (bar->orientation() != Qt::Vertical)
            continue;
        watch(bar);
        if (!bar->isVisible())
            continue;
        const QRectF rect(bar->mapTo(host_, QPoint(0, 0)), QSizeF(bar->size()));
        if (!rect.isEmpty() && rect.intersects(frame))
            edge = std::min(edge, rect.left());
    }
    return edge;
}

// A bottom control is often placed by its screen's layout after the host's own layout pass, and
// until then it sits at the top: the launcher follows it and everything between it and the host.
void SupportLauncherOverlay::watchPlacement(QWidget* anchor)
{
    for (QWidget* widget = anchor; widget && widget != host_; widget = widget->parentWidget())
        watch(widget);
}

void SupportLauncherOverlay::watch(QWidget* widget)
{
    if (watched_.contains(widget))
        return;
    watched_.insert(widget);
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this, widget] { watched_.remove(widget); });
}

bool SupportLauncherOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        relayout();
    } else if (watched != host_ && !relayoutQueued_
               && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show
                   || event->type() == QEvent::Hide)) {
        // One placement for a whole layout pass of the screen.
        relayoutQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            relayoutQueued_ = false;
            relayout();
        }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sorvel
