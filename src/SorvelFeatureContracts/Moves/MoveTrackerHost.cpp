#include "SorvelFeatureContracts/Moves/MoveTrackerHost.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace sorvel {

namespace {

// The two layers of one host: the sheet presented over the host's window and the notice over its
// bottom edge. It follows the view's showing and hiding and the tracker's changes.
class MoveTrackerHostLayers : public QObject {
public:
    MoveTrackerHostLayers(QWidget* view, std::shared_ptr<MoveTracker> tracker)
        : QObject(view), view_(view), tracker_(std::move(tracker)), host_(tracker_->makeHostId())
    {
        view->installEventFilter(this);
        connect(tracker_.get(), &MoveTracker::changed, this, &MoveTrackerHostLayers::sync);
        if (view->isVisible())
            tracker_->registerHost(host_);
        sync();
    }

    ~MoveTrackerHostLayers() override
    {
        // The view is being torn down: its screen must not hear the tracker's change now. The call
        // holds no reference of its own: one kept in an event that never runs would end the tracker
        // inside the application's teardown of its posted events, which then waits on itself.
        QMetaObject::invokeMethod(
            tracker_.get(), [tracker = tracker_.get(), host = host_] { tracker->unregisterHost(host); },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_) {
            switch (event->type()) {
            case QEvent::Show:
                tracker_->registerHost(host_);
                break;
            case QEvent::Hide:
                // The view left the screen (not the window minimised): its sheet goes with it now,
                // before the tracker's change reaches a content whose window may be going.
                if (!view_->window()->isMinimized())
                    leaveSheet();
                tracker_->unregisterHost(host_);
                break;
            case QEvent::Resize:
                placeNotice();
                break;
            case QEvent::ChildAdded:
                // The view makes parts after the notice came (a bottom bar made again), which
                // Qt stacks over it: the notice stays on top, its Undo within reach.
                if (noticeView_ && static_cast<QChildEvent*>(event)->child() != noticeView_.data())
                    noticeView_->raise();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void sync()
    {
        syncSheet();
        syncNotice();
    }

    void syncSheet()
    {
        const std::optional<MoveSheetItem>& item = tracker_->sheet();
        const bool mine = item && item->host == host_;
        if (!mine || (dialog_ && sheetId_ != item->id())) {
            closeSheet();
            if (!mine)
                return;
        }
        if (dialog_ || !view_)
            return;
        // The same request keeps its dialog; another one gets a new dialog.
        sheetId_ = item->id();
        QWidget* content = tracker_->sheetContent() ? tracker_->sheetContent()(*tracker_, item->request) : nullptr;
        if (!content)
            content = new QWidget;
        // The picker's list takes the room the window gives it, every subject in view.
        content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        const QString id = sheetId_;
        dialog_ = presentTitledSheet(view_, QStringLiteral("moveTo.sheet"), QString(), content, [this, id] {
            if (sheetId_ != id)
                return;
            // The learner (or the system) closed it: the sheet is gone.
            const std::optional<MoveSheetItem>& open = tracker_->sheet();
            if (open && open->host == host_)
                tracker_->dismissSheet();
        }, SorvelSheetClose::inContent);
    }

    void leaveSheet()
    {
        // One dismissed already, waiting for its deletion, goes now too.
        if (!dialog_.get())
            return;
        sheetId_.clear();
        dialog_.end();
        const std::optional<MoveSheetItem>& open = tracker_->sheet();
        if (open && open->host == host_)
            tracker_->dismissSheet();
    }

    void closeSheet()
    {
        // Its dismissal asks nothing of the tracker: the sheet it names is another one, or none.
        sheetId_.clear();
        dialog_.dismiss();
    }

    void syncNotice()
    {
        const std::optional<MoveNotice>& notice = tracker_->notice();
        const bool mine = notice && !tracker_->hosts().isEmpty() && tracker_->hosts().last() == host_;
        if (!mine || (noticeView_ && noticeId_ != notice->id)) {
            if (QWidget* old = noticeView_.data()) {
                noticeView_ = nullptr;
                old->hide();
                old->deleteLater();
            }
            if (!mine)
                return;
        }
        if (noticeView_ || !view_)
            return;
        // A new notice gets a new view rather than updating the old one.
        noticeId_ = notice->id;
        QWidget* content = tracker_->noticeContent() ? tracker_->noticeContent()(*tracker_, *notice) : nullptr;
        if (!content)
            return;
        // A view that keeps room for its toasts (the design system's toast strip) has the notice
        // there, where it covers none of the view's controls; else it floats over the bottom edge.
        QWidget* strip = toastStrip();
        content->setParent(strip ? strip : view_.data());
        noticeView_ = content;
        placeNotice();
        content->show();
        content->raise();
    }

    QWidget* toastStrip() const
    {
        for (QWidget* strip : view_->findChildren<QWidget*>(QStringLiteral("sorvel.toastSlot")))
            if (strip->isVisibleTo(view_))
                return strip;
        return nullptr;
    }

    void placeNotice()
    {
        if (!noticeView_ || !view_ || noticeView_->parentWidget() != view_)
            return;
        const QSize size = noticeView_->sizeHint().boundedTo(view_->size());
        noticeView_->setGeometry((view_->width() - size.width()) / 2, view_->height() - size.height() - 16, size.width(),
                                 size.height());
    }

    QPointer<QWidget> view_;
    std::shared_ptr<MoveTracker> tracker_;
    QString host_;
    QString sheetId_;
    QPointer<QWidget> noticeView_;
    qint64 noticeId_ = 0;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet dialog_;
};

} // namespace

void installMoveTrackerHost(QWidget* view, const std::shared_ptr<MoveTracker>& tracker)
{
    if (view && tracker)
        new MoveTrackerHostLayers(view, tracker);
}

} // namespace sorvel
