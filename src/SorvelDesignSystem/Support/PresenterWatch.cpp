#include "SorvelDesignSystem/Support/PresenterWatch.h"

#include <QApplication>
#include <QEvent>

namespace sorvel {

PresenterWatch::PresenterWatch(QWidget* presenter, QObject* owner, std::function<void()> left, std::function<void()> gone)
    : QObject(owner), presenter_(presenter), left_(std::move(left))
{
    if (!presenter)
        return;
    presenter->installEventFilter(this);
    // The presenter's own parts are gone by the time it says so: only `gone` hears it.
    connect(presenter, &QObject::destroyed, this, [this, gone = std::move(gone)] {
        left_ = {};
        if (gone)
            gone();
    });
}

bool PresenterWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A window minimised hides its widgets too, as the window system's doing: they come back.
    if (watched == presenter_ && event->type() == QEvent::Hide && !event->spontaneous() && !checking_) {
        // Once the change is over: a widget moved to another parent is hidden on its way and shown
        // again, and whoever took the screen down goes on with its work first.
        checking_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                checking_ = false;
                if (presenter_ && !presenter_->isVisible() && left_)
                    left_();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

namespace {

class WindowsFollowTheirPresenters : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (!window->isWindow() || !window->parentWidget() || (type != Qt::Popup && type != Qt::Dialog && type != Qt::Sheet)
            || window->property(watchedProperty).toBool())
            return false;
        window->setProperty(watchedProperty, true);
        new PresenterWatch(window->parentWidget(), window, [window] { window->close(); });
        return false;
    }

private:
    static constexpr const char* watchedProperty = "sorvel.followsItsPresenter";
};

} // namespace

void closeWindowsWithTheirPresenters()
{
    static WindowsFollowTheirPresenters* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new WindowsFollowTheirPresenters;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace sorvel
