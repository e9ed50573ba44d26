#include "SorvelDesignSystem/Lists/ScrollPlaceKeeper.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>

namespace sorvel {

ScrollPlaceKeeper::ScrollPlaceKeeper(QScrollArea* scroll) : QObject(scroll), scroll_(scroll)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    // A new range comes before the value it clamps: a place the old range could not reach is
    // reached now, and the clamp that follows is not the learner's scrolling.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        rangeChanging_ = true;
        applyWanted();
        QMetaObject::invokeMethod(this, [this] { rangeChanging_ = false; }, Qt::QueuedConnection);
    });
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (adjusting_ || rangeChanging_)
            return;
        wanted_.reset();
        takePlace();
    });
}

int ScrollPlaceKeeper::anchorTop() const { return anchor_->mapTo(scroll_->widget(), QPoint(0, 0)).y(); }

void ScrollPlaceKeeper::watch(bool on)
{
    for (const QPointer<QWidget>& widget : std::as_const(watched_)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    watched_.clear();
    if (!on || !anchor_)
        return;
    for (QWidget* widget = anchor_; widget && widget != scroll_->widget(); widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.append(widget);
    }
}

void ScrollPlaceKeeper::takePlace()
{
    watch(false);
    anchor_ = nullptr;
    QWidget* content = scroll_->widget();
    const int top = scroll_->verticalScrollBar()->value();
    if (!content || top <= 0)
        return;
    // What the learner reads begins in view: a section that begins there holds best, else what
    // begins there inside a long one, else what lies under the top edge. The spacing between
    // sections holds no widget, so the search steps down.
    const int bottom = top + scroll_->viewport()->height();
    const auto search = [&](const std::function<QWidget*(QWidget*)>& pick) -> QWidget* {
        for (int y = top; y < bottom; y += 8) {
            if (QWidget* under = content->childAt(content->width() / 2, y))
                if (QWidget* picked = pick(under))
                    return picked;
        }
        return nullptr;
    };
    const auto beginsInView = [&](QWidget* widget) { return widget->mapTo(content, QPoint(0, 0)).y() >= top; };
    QWidget* found = search([&](QWidget* under) -> QWidget* {
        QWidget* section = under;
        while (section->parentWidget() != content)
            section = section->parentWidget();
        return beginsInView(section) ? section : nullptr;
    });
    if (!found)
        found = search([&](QWidget* under) { return beginsInView(under) ? under : nullptr; });
    if (!found)
        found = search([](QWidget* under) { return under; });
    if (!found)
        return;
    hold(found, top);
    // The nearest named widget around it: a page built anew has one of that name again.
    named_.clear();
    for (QWidget* widget = found; widget && widget != content; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty()) {
            named_ = widget->objectName();
            namedOffset_ = top - widget->mapTo(content, QPoint(0, 0)).y();
            break;
        }
    }
}

void ScrollPlaceKeeper::hold(QWidget* anchor, int top)
{
    anchor_ = anchor;
    anchorTop_ = anchorTop();
    offset_ = top - anchorTop_;
    watch(true);
    // Made anew (a page built again at the same place): its widget of the same name takes the
    // place, once the new content stands.
    disconnect(anchorGone_);
    anchorGone_ = connect(anchor, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, [this] { takeNamedPlace(); }, Qt::QueuedConnection);
    });
}

void ScrollPlaceKeeper::takeNamedPlace()
{
    QWidget* content = scroll_->widget();
    if (anchor_ || named_.isEmpty() || !content)
        return;
    QWidget* again = nullptr;
    // Not hidden by anyone: a widget just added to a shown page is shown at the next turn.
    for (QWidget* widget : content->findChildren<QWidget*>(named_)) {
        if (!(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden()))
            again = widget;
    }
    if (!again)
        return;
    const int top = again->mapTo(content, QPoint(0, 0)).y() + namedOffset_;
    wanted_ = top;
    applyWanted();
    hold(again, top);
}

bool ScrollPlaceKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move)
        keepPlace();
    return QObject::eventFilter(watched, event);
}

void ScrollPlaceKeeper::keepPlace()
{
    if (!anchor_)
        return;
    // Moved out of the content (a page given a new home): no longer a place to keep.
    if (!scroll_->widget() || !scroll_->widget()->isAncestorOf(anchor_)) {
        watch(false);
        anchor_ = nullptr;
        return;
    }
    const int now = anchorTop();
    if (now == anchorTop_)
        return;
    anchorTop_ = now;
    wanted_ = now + offset_;
    applyWanted();
}

void ScrollPlaceKeeper::applyWanted()
{
    if (!wanted_)
        return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    adjusting_ = true;
    bar->setValue(std::min(*wanted_, bar->maximum()));
    adjusting_ = false;
    if (*wanted_ <= bar->maximum())
        wanted_.reset();
}

} // namespace sorvel

#include "moc_ScrollPlaceKeeper.cpp"
