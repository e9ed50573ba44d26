#include "SorvelAppShared/Root/SupportLauncherOverlay.h"

#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelFeatureSettings/Support/SupportLauncherButton.h"

#include <QEvent>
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
    button_->setContainer(host_->size(), SorvelBottomControlAvoidance::bottomPadding(frames, height, 12, 16));
    button_->show();
    button_->raise();
}

// A bottom control is often placed by its screen's layout after the host's own layout pass, and
// until then it sits at the top: the launcher follows it and everything between it and the host.
void SupportLauncherOverlay::watchPlacement(QWidget* anchor)
{
    for (QWidget* widget = anchor; widget && widget != host_; widget = widget->parentWidget()) {
        if (watched_.contains(widget))
            continue;
        watched_.insert(widget);
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this, widget] { watched_.remove(widget); });
    }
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
