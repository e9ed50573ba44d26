#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace sorvel {

// What a sheet, box or menu keeps of the widget that presented it: it belongs to that widget and
// goes with it. `left` runs once the presenter has left the screen (its place was left or its
// screen is being taken down: hidden other than by the window being minimised), a turn of the
// event loop later and only if it is still off screen then, while it still lives; `gone` runs as
// the presenter is deleted, when nothing of it may be used any more. The watch is a child of
// `owner` and ends with it.
class PresenterWatch : public QObject {
public:
    PresenterWatch(QWidget* presenter, QObject* owner, std::function<void()> left, std::function<void()> gone = {});

    QWidget* presenter() const { return presenter_; }
    // Whether the presenter is on screen, so that the keyboard may go back into it.
    bool presenterShown() const { return presenter_ && presenter_->isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> presenter_;
    std::function<void()> left_;
    bool checking_ = false;
};

// From now on every menu, box and dialog shown as a window of its own over a widget (its parent)
// closes, as if dismissed, once that widget leaves the screen. Once for the application.
void closeWindowsWithTheirPresenters();

} // namespace sorvel
